/*
 * Checks that the encoder for uninstall info files produces, byte for byte, what the tests' own
 * InfoBuilder produces for the same records.
 */
#include "uninstall/core/info_writer.h"

#include <gtest/gtest.h>

#include "tests/uninstall/info_builder.h"
#include "uninstall/core/platform.h"

namespace uninstall {
namespace {

TEST(InfoWriter, WritesEveryRecordKindInOrder) {
    // Each record gives its kind, a text, a second text and a root. Here the second text is filled
    // just for the menu icon and the root is set for the registry key. The builder calls must
    // follow the same order, as the whole output is compared.
    const std::string bytes = EncodeInfoFile({{kAppName, "Tavrin", {}, 0},
                                              {kFile, "/p/bin/tavrin", {}, 0},
                                              {kDirectory, "/p/bin", {}, 0},
                                              {kMenuIcon, "Tavrin", "tavrin.desktop", 0},
                                              {kMenuFolder, "Tavrin", {}, 0},
                                              {kRegistryKey, "tavrin", {}, kCurrentUserRoot}});
    EXPECT_EQ(bytes, testing::InfoBuilder()
                         .Name("Tavrin")
                         .File("/p/bin/tavrin")
                         .Directory("/p/bin")
                         .MenuIcon("Tavrin", "tavrin.desktop")
                         .MenuFolder("Tavrin")
                         .Key(kCurrentUserRoot, "tavrin")
                         .bytes());
}

}  // namespace
}  // namespace uninstall
