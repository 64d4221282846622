/*
 * Reads the quest file named in the path field, codes it in one of two ways and writes the result
 * to a path derived from the source name and the kind's extension. The kind given at construction
 * picks a static set of texts and, in Run, the coding function, so both dialogs share one layout
 * and one flow. ChooseSource only fills in the field; Run takes whatever the field holds at that
 * time, typed or chosen. The window title doubles as the progress line.
 */
#include "player/ui/tool_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "player/formats/quest_file.h"
#include "player/engine/port.h"
#include "player/ui/dialogs.h"

namespace tavrin::ui {

// The dialog keeps a reference to one of these, so they need static storage. The object name is
// read as Latin-1 and must stay ASCII; the caption, button and message texts are read as UTF-8.
struct QuestToolDialog::Texts {
    const char* object_name;
    const char* caption;
    const char* ok;
    const char* working;
    const char* extension;
    const char* success;
};

namespace {

constexpr const char* kFilter = "Нешифрованные квесты (*.qst)";
constexpr const char* kFailed = "Возникла ошибка при открытии файла";
constexpr const char* kMessageTitle = "Таврин";

const QuestToolDialog::Texts kEncipherTexts{"frmShifr",
                                            "Зашифровка квестов ...",
                                            "Зашифровать",
                                            "Идет шифрование, подождите...",
                                            "qs1",
                                            "Шифрование успешно произведено"};
const QuestToolDialog::Texts kCompressTexts{"frmShifr2",
                                            "Сжатие квестов ...",
                                            "Сжать",
                                            "Идет сжатие, подождите...",
                                            "qs3",
                                            "Сжатие успешно произведено"};
// Whatever is not kEncipher gets the compression texts, and Run chooses the coder by the same
// test. A third kind would need both places changed.
const QuestToolDialog::Texts* TextsOf(QuestToolDialog::Kind kind) {
    return kind == QuestToolDialog::Kind::kEncipher ? &kEncipherTexts : &kCompressTexts;
}
}  // namespace

// The Dialogs object is held by reference and must outlive this dialog.
QuestToolDialog::QuestToolDialog(Kind kind, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), texts_(*TextsOf(kind)), kind_(kind), dialogs_(dialogs) {
    setObjectName(QString::fromLatin1(texts_.object_name));
    setWindowTitle(QString::fromUtf8(texts_.caption));
    setModal(true);

    txt_ = new QLineEdit(this);
    txt_->setObjectName(QStringLiteral("txt"));
    txt_->setAccessibleName(QStringLiteral("Файл квеста"));
    auto* check = new QPushButton(QStringLiteral("Выбрать другой"), this);
    check->setObjectName(QStringLiteral("btnCheck"));
    auto* ok = new QPushButton(QString::fromUtf8(texts_.ok), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Enter in the path field therefore starts Run.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* label = new QLabel(QStringLiteral("&Квест:"), this);
    // The buddy makes the label's mnemonic move the focus to the path field.
    label->setBuddy(txt_);
    auto* path_row = new QHBoxLayout;
    path_row->addWidget(label);
    path_row->addWidget(txt_, 1);
    path_row->addWidget(check);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(path_row);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(check, &QPushButton::clicked, this, &QuestToolDialog::ChooseSource);
    connect(ok, &QPushButton::clicked, this, &QuestToolDialog::Run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void QuestToolDialog::ChooseSource() {
    // A path already in the field wins over the start folder: "/q/a.qst" opens the chooser in
    // "/q", and a bare "a.qst" in ".", the current folder.
    const QString folder = txt_->text().isEmpty() ? start_folder_ : QFileInfo(txt_->text()).path();
    const QString chosen = dialogs_.OpenFile(this, QString::fromUtf8(texts_.caption), folder,
                                             QString::fromUtf8(kFilter));
    // A cancelled choice gives an empty name and leaves the field as it was.
    if (!chosen.isEmpty()) txt_->setText(chosen);
}

void QuestToolDialog::Run() {
    setWindowTitle(QString::fromUtf8(texts_.working));
    const auto failed = [this] {
        dialogs_.Message(this, QString::fromUtf8(kFailed), msgbox::kOk | msgbox::kCritical,
                         QString::fromUtf8(kMessageTitle));
    };
    const QString source = txt_->text();
    QFile in(source);
    // An empty field, a folder and a file that cannot be opened end in the same message, before
    // anything is written.
    if (source.isEmpty() || QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        return failed();
    const QByteArray bytes = in.readAll();
    // readAll returns whatever it got and reports a failure only through error(). Without this
    // test a partly read quest would be coded as if it were whole.
    if (in.error() != QFileDevice::NoError) return failed();
    // The view points into `bytes`, which must stay alive and unchanged until the coding below is
    // done.
    const std::string_view quest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string coded = kind_ == Kind::kEncipher ? formats::EncipheredQuestFile(quest)
                                                       : formats::CompressedQuestFile(quest);
    const QByteArray name = QFile::encodeName(source);
    const std::string target =
        formats::CodedQuestPath(std::string_view(name.constData(), name.size()), texts_.extension);
    std::string why;
    if (!formats::WriteFileReplacing(target, coded, why)) return failed();

    const QString success = QString::fromUtf8(texts_.success);
    dialogs_.Message(this, success, msgbox::kOk | msgbox::kInformation,
                     QString::fromUtf8(kMessageTitle));
    setWindowTitle(success);
}

}  // namespace tavrin::ui
