#include "player/ui/info_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "player/formats/analyser.h"
#include "player/values/text.h"
#include "player/engine/port.h"
#include "player/ui/dialogs.h"
#include "player/values/files.h"

namespace tavrin::ui {
namespace {

QString FromCp1251(const std::string& text) {
    QString s = QString::fromStdString(Cp1251ToUtf8(text));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

}  // namespace

InfoWindow::InfoWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("О квесте"));
    setModal(true);
    txt_info_ = new QPlainTextEdit(this);
    txt_info_->setObjectName(QStringLiteral("txtInfo"));
    txt_info_->setAccessibleName(QStringLiteral("Отчет о квесте"));
    txt_info_->setReadOnly(true);
    txt_info_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    txt_info_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The report lines its numbers up with tabs.
    txt_info_->setTabStopDistance(QFontMetrics(txt_info_->font()).horizontalAdvance(QLatin1Char('x')) * 8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txt_info_);
    resize(720, 520);
}

void InfoWindow::SetReport(const QString& text) { txt_info_->setPlainText(text); }

void ShowQuestAnalysis(QWidget* owner, Dialogs& dialogs, const std::filesystem::path& quest) {
    std::string bytes;
    if (!quest.empty()) {
        std::ifstream in(quest, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const formats::QuestAnalysis analysis =
        formats::AnalyseQuest(bytes, quest.empty() ? std::string() : QuestTextFromPath(quest));
    if (analysis.empty_file) {
        dialogs.Message(owner, FromCp1251(analysis.text), msgbox::kOk | msgbox::kCritical,
                        FromCp1251(analysis.title));
        return;
    }
    InfoWindow window(owner);
    window.SetReport(FromCp1251(analysis.text));
    window.exec();
}

}  // namespace tavrin::ui
