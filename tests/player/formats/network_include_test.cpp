/*
 * Runs the download of a quest include through the real curl client against a small server on the
 * loopback, with a scripted user interface. A fetch asks whether to load, sends HEAD to learn the
 * size, asks again with that size, then sends GET and shows progress in the window caption. The
 * tests check the text returned, the requests the server saw and the exact order of questions,
 * errors and caption changes. The server's replies must be set before Start, since its thread
 * reads them without a lock.
 */
#include "player/formats/network_include.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/values/cp1251.h"
#include "player/values/text.h"

namespace tavrin::formats {
namespace {

// A one-purpose HTTP server on 127.0.0.1: answers HEAD with `head_headers` and GET with
// `get_headers` and `body`, then closes. It serves a few connections and gives up after a
// few seconds, so a broken client cannot hang the test.
class LoopbackServer {
  public:
    // Each header line must carry its own CR LF, because Answer adds only the blank line that ends
    // the headers.
    std::string head_headers;
    std::string get_headers;
    std::string body;

    // Port 0 lets the system pick a free port, and getsockname then tells which one. Listening
    // begins here and not in Start, so a client can connect to a server that was never started and
    // will get no answer.
    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd_, 4) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback";
        }
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }

    // The thread is joined before the socket is closed, because Serve still polls it. The join may
    // take as long as Answer waits for a silent client.
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }

    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/extra.qst"; }

    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A port that refuses connections: this one, once closed.
    std::string CloseAndGiveUrl() {
        // Meant for a server that was not started, since Serve would still be using the socket.
        // Setting fd_ to -1 keeps the destructor from closing the descriptor a second time, while
        // port_ stays valid for the address.
        close(fd_);
        fd_ = -1;
        return Url();
    }

  private:
    void Serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int served = 0; served < 4 && !stop_ && std::chrono::steady_clock::now() < deadline;) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout makes the loop look at stop_ and the deadline about every 50 ms
            // even when nobody connects.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            ++served;
            Answer(client);
            close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return;
            const ssize_t got = recv(client, buf, sizeof buf, 0);
            if (got <= 0) return;
            request.append(buf, static_cast<std::size_t>(got));
        }
        {
            // The request is recorded before the reply is sent, so a test sees it as soon as its
            // fetch has returned.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const bool head = request.starts_with("HEAD ");
        std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        reply += head ? head_headers : get_headers;
        reply += "\r\n";
        if (!head) reply += body;
        for (std::size_t sent = 0; sent < reply.size();) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it
            // SIGPIPE would end the whole test program when the client stops reading early. A call
            // may also send only part of the reply, hence the loop.
            const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the client stopped reading
            sent += static_cast<std::size_t>(n);
        }
        // When no Content-Length was given, the end of the stream is what tells the client that
        // the body is complete.
        shutdown(client, SHUT_WR);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

class RecordingUi : public IncludeFetchUi {
  public:
    std::deque<bool> answers;  // Yes when none are left
    std::vector<std::string> events;
    std::string caption = "Tavrin - quest";

    // Texts arrive in Windows-1251 and are recorded as UTF-8, so the tests can compare them with
    // plain literals.
    bool AskYesNo(const std::string& text, const std::string& title) override {
        EXPECT_EQ(title, Utf8ToCp1251("Таврин"));
        events.push_back("ask " + Cp1251ToUtf8(text));
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ShowError(const std::string& text, const std::string& title) override {
        EXPECT_EQ(title, Utf8ToCp1251("Таврин"));
        events.push_back("error " + Cp1251ToUtf8(text));
    }
    std::string Caption() override { return caption; }
    void SetCaption(const std::string& text) override {
        caption = text;
        events.push_back("caption " + Cp1251ToUtf8(text));
    }
    // Allows cancel_after waits and cancels on the next one: with 2, the third call returns false
    // and waits ends at 3.
    bool KeepWaiting() override {
        ++waits;
        return waits <= cancel_after;
    }

    int waits = 0;
    int cancel_after = 1 << 30;
};

class NetworkInclude : public ::testing::Test {
  protected:
    // libcurl takes proxy settings from the environment, so without this a configured proxy would
    // receive the loopback requests.
    void SetUp() override { setenv("no_proxy", "127.0.0.1", 1); }

