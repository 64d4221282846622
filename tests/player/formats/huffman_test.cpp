/*
 * Pins the Huffman block format byte for byte and checks that its decoders undo the encoder. Exact
 * blocks fix the layout and the tie-breaking of the code tree, and round trips over varied inputs
 * cover packing and long data. Malformed blocks must end in a HuffmanError of the right kind. The
 * bit-by-bit decoder serves as the reference: on randomly damaged blocks the table and lane
 * decoders must give the same outcome as it does.
 */
#include "player/formats/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tavrin::formats {
namespace {

using huffman_detail::Decode;
using huffman_detail::DecodeMethod;
using huffman_detail::Encode;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

std::vector<std::uint8_t> Vec(const std::string& s) {
    return {s.begin(), s.end()};
}

// After the signature, a coded block holds an XOR checksum of the input, its length in four bytes
// and the symbol count in two, both low byte first, then pairs of value and code length. The code
// bits and the data bits follow, each starting on a new byte and filled from the lowest bit. For
// "abc" the checksum is 0x61 ^ 0x62 ^ 0x63 = 0x60 and the codes are a = 10, b = 11, c = 0. Joined
// they read 10110, which packs to 0x0D, and the data bits are the same.
TEST(HuffmanEncode, WritesExactBlocks) {
    struct Case {
        const char* name;
        std::string input;
        std::string block;
    };
    // In "aabbbc" a (2) and c (1) merge first, with a on the zero side, which gives a = 10, b = 0,
    // c = 11. The data bits 101000011 then pack to 0x85, 0x01.
    const Case cases[] = {
        {"three letters", "abc",
         Bytes({0x48, 0x45, 0x33, 0x0D, 0x60, 0x03, 0, 0, 0, 0x03, 0, 0x61, 0x02, 0x62, 0x02, 0x63,
                0x01, 0x0D, 0x0D})},
        // Equal counts: the lower value is merged as the zero side.
        {"two equal counts", "ba",
         Bytes({0x48, 0x45, 0x33, 0x0D, 0x03, 0x02, 0, 0, 0, 0x02, 0, 0x61, 0x01, 0x62, 0x01, 0x02,
                0x01})},
        // The first candidate stays on the zero side even when it is the heavier one.
        {"heavier first candidate", "aabbbc",
         Bytes({0x48, 0x45, 0x33, 0x0D, 0x01, 0x06, 0,    0,    0,    0x03,
                0,    0x61, 0x02, 0x62, 0x01, 0x63, 0x02, 0x19, 0x85, 0x01})},
        {"empty input", "", "HE0\r"},
        {"one repeated value", "aaaa", "HE0\raaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clsHuffman{}.EncodeString(c.input), c.block);
        // The extra "tail" lies beyond the length passed in, so it must be neither encoded nor
        // left in the vector after the block.
        std::vector<std::uint8_t> data = Vec(c.input + "tail");
        clsHuffman{}.EncodeByte(data, static_cast<std::int32_t>(c.input.size()));
        EXPECT_EQ(std::string(data.begin(), data.end()), c.block);
    }
}

TEST(HuffmanEncode, AllByteValuesGiveSymbolCount256) {
    std::string input;
    for (int v = 0; v < 256; ++v) input += static_cast<char>(v);
    const std::string block = Encode(input);
    ASSERT_EQ(block.substr(0, 4), "HE3\r");
    // 256 is 0x0100, stored low byte first. The high byte matters for this one count: without it a
    // full alphabet would read as zero symbols.
    EXPECT_EQ(block[9], '\x00');
    EXPECT_EQ(block[10], '\x01');
    EXPECT_EQ(Decode(block), input);
}

std::string RandomText(std::mt19937& rng, std::size_t size, int alphabet, bool skewed) {
    std::string s(size, '\0');
    std::geometric_distribution<int> geo(0.15);
    std::uniform_int_distribution<int> uni(0, alphabet - 1);
    // The geometric draw favours low values, which gives a few short codes and many long ones; the
    // uniform draw gives codes of nearly equal length.
    for (char& c : s) c = static_cast<char>((skewed ? geo(rng) % alphabet : uni(rng)) & 0xFF);
    return s;
}

TEST(HuffmanRoundTrip, EveryMethodGivesBackTheInputAndIgnoresTheLineBreakAfter) {
    std::mt19937 rng(7);
    const std::string quest =
        ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2!\r\nbtn next,\xc4\xe0\xeb\xe5\xe5\r\nend\r\n";
    std::vector<std::string> inputs = {"ab", quest, std::string(5000, 'x') + "y"};
    for (std::size_t size : {3u, 100u, 5000u, 70000u}) {
        inputs.push_back(RandomText(rng, size, 256, true));
        inputs.push_back(RandomText(rng, size, 256, false));
        inputs.push_back(RandomText(rng, size, 40, true));
    }
    std::string repeated;
    while (repeated.size() < 200000) repeated += quest;
    inputs.push_back(repeated);
    // Packed unevenly: the first stretches of the data hold far more bytes than the last.
    inputs.push_back(std::string(150000, 'x') + RandomText(rng, 20000, 256, false));
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        const std::string file = Encode(input) + "\r\n";
        // The line break is taken off again because a stored HE0 block has no length field and
        // would return it as data. Only HE3 blocks, which state their length, are also decoded
        // with the break in place.
        EXPECT_EQ(Decode(file.substr(0, file.size() - 2), DecodeMethod::kBitByBit), input);
        if (file.substr(0, 4) == "HE3\r") {
            EXPECT_EQ(Decode(file, DecodeMethod::kBitByBit), input);
            EXPECT_EQ(Decode(file, DecodeMethod::kTable), input);
            EXPECT_EQ(Decode(file, DecodeMethod::kLanes), input);
            EXPECT_EQ(clsHuffman{}.DecodeString(file), input);
        }
    }
}

TEST(HuffmanDecode, StoredAndEmptyBlocks) {
    EXPECT_EQ(clsHuffman{}.DecodeString("HE0\r\r\n"), "\r\n");
    EXPECT_EQ(clsHuffman{}.DecodeString("HE0\raaaa\r\n"), "aaaa\r\n");
    // A coded block that declares no bytes comes back as it is.
    const std::string zero = Bytes({0x48, 0x45, 0x33, 0x0D, 0x55, 0, 0, 0, 0, 0x7F, 0x7F});
    // The zero length is acted on before anything else is checked: neither the checksum 0x55 nor
    // the impossible symbol count 0x7F7F raises an error.
    EXPECT_EQ(clsHuffman{}.DecodeString(zero), zero);
}

std::string Abc() {
    return Encode("abc");
}

std::string WithByte(std::string s, std::size_t at, int value) {
    s[at] = static_cast<char>(value);
    return s;
}

// The offsets refer to the 19-byte block of "abc": checksum at 4, length at 5 to 8, symbol count
// at 9 and 10, symbol table at 11 to 16, code bits at 17 and data bits at 18. A new layout would
// make these cases damage the wrong field.
TEST(HuffmanDecode, MalformedBlocksRaiseTheirRecordAndKeepTheData) {
    struct Case {
        const char* name;
        std::string block;
        HuffmanErrorKind kind;
    };
    // Three codes of 255 bits that part early need far more than 512 nodes.
    std::string deep = Bytes({0x48, 0x45, 0x33, 0x0D, 0, 1, 0, 0, 0, 3, 0, 0, 255, 1, 255, 2, 255});
    // The 96 bytes hold three codes of 255 bits: all zeros, a zero followed by ones, and one
    // starting with 111. The first two share one node and the third shares none, so the tree needs
    // 255 + 254 + 255 = 764 nodes below the root.
    deep += std::string(32, '\x00') + std::string(32, '\xFF') + "\x01" + std::string(31, '\0');
    const Case cases[] = {
        {"wrong kind digit", WithByte(Abc(), 2, 0x37), HuffmanErrorKind::kIdentification},
        {"no signature", "hello world", HuffmanErrorKind::kIdentification},
        {"shorter than a signature", "HE", HuffmanErrorKind::kIdentification},
        {"checksum altered", WithByte(Abc(), 4, 0x61), HuffmanErrorKind::kChecksum},
        {"header cut", Abc().substr(0, 8), HuffmanErrorKind::kRange},
        {"symbol table cut", Abc().substr(0, 14), HuffmanErrorKind::kRange},
        {"code bits missing", Abc().substr(0, 17), HuffmanErrorKind::kRange},
        {"symbol count too large", WithByte(Abc(), 9, 0x40), HuffmanErrorKind::kRange},
        {"negative length", WithByte(Abc(), 8, 0x80), HuffmanErrorKind::kRange},
        // Only "a" has a code (0): a 1 bit leads nowhere.
        {"path to a missing child",
         Bytes({0x48, 0x45, 0x33, 0x0D, 0x61, 1, 0, 0, 0, 1, 0, 0x61, 1, 0x00, 0x01}),
         HuffmanErrorKind::kRange},
        {"more than 512 nodes", deep, HuffmanErrorKind::kRange},
        // The data gives out after six bytes of 100, and their checksum matches.
        {"data ends early", WithByte(WithByte(Abc(), 5, 100), 4, 0x03), HuffmanErrorKind::kRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (DecodeMethod method :
             {DecodeMethod::kBitByBit, DecodeMethod::kTable, DecodeMethod::kLanes}) {
            try {
                Decode(c.block, method);
                ADD_FAILURE() << "no error";
            } catch (const HuffmanError& e) {
                EXPECT_EQ(e.kind, c.kind);
            }
        }
        // DecodeByte works in place, so a failed call must leave the caller's vector exactly as it
        // was.
        std::vector<std::uint8_t> data = Vec(c.block);
        EXPECT_THROW(clsHuffman{}.DecodeByte(data, static_cast<std::int32_t>(data.size())),
                     HuffmanError);
        EXPECT_EQ(data, Vec(c.block));
    }
}

TEST(HuffmanDecode, ErrorRecordsCarryNumberSourceAndDescription) {
    try {
        clsHuffman{}.DecodeString("HE7\r....");
        FAIL();
    } catch (const HuffmanError& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040000u));
        EXPECT_EQ(e.source, "HuffmanDecode()");
        EXPECT_EQ(e.description,
                  "The data either was not compressed with HE3 or is corrupt (identification "
                  "string not found)");
    }
    try {
        clsHuffman{}.DecodeString(WithByte(Abc(), 4, 0));
        FAIL();
    } catch (const HuffmanError& e) {
        EXPECT_EQ(e.number, static_cast<std::int32_t>(0x80040000u));
        EXPECT_EQ(e.source, "clsHuffman.Decode()");
        EXPECT_EQ(e.description,
                  "The data might be corrupted (checksum did not match expected value)");
    }
}

