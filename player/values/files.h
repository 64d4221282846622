#pragma once
// Files named by quests: Windows names resolved on a case-sensitive file system.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tavrin {

// A whole file's bytes; nullopt, with errno telling why, when it cannot be read.
// A folder cannot be read (errno EISDIR), nor a pipe, a device or another special file
// (EINVAL), nor a file holding more than max_bytes (EFBIG). Nothing waits for a writer.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::size_t max_bytes = SIZE_MAX);

// Owns a file descriptor: closes it on every path out, leaving errno as it was.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
};

// A file mapped read-only for one pass over it, its pages made present at once; `bytes`
// is empty when it could not be mapped (an empty file, a pipe, a folder). The file must
// keep its length while mapped.
class MappedFile {
  public:
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    bool mapped() const { return data_ != nullptr; }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Memory of its own for a large buffer about to be filled: anonymous pages aligned to and
// asking for huge pages, made present at once. Empty when it cannot be mapped.
class HugePageBuffer {
  public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    HugePageBuffer() = default;
    explicit HugePageBuffer(std::size_t capacity);
    HugePageBuffer(HugePageBuffer&& other) noexcept;
    HugePageBuffer& operator=(HugePageBuffer&& other) noexcept;
    ~HugePageBuffer();

    char* data() const { return pages_; }
    explicit operator bool() const { return pages_ != nullptr; }

  private:
    char* pages_ = nullptr;
    std::size_t mapped_ = 0;
};

// Makes the pages of fresh memory present in one call instead of one fault each on first
// use; only a hint, for large buffers about to be filled.
void Prefault(void* data, std::size_t size);

// A private folder of our own under the temporary folder ($TMPDIR or /tmp), made with
// a unique name and removed with everything in it when the object goes. path() is
// empty when the folder could not be made.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "tavrin");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// True when the file's length can be read.
bool FileExists(const std::filesystem::path& path);

// Resolves a name from a quest (Windows-1251, "\" or "/" separated, relative to
// base unless absolute). Each component that does not exist exactly is matched
// ignoring letter case; components that match nothing are kept as written.
std::filesystem::path ResolveQuestPath(const std::filesystem::path& base, std::string_view name);

// The file system form of a Windows-1251 name, and back.
std::filesystem::path PathFromQuestText(std::string_view name);
std::string QuestTextFromPath(const std::filesystem::path& path);

// Replaces the file at path with bytes so that, whatever fails (a full disk, a read-only
// folder, a crash), the path holds either its old contents or all of the new ones: the
// bytes go to a new file in the same folder, are flushed to disk, and that file is renamed
// over path; then the folder is flushed so the rename itself survives. A file that already
// exists keeps its permissions. Returns the error that stopped the write, if any.
std::error_code WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavrin
