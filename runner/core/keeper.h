// Keeper: first the prelude's lines, then the command history, newest first.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace orvane {

// A list of lines that grows at both ends: each insertFirst moves the existing indices up by one,
// while append leaves them alone.
class Keeper {
  public:
    int count() const { return int(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    // No bounds check: i must lie in 0 to count() - 1.
    const std::u16string& at(int i) const { return lines_[size_t(i)]; }
    void insertFirst(std::u16string line) { lines_.push_front(std::move(line)); }
    void append(std::u16string line) { lines_.push_back(std::move(line)); }
    void clear() { lines_.clear(); }
    std::u16string joined(std::u16string_view separator) const {
        std::u16string out;
        for (size_t i = 0; i < lines_.size(); ++i) {
            // Puts separators only between lines, none at the end.
            if (i) out += separator;
            out += lines_[i];
        }
        return out;
    }

  private:
    std::deque<std::u16string> lines_;
};

}  // namespace orvane
