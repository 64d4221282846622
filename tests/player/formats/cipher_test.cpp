/*
 * Checks that a quest survives being encoded and read back, both in the enciphered .qs1 form and
 * in the compressed .qs3 form. The encoders' output goes straight into DecodeQuestFile, over text
 * that includes all 256 byte values, so a byte lost or altered on the way shows up. Since the path
 * alone selects the decoding, the remaining tests pin down how an extension is found, classified
 * and replaced.
 */
#include "player/formats/cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "player/formats/quest_file.h"

namespace tavrin::formats {
namespace {

std::string AllBytes() {
    std::string s;
    for (int v = 0; v < 256; ++v) s += static_cast<char>(v);
    return s;
}

// The mapping reflects the range from kShifrThreshold to 255 onto itself, so applying it twice
// restores the input. This holds only while kShifrConstant equals kShifrThreshold + 255, which
// makes the two ends of the range swap.
TEST(ShifrText, MirrorsTheUpperRangeAndIsItsOwnInverse) {
    const std::string all = AllBytes();
    const std::string coded = ShifrText(all);
    ASSERT_EQ(coded.size(), all.size());
    for (int v = 0; v < 256; ++v) {
        const int got = static_cast<unsigned char>(coded[v]);
        EXPECT_EQ(got, v < kShifrThreshold ? v : kShifrConstant - v) << v;
    }
    EXPECT_EQ(static_cast<unsigned char>(coded[kShifrThreshold]), 255);
    EXPECT_EQ(static_cast<unsigned char>(coded[255]), kShifrThreshold);
    EXPECT_EQ(coded.substr(0, 14), all.substr(0, 14));  // tabs and line breaks stay
    EXPECT_EQ(ShifrText(coded), all);
}

TEST(QuestFile, EncipheredFileReadsBackWithOneMoreLineBreak) {
    const std::string quest = ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2\r\nend" + AllBytes();
    const std::string file = EncipheredQuestFile(quest);
    // The two extra bytes are a CR LF after the quest, and the reader hands them back as part of
    // the text.
    EXPECT_EQ(file.size(), quest.size() + 2);
    for (const char* path : {"q.qs1", "dir/Q.QS1", "q.Qs1"}) {
        const QuestDecodeResult r = DecodeQuestFile(file, path);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.text, quest + "\r\n") << path;
    }
}

TEST(QuestFile, CompressedFileReadsBackExactly) {
    const std::string quest = ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2\r\nend\r\n" + AllBytes();
    const QuestDecodeResult r = DecodeQuestFile(CompressedQuestFile(quest), "quest.QS3");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, quest);
    // An empty quest is stored, and the stored form keeps the line break after it.
    EXPECT_EQ(CompressedQuestFile(""), "HE0\r\r\n");
    EXPECT_EQ(DecodeQuestFile("HE0\r\r\n", "e.qs3").text, "\r\n");
}

TEST(QuestFile, OtherExtensionsPassThroughAndBadBlocksReportTheirError) {
    EXPECT_EQ(DecodeQuestFile("HE3\rjunk", "quest.txt").text, "HE3\rjunk");
    EXPECT_EQ(DecodeQuestFile("abc", "quest.qs").text, "abc");
    EXPECT_EQ(DecodeQuestFile("abc", "dir.qs3/quest").text, "abc");
    // The .qs3 path forces decompression, so data without a signature is reported through the
    // result's error instead of being passed through as text.
    const QuestDecodeResult bad = DecodeQuestFile("plain text", "quest.qs3");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error->kind, HuffmanErrorKind::kIdentification);
}

TEST(QuestFile, CodedPathReplacesWhatFollowsTheLastDot) {
    EXPECT_EQ(CodedQuestPath("/games/quest.qst", "qs3"), "/games/quest.qs3");
    EXPECT_EQ(CodedQuestPath("/games/quest.old.txt", "qs1"), "/games/quest.old.qs1");
    EXPECT_EQ(CodedQuestPath("quest", "qs1"), "quest.qs1");
    EXPECT_EQ(CodedQuestPath("/games/quest", "qs3"), "/games/quest.qs3");
    EXPECT_EQ(CodedQuestPath("quest.qs1", "qs1"), "quest.qs1");
    // A "." in a folder name is not the file's extension.
    EXPECT_EQ(CodedQuestPath("/games/my.dir/story", "qs3"), "/games/my.dir/story.qs3");
    EXPECT_EQ(CodedQuestPath("my.dir/story.qst", "qs1"), "my.dir/story.qs1");
}

TEST(QuestFile, ExtensionIsTakenFromTheFileNameOnly) {
    EXPECT_EQ(QuestFileExtension("/games/quest.QS3"), ".QS3");
    // A name that is nothing but an extension still counts as having one.
    // std::filesystem::path::extension would return an empty string here, so it cannot simply
    // replace this function.
    EXPECT_EQ(QuestFileExtension("/games/.qs1"), ".qs1");
    EXPECT_EQ(QuestFileExtension("/games/my.qs3/quest"), "");
    EXPECT_EQ(QuestFileExtension("quest"), "");
    EXPECT_EQ(QuestFileKindOf("my.qs3/quest"), QuestFileKind::kPlain);
    EXPECT_EQ(QuestFileKindOf("dir/.qs3"), QuestFileKind::kCompressed);
}

}  // namespace
}  // namespace tavrin::formats
