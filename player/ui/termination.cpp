#include "player/ui/termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tavrin::ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A request the event loop has not ended the program for by then ends it anyway.
constexpr unsigned kForcedEndSeconds = 2;
int g_sockets[2] = {-1, -1};  // the handler writes into the first, the loop reads the second
volatile std::sig_atomic_t g_first_signal = 0;

// The program ends as the signal's default action ends it: nothing more is written.
void ForceEnd(int) {
    const int s = g_first_signal ? g_first_signal : SIGTERM;
    std::signal(s, SIG_DFL);
    ::raise(s);
    ::_exit(128 + s);
}

void OnSignal(int s) {
    const int saved = errno;
    if (!g_first_signal) {
        g_first_signal = s;
        std::signal(SIGALRM, ForceEnd);
        ::alarm(kForcedEndSeconds);
    }
    const char byte = 1;
    // A full socket already holds a request; nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(g_sockets[0], &byte, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

}  // namespace

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_sockets) != 0)
        return;
    notifier_ = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(g_sockets[1], bytes, sizeof bytes) > 0) {
        }
        emit requested();
    });
    SetHandler(OnSignal);
}

TerminationRequests::~TerminationRequests() {
    if (!notifier_) return;
    SetHandler(SIG_DFL);
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

}  // namespace tavrin::ui
