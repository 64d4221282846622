#pragma once
// The modal dialogs the player asks through: file choosers, the font dialog, message boxes
// and a line of text. The window uses QtDialogs; tests answer through their own Dialogs.

#include <QFont>
#include <QString>
#include <optional>
#include <string_view>

#include "player/engine/view.h"

class QWidget;

namespace tavrin::ui {

// Message box styles and answers are the engine's (tavrin::msgbox), so the window's view
// forwards the engine's questions unchanged.

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A file to open or to save to; empty when cancelled. `filter` is in Qt's form (QtFilter).
    virtual QString OpenFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString SaveFile(QWidget* owner, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    // The font chosen starting from `initial`; nullopt when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) = 0;
    // A message box of `style` (msgbox::); returns the button pressed (msgbox::kPressed...).
    virtual int Message(QWidget* owner, const QString& text, int style, const QString& title) = 0;
    // A line of text; nullopt when cancelled.
    virtual std::optional<QString> AskText(QWidget* owner, const QString& prompt,
                                           const QString& title, const QString& initial) = 0;
};

// The desktop's own dialogs.
class QtDialogs : public Dialogs {
  public:
    QString OpenFile(QWidget* owner, const QString& title, const QString& folder,
                     const QString& filter) override;
    QString SaveFile(QWidget* owner, const QString& title, const QString& folder,
                     const QString& filter) override;
    std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) override;
    int Message(QWidget* owner, const QString& text, int style, const QString& title) override;
    std::optional<QString> AskText(QWidget* owner, const QString& prompt, const QString& title,
                                   const QString& initial) override;
};

// A filter written as "Description|*.a;*.b|Other (*.c)|*.c" in Qt's form
// "Description (*.a *.b);;Other (*.c)".
QString QtFilter(std::string_view pipes);

}  // namespace tavrin::ui
