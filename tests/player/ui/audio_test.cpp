// Music that reaches its end starts again; without a device everything is silent.
#include <QSignalSpy>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "player/ui/audio.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// A tenth of a second of a quiet tone, 16-bit mono PCM.
void WriteTone(const fs::path& file) {
    const std::uint32_t rate = 22050, samples = rate / 10;
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(3000 * std::sin(i * 2 * M_PI * 440 / rate));
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) +
                      u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
                      u32(static_cast<std::uint32_t>(data.size())) + data;
    std::ofstream(file, std::ios::binary) << wav;
}

TEST_F(WindowTest, MusicThatEndsStartsAgain) {
    WriteTone(dir_ / "tone.wav");
    Make();
    if (!window->audio().HasDevice()) GTEST_SKIP() << "no audio device, not even a dummy one";
    QSignalSpy ends(&window->audio(), &Audio::musicFinished);
    Start(Q(WriteQuest("music.qst", ":start\nmusic = \"tone.wav\"\npln Музыка\nend\n")));
    // The tone is short: on a busy machine it may have ended by now.
    EXPECT_TRUE(window->audio().MusicPlaying() || ends.count() > 0);
    // Each end starts the music of the variable again, so it ends again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends.count() >= 2; }, 10000)) << ends.count();

    // A stop the player asks for is no end: nothing starts again.
    window->audio().StopMusic();
    const int count = ends.count();
    QTest::qWait(400);
    EXPECT_EQ(ends.count(), count);
    EXPECT_FALSE(window->audio().MusicPlaying());
}

// One track: a program change and a note held for a beat.
void WriteMidi(const fs::path& file, unsigned char note) {
    const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, note, 0x40,
                                   0x60, 0x80, note, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" +
                        std::string("\0\0\0", 3) + static_cast<char>(sizeof track);
    bytes.append(reinterpret_cast<const char*>(track), sizeof track);
    std::ofstream(file, std::ios::binary) << bytes;
}

// Opening a MIDI file takes the audio library milliseconds; the run does not wait for them,
// so 10,000 changes in a row end at once and the music asked for last plays.
TEST_F(WindowTest, TenThousandMusicChangesDoNotHoldTheQuest) {
    WriteMidi(dir_ / "a.mid", 60);
    WriteMidi(dir_ / "b.mid", 67);
    WriteTone(dir_ / "last.wav");
    Make();
    if (!window->audio().HasDevice()) GTEST_SKIP() << "no audio device, not even a dummy one";
    Start(Q(WriteQuest("changes.qst", ":start\n:l\ni = i + 1\nmusic = \"a\"\nmusic = \"b\"\n"
                                      "if i < 5000 then goto l\nmusic = \"last.wav\"\npln Готово\nend\n")));
    Finish();
    EXPECT_EQ(Text(), "Готово\r\n");
    QSignalSpy ends(&window->audio(), &Audio::musicFinished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->audio().MusicPlaying() || ends.count() > 0; }, 5000));
}

// The audio library takes no signals: a request to terminate still ends the player.
TEST_F(WindowTest, TheAudioDeviceLeavesTheSignalsAlone) {
    Make();
    if (!window->audio().HasDevice()) GTEST_SKIP() << "no audio device, not even a dummy one";
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}

TEST_F(WindowTest, WithoutADeviceEverythingIsSilent) {
    Make();  // the window holds the process's device; another player gets none
    Audio second;
    EXPECT_FALSE(second.HasDevice());
    second.PlayMusic(dir_ / "missing.mid");
    second.PlaySound(dir_ / "missing.wav");
    second.StopSound();
    EXPECT_FALSE(second.MusicPlaying());
    // A missing file on the real device plays nothing either.
    window->audio().PlayMusic(dir_ / "missing.mid");
    EXPECT_FALSE(window->audio().MusicPlaying());
}

}  // namespace
}  // namespace tavrin::ui::testing
