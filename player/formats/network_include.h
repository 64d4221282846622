// Included files fetched over HTTP: the questions, the checks and the download with its
// progress caption. Texts are Windows-1251.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "player/script/grammar.h"

namespace tavrin::formats {

// What the network include needs of the player's window.
class IncludeFetchUi {
  public:
    virtual ~IncludeFetchUi() = default;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
    virtual void ShowError(const std::string& text, const std::string& title) = 0;
    // The window's caption, which shows the download's progress.
    virtual std::string Caption() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Called again and again while a request waits on the network; false when the user has
    // cancelled the transfer.
    virtual bool KeepWaiting() { return true; }
};

class IncludeHttpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user stopped a request while it waited.
class IncludeCancelled : public std::runtime_error {
  public:
    IncludeCancelled() : std::runtime_error("cancelled") {}
};

// The HTTP layer; replaceable so that the dialogue can run over any transport.
class IncludeHttp {
  public:
    virtual ~IncludeHttp() = default;
    // Sends "HEAD" and returns the text of all headers of the answer, whatever its status.
    // Throws IncludeHttpError when there is no answer.
    virtual std::string Head(const std::string& address) = 0;

    enum class GetResult { kComplete, kStopped, kFailed };
    // Fetches the body afresh (no cached copy), handing it to `piece` in reads of at most
    // 2048 bytes until `piece` returns false (kStopped) or the body ends (kComplete).
    virtual GetResult Get(const std::string& address,
                          const std::function<bool(std::string_view)>& piece) = 0;

    // Asked at least about once a second while a request runs; when it returns false, the
    // request ends at once and Head or Get throws IncludeCancelled.
    void SetKeepWaiting(std::function<bool()> keep_waiting) {
        keep_waiting_ = std::move(keep_waiting);
    }

  protected:
    std::function<bool()> keep_waiting_;
};

// True when the machine has a network connection to try.
using ConnectionCheck = std::function<bool()>;

// Up when some network interface other than loopback is up and running.
bool AnyNetworkInterfaceUp();

// The libcurl transport.
std::unique_ptr<IncludeHttp> MakeCurlIncludeHttp();

inline constexpr std::size_t kIncludeSizeLimit = 100000;
inline constexpr std::size_t kIncludeReadSize = 2048;

// The question whether a network include may be fetched, and the title of its dialogs.
std::string NetworkIncludeQuestion(const std::string& address);
std::string NetworkIncludeTitle();

// The network branch of an include line the user let fetch: checks, downloads. Returns the
// included text, empty when there is no connection, the file is too large, the user declines
// its size or the transfer fails; every message goes through `ui`.
std::string DownloadNetworkInclude(const std::string& address, IncludeFetchUi& ui,
                                   IncludeHttp& http, const ConnectionCheck& connected);

// The whole branch: asks first (NetworkIncludeQuestion), then DownloadNetworkInclude.
std::string FetchNetworkInclude(const std::string& address, IncludeFetchUi& ui, IncludeHttp& http,
                                const ConnectionCheck& connected);

}  // namespace tavrin::formats
