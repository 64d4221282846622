// The menus inside the main window: the options' effects on the game, the colour schemes,
// the font dialogs and the settings commands.
#include <QAction>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <functional>

#include "player/ui/audio.h"
#include "player/ui/choice_panel.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/output_pane.h"
#include "player/ui/picture_window.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// Dialogs whose font dialog answers from a queue (empty: cancelled).
class FontAnswers : public ScriptedDialogs {
  public:
    // The offered font is noted even when the answer is a cancel, so a test can check what the
    // dialog started from.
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
    // Five seconds make 40000 samples, or 80000 bytes of data at two bytes a sample.
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(seconds);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(2000 * std::sin(i * 2 * M_PI * 440 / rate));
        // WAV samples are stored low byte first, whatever the machine's own order.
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
    // The RIFF size counts everything after its own field, which is 36 bytes of header plus the
    // data: 80036 for five seconds. The byte rate is 8000 * 2, and each frame is one 16-bit
    // sample.
    std::ofstream(file, std::ios::binary)
        << "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) +
               u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
               u32(static_cast<std::uint32_t>(data.size())) + data;
}

class MenusInWindow : public WindowTest {
  protected:
    // Call this before Start, so that the window already has the scripted font dialog. The raw
    // pointers are taken before the move because the window owns the object afterwards, and they
    // hold only while it keeps it.
    void MakeWithFonts() {
        Make();
        auto d = std::make_unique<FontAnswers>();
        fonts = d.get();
        dialogs = d.get();
        window->SetDialogs(std::move(d));
    }
    // Reports a missing item but still returns the null pointer, so a caller that triggers it at
    // once would crash after the message.
    QAction* Item(const char* name) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    double Number(const char* name) { return window->session().values().GetVar(name).number(); }
    FontAnswers* fonts = nullptr;
};

// Every switch from the settings file through the preferences to its check mark and the
// game's options, and back: the menu turns it again, and "Сохранить настройки" writes that.
TEST_F(MenusInWindow, PreferencesFromTheSettingsFileToTheMenusAndTheGame) {
    using Option = std::function<bool(const PlayerOptions&)>;
    // Turns a pointer to a bool member into a function, so that plain flags and the scheme
    // comparison fit the same table column.
    const auto flag = [](bool PlayerOptions::*f) { return Option([f](const PlayerOptions& o) { return o.*f; }); };
    // The lines read vary in letter case, as in "music=FALSE", while the key written back has one
    // fixed spelling, "Music=True".
    const struct {
        const char* line;       // read from the settings file
        const char* menu_item;  // checked as the line says
        Option option;          // the game's option, on when checked; none: the window's own
        const char* written;    // the key written after the menu turned the switch back
    } rows[] = {
        {"Sound=false", "Zvuk", flag(&PlayerOptions::sounds), "Sound=True"},
        {"music=FALSE", "Music", flag(&PlayerOptions::music), "Music=True"},
        {"Image=false", "pic", flag(&PlayerOptions::pictures), "Image=True"},
        {"Mark=true", "mark", flag(&PlayerOptions::count_visits_by_name), "Mark=False"},
        {"Fixed=true", "clocwindow", flag(&PlayerOptions::pinned_windows), "Fixed=False"},
        {"Dos=true", "svet3", [](const PlayerOptions& o) { return o.scheme == kDosScheme; }, "Dos=False"},
        {"Click=true", "clk", nullptr, "Click=False"},
        {"InvVisible=true", "inv", nullptr, "InvVisible=False"},
    };
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // The previous row's window goes before its settings file is replaced, and Start then
        // makes one that reads the new line.
        window.reset();
        fs::create_directories(ini.parent_path());
        std::ofstream(ini, std::ios::binary) << "[Options]\r\n" << row.line << "\r\n";
        Start();
        QAction* item = Item(row.menu_item);
        // Each line is written so that this holds: "music=FALSE" does not end with "true" and so
        // expects an unchecked item.
        const bool on = std::string(row.line).ends_with("true");
        EXPECT_EQ(item->isChecked(), on);
        // Empty for clk and inv, which have no counterpart in the game's options and are judged by
        // the check mark and the file.
        if (row.option) {
            EXPECT_EQ(row.option(window->session().options()), on);
        }
        if (std::string(row.menu_item) == "inv") {
            EXPECT_TRUE(window->inventoryList()->isVisible());
        }
        (std::string(row.menu_item) == "svet3" ? Item("svet1") : item)->trigger();
        // The two schemes exclude each other, so the Dos row is switched off by choosing svet1;
        // every other row triggers its own item a second time.
        EXPECT_EQ(item->isChecked(), !on);
        if (row.option) {
            EXPECT_EQ(row.option(window->session().options()), !on);
        }
        Item("ss")->trigger();
        // The line breaks on both sides make this a match of the whole line, not of a longer key
        // or value that contains it.
        EXPECT_NE(ReadBytes(ini).find(std::string("\r\n") + row.written + "\r\n"), std::string::npos);
    }
}

