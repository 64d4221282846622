#pragma once
// What the windows give a screen reader beyond their controls' names: an announcer that has
// a text spoken without moving the focus, and item lists that name their current row when
// they take the focus.

#include <QString>
#include <QWidget>

class QListView;

namespace common::ui {

// Speaks texts through the screen reader while the focus stays where it is. It is a status
// bar of no size holding one notification, which shows afresh with each text: a reader
// speaks a notification as it appears, and only its text.
class Announcer : public QWidget {
    Q_OBJECT
  public:
    // What becomes of a text announced before the window, or a dialog it owns, was first
    // active: held until then, so it follows the window's own title (or the dialog a quest
    // opens at once), or dropped, as the reader reads the whole window when it comes up.
    // Later texts are spoken at once, active or not.
    enum class Inactive { kHold, kDrop };

    Announcer(QWidget* parent, Inactive inactive);

    // Blank texts are not spoken; texts held meanwhile are spoken together.
    void Announce(const QString& text);
    // The text spoken last, or held.
    QString text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Owns(const QWidget* widget) const;  // the window itself or one of its dialogs
    void Activated();
    void Speak(const QString& text);

    Inactive inactive_;
    bool was_active_ = false;
    QWidget* note_;
    QString held_;
};

// A list that takes the focus names its current row to the reader, which otherwise hears only
// the list.
void NameCurrentItemOnFocus(QListView* view);

}  // namespace common::ui
