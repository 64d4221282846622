// The keywords an editor completes are the statements the grammar knows.
#include "player/script/statements.h"

#include <gtest/gtest.h>

#include <string>

#include "player/values/text.h"

namespace tavrin {
namespace {

TEST(StatementKeywords, NameEveryWordStatementAndNothingElse) {
    // Each keyword is taken for its own statement, "if" and "include" being lines of their own.
    for (const KeywordHelp& k : StatementKeywords()) {
        if (k.keyword == "if" || k.keyword == "include") continue;
        const int entry = ClassifyStatement(std::string(k.keyword) + " ");
        ASSERT_GE(entry, 0) << k.keyword;
        EXPECT_TRUE(EqualsNoCase(kStatements[entry].prefix, std::string(k.keyword) + " "))
            << k.keyword;
        EXPECT_EQ(FindKeyword(k.keyword), &k);
    }
    // Each statement that begins with a word has a keyword, found in any letter case.
    for (const StatementEntry& e : kStatements) {
        const char first = e.prefix.empty() ? 0 : LowerChar(e.prefix[0]);
        if (first < 'a' || first > 'z') continue;
        std::string word(e.prefix.substr(0, e.prefix.size() - 1));
        for (char& c : word) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        EXPECT_NE(FindKeyword(word), nullptr) << e.prefix;
    }
    EXPECT_EQ(FindKeyword("nothing"), nullptr);
}

}  // namespace
}  // namespace tavrin
