/*
 * Each Open call runs its blocking counterpart and passes the result to the callback before it
 * returns, so a test needs no event loop to get the answer, and code after the call already sees
 * what the callback did.
 */
#pragma once
// Test dialogs whose non-blocking forms answer at once with what the modal forms give.

#include "player/ui/dialogs.h"

namespace tavrin::ui::testing {

class DialogsAtOnce : public Dialogs {
  public:
    void OpenMessage(QWidget* owner, const QString& text, int style, const QString& title,
                     std::function<void(int)> answered) override {
        const int pressed = Message(owner, text, style, title);
        // A message may be opened without a callback; the other two calls need one.
        if (answered) answered(pressed);
    }
    void OpenAskText(QWidget* owner, const QString& prompt, const QString& title,
                     std::function<void(QString)> answered) override {
        answered(AskText(owner, prompt, title));
    }
    void OpenSaveFile(QWidget* owner, const QString& title, const QString& folder,
                      const QString& filter, std::function<void(QString)> answered) override {
        answered(SaveFile(owner, title, folder, filter));
    }
};

}  // namespace tavrin::ui::testing
