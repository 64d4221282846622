/*
 * Carries out the removal's file system work with POSIX calls and std::filesystem. The base
 * folders come from the environment unless the caller supplies them; registry roots stand for
 * configuration folders, and a key is a folder below one of them. Failed reads and deletions come
 * back as a status or false, except in RemoveEmptyDirectory, which reports nothing.
 */
#include "uninstall/core/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

namespace uninstall {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallback_below_home) {
    // With XDG_CONFIG_HOME set to the relative `conf` and HOME to /home/u, the result is
    // /home/u/.config. Without an absolute HOME it is empty, which callers must take as not found.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    return std::string(home) + fallback_below_home;
}

bool IsSymlink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

PlatformPaths PlatformPaths::FromEnvironment() {
    PlatformPaths paths;
    const std::string data = XdgFolder("XDG_DATA_HOME", "/.local/share");
    if (!data.empty()) paths.programs = data + "/applications";
    paths.user_config = XdgFolder("XDG_CONFIG_HOME", "/.config");
    paths.machine_config = "/etc/xdg";
    return paths;
}

ReadStatus LinuxPlatform::ReadWholeFile(const std::string& path, std::string& contents) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadStatus::kCannotOpen;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadStatus::kCannotOpen;
    }
    try {
        contents.assign(static_cast<std::size_t>(st.st_size), '\0');
    } catch (const std::bad_alloc&) {
        close(fd);
        return ReadStatus::kNoMemory;
    } catch (const std::length_error&) {
        close(fd);
        return ReadStatus::kNoMemory;
    }
    std::size_t done = 0;
    // A read may return less than asked or be interrupted by a signal, so it is repeated. A file
    // that shrank in the meantime ends the loop early and counts as unreadable; an empty file
    // needs no read and succeeds.
    while (done < contents.size()) {
        const ssize_t got = read(fd, contents.data() + done, contents.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return done == contents.size() ? ReadStatus::kOk : ReadStatus::kCannotRead;
}

bool LinuxPlatform::DeleteFile(const std::string& path) {
    // unlink removes a symbolic link itself, never its target.
    return unlink(path.c_str()) == 0;
}

bool LinuxPlatform::IsDirectoryEmpty(const std::string& path) {
    if (IsSymlink(path)) return true;  // cannot be listed as a directory of its own
    DIR* dir = opendir(path.c_str());
    // Answering true lets the caller go on to DeleteDirectory, whose failure is then logged as
    // such and not as a folder with contents.
    if (!dir) return true;
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

bool LinuxPlatform::DeleteDirectory(const std::string& path) {
    return rmdir(path.c_str()) == 0;
}

void LinuxPlatform::RemoveEmptyDirectory(const std::string& path) {
    // rmdir refuses a folder that still has entries, so one shared with other programs stays.
    rmdir(path.c_str());
}

bool LinuxPlatform::DeleteRegistryKey(std::uint32_t root,
                                      const std::vector<std::string>& components) {
    std::string path;
    if (root == kCurrentUserRoot) {
        path = paths_.user_config;
    } else if (root == kLocalMachineRoot) {
        path = paths_.machine_config;
    }
    // An unknown root leaves the path empty. Without the second test, an empty list would mean
    // deleting the root folder itself.
    if (path.empty() || components.empty()) return false;
    // For the current user, Software and App give /home/u/.config/Software and then
    // /home/u/.config/Software/App. The last part may be a link, as remove_all then deletes just
    // the link.
    for (std::size_t i = 0; i < components.size(); ++i) {
        path += '/';
        path += components[i];
        // A linked folder on the way would lead outside the root.
        if (i + 1 < components.size() && IsSymlink(path)) return false;
    }
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    // Comes before the error test because a missing path may set the error code as well.
    if (status.type() == fs::file_type::not_found) return true;  // nothing to remove
    if (error) return false;
    // remove_all deletes links inside the folder, never what they point to.
    fs::remove_all(path, error);
    return !error;
}

}  // namespace uninstall
