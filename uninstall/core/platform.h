#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uninstall {

// Predefined roots of registry key records.
inline constexpr std::uint32_t kCurrentUserRoot = 0x80000001;
inline constexpr std::uint32_t kLocalMachineRoot = 0x80000002;

enum class ReadStatus { kOk, kCannotOpen, kNoMemory, kCannotRead };

// Everything the removal does to the system goes through here.
class Platform {
  public:
    virtual ~Platform() = default;

    virtual ReadStatus ReadWholeFile(const std::string& path, std::string& contents) = 0;
    // Never follows a symbolic link.
    virtual bool DeleteFile(const std::string& path) = 0;
    // True when the directory holds no entries, and also when it cannot be listed.
    virtual bool IsDirectoryEmpty(const std::string& path) = 0;
    // Deletes a directory that is empty; never recursive.
    virtual bool DeleteDirectory(const std::string& path) = 0;
    virtual void RemoveEmptyDirectory(const std::string& path) = 0;
    // The desktop's applications folder; empty when it cannot be found.
    virtual std::string ProgramsFolder() = 0;
    // Removes the settings folder named by already checked key components under a root.
    virtual bool DeleteRegistryKey(std::uint32_t root,
                                   const std::vector<std::string>& components) = 0;
};

// The folders that stand in for the Windows locations.
struct PlatformPaths {
    std::string programs;        // the Start-menu "Programs" folder
    std::string user_config;     // root of current-user keys
    std::string machine_config;  // root of local-machine keys

    // From XDG_DATA_HOME, XDG_CONFIG_HOME and HOME, as the desktop conventions say.
    static PlatformPaths FromEnvironment();
};

class LinuxPlatform : public Platform {
  public:
    LinuxPlatform() : LinuxPlatform(PlatformPaths::FromEnvironment()) {}
    explicit LinuxPlatform(PlatformPaths paths) : paths_(std::move(paths)) {}

    ReadStatus ReadWholeFile(const std::string& path, std::string& contents) override;
    bool DeleteFile(const std::string& path) override;
    bool IsDirectoryEmpty(const std::string& path) override;
    bool DeleteDirectory(const std::string& path) override;
    void RemoveEmptyDirectory(const std::string& path) override;
    std::string ProgramsFolder() override { return paths_.programs; }
    bool DeleteRegistryKey(std::uint32_t root, const std::vector<std::string>& components) override;

  private:
    PlatformPaths paths_;
};

}  // namespace uninstall
