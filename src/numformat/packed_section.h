// The first section of a long number-format code, held as its fragments packed in pieces, with
// what shows a value through it, and its text in the host's notation, made as the code is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numformat/fragments.h"
#include "text/packed_text.h"

namespace TextFilters::Import::Parsers {

// What the placeholders of a number section ask of the digits.
struct DigitLayout {
    std::size_t integerZeros = 0;
    std::size_t integerDigits = 0;
    std::size_t decimalZeros = 0;
    std::size_t decimals = 0;
    bool grouping = false;
};

// What a number section shows besides its fragments' texts, and where in the records the digits
// stand: what comes before them, and after the last placeholder, is shown; nothing between.
struct NumberSectionShape {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::size_t digitsAt = kNone;  // none without placeholders
    std::size_t afterDigits = 0;
    std::size_t scalingCommas = 0;  // directly behind the last placeholder
    std::size_t percents = 0;
    DigitLayout layout;
};

// A fragment as the packed section gives it: a long text or currency symbol comes in pieces, each
// a fragment of its own, and `continues` says that the next piece belongs to it. The visitor
// answers false to stop.
using FragmentVisitor = std::function<bool(const NumberFormatFragment&, bool continues)>;

// Runs of fragments that show nothing in a number or a date are one fragment that shows nothing,
// so that a long run costs a reader of the section nothing.
struct PackedSection {
    PackedText records;
    // Units changed after they were packed, in the order of their places.
    std::vector<std::pair<std::size_t, char16_t>> patches;
    NumberSectionShape shape;
    bool twelveHours = false;
    // Of a date: what the value must have for it to be shown.
    bool needsDate = false;
    bool needsHour = false;
    PackedText hostText;
    std::uint64_t hostHash = 0;  // as HashedString makes it

    // Reads the fragments of the records from `from` to `to`, a piece inflated at a time.
    void ForEach(const FragmentVisitor& visit, std::size_t from = 0,
                 std::size_t to = std::numeric_limits<std::size_t>::max()) const;
};

struct ParsedNumberFormat;

// Where the rendering of a packed section may stop: once it shows more than `longest` units, as
// `shownLength` counts those of a text, the rest changes nothing for its caller.
struct RenderingLimit {
    std::size_t longest;
    std::size_t (*shownLength)(std::u16string_view text);
};

// A rendering that counts what it shows as it grows.
class LimitedText {
public:
    LimitedText(std::u16string& text, const RenderingLimit* limit) : text_(text), limit_(limit) {}

    // Whether it shows enough.
    bool Full();
    // How many units more it may take, which all show.
    std::size_t Room();

private:
    std::u16string& text_;
    const RenderingLimit* limit_;
    std::size_t counted_ = 0;  // units of the text that `shown_` counts
    std::size_t shown_ = 0;
};

// Reads a code a piece at a time into a format whose first section is packed. Throws SyntaxError
// where ParseNumberFormat does. Where `groups` are given, which outlive the format, its records
// and host's text go into them.
ParsedNumberFormat ParsePackedNumberFormat(const PackedText& code, PiecePacker& packer,
                                           TextGroups* groups = nullptr);

// Takes the fragments of a code as the parser reads them, packs those of the first section, and
// settles the meaning of "m" and of "/" as they come, as ParseNumberFormat does once it has them
// all.
class SectionPacker {
public:
    explicit SectionPacker(PiecePacker& packer, TextGroups* groups = nullptr)
        : packer_(packer), groups_(groups) {}

    void Add(const NumberFormatFragment& fragment);
    void AddText(std::u16string&& text, bool quoted, bool continues);
    void AddCurrencySymbolPiece(std::u16string_view piece, bool continues);
    void EndSection() {
        inFirst_ = false;
        sectionEmpty_ = true;
    }
    bool SectionEmpty() const { return sectionEmpty_; }
    void Finish();

    PackedSection Take() && { return std::move(section_); }

private:
    using Unit = TimeFormatFragment::Unit;
    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t kHostPiece = 4096;

    std::size_t Here() const { return packed_ + tail_.size(); }
    std::size_t Begin(char16_t header);
    void Put(char16_t unit) { tail_ += unit; }
    void Put64(std::uint64_t value);
    void PutText(char16_t header, std::u16string_view text);
    void PutNothing();
    std::size_t Store(const NumberFormatFragment& fragment);
    void Patch(std::size_t at, char16_t unit);
    void Count(const NumberFormatFragment& fragment, std::size_t before);
    void AddHost(std::u16string_view text);
    void AddHost(const NumberFormatFragment& fragment, bool continues);
    void Settle(bool secondFollows);
    // A month that no second followed stays a month, and a "/" behind it separates a date.
    void SettleMonth();

    PiecePacker& packer_;
    TextGroups* groups_;
    PackedSection section_;
    std::u16string tail_;       // not yet packed
    std::size_t packed_ = 0;    // units before the tail
    bool nothingLast_ = false;  // the last record shows nothing
    bool afterDateOrTime_ = false;
    bool inFirst_ = true;
    bool sectionEmpty_ = true;
    bool afterPoint_ = false;
    bool scaling_ = false;  // only commas since the last placeholder
    std::size_t integerCommas_ = 0;
    bool textContinues_ = false;
    bool hostContinues_ = false;

    // The fragment before, where it is a time: its unit and place.
    std::optional<Unit> previousUnit_;
    std::size_t previousAt_ = kNowhere;
    bool justAfterToken_ = false;  // the fragment before is a time
    bool afterDate_ = false;       // the fragment before is part of a date for sure
    bool monthOpen_ = false;  // the fragment before is a month that a second may yet make minutes
    std::size_t slashAt_ = kNowhere;  // a "/" behind that month
};

}  // namespace TextFilters::Import::Parsers