TEST_F(MenusInWindow, UncheckingMusicStopsItAndCheckingDoesNotRestartIt) {
    // Long enough that the music cannot have ended by itself before the checks below.
    WriteTone(dir_ / "long.wav", 5);
    Make();
    // The device can be asked for only once the window exists, which is why Make comes before the
    // quest is started.
    if (!window->audio().HasDevice()) GTEST_SKIP() << "no audio device, not even a dummy one";
    Start(Q(WriteQuest("music.qst", ":start\nmusic = \"long.wav\"\npln Музыка\nend\n")));
    ASSERT_TRUE(window->audio().MusicPlaying());
    Item("Music")->trigger();
    EXPECT_FALSE(Item("Music")->isChecked());
    EXPECT_FALSE(window->audio().MusicPlaying());
    Item("Music")->trigger();
    EXPECT_TRUE(Item("Music")->isChecked());
    // Checking the item again only permits music; the tone that was cut off stays silent.
    EXPECT_FALSE(window->audio().MusicPlaying());
}

TEST_F(MenusInWindow, PicturesOffHidesThePictureWindowAndOnAppliesTheStylesAtOnce) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Saved beside the quest, which names the picture by its bare file name.
    image.save(Q(dir_ / "room.png"));
    Start(Q(WriteQuest("pictures.qst", ":start\nImage = \"room.png\"\npln Комната\nend\n")));
    // The picture window may need a few turns of the event loop to appear, so it is awaited for up
    // to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pictureWindow()->isVisible(); }, 5000));
    Item("pic")->trigger();
    EXPECT_FALSE(window->pictureWindow()->isVisible());
    Item("pic")->trigger();
    // Checked with no wait in between, so the picture must be back by the time the trigger
    // returns.
    EXPECT_TRUE(window->pictureWindow()->isVisible());
}

TEST_F(MenusInWindow, VisitCountingFollowsTheMarkAtTheNextEntry) {
    // The room's button leads back to the room, so the second choice is a new entry into the same
    // label.
    Start(Q(WriteQuest("visits.qst", ":start\nbtn room,Войти\nend\n:room\nbtn room,Еще раз\nend\n")));
    window->session().ChooseButton(1);
    EXPECT_EQ(Number("count_room"), 1);
    Item("mark")->trigger();
    EXPECT_TRUE(Item("mark")->isChecked());
    window->session().ChooseButton(1);
    // The mark was switched between the two entries: the first raised count_room, the second
    // raises the variable named room and leaves count_room at 1. Nothing already counted is moved
    // over.
    EXPECT_EQ(Number("count_room"), 1);
    EXPECT_EQ(Number("room"), 1);
}

