// Any bytes as an uninstall information file, removed over a platform that only records:
// the removal reads no byte outside the file, ends, and hands the platform only names that
// stay where they belong (no zero byte, nothing past the longest path, no key leading out of
// its root). An empty name is allowed: the system refuses it like any missing file.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "uninstall/core/command_line.h"
#include "uninstall/core/info_file.h"
#include "uninstall/core/platform.h"

namespace {

void CheckName(const std::string& name) {
    if (name.size() >= uninstall::kMaxPath ||
        name.find('\0') != std::string::npos) {
        std::abort();
    }
}

class RecordingPlatform : public uninstall::Platform {
  public:
    explicit RecordingPlatform(std::string bytes) : bytes_(std::move(bytes)) {}
    uninstall::ReadStatus ReadWholeFile(const std::string&, std::string& contents) override {
        contents = bytes_;
        return uninstall::ReadStatus::kOk;
    }
    bool DeleteFile(const std::string& path) override {
        CheckName(path);
        return path.size() % 2 == 0;
    }
    bool IsDirectoryEmpty(const std::string& path) override {
        CheckName(path);
        return path.size() % 3 != 0;
    }
    bool DeleteDirectory(const std::string& path) override {
        CheckName(path);
        return path.size() % 2 == 1;
    }
    void RemoveEmptyDirectory(const std::string& path) override { CheckName(path); }
    std::string ProgramsFolder() override { return "/programs"; }
    bool DeleteRegistryKey(std::uint32_t, const std::vector<std::string>& components) override {
        if (components.empty()) std::abort();
        for (const std::string& c : components) {
            CheckName(c);
            if (c.empty() || c == "." || c == ".." || c.find_first_of("/\\") != std::string::npos)
                std::abort();
        }
        return components.size() % 2 == 0;
    }

  private:
    std::string bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the file's bytes, so reading one past its end is caught.
    const std::string_view buffer(reinterpret_cast<const char*>(data), size);
    uninstall::RecordWalker walker(buffer);
    std::size_t records = 0;
    while (const auto record = walker.Next()) {
        if (record->offset + record->length > size || record->length == 0) std::abort();
        uninstall::Payload payload;
        (void)uninstall::ReadPayload(buffer, *record, payload);
        if (++records > size) std::abort();  // the walk always moves on
    }
    (void)uninstall::FirstRecordAppName(buffer);

    RecordingPlatform platform{std::string(buffer)};
    std::ostringstream out, err;
    (void)uninstall::RunQuiet("/opt/app/uninstall.dat", platform, out, err);
    return 0;
}
