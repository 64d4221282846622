#include "player/script/statements.h"

#include <iterator>

#include "player/values/text.h"

namespace tavrin {

int ClassifyStatement(std::string_view s) {
    const char first = s.empty() ? 0 : LowerChar(s[0]);
    for (int i = 0; i < static_cast<int>(std::size(kStatements)); ++i) {
        const StatementEntry& e = kStatements[i];
        if (e.kind == StatementKind::Assign) {
            if (s.find('=') != std::string_view::npos || s.find("++") != std::string_view::npos ||
                s.find("--") != std::string_view::npos)
                return i;
            continue;
        }
        if (LowerChar(e.prefix[0]) == first && StartsWithNoCase(s, e.prefix)) return i;
    }
    return -1;
}

}  // namespace tavrin
