#pragma once

#include <QPixmap>

namespace uninstall::ui {

// Stage done: a blue tick on grey, 16 x 16.
QPixmap DoneMarker();
// Stage in progress: a blue triangle pointing right with a grey shadow, 16 x 16.
QPixmap ProgressMarker();
// The side picture, 123 x 262: a computer on a night sky, a box dissolving below it.
QPixmap SidePicture();

}  // namespace uninstall::ui
