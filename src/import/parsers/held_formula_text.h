// A formula's text as a row keeps it: plain, or packed where it is long, so that a formula of
// millions of terms costs about what it costs the package while its row is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formulas/parser/source_text.h"
#include "text/packed_text.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// Longer texts are held packed. Below this, all is as for any text.
constexpr std::size_t kLongFormula = std::size_t{1} << 16;

struct HeldFormulaText {
    std::u16string_view plain;
    const PackedText* packed = nullptr;
    PiecePacker* packer = nullptr;  // of the packed text

    std::size_t size() const { return packed != nullptr ? packed->size() : plain.size(); }
    bool empty() const { return size() == 0; }

    friend bool operator==(const HeldFormulaText& a, const HeldFormulaText& b) {
        if (a.size() != b.size()) return false;
        if (a.packed == nullptr && b.packed == nullptr) return a.plain == b.plain;
        if (a.packed == nullptr) return b.packed->Equals(a.plain, *b.packer);
        if (b.packed == nullptr) return a.packed->Equals(b.plain, *a.packer);
        return a.packed->Equals(*b.packed, *a.packer);
    }
};

// The pieces of a packed text, for the parser.
class PackedPieces final : public ExcelFormulas::PieceSource {
public:
    PackedPieces(const PackedText& text, PiecePacker& packer) : text_(text), packer_(packer) {}

    std::size_t size() const override { return text_.size(); }
    std::size_t PieceLength() const override { return PackedText::kPieceLength; }
    std::u16string_view Piece(std::size_t number) override {
        return text_.Piece(number, scratch_, packer_);
    }

private:
    const PackedText& text_;
    PiecePacker& packer_;
    std::u16string scratch_;
};

// Gives a parser what a formula's text is: the text as SourceText reads it.
template <class Use>
decltype(auto) WithSource(const HeldFormulaText& text, Use use) {
    if (text.packed == nullptr) {
        const ExcelFormulas::SourceText source(text.plain);
        return use(source);
    }
    PackedPieces pieces(*text.packed, *text.packer);
    const ExcelFormulas::SourceText source(pieces);
    return use(source);
}

// Takes the text of a formula once it is long: packed as it arrives.
class LongFormulaReader final : public DOM::TextCondenser {
public:
    explicit LongFormulaReader(PiecePacker& packer) : packer_(packer) {}

    void Start() {
        if (!started_) return;
        text_ = PackedText();
        started_ = false;
    }
    void Append(std::u16string_view piece) override {
        started_ = true;
        text_.Append(piece, packer_);
    }
    bool WantsText() const override { return true; }
    void Finish(std::u16string& /*text*/) override {}
    std::size_t LongestKept() const override { return kLongFormula; }

    // The text once its element has ended, if it was long.
    std::optional<HeldFormulaText> Text() {
        if (!started_) return std::nullopt;
        text_.Finish(packer_);
        return HeldFormulaText{{}, &text_, &packer_};
    }

private:
    PiecePacker& packer_;
    PackedText text_;
    bool started_ = false;
};

}  // namespace TextFilters::Import::Parsers
