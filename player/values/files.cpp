#include "player/values/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

void Prefault(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (size < 16 * page) return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > start) {
        const int saved = errno;
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
        errno = saved;
    }
#else
    (void)data;
    (void)size;
#endif
}

char* GrowPrefaulted(std::string& s, std::size_t size) {
    const std::size_t old = s.size();
    s.reserve(old + size);
    Prefault(s.data() + old, s.capacity() - old);
    s.resize(old + size);
    return s.data() + old;
}

MappedFile::MappedFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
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

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    // Read up to `count` bytes at `at`; -1 on an error.
    auto read_some = [fd](char* at, std::size_t count) -> ssize_t {
        for (;;) {
            const ssize_t got = ::read(fd, at, count);
            if (got >= 0 || errno != EINTR) return got;
        }
    };
    // The size the file has now into memory made present at once, then whatever it grew by.
    std::string bytes;
    if (st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        char* at = GrowPrefaulted(bytes, size);
        std::size_t have = 0;
        while (have < size) {
            const ssize_t got = read_some(at + have, size - have);
            if (got < 0) return std::nullopt;
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        bytes.resize(have);
        if (have < size) return bytes;
    }
    char more[16384];
    for (;;) {
        const ssize_t got = read_some(more, sizeof more);
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(more, static_cast<std::size_t>(got));
    }
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    (void)fs::file_size(path, ec);
    return !ec;
}

fs::path PathFromQuestText(std::string_view name) {
    std::string utf8 = Cp1251ToUtf8(name);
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
    if (fs::exists(dir / component, ec)) return component;
    const std::string wanted = Utf8ToCp1251(component);
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(Utf8ToCp1251(entry), wanted)) return entry;
    }
    return component;
}

}  // namespace

fs::path ResolveQuestPath(const fs::path& base, std::string_view name) {
    const fs::path rel = PathFromQuestText(name);
    fs::path result = rel.is_absolute() ? rel.root_path() : base;
    std::error_code ec;
    if (fs::exists(result / rel.relative_path(), ec)) return result / rel.relative_path();
    for (const fs::path& part : rel.relative_path()) {
        const std::string p = part.string();
        if (p.empty() || p == "." || p == "..") {
            result /= part;
            continue;
        }
        result /= MatchComponent(result, p);
    }
    return result;
}

}  // namespace tavrin
