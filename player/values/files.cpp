/*
 * Reads and replaces whole files, supplies large buffers, and turns Windows-1251 quest names into
 * paths that exist on disk. One macro chooses between two bodies for the buffer and mapping
 * classes: anonymous and file mappings, or heap memory filled through ReadWholeFile. Reading
 * reports its failure through errno, so the cleanup that runs on the way out must not disturb it.
 * Writing returns error codes instead, captured from errno right after the call that failed.
 */
#include "player/values/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where memory cannot be mapped (the browser's module has one linear memory), large buffers
// come from the heap and files are read, with the same results.
#if defined(__EMSCRIPTEN__) || defined(TAVRIN_PORTABLE_MEMORY)
#define TAVRIN_MAPPED_MEMORY 0
#include <new>
#else
#define TAVRIN_MAPPED_MEMORY 1
#include <sys/mman.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

void Prefault(void* data, std::size_t size) {
#if TAVRIN_MAPPED_MEMORY && defined(MADV_POPULATE_WRITE)
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Under 16 pages (64 KiB with 4 KiB pages) the ordinary faults on first use are left to do the
    // work.
    if (size < 16 * page) return;
    // Start rounds up and end rounds down, so only pages lying wholly inside the buffer are named.
    // With 4 KiB pages, data at 0x1010 and size 0x20000 give 0x2000 to 0x21000.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > start) {
        // A kernel may refuse the advice; the result is ignored and errno put back, since this is
        // only a hint.
        const int saved = errno;
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
        errno = saved;
    }
#else
    (void)data;
    (void)size;
#endif
}

#if TAVRIN_MAPPED_MEMORY

HugePageBuffer::HugePageBuffer(std::size_t capacity) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded up to whole pages because munmap of the tail below needs a page-aligned address:
    // 5,000,000 bytes become 5,001,216.
    const std::size_t length = (capacity + page - 1) & ~(page - 1);
    // The extra 2 MiB guarantees an aligned start with `length` bytes after it, wherever the
    // kernel puts the mapping. If raw lies 1 MiB past a 2 MiB boundary, 1 MiB is unmapped in front
    // and 1 MiB behind.
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return;
    // Only the aligned part is kept.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    pages_ = reinterpret_cast<char*>(aligned);
    mapped_ = length;
#ifdef MADV_HUGEPAGE
    ::madvise(pages_, capacity & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    // Comes after the huge page advice, because pages populated earlier would already be small
    // ones.
    Prefault(pages_, length);
}

HugePageBuffer& HugePageBuffer::operator=(HugePageBuffer&& other) noexcept {
    if (this == &other) return *this;
    if (pages_) ::munmap(pages_, mapped_);
    // Leaves the source null, so its destructor does not unmap the pages now owned here.
    pages_ = std::exchange(other.pages_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    return *this;
}

HugePageBuffer::~HugePageBuffer() {
    if (pages_) ::munmap(pages_, mapped_);
}

MappedFile::MappedFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // mmap refuses a length of zero, so an empty file stays unmapped. The mapping outlives the
    // descriptor, which is closed on success and failure alike.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = p;
            size_ = size;
        }
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

#else

// Aligned to a cache line: no page is worth asking for.
constexpr std::align_val_t kBufferAlignment{64};

HugePageBuffer::HugePageBuffer(std::size_t capacity) {
    // The nothrow form yields null on failure, which callers see as an empty buffer, just as with
    // a failed mapping.
    pages_ = static_cast<char*>(::operator new(capacity ? capacity : 1, kBufferAlignment, std::nothrow));
    if (pages_) mapped_ = capacity;
}

HugePageBuffer& HugePageBuffer::operator=(HugePageBuffer&& other) noexcept {
    if (this == &other) return *this;
    // Memory from the aligned operator new must go back through the operator delete taking the
    // same alignment.
    if (pages_) ::operator delete(pages_, kBufferAlignment);
    pages_ = std::exchange(other.pages_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    return *this;
}

HugePageBuffer::~HugePageBuffer() {
    if (pages_) ::operator delete(pages_, kBufferAlignment);
}

// The file's bytes are read into memory of the object's own.
MappedFile::MappedFile(const fs::path& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes || bytes->empty()) return;
    size_ = bytes->size();
    char* copy = new char[size_];
    bytes->copy(copy, size_);
    data_ = copy;
}

// The cast restores the type used in new char[]; deleting through a void pointer is undefined.
MappedFile::~MappedFile() { delete[] static_cast<char*>(data_); }

#endif

// Shared by both builds. The members start out null, so the assignment finds nothing to release.
HugePageBuffer::HugePageBuffer(HugePageBuffer&& other) noexcept { *this = std::move(other); }

