// The console the runner writes to and reads commands from: a rich text with a caret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

// Character attributes; colour is red + 256 * green + 65536 * blue.
struct CharAttrs {
    uint32_t color = 0;
    int size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false;
    friend bool operator==(const CharAttrs&, const CharAttrs&) = default;
};

enum class Align { Left, Center, Right };

// The operations the runner needs of a rich-text console. Positions count UTF-16 code
// units; "\n" is the only paragraph separator and counts one.
class Console {
  public:
    virtual ~Console() = default;

    virtual int length() const = 0;
    virtual int caret() const = 0;
    virtual int anchor() const = 0;  // other end of the selection; == caret() when none
    virtual void setCaret(int pos) = 0;
    virtual void select(int anchor, int caret) = 0;
    // Inserts at the caret with the insertion attributes (a selection is not replaced);
    // the caret ends after the text.
    virtual void insertText(std::u16string_view text) = 0;
    virtual void erase(int from, int to) = 0;
    virtual std::u16string text(int from, int to) const = 0;
    virtual bool isLink(int pos) const = 0;

    virtual CharAttrs insertionAttrs() const = 0;
    virtual void setInsertionAttrs(const CharAttrs& attrs) = 0;
    virtual void setParagraphAlign(Align align) = 0;  // the paragraph holding the caret
    virtual void setBackground(uint32_t color) = 0;   // of the whole console

    virtual bool readOnly() const = 0;
    virtual void setReadOnly(bool on) = 0;

    // Redraw suspension; calls nest.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    // The game's output from `from` to the end is complete and the prompt comes next: a
    // console read by a screen reader has it spoken.
    virtual void outputComplete(int from) { (void)from; }
};

class UpdateBlock {
  public:
    explicit UpdateBlock(Console& c) : c_(c) { c_.beginUpdate(); }
    ~UpdateBlock() { c_.endUpdate(); }
    UpdateBlock(const UpdateBlock&) = delete;
    UpdateBlock& operator=(const UpdateBlock&) = delete;

  private:
    Console& c_;
};

// The console as a plain model: text, a run of attributes per character, an alignment per
// paragraph. The terminal frontend shows it; tests read it.
class ConsoleModel final : public Console {
  public:
    ConsoleModel();

    int length() const override { return int(text_.size()); }
    int caret() const override { return caret_; }
    int anchor() const override { return anchor_; }
    void setCaret(int pos) override;
    void select(int anchor, int caret) override;
    void insertText(std::u16string_view text) override;
    void erase(int from, int to) override;
    std::u16string text(int from, int to) const override;
    bool isLink(int pos) const override;
    CharAttrs insertionAttrs() const override { return insertion_; }
    void setInsertionAttrs(const CharAttrs& attrs) override { insertion_ = attrs; }
    void setParagraphAlign(Align align) override;
    void setBackground(uint32_t color) override { background_ = color & 0xFFFFFF; }
    bool readOnly() const override { return readOnly_; }
    void setReadOnly(bool on) override { readOnly_ = on; }

    const std::u16string& text() const { return text_; }
    CharAttrs attrsAt(int pos) const { return palette_[attr_[pos]]; }
    Align paragraphAlign(int pos) const { return aligns_[paragraphIndex(pos)]; }
    std::optional<uint32_t> background() const { return background_; }

    struct Run {
        int start, end;
        CharAttrs attrs;
    };
    // Maximal runs of equal attributes within [from, to).
    std::vector<Run> runs(int from, int to) const;

    struct Paragraph {
        int start, end;  // end excludes the "\n"
        Align align;
    };
    std::vector<Paragraph> paragraphs() const;

  private:
    int clampPos(int pos) const;
    int paragraphIndex(int pos) const;
    uint32_t paletteIndex(const CharAttrs& a);

    std::u16string text_;
    std::vector<uint32_t> attr_;  // index into palette_, one per character
    std::vector<CharAttrs> palette_;
    std::unordered_map<uint64_t, uint32_t> paletteLookup_;
    std::vector<int> breaks_;    // positions of "\n", ascending
    std::vector<Align> aligns_;  // one per paragraph: breaks_.size() + 1
    int caret_ = 0;
    int anchor_ = 0;
    CharAttrs insertion_;
    std::optional<uint32_t> background_;
    bool readOnly_ = false;
};

}  // namespace orvane
