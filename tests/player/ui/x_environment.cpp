// One application for the window tests that need a real X server: a private Xvfb with a
// 1280×1024 screen, and the application set up as the program sets itself up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <string>

#include "player/ui/application.h"
#include "player/ui/html_pane.h"

namespace {

class XEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        server_ = ::fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            // The server ends with the tests however they end; left running, it would hold
            // the test's output open.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string display;
        char c;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') display += c;
        ::close(ready[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        qputenv("DISPLAY", (":" + display).c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
        tavrin::ui::HtmlPane::PrepareProcess();
        static int argc = 1;
        static char name[] = "player_ui_x_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        tavrin::ui::PrepareApplication(*app_);
    }
    void TearDown() override {
        delete app_;
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

  private:
    pid_t server_ = -1;
    QApplication* app_ = nullptr;
};

const auto* const kX = ::testing::AddGlobalTestEnvironment(new XEnvironment);

}  // namespace
