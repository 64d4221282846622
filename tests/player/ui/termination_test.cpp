// A termination request ends the program even while its event loop never runs.
#include "player/ui/termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace tavrin::ui {
namespace {

using Clock = std::chrono::steady_clock;

TEST(Termination, ASignalEndsAProgramWhoseLoopIsStuck) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int argc = 1;
            char name[] = "stuck";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            TerminationRequests requests;
            const char byte = 1;
            (void)::write(ready[1], &byte, 1);
            // The loop never runs again: the request is never taken.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::kill(child, signal);
        int status = 0;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (::waitpid(child, &status, WNOHANG) == 0 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Clock::now() >= end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the program ran on";
            continue;
        }
        // It ends as the signal's own action ends a program.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

}  // namespace
}  // namespace tavrin::ui
