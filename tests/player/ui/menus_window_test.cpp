// The menus inside the main window: the options' effects on the game, the colour schemes,
// the font dialogs and the settings commands.
#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QTextDocument>
#include <cmath>
#include <cstdint>

#include "player/engine/engine.h"
#include "player/ui/audio.h"
#include "player/ui/output_pane.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "tests/player/ui/window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// Dialogs whose font dialog answers from a queue (empty: cancelled).
class FontAnswers : public ScriptedDialogs {
  public:
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override {
        offered.push_back(initial);
        if (fonts.empty()) return std::nullopt;
        const QFont f = fonts.front();
        fonts.pop_front();
        return f;
    }
    std::deque<QFont> fonts;
    std::vector<QFont> offered;
};

// Seconds of a quiet tone, 16-bit mono PCM.
void WriteTone(const fs::path& file, int seconds) {
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(seconds);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(2000 * std::sin(i * 2 * M_PI * 440 / rate));
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    std::ofstream(file, std::ios::binary)
        << "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) +
               u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
               u32(static_cast<std::uint32_t>(data.size())) + data;
}

class MenusInWindow : public WindowTest {
  protected:
    void MakeWithFonts() {
        Make();
        auto d = std::make_unique<FontAnswers>();
        fonts = d.get();
        dialogs = d.get();
        window->SetDialogs(std::move(d));
    }
    QAction* Item(const char* name) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    double Var(const char* name) {
        return window->game().engine().values().GetVar(name).number();
    }
    FontAnswers* fonts = nullptr;
};

TEST_F(MenusInWindow, UncheckingMusicStopsItAndCheckingDoesNotRestartIt) {
    WriteTone(dir_ / "long.wav", 5);
    Make();
    if (!window->audio().HasDevice()) GTEST_SKIP() << "no audio device, not even a dummy one";
    Start(Q(WriteQuest("music.qst", ":start\nmusic = \"long.wav\"\npln Музыка\nend\n")));
    ASSERT_TRUE(window->audio().MusicPlaying());
    Item("Music")->trigger();
    EXPECT_FALSE(Item("Music")->isChecked());
    EXPECT_FALSE(window->audio().MusicPlaying());
    Item("Music")->trigger();
    EXPECT_TRUE(Item("Music")->isChecked());
    EXPECT_FALSE(window->audio().MusicPlaying());
}

TEST_F(MenusInWindow, PicturesOffHidesThePictureWindowAndOnAppliesTheStylesAtOnce) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(Q(dir_ / "room.png"));
    Start(Q(WriteQuest("pictures.qst", ":start\nImage = \"room.png\"\npln Комната\nend\n")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pictureWindow()->isVisible(); }, 5000));
    Item("pic")->trigger();
    EXPECT_FALSE(window->pictureWindow()->isVisible());
    Item("pic")->trigger();
    EXPECT_TRUE(window->pictureWindow()->isVisible());
}

TEST_F(MenusInWindow, VisitCountingFollowsTheMarkAtTheNextEntry) {
    Start(Q(WriteQuest("visits.qst", ":start\nbtn room,Войти\nend\n:room\nbtn room,Еще раз\nend\n")));
    window->ChooseButton(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 5000));
    EXPECT_EQ(Var("count_room"), 1);
    Item("mark")->trigger();
    EXPECT_TRUE(Item("mark")->isChecked());
    window->ChooseButton(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 5000));
    EXPECT_EQ(Var("count_room"), 1);
    EXPECT_EQ(Var("room"), 1);
}

TEST_F(MenusInWindow, ColourSchemesColourThePanelsAndTheQuestsColourVariables) {
    Start();
    Item("svet3")->trigger();
    EXPECT_TRUE(Item("svet3")->isChecked());
    EXPECT_FALSE(Item("svet1")->isChecked());
    const QColor grey(192, 192, 192), black(0, 0, 0);
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Text), grey);
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Base), black);
    EXPECT_EQ(window->inputLine()->palette().color(QPalette::Base), black);
    EXPECT_EQ(window->outputPane()->palette().color(QPalette::Base), black);
    EXPECT_EQ(Var("Style_TextColor"), 12632256);
    EXPECT_EQ(Var("Style_BackColor"), 0);

    Item("svet1")->trigger();
    EXPECT_TRUE(Item("svet1")->isChecked());
    EXPECT_FALSE(Item("svet3")->isChecked());
    const QColor text = QApplication::palette().color(QPalette::Text);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(window->inventoryList()->palette().color(QPalette::Text), text);
    EXPECT_EQ(window->inventoryList()->palette().color(QPalette::Base), tip);
    EXPECT_EQ(Var("Style_TextColor"), text.red() + text.green() * 256 + text.blue() * 65536);
    EXPECT_EQ(Var("Style_BackColor"), tip.red() + tip.green() * 256 + tip.blue() * 65536);
}

TEST_F(MenusInWindow, FontDialogsSetThePanesAndCancellingChangesNothing) {
    MakeWithFonts();
    Start();
    const QFont buttons_before = window->buttonList()->font();
    Item("shr2")->trigger();  // cancelled
    EXPECT_EQ(window->buttonList()->font(), buttons_before);
    ASSERT_EQ(fonts->offered.size(), 1u);
    EXPECT_EQ(fonts->offered[0].family(), buttons_before.family());

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(13);
    chosen.setItalic(true);
    fonts->fonts = {chosen, chosen, chosen};
    Item("shr2")->trigger();
    EXPECT_EQ(window->buttonList()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window->inputLine()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(window->inputLine()->font().italic());
    EXPECT_NE(window->inventoryList()->font().family(), QStringLiteral("DejaVu Serif"));

    Item("shr3")->trigger();
    EXPECT_EQ(window->outputPane()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window->outputPane()->Buffer()->defaultFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window->outputPane()->Buffer()->defaultFont().pointSizeF(), 13);

    Item("shr1")->trigger();
    EXPECT_EQ(window->inventoryList()->font().family(), QStringLiteral("DejaVu Serif"));
    // The settings file keeps the choice.
    EXPECT_EQ(window->CurrentSettings().font3.name, "DejaVu Serif");
    EXPECT_EQ(window->CurrentSettings().font1.size, 13);
}

TEST_F(MenusInWindow, SaveSettingsWritesTheFileAndDeleteRemovesIt) {
    Start();
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    Item("clk")->trigger();
    Item("ss")->trigger();
    ASSERT_TRUE(fs::exists(ini));
    std::ifstream in(ini, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Click=True"), std::string::npos) << text;
    Item("delini")->trigger();
    EXPECT_FALSE(fs::exists(ini));
}

}  // namespace
}  // namespace tavrin::ui::testing
