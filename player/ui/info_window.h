#pragma once
// The information window "О квесте" with the quest analyser's report.

#include <QDialog>
#include <filesystem>

class QPlainTextEdit;

namespace tavrin::ui {

class Dialogs;

class InfoWindow : public QDialog {
    Q_OBJECT
  public:
    // Object name "frmInfo", its text box "txtInfo"; Escape closes it.
    explicit InfoWindow(QWidget* parent = nullptr);
    void SetReport(const QString& text);

  private:
    QPlainTextEdit* report_;
};

// Analyses the quest file and shows the report modally over `owner`; an empty or unreadable
// file (or no quest) gets the analyser's message box instead.
void ShowQuestAnalysis(QWidget* owner, Dialogs& dialogs, const std::filesystem::path& quest);

}  // namespace tavrin::ui
