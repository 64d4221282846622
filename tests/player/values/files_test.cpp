#include "player/values/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_host.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

TEST(Files, ResolvesWindowsNamesIgnoringCase) {
    const fs::path root =
        fs::temp_directory_path() / ("tavrin-files-" + std::to_string(::getpid()));
    fs::create_directories(root / "Pics" / "Лес");
    std::ofstream(root / "Pics" / "Лес" / "Дуб.BMP") << "x";
    EXPECT_EQ(ResolveQuestPath(root, W("pics\\лес\\ДУБ.bmp")), root / "Pics" / "Лес" / "Дуб.BMP");
    EXPECT_EQ(ResolveQuestPath(root, "Pics/missing.bmp"), root / "Pics" / "missing.bmp");
    EXPECT_TRUE(FileExists(ResolveQuestPath(root, W("PICS/ЛЕС/дуб.bmp"))));
    EXPECT_FALSE(FileExists(root / "nothing"));
    EXPECT_FALSE(FileExists(root / "Pics"));  // a folder has no length
    fs::remove_all(root);
}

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

}  // namespace
}  // namespace tavrin
