// The program tavrin as a process: a request to terminate ends it as its exit does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrin::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Program : public ::testing::Test {
  protected:
    Program() {
        dir_ = fs::temp_directory_path() / ("tavrin-program-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        // Music plays from a file it keeps open: once it does, the quest runs and the audio
        // device is open.
        fs::copy_file(fs::path(TAVRIN_SOURCE_DIR) / "samples/quests/pictures/chirp.wav",
                      dir_ / "loop.wav");
        quest_ = dir_ / "music.qst";
    }
    ~Program() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    fs::path Ini() const { return dir_ / "config/tavrin/tavrin.ini"; }

    std::vector<std::string> Environment() const {
        const std::vector<std::string> ours = {
            "HOME=" + dir_.string(),
            "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
            "XDG_DATA_HOME=" + (dir_ / "data").string(),
            "TMPDIR=" + (dir_ / "tmp").string(),
            "QT_QPA_PLATFORM=offscreen",
            "SDL_AUDIODRIVER=dummy",
        };
        std::vector<std::string> env = ours;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('=') + 1);
            if (std::none_of(ours.begin(), ours.end(),
                             [&](const std::string& o) { return o.starts_with(name); }))
                env.push_back(v);
        }
        return env;
    }
    void Start() {
        std::vector<std::string> env = Environment();
        std::vector<char*> envp, argv;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = TAVRIN_PROGRAM, quest = quest_.string();
        argv = {program.data(), quest.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()),
                  0);
    }
    // Whether the process holds the music file open.
    bool PlaysMusic() const {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec)) {
            if (fs::read_symlink(fd.path(), ec) == dir_ / "loop.wav") return true;
        }
        return false;
    }
    // The exit status once the process has ended within `limit`; -1 while it runs on.
    int ExitStatus(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // What tavrin-cli play --resume shows of the quest's game, given the walk `actions`.
    std::string PlayInTerminal(const std::string& actions) {
        std::ofstream(dir_ / "walk", std::ios::binary) << actions;
        std::vector<std::string> env = Environment();
        std::vector<char*> envp, argv;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = TAVRIN_CLI, play = "play", walk = "--walk", walk_file = (dir_ / "walk").string(),
                    resume = "--resume", quest = quest_.string();
        argv = {program.data(), play.data(), walk.data(), walk_file.data(), resume.data(), quest.data(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, (dir_ / "shown").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t cli = -1;
        EXPECT_EQ(::posix_spawn(&cli, program.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&files);
        int status = 0;
        ::waitpid(cli, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ReadAll(dir_ / "shown");
    }
    // The newest change of the quest's autosave, once there is one.
    fs::file_time_type AutosaveTime() const {
        std::error_code ec;
        fs::file_time_type newest = fs::file_time_type::min();
        for (const auto& e : fs::directory_iterator(dir_ / "data/tavrin/autosave", ec))
            if (e.path().extension() == ".autosave") newest = std::max(newest, e.last_write_time(ec));
        return newest;
    }
    // Starts the window and waits until its game plays the music, which only the game's
    // second place does: the window continued the game there.
    void StartContinued() {
        const fs::file_time_type before = AutosaveTime();
        Start();
        const auto started = Clock::now();
        // Once the music plays and the window has kept its first stop, the game is continued.
        while (!PlaysMusic() || AutosaveTime() == before) {
            ASSERT_LT(Clock::now() - started, std::chrono::seconds(60)) << "the game never went on";
            ASSERT_EQ(ExitStatus(std::chrono::milliseconds(0)), -1) << "ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path dir_, quest_;
    pid_t pid_ = -1;
};

TEST_F(Program, ATerminationRequestEndsItAsTheExitDoesWithoutAsking) {
    const struct {
        int signal;
        bool ini_exists;
        const char* then;  // what the quest does after starting its music
    } cases[] = {
        {SIGTERM, false, "pln Music"},
        {SIGINT, true, "pln Music"},
        {SIGHUP, true, "pln Music"},
        {SIGTERM, true, "MsgBox \"Question\", \"Title\", 4, answer"},  // at start, a question open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "signal " << c.signal << ", ini " << c.ini_exists << ", " << c.then);
        std::ofstream(quest_, std::ios::binary) << ":start\r\nmusic = \"loop.wav\"\r\n"
                                                << c.then << "\r\nend\r\n";
        fs::remove_all(dir_ / "config");
        fs::remove_all(dir_ / "data");  // each case's quest from its start
        if (c.ini_exists) {
            fs::create_directories(Ini().parent_path());
            std::ofstream(Ini(), std::ios::binary) << "[Vid]\r\nDos=true\r\n[Files]\r\n";
        }
        Start();
        const auto started = Clock::now();
        while (!PlaysMusic()) {
            ASSERT_LT(Clock::now() - started, std::chrono::seconds(60)) << "the quest never played";
            ASSERT_EQ(ExitStatus(std::chrono::milliseconds(0)), -1) << "ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, c.signal);
        ASSERT_EQ(ExitStatus(std::chrono::seconds(2)), 0);
        for (const auto& left : fs::directory_iterator(dir_ / "tmp"))  // the game's folder went too
            EXPECT_FALSE(left.path().filename().string().starts_with("tavrin")) << left.path();
        if (!c.ini_exists) {
            EXPECT_FALSE(fs::exists(dir_ / "config/tavrin"));
            continue;
        }
        // Only the recent list is written while a quest is open; nothing else is left beside.
        EXPECT_EQ(ReadAll(Ini()), "[Vid]\r\nDos=true\r\n[Files]\r\n" + quest_.string() + "\r\n");
        EXPECT_EQ(
            std::distance(fs::directory_iterator(Ini().parent_path()), fs::directory_iterator()),
            1);
    }
}

// A game left in the terminal goes on in the window; the window ended by a termination
// request or killed outright leaves its game where it stood, for the window and the terminal.
TEST_F(Program, AGameGoesOnAfterTheWindowEndsHoweverItEnds) {
    std::ofstream(quest_, std::ios::binary)
        << ":start\r\npln Start\r\nbtn yard,Go\r\nend\r\n"
           ":yard\r\nx = 5\r\nmusic = \"loop.wav\"\r\npln In the yard #x$\r\nbtn start,Back\r\nend\r\n";
    const std::string left = PlayInTerminal("1\n");
    ASSERT_NE(left.find("In the yard 5"), std::string::npos) << left;
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        StartContinued();
        ::kill(pid_, signal);
        ASSERT_EQ(ExitStatus(std::chrono::seconds(2)), signal == SIGTERM ? 0 : 128 + SIGKILL);
        const std::string shown = PlayInTerminal("");
        EXPECT_NE(shown.find("In the yard 5"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Start"), std::string::npos) << shown;
    }
    // The same screen in the window once more.
    StartContinued();
    ::kill(pid_, SIGTERM);
    EXPECT_EQ(ExitStatus(std::chrono::seconds(2)), 0);
}

// The browser engine and the audio library are loaded when a quest first shows a page or
// plays a sound; the music case above plays through the loaded audio module.
TEST_F(Program, AQuestThatShowsNoPageAndPlaysNothingLoadsNeitherEngine) {
    std::ofstream(quest_, std::ios::binary) << ":start\r\npln Text\r\nbtn start,Again\r\nend\r\n";
    Start();
    const auto started = Clock::now();
    auto game_folder = [&] {
        for (const auto& entry : fs::directory_iterator(dir_ / "tmp"))
            if (entry.path().filename().string().starts_with("tavrin")) return true;
        return false;
    };
    while (!game_folder()) {
        ASSERT_LT(Clock::now() - started, std::chrono::seconds(60)) << "the quest never started";
        ASSERT_EQ(ExitStatus(std::chrono::milliseconds(0)), -1) << "ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first screen drawn
    const std::string maps = ReadAll("/proc/" + std::to_string(pid_) + "/maps");
    for (const char* library : {"tavrin-html", "WebEngine", "tavrin-audio", "SDL2"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}  // namespace
}  // namespace tavrin::ui
