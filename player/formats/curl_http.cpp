// The network include's HTTP layer on libcurl, loaded when a quest first needs it:
// linking it in would load some thirty libraries at every start of the player.
#include <curl/curl.h>
#include <dlfcn.h>

#include <exception>
#include <memory>
#include <string>

#include "player/formats/network_include.h"

namespace tavrin::formats {
namespace {

constexpr const char* kAgent = "Tavrin/0.1";

// The library's functions, or all null when it cannot be loaded.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    // Set only when every function is bound and the global start succeeded. Some pointers may be
    // filled while this is false, so it must be tested before any call.
    bool ready = false;
};

// The pointer type is deduced from the field, so the cast follows the declarations in Curl.
template <class F>
bool Bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// The load runs once, at the first call, and its result is kept, a failed one too: it is not tried
// again while the program runs.
const Curl& Api() {
    static const Curl api = [] {
        Curl c;
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a transfer. The
        // library is never closed, because the pointers are used until the program ends.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        const bool bound = Bind(lib, "curl_global_init", c.global_init) &&
                           Bind(lib, "curl_easy_init", c.easy_init) &&
                           Bind(lib, "curl_easy_setopt", c.easy_setopt) &&
                           Bind(lib, "curl_easy_perform", c.easy_perform) &&
                           Bind(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                           Bind(lib, "curl_easy_strerror", c.easy_strerror) &&
                           Bind(lib, "curl_slist_append", c.slist_append) &&
                           Bind(lib, "curl_slist_free_all", c.slist_free_all);
        c.ready = bound && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;
    }();
    return api;
}

// unique_ptr does not call its deleter on null, so the cleanup function is reached only with a
// handle that the loaded library made.
struct CurlDeleter {
    void operator()(CURL* h) const { Api().easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { Api().slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// Makes a fresh handle with the options Head and Get share; a library that failed to load surfaces
// here as an IncludeHttpError.
CurlHandle OpenHandle(const std::string& address) {
    const Curl& api = Api();
    CurlHandle h(api.ready ? api.easy_init() : nullptr);
    if (!h) throw IncludeHttpError("cannot start the HTTP layer");
    CURL* c = h.get();
    const auto setopt = api.easy_setopt;
    setopt(c, CURLOPT_URL, address.c_str());
    // Only web addresses: an include name must not reach files or other services.
    setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(c, CURLOPT_MAXREDIRS, 10L);
    setopt(c, CURLOPT_USERAGENT, kAgent);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Limits connecting only; there is no limit on the whole transfer, so a slow but steady
    // download can finish.
    setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server must not hold the window for ever.
    setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit above: under one byte a second for 60 seconds ends the transfer.
    setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    return h;
}

class CurlIncludeHttp : public IncludeHttp {
  public:
    // Returns the headers whatever the HTTP status, so a 404 answer does not throw; only a failed
    // transfer or a cancel does.
    std::string Head(const std::string& address) override {
        CurlHandle h = OpenHandle(address);
        const Curl& api = Api();
        const auto setopt = api.easy_setopt;
        std::string headers;
        setopt(h.get(), CURLOPT_NOBODY, 1L);
        setopt(h.get(), CURLOPT_HEADERFUNCTION, &CurlIncludeHttp::OnHeader);
        setopt(h.get(), CURLOPT_HEADERDATA, &headers);
        WatchWaiting(h.get());
        const CURLcode rc = api.easy_perform(h.get());
        // Must come before the general test, or a cancel would be reported as a network error.
        if (rc == CURLE_ABORTED_BY_CALLBACK) throw IncludeCancelled();
        if (rc != CURLE_OK) throw IncludeHttpError(api.easy_strerror(rc));
        return headers;
    }

    // Hands the body to `piece` as it arrives. Unlike Head, a failed transfer is returned as
    // kFailed and not thrown, and the pieces already handed over stay with the caller.
    GetResult Get(const std::string& address,
                  const std::function<bool(std::string_view)>& piece) override {
        CurlHandle h = OpenHandle(address);
        const Curl& api = Api();
        const auto setopt = api.easy_setopt;
        // libcurl does not copy the list, so it has to live until the transfer is over.
        std::unique_ptr<curl_slist, SlistDeleter> fresh(
            api.slist_append(nullptr, "Cache-Control: no-cache"));
        if (!fresh) throw IncludeHttpError("out of memory");
        fresh.reset(api.slist_append(fresh.release(), "Pragma: no-cache"));
        Transfer transfer{piece, false, nullptr};
        setopt(h.get(), CURLOPT_HTTPHEADER, fresh.get());
        // The option is read as a variadic long, hence the cast. The size is a request, so pieces
        // may be shorter.
        setopt(h.get(), CURLOPT_BUFFERSIZE, static_cast<long>(kIncludeReadSize));
        setopt(h.get(), CURLOPT_WRITEFUNCTION, &CurlIncludeHttp::OnBody);
        setopt(h.get(), CURLOPT_WRITEDATA, &transfer);
        WatchWaiting(h.get());
        const CURLcode rc = api.easy_perform(h.get());
        // A stop or an exception in OnBody also makes libcurl report a write error, so both are
        // looked at before rc; otherwise a wanted stop would come out as kFailed.
        if (transfer.error) std::rethrow_exception(transfer.error);
        if (rc == CURLE_ABORTED_BY_CALLBACK) throw IncludeCancelled();
        if (transfer.stopped) return GetResult::kStopped;
        return rc == CURLE_OK ? GetResult::kComplete : GetResult::kFailed;
    }

  private:
    // Without a callback libcurl's progress reports stay off, as they are by default, and the
    // transfer cannot be cancelled. The handle gets the member's address, so this object must
    // outlive the transfer.
    void WatchWaiting(CURL* h) {
        if (!keep_waiting_) return;
        const auto setopt = Api().easy_setopt;
        setopt(h, CURLOPT_NOPROGRESS, 0L);
        setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlIncludeHttp::OnWaiting);
        setopt(h, CURLOPT_XFERINFODATA, &keep_waiting_);
    }

    // A nonzero result makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which Head and Get turn
    // into IncludeCancelled; an exception from the callback therefore counts as a cancel.
    static int OnWaiting(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        try {
            return (*static_cast<std::function<bool()>*>(user))() ? 0 : 1;
        } catch (...) {
            return 1;
        }
    }

    struct Transfer {
        // A reference is enough, since the transfer ends before Get returns.
        const std::function<bool(std::string_view)>& piece;
        bool stopped = false;
        std::exception_ptr error;
    };

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& headers = *static_cast<std::string*>(user);
        const std::string_view line(data, size * count);
        // Only the last answer of a redirect chain counts.
        if (line.starts_with("HTTP/")) headers.clear();
        headers.append(line);
        return size * count;
    }

    // Exceptions must not cross the C library; they are kept and rethrown after the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        try {
            if (t.piece(std::string_view(data, size * count))) return size * count;
            t.stopped = true;
        } catch (...) {
            t.error = std::current_exception();
        }
        // Taking fewer bytes than were offered is how a write callback tells libcurl to end the
        // transfer.
        return 0;
    }
};

}  // namespace

// Does not load libcurl yet; that happens at the first Head or Get.
std::unique_ptr<IncludeHttp> MakeCurlIncludeHttp() {
    return std::make_unique<CurlIncludeHttp>();
}

}  // namespace tavrin::formats
