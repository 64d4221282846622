/*
 * Gives a test its own folder on disk and helpers that take paths relative to it. The folder lives
 * as long as the object, which therefore cannot be copied.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace uninstall::testing {

// A private temporary folder, removed with its contents at the end of the test.
class TempTree {
  public:
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "uninstall-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so root_ is taken from `pattern`
        // afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
    }
    ~TempTree() {
        // With an error code remove_all reports failures of the file system without throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
    std::string MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
        return Path(relative);
    }
    std::string MakeFile(const std::string& relative, const std::string& contents = "x") const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << contents;
        return Path(relative);
    }
    bool Exists(const std::string& relative) const {
        std::error_code ignored;
        // symlink_status does not follow links, so a link whose target is gone still exists.
        return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative, ignored));
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace uninstall::testing