    std::string Fetch(const std::string& url, bool connected = true) {
        auto http = MakeCurlIncludeHttp();
        return FetchNetworkInclude(url, ui, *http, [connected] { return connected; });
    }

    std::string AskLoad(const std::string& url) {
        return "ask Попытка загрузки из сети файла \"" + url + "\"! Точно грузить?";
    }

    RecordingUi ui;
    LoopbackServer server;
};

// 100000 bytes is the largest size accepted; the next test refuses 100001. With reads of 2048
// bytes the body takes at least 49 of them, which is why more than 40 progress captions are
// expected.
TEST_F(NetworkInclude, AnnouncedLimitIsOfferedAndDownloadedWithProgress) {
    server.head_headers = "Content-Length: 100000\r\n";
    server.get_headers = "Content-Length: 100000\r\n";
    server.body = std::string(100000, 'q');
    server.Start();
    EXPECT_EQ(Fetch(server.Url()), server.body);
    ASSERT_GE(ui.events.size(), 4u);
    EXPECT_EQ(ui.events[0], AskLoad(server.Url()));
    EXPECT_EQ(ui.events[1], "ask Размер файла: 100000 байт! Подтверждаете загрузку?");
    EXPECT_EQ(ui.events[2], "caption Принято: 2%");  // 2048 of 100000
    EXPECT_EQ(ui.events[ui.events.size() - 2], "caption Принято: 100%");
    EXPECT_EQ(ui.events.back(), "caption Tavrin - quest");
    // The progress shows after every read of the body.
    EXPECT_GT(std::count_if(ui.events.begin(), ui.events.end(),
                            [](const std::string& e) { return e.starts_with("caption Принято"); }),
              40);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].starts_with("HEAD /extra.qst"));
    EXPECT_TRUE(requests[1].starts_with("GET /extra.qst"));
    EXPECT_NE(requests[1].find("no-cache"), std::string::npos);
}

