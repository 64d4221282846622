// The program tavrin as a process: a request to terminate ends it as its exit does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

    void Start() {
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

}  // namespace
}  // namespace tavrin::ui
