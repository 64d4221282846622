/*
 * Checks how quest file names are matched to files on disk, how picture names get their extension,
 * and how a save file is replaced. The replacement tests share a fixture that puts an old file
 * into a temporary folder, then compare the contents and the number of folder entries after a
 * write that succeeds or fails, so a leftover temporary file is noticed too.
 */
#include "player/values/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <iterator>

#include "fake_host.h"
#include "write_faults.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Backslashes and slashes both separate folders, and each part takes the spelling found on disk. A
// last part that does not exist is kept as it was asked for.
TEST(Files, ResolvesWindowsNamesIgnoringCase) {
    const TempFolder temp("tavrin-files");
    const fs::path root = temp.path();
    fs::create_directories(root / "Pics" / "Лес");
    std::ofstream(root / "Pics" / "Лес" / "Дуб.BMP") << "x";
    EXPECT_EQ(ResolveQuestPath(root, W("pics\\лес\\ДУБ.bmp")), root / "Pics" / "Лес" / "Дуб.BMP");
    EXPECT_EQ(ResolveQuestPath(root, "Pics/missing.bmp"), root / "Pics" / "missing.bmp");
    EXPECT_TRUE(FileExists(ResolveQuestPath(root, W("PICS/ЛЕС/дуб.bmp"))));
    EXPECT_FALSE(FileExists(root / "nothing"));
    EXPECT_FALSE(FileExists(root / "Pics"));  // a folder has no length
}

// The extension follows the ImageType variable: .bmp while it is unset, .jpg for 6, none for 9. A
// name that already has one is left alone.
TEST(Files, CompletesPictureNames) {
    testing::Game g;
    auto& v = g.values;
    EXPECT_EQ(v.CompleteImageName("pic"), "pic.bmp");
    v.SetVar("ImageType", QuestValue::Int16(6));
    EXPECT_EQ(v.CompleteImageName("pic"), "pic.jpg");
    EXPECT_EQ(v.CompleteImageName("pic.png"), "pic.png");
    v.SetVar("ImageType", QuestValue::Int16(9));
    EXPECT_EQ(v.CompleteImageName("pic"), "pic");
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t Entries(const fs::path& folder) {
    // An empty directory_iterator is the end position, so the distance is the number of entries.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

struct DurableFolder : ::testing::Test {
    TempFolder temp{"tavrin-durable"};
    // Members are initialised in the order they are declared, so temp must stay above dir, and dir
    // above file.
    const fs::path dir = temp.path();
    const fs::path file = dir / "save.qsv";
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        std::ofstream(file, std::ios::binary) << "old";
    }
    // The tests may take the write permission away; the folder goes with it back.
    void TearDown() override { fs::permissions(dir, fs::perms::owner_all); }
};

TEST_F(DurableFolder, ReplacesTheFileKeepingItsPermissions) {
    ::chmod(file.c_str(), 0640);
    // The length is given because the zero byte would otherwise end the text: 3 + 1 + 5 = 9 bytes.
    const std::string_view bytes("new\0bytes", 9);
    // The result is an error code, so false means the write succeeded.
    EXPECT_FALSE(WriteFileDurably(file, bytes));
    EXPECT_EQ(Contents(file), bytes);
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(WriteFileDurably(dir / "fresh", ""));
    EXPECT_EQ(fs::file_size(dir / "fresh"), 0u);
    EXPECT_EQ(Entries(dir), 2u);  // nothing left behind
}

TEST_F(DurableFolder, AFullDiskLeavesTheOldFile) {
    std::error_code ec;
    {
        // 100 bytes cannot pass a limit of 4. The inner block ends the limit before the checks
        // run.
        testing::FileSizeLimit limit(4);
        ec = WriteFileDurably(file, std::string(100, 'x'));
    }
    EXPECT_EQ(ec, std::errc::file_too_large);
    EXPECT_EQ(Contents(file), "old");
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(DurableFolder, AReadOnlyFolderLeavesTheOldFile) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // Root ignores the missing write permission, so the write has to run without those rights to
    // be refused.
    EXPECT_TRUE(testing::RunUnprivileged([&] {
        return WriteFileDurably(file, "new") == std::errc::permission_denied;
    }));
    EXPECT_EQ(Contents(file), "old");
    EXPECT_EQ(Entries(dir), 1u);
}

}  // namespace
}  // namespace tavrin