// The header name is in lower case here, so the size must be found whatever its case. The refusal
// comes from the HEAD reply alone, and no GET follows.
TEST_F(NetworkInclude, AnnouncementOverTheLimitIsRefused) {
    server.head_headers = "content-length: 100001\r\n";
    server.Start();
    EXPECT_EQ(Fetch(server.Url()), "");
    EXPECT_EQ(ui.events, (std::vector<std::string>{
                             AskLoad(server.Url()),
                             "error Размер файла больше 100кб! Это вам не менеджер закачек!"}));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(NetworkInclude, UnknownSizeAsksWithQuestionMarkAndShowsNoPercentage) {
    server.body = "pln from the net\r\n";
    server.Start();
    EXPECT_EQ(Fetch(server.Url()), server.body);
    EXPECT_EQ(ui.events,
              (std::vector<std::string>{AskLoad(server.Url()),
                                        "ask Размер файла: ? байт! Подтверждаете загрузку?",
                                        "caption Tavrin - quest"}));
}

// Only HEAD announces a size, so the client must count the bytes itself. After 48 full reads it
// has 98304 bytes, still within the limit; the 49th brings it to 100352 and ends the download, and
// what was read is still returned.
TEST_F(NetworkInclude, MoreThanAnnouncedStopsJustPastTheLimit) {
    server.head_headers = "Content-Length: 50000\r\n";
    server.body = std::string(300000, 'z');
    server.Start();
    const std::string got = Fetch(server.Url());
    EXPECT_GT(got.size(), kIncludeSizeLimit);
    EXPECT_LE(got.size(), kIncludeSizeLimit + kIncludeReadSize);
    ASSERT_GE(ui.events.size(), 2u);
    // The percentage passes 100: about 100352 of the 50000 announced.
    const std::string prefix = "caption Принято: ";
    const std::string last = ui.events[ui.events.size() - 2];
    ASSERT_TRUE(last.starts_with(prefix)) << last;
    // The percentage is rounded, not cut off: 100352 of 50000 is 200.7, shown as 201.
    EXPECT_NEAR(std::stoi(last.substr(prefix.size())), 100.0 * got.size() / 50000, 0.5);
    EXPECT_GT(std::stoi(last.substr(prefix.size())), 200);
    EXPECT_EQ(ui.caption, "Tavrin - quest");
}

// GET promises 50000 bytes but closes after 10000. Unlike a download stopped at the limit, the
// partial text is dropped. The error is the last event, so the caption has to be restored before
// the message is shown.
TEST_F(NetworkInclude, TransferThatBreaksOffIncludesNothing) {
    server.head_headers = "Content-Length: 50000\r\n";
    server.get_headers = "Content-Length: 50000\r\n";
    server.body = std::string(10000, 'h');
    server.Start();
    EXPECT_EQ(Fetch(server.Url()), "");
    EXPECT_EQ(ui.events.back(), "error Ошибка!");
    EXPECT_EQ(ui.caption, "Tavrin - quest");
}

// The system completes the connection from the listen queue, so the wait is for a reply and not
// for the connection. Cancelling restores the caption and shows no error.
TEST_F(NetworkInclude, AServerThatNeverAnswersCanBeCancelledQuietly) {
    // Listening but never accepting: the request waits until the user cancels.
    const std::string url = server.Url();
    ui.cancel_after = 2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(url), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ui.waits, 3);
    EXPECT_EQ(ui.events, (std::vector<std::string>{AskLoad(url), "caption Tavrin - quest"}));
}

TEST_F(NetworkInclude, RefusedConnectionShowsTheErrorMessage) {
    const std::string url = server.CloseAndGiveUrl();
    EXPECT_EQ(Fetch(url), "");
    EXPECT_EQ(ui.events, (std::vector<std::string>{AskLoad(url), "error Ошибка!"}));
}

// The three fetches share one server, so the request counts add up: none after the first No, one
// HEAD after the second No, and still one when there is no connection.
TEST_F(NetworkInclude, NoAndNoConnectionStopQuietly) {
    server.head_headers = "Content-Length: 10\r\n";
    server.body = "0123456789";
    server.Start();

    ui.answers = {false};
    EXPECT_EQ(Fetch(server.Url()), "");
    EXPECT_EQ(ui.events, std::vector<std::string>{AskLoad(server.Url())});
    EXPECT_TRUE(server.Requests().empty());

    ui.events.clear();
    ui.answers = {true, false};
    EXPECT_EQ(Fetch(server.Url()), "");
    EXPECT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(server.Requests().size(), 1u);  // the size inquiry only

    ui.events.clear();
    // The scripted answers are used up, so the first question gets a Yes. The connection is tested
    // only after that question and before any request.
    EXPECT_EQ(Fetch(server.Url(), /*connected=*/false), "");
    EXPECT_EQ(ui.events, (std::vector<std::string>{AskLoad(server.Url()),
                                                   "error Не обнаружено подключение к интернету"}));
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The whole prefix up to "//" has to match from the first character, so a leading blank or a
// single slash makes it an ordinary name.
TEST(NetworkIncludeName, WebSchemesOnlyInAnyCase) {
    for (const char* name : {"http://a/b.qst", "HTTP://a", "https://a", "HtTpS://a"}) {
        EXPECT_TRUE(IsNetworkIncludeName(name)) << name;
    }
    for (const char* name :
         {"ftp://a", "file:///etc/passwd", "httpx://a", "http:/a", "extra.qst", " http://a"}) {
        EXPECT_FALSE(IsNetworkIncludeName(name)) << name;
    }
}

}  // namespace
}  // namespace tavrin::formats
