#include "player/ui/info_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "player/tools/analyser.h"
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

// Tab stops that line up the values of the "label, tabs, value" lines that open the report
// (up to its first rule of underscores) in the font they are drawn in, each label followed
// by the tabs the report gives it: a label with fewer tabs is wider and passes more stops.
// Empty when the labels' widths do not allow it.
QList<QTextOption::Tab> AlignedTabs(const QFontMetricsF& fm, const QString& text) {
    struct Label {
        qreal width;
        int tabs;
    };
    std::vector<Label> labels;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('_'))) break;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) continue;
        qsizetype value = tab;
        while (value < line.size() && line[value] == QLatin1Char('\t')) ++value;
        if (value == line.size() || line.indexOf(QLatin1Char('\t'), value) >= 0) continue;
        labels.push_back({fm.horizontalAdvance(line.left(tab)), static_cast<int>(value - tab)});
    }
    if (labels.empty()) return {};
    int most = 0;
    qreal widest = 0;
    for (const Label& l : labels) most = std::max(most, l.tabs), widest = std::max(widest, l.width);
    constexpr qreal kMargin = 2;
    // Stop k lies past every label that is to pass k stops or fewer; the last is the column.
    QList<QTextOption::Tab> tabs;
    qreal at = 0;
    for (int k = 0; k + 1 < most; ++k) {
        for (const Label& l : labels) {
            if (most - l.tabs <= k) at = std::max(at, l.width);
        }
        at += kMargin;
        tabs << QTextOption::Tab(at, QTextOption::LeftTab);
    }
    tabs << QTextOption::Tab(std::max(at, widest) + fm.horizontalAdvance(QStringLiteral("  ")),
                             QTextOption::LeftTab);
    for (const Label& l : labels) {
        int passed = 0;
        for (const QTextOption::Tab& t : tabs) {
            if (std::abs(t.position - l.width) < kMargin / 2) return {};
            passed += t.position < l.width;
        }
        if (passed + l.tabs != most) return {};
    }
    return tabs;
}

}  // namespace

InfoWindow::InfoWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("О квесте"));
    setModal(true);
    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("txtInfo"));
    report_->setAccessibleName(QStringLiteral("Отчет о квесте"));
    report_->setReadOnly(true);
    report_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The report lines its numbers up with tabs.
    report_->setTabStopDistance(QFontMetrics(report_->font()).horizontalAdvance(QLatin1Char('x')) * 8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(report_);
    resize(720, 520);
}

void InfoWindow::SetReport(const QString& text) {
    QTextOption option = report_->document()->defaultTextOption();
    option.setTabs(AlignedTabs(QFontMetricsF(report_->font()), text));
    report_->document()->setDefaultTextOption(option);
    report_->setPlainText(text);
}

void ShowQuestAnalysis(QWidget* owner, Dialogs& dialogs, const std::filesystem::path& quest) {
    std::string bytes;
    if (!quest.empty()) {
        std::ifstream in(quest, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const tools::QuestAnalysis analysis =
        tools::AnalyseQuest(bytes, quest.empty() ? std::string() : QuestTextFromPath(quest));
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
