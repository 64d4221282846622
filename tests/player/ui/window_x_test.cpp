// The main window on a real X server: the titles the server shows, and where the picture
// window opens.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "player/ui/choice_panel.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/output_pane.h"
#include "player/ui/picture_window.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// The title the X server holds for a window, once it is `expected` or five seconds passed.
QString ServerTitle(const QWidget* w, const QString& expected) {
    QString title;
    (void)QTest::qWaitFor(
        [&] {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("getwindowname"), QString::number(w->winId())});
            xdotool.waitForFinished(5000);
            title = QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
            return title == expected;
        },
        5000);
    return title;
}

void WritePicture(const fs::path& file, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(QString::fromStdString(file.string()));
}

constexpr const char* kQuest =
    ":start\n"
    "Image = \"room.png\"\n"
    "inv_visible true\n"
    "pln Комната\n"
    "btn ask, Спросить\n"
    "btn tell, Сказать\n"
    "btn other, Другая\n"
    "end\n"
    ":ask\ninput_box x\ngoto start\n"
    ":tell\nMsgBox \"Текст\", \"Заголовок\", 0, y\ngoto start\n"
    ":other\nImage = \"hall.png\"\npln Зал\nend\n";

// Every top-level window shows exactly its own caption: nothing is added to it.
TEST_F(WindowTest, TitlesAreExactlyTheCaptions) {
    WritePicture(dir_ / "room.png", 120, 90);
    Start(Q(WriteQuest("titles.qst", kQuest)));
    window->SetDialogs(std::make_unique<Dialogs>());
    EXPECT_EQ(ServerTitle(window.get(), QStringLiteral("Tavrin 1.27 beta 2")),
              QStringLiteral("Tavrin 1.27 beta 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pictureWindow()->isVisible(); }, 5000));
    EXPECT_EQ(ServerTitle(window->pictureWindow(), QStringLiteral("Имаге")),
              QStringLiteral("Имаге"));

    const auto item = [this](const char* name) {
        return [this, name] { window->findChild<QAction*>(name)->trigger(); };
    };
    // The quest's dialogs open from the window's loop once the verb has returned.
    for (const auto& [row, caption] : {std::pair{1, "Таврин:"}, std::pair{2, "Заголовок"}}) {
        window->session().ChooseButton(row);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
            << caption;
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_EQ(ServerTitle(dialog, QString::fromUtf8(caption)), QString::fromUtf8(caption));
        dialog->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    const struct {
        std::function<void()> open;
        const char* caption;
    } modal[] = {
        {item("mHelpAbout"), "О программе"},
        {item("Compress1"), "Сжатие квестов ..."},
        {item("mnuUtilsShifr1"), "Зашифровка квестов ..."},
        {[this] { window->close(); }, "Таврин"},  // the question about the settings file
    };
    for (const auto& m : modal) {
        const QString caption = QString::fromUtf8(m.caption);
        QString title;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr) << m.caption;
            title = ServerTitle(dialog, caption);
            dialog->close();
        });
        m.open();
        EXPECT_EQ(title, caption);
    }
}

// At the default size on a 1280×1024 screen the picture window opens beside the main window,
// over neither the text nor the inventory; moved by the user, it stays where it was put.
TEST_F(WindowTest, ThePictureWindowOpensBesideTheMainWindow) {
    WritePicture(dir_ / "room.png", 320, 240);
    WritePicture(dir_ / "hall.png", 200, 150);
    Start(Q(WriteQuest("beside.qst", kQuest)));
    PictureWindow* picture = window->pictureWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picture));
    const auto global = [](const QWidget* w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    const QRect placed = picture->frameGeometry();
    EXPECT_EQ(window->screen()->size(), QSize(1280, 1024));
    EXPECT_FALSE(placed.intersects(global(window->outputPane())))
        << placed.x() << "," << placed.y();
    EXPECT_FALSE(placed.intersects(global(window->inventoryList())));
    EXPECT_TRUE(window->screen()->geometry().contains(placed));

    QLabel* main = picture->Picture(1);
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(main, QPoint(45, 25));
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(45, 25));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return picture->frameGeometry().topLeft() != placed.topLeft(); }, 5000));
    const QPoint moved = picture->frameGeometry().topLeft();
    window->session().ChooseButton(3);  // another picture
    QTest::qWait(100);
    EXPECT_EQ(picture->frameGeometry().topLeft(), moved);
}

}  // namespace
}  // namespace tavrin::ui::testing
