#include "player/formats/network_include.h"

// The browser's build has no libcurl and no request may wait inside a run: every request
// fails as one with no answer, so the include counts as a failed transfer.

namespace tavrin::formats {

namespace {

class OfflineIncludeHttp : public IncludeHttp {
  public:
    std::string Head(const std::string& address) override {
        throw IncludeHttpError("no transport for " + address);
    }
    GetResult Get(const std::string&, const std::function<bool(std::string_view)>&) override {
        return GetResult::kFailed;
    }
};

}  // namespace

std::unique_ptr<IncludeHttp> MakeCurlIncludeHttp() { return std::make_unique<OfflineIncludeHttp>(); }

}  // namespace tavrin::formats