FileDescriptor::~FileDescriptor() {
    // A negative fd means nothing is owned: the open failed, or WriteFileDurably took the
    // descriptor back.
    if (fd < 0) return;
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t max_bytes) {
    // Opening a pipe waits for a writer; opened without waiting, only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    const FileDescriptor owner(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) {
        // A folder opens and stats without error, so errno has to be set by hand.
        errno = EISDIR;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return std::nullopt;
    }
    // An early refusal by the reported size; the loop checks again, as the file may grow while
    // being read.
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    // Read up to `count` bytes at `at`; -1 on an error.
    auto read_some = [fd](char* at, std::size_t count) -> ssize_t {
        for (;;) {
            const ssize_t got = ::read(fd, at, count);
            if (got >= 0 || errno != EINTR) return got;
        }
    };
    // Room for the size the file has now, made present at once. The bytes come through a
    // small buffer that stays in the cache: growing a string zero-fills it first, and a
    // large read straight into fresh memory leaves the text out of the cache.
    std::string bytes;
    if (st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        Prefault(bytes.data(), bytes.capacity());
    }
    constexpr std::size_t kChunk = 64 * 1024;
    // Plain new leaves the chunk uninitialised, where make_unique would zero it first.
    const std::unique_ptr<char[]> chunk = std::unique_ptr<char[]>(new char[kChunk]);
    for (;;) {
        const ssize_t got = read_some(chunk.get(), kChunk);
        if (got < 0) return std::nullopt;
        // Only a read of zero bytes ends the file, not st_size; an empty file gives an empty
        // string, not nullopt.
        if (got == 0) return bytes;
        // bytes never exceeds max_bytes, so the subtraction cannot wrap. With a limit of 100000
        // and 65536 bytes held, a further read may bring at most 34464.
        if (static_cast<std::size_t>(got) > max_bytes - bytes.size()) {
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(chunk.get(), static_cast<std::size_t>(got));
    }
}

TempFolder::TempFolder(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    pattern.append(prefix);
    pattern += "-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    (void)fs::file_size(path, ec);
    return !ec;
}

fs::path PathFromQuestText(std::string_view name) {
    std::string utf8 = Cp1251ToUtf8(name);
    // Done after the conversion: in UTF-8 a backslash byte is never part of a longer character.
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    return fs::path(utf8);
}

std::string QuestTextFromPath(const fs::path& path) {
    return Utf8ToCp1251(path.string());
}

namespace {

// The entry of dir whose name equals component ignoring case, or component itself.
std::string MatchComponent(const fs::path& dir, const std::string& component) {
    std::error_code ec;
    // An exact entry wins over one differing in case, and saves listing the folder.
    if (fs::exists(dir / component, ec)) return component;
    const std::string wanted = Utf8ToCp1251(component);
    // An empty dir stands for the current folder. If several entries differ only in case, the
    // first one listed is taken, in no defined order.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(Utf8ToCp1251(entry), wanted)) return entry;
    }
    return component;
}

}  // namespace

// Tries the whole path as written, then walks it part by part, each match becoming the folder
// searched next. With base "/q" and "/q/data/intro.txt" on disk, "Data\Intro.txt" becomes
// "/q/data", then "/q/data/intro.txt".
fs::path ResolveQuestPath(const fs::path& base, std::string_view name) {
    const fs::path rel = PathFromQuestText(name);
    fs::path result = rel.is_absolute() ? rel.root_path() : base;
    std::error_code ec;
    if (fs::exists(result / rel.relative_path(), ec)) return result / rel.relative_path();
    for (const fs::path& part : rel.relative_path()) {
        const std::string p = part.string();
        // Folder listings leave out "." and "..", and a trailing slash gives an empty part, so
        // these are appended unmatched.
        if (p.empty() || p == "." || p == "..") {
            result /= part;
            continue;
        }
        result /= MatchComponent(result, p);
    }
    return result;
}

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        // write may take fewer bytes than offered; if it takes 4 of 10, the next round offers the
        // other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// A new hidden file beside path, created exclusively so nothing else's file is ever reused.
std::error_code CreateSibling(const fs::path& path, FileDescriptor& out, fs::path& name) {
    if (!path.has_filename()) return std::make_error_code(std::errc::is_a_directory);
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    // Process 812 with counter 3 might try ".a.sav.812-3-40417" for "a.sav". Only a name already
    // taken is worth another attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = ".";
        hidden += path.filename().string();
        hidden += '.';
        hidden += std::to_string(::getpid());
        hidden += '-';
        hidden += std::to_string(counter++);
        hidden += '-';
        hidden += std::to_string(seed() % 100000);
        name = path.parent_path() / hidden;
        out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd >= 0) return {};
        if (errno != EEXIST) return LastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

std::error_code SyncFolder(const fs::path& path) {
    fs::path folder = path.parent_path();
    // A bare file name has no parent part; its folder is the current one.
    if (folder.empty()) folder = ".";
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return LastError();
    // Some file systems cannot flush a folder; the rename has happened all the same.
    if (::fsync(dir.fd) != 0 && errno != EINVAL && errno != EROFS) return LastError();
    return {};
}

}  // namespace

std::error_code WriteFileDurably(const fs::path& path, std::string_view bytes) {
    FileDescriptor file;
    fs::path temp;
    if (std::error_code ec = CreateSibling(path, file, temp)) return ec;
    std::error_code ec = WriteAll(file.fd, bytes);
    struct stat old {};
    // A missing old file is no error: the new one keeps its creation mode. The mask drops the file
    // type bits.
    if (!ec && ::stat(path.c_str(), &old) == 0 && ::fchmod(file.fd, old.st_mode & 07777) != 0)
        ec = LastError();
    // Must precede the rename, or a crash could leave path naming contents that never reached the
    // disk.
    if (!ec && ::fsync(file.fd) != 0) ec = LastError();
    if (!ec) {
        const int fd = file.fd;
        // Released before closing, so the destructor cannot close the same number a second time.
        file.fd = -1;
        if (::close(fd) != 0) ec = LastError();
    }
    if (!ec && ::rename(temp.c_str(), path.c_str()) != 0) ec = LastError();
    if (ec) {
        ::unlink(temp.c_str());
        return ec;
    }
    // The new contents are already in place here, so an error from this step does not mean the old
    // ones remain.
    return SyncFolder(path);
}

}  // namespace tavrin
