#pragma once
// What of the screen a screen reader is told after each change: the text the game made
// visible since it was last told (all of it after a clear), and the text of each new page.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace tavrin {
class Screen;
}

namespace tavrin::ui {

// A page's text without its markup, worked out in one pass and cut at 64 K characters:
// blocks break lines, scripts and styles say nothing.
QString PlainTextOfPage(const QString& html);

class SpokenText {
  public:
    // `parts`: the screen_part bits that changed. Empty when there is nothing new to say.
    QString Take(const Screen& screen, unsigned parts);

  private:
    std::size_t told_end_ = 0;  // the output told, counted like Screen::visible_end()
    std::uint64_t clears_ = 0;
    std::uint64_t pages_ = 0;
};

}  // namespace tavrin::ui