// The table and lane decoders must agree with the bit-by-bit one on damaged blocks too: the
// same bytes or the same error.
TEST(HuffmanDecode, MethodsAgreeOnDamagedBlocks) {
    // A fixed seed repeats the same damage on each run with the same standard library, so a round
    // number in a failure message can be traced again.
    std::mt19937 rng(11);
    // Skewed bytes give codes too long for the lanes; a quest's text gives short ones.
    std::string quest;
    for (int n = 0; quest.size() < 6000; ++n) {
        quest += ":room" + std::to_string(n) +
                 "\r\npln \xc2\xfb \xe2 \xea\xee\xec\xed\xe0\xf2\xe5 " + std::to_string(n * 7) +
                 ".\r\nbtn room" + std::to_string(n + 1) + ",\xc4\xe0\xeb\xe5\xe5\r\nend\r\n";
    }
    for (const std::string& source : {RandomText(rng, 6000, 60, true), quest}) {
        const std::string block = Encode(source);
        std::uniform_int_distribution<std::size_t> where(0, block.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        // Folds a result or an error into one comparable string. The prefixes keep decoded text
        // from being mistaken for an error kind.
        auto outcome = [](const std::string& b, DecodeMethod m) -> std::string {
            try {
                return "ok:" + Decode(b, m);
            } catch (const HuffmanError& e) {
                return "error:" + std::to_string(static_cast<int>(e.kind));
            }
        };
        for (int round = 0; round < 300; ++round) {
            std::string damaged = block;
            // One to four bytes are overwritten per round, and every fifth round also cuts the
            // block at a random point, possibly down to nothing.
            for (int k = 0; k < 1 + round % 4; ++k)
                damaged[where(rng)] = static_cast<char>(byte(rng));
            if (round % 5 == 0) damaged.resize(where(rng));
            const std::string plain = outcome(damaged, DecodeMethod::kBitByBit);
            ASSERT_EQ(outcome(damaged, DecodeMethod::kTable), plain) << "round " << round;
            ASSERT_EQ(outcome(damaged, DecodeMethod::kLanes), plain) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tavrin::formats