TEST_F(MenusInWindow, ColourSchemesColourThePanelsAndTheQuestsColourVariables) {
    Start();
    Item("svet3")->trigger();
    EXPECT_TRUE(Item("svet3")->isChecked());
    EXPECT_FALSE(Item("svet1")->isChecked());
    // The Dos scheme is fixed, so its colours are written out here, while those of svet1 come from
    // the desktop's palette further down.
    const QColor grey(192, 192, 192), black(0, 0, 0);
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Text), grey);
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Base), black);
    EXPECT_EQ(window->inputLine()->palette().color(QPalette::Base), black);
    EXPECT_EQ(window->outputPane()->palette().color(QPalette::Base), black);
    // The quest sees a colour as one number with red in the lowest byte: 192 + 192 * 256 + 192 *
    // 65536 = 12632256.
    EXPECT_EQ(Number("Style_TextColor"), 12632256);
    EXPECT_EQ(Number("Style_BackColor"), 0);

    Item("svet1")->trigger();
    EXPECT_TRUE(Item("svet1")->isChecked());
    EXPECT_FALSE(Item("svet3")->isChecked());
    // Read from the running application, so the test holds under any desktop theme.
    const QColor text = QApplication::palette().color(QPalette::Text);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(window->inventoryList()->palette().color(QPalette::Text), text);
    EXPECT_EQ(window->inventoryList()->palette().color(QPalette::Base), tip);
    EXPECT_EQ(Number("Style_TextColor"), text.red() + text.green() * 256 + text.blue() * 65536);
    EXPECT_EQ(Number("Style_BackColor"), tip.red() + tip.green() * 256 + tip.blue() * 65536);
}

TEST_F(MenusInWindow, FontDialogsSetThePanesAndCancellingChangesNothing) {
    MakeWithFonts();
    Start();
    const QFont buttons_before = window->buttonList()->font();
    Item("shr2")->trigger();  // cancelled
    EXPECT_EQ(window->buttonList()->font(), buttons_before);
    ASSERT_EQ(fonts->offered.size(), 1u);
    // The family offered is the one really drawn, which can differ from the family requested in
    // the pane's font.
    EXPECT_EQ(fonts->offered[0].family(), QFontInfo(buttons_before).family());

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(13);
    chosen.setItalic(true);
    // One answer for each of the three dialogs still to come; a missing one would count as a
    // cancel.
    fonts->fonts = {chosen, chosen, chosen};
    // The button font also goes to the input line, but the inventory keeps its own until shr1 is
    // used.
    Item("shr2")->trigger();
    EXPECT_EQ(window->buttonList()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window->inputLine()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(window->inputLine()->font().italic());
    EXPECT_NE(window->inventoryList()->font().family(), QStringLiteral("DejaVu Serif"));

    Item("shr3")->trigger();
    EXPECT_EQ(window->outputPane()->font().family(), QStringLiteral("DejaVu Serif"));
    // Text printed from now on takes the font too.
    EXPECT_EQ(window->outputPane()->document()->defaultFont().family(), QStringLiteral("DejaVu Serif"));
    // The document's default font must carry the size as well, because later text takes its font
    // from there and not from the widget.
    EXPECT_EQ(window->outputPane()->document()->defaultFont().pointSizeF(), 13);

    Item("shr1")->trigger();
    EXPECT_EQ(window->inventoryList()->font().family(), QStringLiteral("DejaVu Serif"));
    // The settings file keeps the choice.
    EXPECT_EQ(window->CurrentPreferences().buttons_font.name, "DejaVu Serif");
    // The chosen size survives the way into the preferences, which are what gets written to the
    // settings file.
    EXPECT_EQ(window->CurrentPreferences().output_font.size, 13);
}

// The font dialog offers the family drawn (a Windows name stands for an installed family):
// OK with nothing changed changes nothing, a new size keeps the name as written, and only
// another family is written as that family.
TEST_F(MenusInWindow, TheFontDialogOffersTheFontDrawnAndOkUnchangedChangesNothing) {
    Start();
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    // Saved once before any dialog, as the text to compare with after three dialogs were confirmed
    // unchanged.
    Item("ss")->trigger();
    const std::string before = ReadBytes(ini);
    // Works on the real font dialog: the timer is queued first, then the trigger blocks in the
    // dialog until the timer has applied the change and accepted it. The change is captured by
    // value in the timer.
    const auto answer = [this](const char* item, std::function<void(QFontDialog*)> change) {
        QTimer::singleShot(0, [change] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            change(dialog);
            dialog->accept();
        });
        Item(item)->trigger();
    };
    const struct {
        const char* item;
        std::function<QFont()> pane;
    } targets[] = {{"shr3", [this] { return window->outputPane()->font(); }},
                   {"shr1", [this] { return window->inventoryList()->font(); }},
                   {"shr2", [this] { return window->buttonList()->font(); }}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.item);
        const QFont pane = t.pane();
        // Filled from inside the dialog; reading it afterwards works because answer returns only
        // once the dialog has closed.
        QFont offered;
        answer(t.item, [&](QFontDialog* d) { offered = d->currentFont(); });
        EXPECT_EQ(offered.family(), QFontInfo(pane).family());
        EXPECT_EQ(offered.bold(), pane.bold());
        EXPECT_EQ(t.pane(), pane);
    }
    Item("ss")->trigger();
    // Byte for byte the same, so confirming the substitute family did not overwrite the font name
    // written in the settings.
    EXPECT_EQ(ReadBytes(ini), before);

    // Only the size changes here, so the file must keep "Lucida Console" even if another family is
    // drawn in its place.
    answer("shr3", [](QFontDialog* d) {
        QFont f = d->currentFont();
        f.setPointSize(14);
        d->setCurrentFont(f);
    });
    answer("shr1", [](QFontDialog* d) {
        QFont f = d->currentFont();
        f.setFamily(QStringLiteral("DejaVu Serif"));
        d->setCurrentFont(f);
    });
    Item("ss")->trigger();
    const std::string after = ReadBytes(ini);
    EXPECT_NE(after.find("Font1.name=Lucida Console\r\nFont1.Size=14\r\n"), std::string::npos)
        << after;
    // Only the family was changed in this dialog, so size 8 and bold must come through unaltered.
    EXPECT_NE(after.find("font2.name=DejaVu Serif\r\nfont2.Size=8\r\nfont2.Bold=True\r\n"),
              std::string::npos)
        << after;
}

