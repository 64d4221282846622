// The network include's HTTP layer on libcurl.
#include <curl/curl.h>

#include <exception>
#include <memory>
#include <string>

#include "player/formats/network_include.h"

namespace tavrin::formats {
namespace {

constexpr const char* kAgent = "Tavrin/0.1";

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

CurlHandle OpenHandle(const std::string& address) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    CurlHandle h(initialised ? curl_easy_init() : nullptr);
    if (!h) throw IncludeHttpError("cannot start the HTTP layer");
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    // Only web addresses: an include name must not reach files or other services.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server must not hold the window for ever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    return h;
}

class CurlIncludeHttp : public IncludeHttp {
  public:
    std::string Head(const std::string& address) override {
        CurlHandle h = OpenHandle(address);
        std::string headers;
        curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h.get(), CURLOPT_HEADERFUNCTION, &CurlIncludeHttp::OnHeader);
        curl_easy_setopt(h.get(), CURLOPT_HEADERDATA, &headers);
        const CURLcode rc = curl_easy_perform(h.get());
        if (rc != CURLE_OK) throw IncludeHttpError(curl_easy_strerror(rc));
        return headers;
    }

    GetResult Get(const std::string& address,
                  const std::function<bool(std::string_view)>& piece) override {
        CurlHandle h = OpenHandle(address);
        std::unique_ptr<curl_slist, SlistDeleter> fresh(
            curl_slist_append(nullptr, "Cache-Control: no-cache"));
        if (!fresh) throw IncludeHttpError("out of memory");
        fresh.reset(curl_slist_append(fresh.release(), "Pragma: no-cache"));
        Transfer transfer{piece, false, nullptr};
        curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, fresh.get());
        curl_easy_setopt(h.get(), CURLOPT_BUFFERSIZE, static_cast<long>(kIncludeReadSize));
        curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &CurlIncludeHttp::OnBody);
        curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &transfer);
        const CURLcode rc = curl_easy_perform(h.get());
        if (transfer.error) std::rethrow_exception(transfer.error);
        if (transfer.stopped) return GetResult::kStopped;
        return rc == CURLE_OK ? GetResult::kComplete : GetResult::kFailed;
    }

  private:
    struct Transfer {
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
        return 0;
    }
};

}  // namespace

std::unique_ptr<IncludeHttp> MakeCurlIncludeHttp() {
    return std::make_unique<CurlIncludeHttp>();
}

}  // namespace tavrin::formats
