#pragma once
// The modal pieces of the window behind one interface, so tests can answer them.

#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace tavrin::ui {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Empty when cancelled. Filters as "Name (*.a *.b)".
    virtual QString OpenFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter);
    virtual QString SaveFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter);
    // style and result as the quest language numbers them: buttons in the low three
    // bits (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
    // 5 Retry/Cancel), icon 16, 32, 48 or 64; results 1 OK, 2 Cancel, 3 Abort,
    // 4 Retry, 5 Ignore, 6 Yes, 7 No.
    virtual int Message(QWidget* owner, const QString& text, int style, const QString& title);
    // The font chosen starting from `initial` (screen fonts with underline and
    // strike-through); nullopt when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial);
    // Empty when cancelled.
    virtual QString AskText(QWidget* owner, const QString& prompt, const QString& title);
};

}  // namespace tavrin::ui
