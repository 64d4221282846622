#pragma once
// The quest tool dialogs: compressing a quest to ".qs3" and enciphering it to ".qs1".

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin::ui {

class Dialogs;

class QuestToolDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { kEncipher, kCompress };
    // Object name "frmShifr" (encipher) or "frmShifr2" (compress). The dialog is made once
    // and then only hidden and shown, so the path and caption stay for the next time.
    QuestToolDialog(Kind kind, Dialogs& dialogs, QWidget* parent = nullptr);

    // Where choosing a quest starts while the path is empty.
    void SetStartFolder(const QString& folder) { start_folder_ = folder; }
    // The "Выбрать другой" and the main button's actions.
    void ChooseSource();
    void Run();

    struct Texts;  // the kind's captions and messages

  private:
    const Texts& texts_;
    Kind kind_;
    Dialogs& dialogs_;
    QLineEdit* txt_;
    QString start_folder_;
};

}  // namespace tavrin::ui