// Text shown in the old scheme's text colour takes the new scheme's; a colour the quest set
// stays.
TEST_F(MenusInWindow, SwitchingTheSchemeKeepsTheTextReadable) {
    // The first word is printed in the scheme's colour, the second after the quest has set its
    // own: 255 fills only the lowest byte, which is pure red.
    Start(Q(WriteQuest("colours.qst",
                       ":start\npln Обычный\nStyle_TextColor = 255\npln Красный\nend\n")));
    // Looks through the blocks and their runs of equal format for the first that holds the word. A
    // word that is not found gives an invalid colour, which fails the comparison.
    const auto colour = [this](const char* utf8) {
        const QString word = QString::fromUtf8(utf8);
        for (QTextBlock b = window->outputPane()->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(word))
                    return it.fragment().charFormat().foreground().color();
            }
        }
        return QColor();
    };
    const QColor desktop = QApplication::palette().color(QPalette::Text), red(255, 0, 0);
    EXPECT_EQ(colour("Обычный"), desktop);
    Item("svet3")->trigger();
    EXPECT_EQ(colour("Обычный"), QColor(192, 192, 192));
    EXPECT_EQ(colour("Красный"), red);
    EXPECT_EQ(window->outputPane()->palette().color(QPalette::Base), QColor(0, 0, 0));
    // Going back shows that the recolouring can be undone and that the quest's red survives both
    // switches.
    Item("svet1")->trigger();
    EXPECT_EQ(colour("Обычный"), desktop);
    EXPECT_EQ(colour("Красный"), red);
}

TEST_F(MenusInWindow, SaveSettingsWritesTheFileAndDeleteRemovesIt) {
    Start();
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    // Turns an option on first, so that the saved file has a changed value to look for.
    Item("clk")->trigger();
    Item("ss")->trigger();
    // An ASSERT, because reading and deleting make no sense without the file.
    ASSERT_TRUE(fs::exists(ini));
    const std::string text = ReadBytes(ini);
    EXPECT_NE(text.find("Click=True"), std::string::npos) << text;
    Item("delini")->trigger();
    EXPECT_FALSE(fs::exists(ini));
}

}  // namespace
}  // namespace tavrin::ui::testing
