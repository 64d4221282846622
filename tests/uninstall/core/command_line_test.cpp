/*
 * Checks how the uninstaller reads its command line, what a quiet run prints and returns, and
 * which folders it derives from the environment. The quiet runs work on an info file and a
 * platform whose program and configuration folders lie in a temporary tree, so they touch files
 * made for the test. The folder test changes real process variables and relies on a helper that
 * puts them back.
 */
#include "uninstall/core/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/uninstall/info_builder.h"
#include "tests/uninstall/temp_tree.h"
#include "uninstall/core/messages.h"

namespace uninstall {
namespace {

using testing::InfoBuilder;
using testing::TempTree;

TEST(CommandLine, TheRestOfTheLineIsThePath) {
    struct Case {
        std::vector<const char*> argv;
        bool quiet;
        std::string path;
    };
    // Words after the program name are joined with single spaces, so a path with a space works
    // unquoted, and quotes are kept as part of the path. --quiet is an option only as the first
    // argument; later it belongs to the path.
    const Case cases[] = {
        {{"uninstall"}, false, ""},
        {{"uninstall", "/opt/My Games/uninstall.dat"}, false, "/opt/My Games/uninstall.dat"},
        {{"uninstall", "/opt/My", "Games/u.dat"}, false, "/opt/My Games/u.dat"},
        {{"uninstall", "\"/q.dat\""}, false, "\"/q.dat\""},
        {{"uninstall", "--quiet", "/a", "b.dat"}, true, "/a b.dat"},
        {{"uninstall", "--quiet"}, true, ""},
        {{"uninstall", "/a.dat", "--quiet"}, false, "/a.dat --quiet"},
    };
    for (const Case& c : cases) {
        // These arrays have no closing null pointer as main's argv has, so the parser must go by
        // the count.
        const CommandLine line = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.path, c.path);
    }
}

TEST(Quiet, PrintsTheLogAndTheFinalText) {
    TempTree tree;
    const std::string kept = tree.MakeFile("kept/unlisted");
    const std::string gone = tree.MakeFile("gone");
    LinuxPlatform platform(PlatformPaths{tree.MakeDir("apps"), tree.MakeDir("cfg"), ""});
    // The info file lists the folder but not the file inside it. The folder is therefore not empty
    // when its turn comes and has to stay.
    InfoBuilder().Name("demo").File(gone).Directory(tree.Path("kept")).Write(tree.Path("u.dat"));
    std::ostringstream out, err;

    // A folder left behind is logged but is no failure, so the result is still 0.
    EXPECT_EQ(RunQuiet(tree.Path("u.dat"), platform, out, err), 0);

    // The name "demo" gets a capital because it opens the sentence.
    EXPECT_EQ(out.str(), "Directory " + tree.Path("kept") +
                             " is not empty, so uninstall did not delete it.\n"
                             "Demo has been successfully removed from your computer.\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(tree.Exists("gone"));
}

TEST(Quiet, FailsWithoutAReadableFile) {
    TempTree tree;
    LinuxPlatform platform(PlatformPaths{tree.MakeDir("apps"), tree.MakeDir("cfg"), ""});
    // A path that does not exist and an empty path fail with different messages, both on the error
    // stream with result 1.
    for (const auto& [path, message] :
         {std::pair{tree.Path("absent.dat"), text::kCannotOpen}, {"", text::kNoArgument}}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunQuiet(path, platform, out, err), 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), std::string(message) + "\n");
    }
}

// Saves and restores the variables a case changes.
class Environment {
  public:
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            // An empty optional means the variable was not set before, so it is removed again and
            // not set to an empty string.
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const char* value) {
        // Only the first change of a name saves its value; a second one would otherwise record the
        // test's own value as the original.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // Null removes the variable, while "" sets it to an empty value; the cases below need
        // both.
        value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PlatformPathsTest, FollowTheDesktopConventions) {
    struct Case {
        const char *home, *data, *config;
        std::string programs, user_config;
    };
    // A relative or empty XDG value is ignored and the default under HOME is used. Absolute ones
    // work even without HOME; with neither, the paths are empty.
    const Case cases[] = {
        {"/home/u", nullptr, nullptr, "/home/u/.local/share/applications", "/home/u/.config"},
        {"/home/u", "/d", "/c", "/d/applications", "/c"},
        {"/home/u", "relative", "", "/home/u/.local/share/applications", "/home/u/.config"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, "/d", "/c", "/d/applications", "/c"},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each round, so every case starts from the process's own
        // variables.
        Environment env;
        env.Set("HOME", c.home);
        env.Set("XDG_DATA_HOME", c.data);
        env.Set("XDG_CONFIG_HOME", c.config);
        const PlatformPaths paths = PlatformPaths::FromEnvironment();
        EXPECT_EQ(paths.programs, c.programs);
        EXPECT_EQ(paths.user_config, c.user_config);
        EXPECT_EQ(paths.machine_config, "/etc/xdg");
    }
}

}  // namespace
}  // namespace uninstall
