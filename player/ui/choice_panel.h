#pragma once
// The choice panel: the button list List1 and the input line Text1 above it, which shows
// while an input statement waits for its line.

#include <QLineEdit>
#include <QListWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
class Session;
namespace records {
class GameRecorder;
}
struct Awaited;
}  // namespace tavrin

namespace tavrin::ui {

class ButtonList : public QListWidget {
    Q_OBJECT
  public:
    explicit ButtonList(QWidget* parent = nullptr);
    void SetOneClick(bool on) { one_click_ = on; }

  signals:
    void choose(int row);  // rows from 1
    void pressedEmpty();   // a press on an empty list acts as Enter

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool one_click_ = false;
};

class InputLine : public QLineEdit {
    Q_OBJECT
  public:
    explicit InputLine(QWidget* parent = nullptr);
};

class ChoicePanel : public QObject {
    Q_OBJECT
  public:
    ChoicePanel(QWidget* client, Session& session);
    // The actions taken here go to the game's record too; none: no record.
    void SetRecorder(records::GameRecorder* recorder) { recorder_ = recorder; }

    ButtonList* buttons() const { return buttons_; }
    InputLine* input() const { return input_; }
    bool input_shown() const { return !input_->isHidden(); }

    // The rows; the row selected last is selected again while there is one, else the first,
    // unless one click chooses. No row is selected while a run waits (a pause, a key, a
    // line): the row is selected once the run has ended.
    void ShowButtons(const std::vector<std::string>& rows);
    // The input line follows what the game awaits: a new input begins it afresh, and it
    // stays while that input waits, also after another run has superseded it. True when it
    // came or went.
    bool Follow(const Awaited& awaited);
    // Chooses button `row` (from 1), then selects the row again, or the first when it is
    // gone, unless one click chooses.
    void Choose(int row);
    // Enter chooses the selected row, a digit 1 to 9 of the main keyboard the row of that
    // number when there is one; true when the key was one of these.
    bool ChooseByKey(int key, bool keypad);
    // Enter in the input line: the game takes the line.
    void EnterInput();
    void SetOneClick(bool on);
    void SetColours(const QColor& fore, const QColor& back);
    void SetButtonsFont(const QFont& font);
    // The keyboard goes to the input line while it shows, else to the buttons.
    void FocusBack();

  private:
    Session& session_;
    records::GameRecorder* recorder_ = nullptr;
    ButtonList* buttons_;
    InputLine* input_;
    bool one_click_ = false;
    void SelectWhenTheRunEnds(int row);

    int kept_row_ = 0;                // the row (from 0) selected last
    int row_after_run_ = -1;          // the row (from 0) to select once the run has ended
    std::uint64_t input_serial_ = 0;  // the wait the line was begun for
};

}  // namespace tavrin::ui
