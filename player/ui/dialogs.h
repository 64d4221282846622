#pragma once
// The dialogs of the window behind one interface, so tests can answer them. The game's
// questions open without blocking and hand their answer on; the menus' own dialogs are modal.

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tavrin::ui {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // ---- modal, for the menus. Empty when cancelled. Filters as "Name (*.a *.b)".
    virtual QString OpenFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter);
    virtual QString SaveFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter);
    // style and result as msgbox numbers them: the buttons, an icon and the default button;
    // the button pressed.
    virtual int Message(QWidget* owner, const QString& text, int style, const QString& title);
    // The font chosen starting from `initial` (screen fonts with underline and
    // strike-through); nullopt when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial);
    // Empty when cancelled.
    virtual QString AskText(QWidget* owner, const QString& prompt, const QString& title);

    // ---- opened without blocking, modal to `owner`; the answer goes to `answered` once
    // the dialog closes, as the modal ones give it.
    virtual void OpenMessage(QWidget* owner, const QString& text, int style, const QString& title,
                             std::function<void(int)> answered);
    virtual void OpenAskText(QWidget* owner, const QString& prompt, const QString& title,
                             std::function<void(QString)> answered);
    virtual void OpenSaveFile(QWidget* owner, const QString& title, const QString& folder,
                              const QString& filter, std::function<void(QString)> answered);
};

}  // namespace tavrin::ui
