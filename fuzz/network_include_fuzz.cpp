// Any answer to a network include: headers, a body cut into arbitrary reads, a broken or
// stopped transfer. The fetch ends in a text no longer than the size limit allows (plus the
// read that crossed it), or in nothing, and never asks for more once it has stopped.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/formats/network_include.h"

using namespace tavrin::formats;

namespace {

class Ui : public IncludeFetchUi {
  public:
    explicit Ui(FuzzedDataProvider& in) : in_(in) {}
    bool AskYesNo(const std::string&, const std::string&) override {
        return in_.remaining_bytes() == 0 || in_.ConsumeBool();
    }
    void ShowError(const std::string&, const std::string&) override {}
    std::string Caption() override { return caption_; }
    void SetCaption(const std::string& text) override { caption_ = text; }
    std::string caption_ = "Квест";

  private:
    FuzzedDataProvider& in_;
};

class Http : public IncludeHttp {
  public:
    explicit Http(FuzzedDataProvider& in) : in_(in) {}
    std::string Head(const std::string&) override {
        if (in_.ConsumeBool()) throw IncludeHttpError("no answer");
        return in_.ConsumeRandomLengthString(400);
    }
    GetResult Get(const std::string&,
                  const std::function<bool(std::string_view)>& piece) override {
        // A body may be far longer than the limit however small the announced size.
        const std::size_t repeat = in_.ConsumeIntegralInRange<std::size_t>(1, 200);
        while (in_.remaining_bytes() > 1) {
            const std::string read =
                in_.ConsumeBytesAsString(in_.ConsumeIntegralInRange<std::size_t>(0, 5000));
            std::string body;
            for (std::size_t i = 0; i < repeat; ++i) body += read;
            if (!piece(body)) return GetResult::kStopped;
        }
        return in_.ConsumeBool() ? GetResult::kFailed : GetResult::kComplete;
    }

  private:
    FuzzedDataProvider& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Ui ui(in);
    Http http(in);
    const bool online = in.ConsumeBool();
    const std::string text =
        FetchNetworkInclude("http://example.org/part.qst", ui, http, [&] { return online; });
    if (text.size() > kIncludeSizeLimit + kIncludeReadSize) std::abort();
    if (ui.caption_ != "Квест") std::abort();  // the caption is put back
    return 0;
}
