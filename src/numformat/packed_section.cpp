// A packed section is a sequence of records of 16-bit units. Each starts with a unit whose low four
// bits are the fragment's kind, its index in NumberFormatFragment, and whose upper bits are flags:
//
//     text, currency symbol   flags: 1 quoted, 2 date separator, 4 continues; length 2, units
//     exponent                flag 1: minus only; digit count 4
//     colour                  2
//     condition               the operator 1 (the value shows nowhere)
//     time                    the unit in bits 4 to 7, bit 8 elapsed; count 4
//     digit placeholder       placeholder 1, count 4
//     repeated, width char    the character 1
//     AM/PM                   flag 1: short form
//     others                  nothing (a locale's code shows nowhere)
#include "numformat/packed_section.h"

#include "numformat/format_parser.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;

constexpr unsigned kQuoted = 1;
constexpr unsigned kSeparator = 2;
constexpr unsigned kContinues = 4;
constexpr std::size_t kPackedTail = std::size_t{1} << 16;

template <class Kind>
constexpr char16_t KindOf() {
    return static_cast<char16_t>(NumberFormatFragment(std::in_place_type<Kind>).index());
}

char16_t Header(std::size_t kind, unsigned flags) {
    return static_cast<char16_t>(kind | flags << 4);
}

// Reads the records with their patches.
class RecordReader {
public:
    RecordReader(const PackedSection& section, PiecePacker& packer)
        : section_(section), reader_(section.records, packer) {}

    bool AtEnd() const { return reader_.AtEnd(); }

    char16_t Get() {
        const std::size_t at = reader_.position();
        char16_t unit = reader_.Next();
        if (patch_ < section_.patches.size() && section_.patches[patch_].first == at) {
            unit = section_.patches[patch_++].second;
        }
        return unit;
    }

    std::uint64_t Get64() {
        std::uint64_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 16 | Get();
        return value;
    }

    std::u16string GetText() {
        const std::size_t length = static_cast<std::size_t>(Get()) << 16 | Get();
        std::u16string text(length, u'\0');
        for (char16_t& c : text) c = Get();
        return text;
    }

private:
    const PackedSection& section_;
    PackedTextReader reader_;
    std::size_t patch_ = 0;
};

}  // namespace

void PackedSection::ForEach(const FragmentVisitor& visit) const {
    PiecePacker packer;
    RecordReader in(*this, packer);
    while (!in.AtEnd()) {
        const char16_t header = in.Get();
        const unsigned flags = header >> 4;
        const bool continues = (flags & kContinues) != 0;
        switch (header & 15) {
            case KindOf<TextFragment>(): {
                TextFragment text{.text = in.GetText(),
                                  .quoted = (flags & kQuoted) != 0,
                                  .dateSeparator = (flags & kSeparator) != 0};
                visit(text, continues);
                break;
            }
            case KindOf<ExponentFragment>(): {
                const bool minusOnly = (flags & 1) != 0;
                visit(ExponentFragment{minusOnly, static_cast<std::size_t>(in.Get64())}, false);
                break;
            }
            case KindOf<ColorFragment>(): {
                const std::uint32_t high = in.Get();
                visit(ColorFragment{high << 16 | in.Get()}, false);
                break;
            }
            case KindOf<LocaleCodeFragment>(): visit(LocaleCodeFragment{}, false); break;
            case KindOf<CurrencyFormatFragment>():
                visit(CurrencyFormatFragment{in.GetText(), {}}, continues);
                break;
            case KindOf<ConditionFragment>():
                visit(ConditionFragment{static_cast<ExcelFormulas::OperatorId>(in.Get()), {}},
                      false);
                break;
            case KindOf<TimeFormatFragment>(): {
                const auto unit = static_cast<Unit>(flags & 15);
                const bool elapsed = (flags & 16) != 0;
                visit(TimeFormatFragment{unit, static_cast<std::size_t>(in.Get64()), elapsed},
                      false);
                break;
            }
            case KindOf<DigitPlaceholderFragment>(): {
                const auto placeholder = DigitPlaceholderFragment::Placeholder{in.Get()};
                visit(DigitPlaceholderFragment{placeholder, static_cast<std::size_t>(in.Get64())},
                      false);
                break;
            }
            case KindOf<DecimalPointFragment>(): visit(DecimalPointFragment{}, false); break;
            case KindOf<ThousandsSeparatorFragment>():
                visit(ThousandsSeparatorFragment{}, false);
                break;
            case KindOf<TextPlaceholderFragment>(): visit(TextPlaceholderFragment{}, false); break;
            case KindOf<PercentFragment>(): visit(PercentFragment{}, false); break;
            case KindOf<RepeatNextCharFragment>():
                visit(RepeatNextCharFragment{in.Get()}, false);
                break;
            case KindOf<AMPMFragment>(): visit(AMPMFragment{(flags & 1) != 0}, false); break;
            case KindOf<NextCharWidthFragment>():
                visit(NextCharWidthFragment{in.Get()}, false);
                break;
            default: break;
        }
    }
}

bool LimitedText::Full() {
    if (limit_ == nullptr) return false;
    // A high surrogate at the end may yet be half of a pair.
    std::size_t end = text_.size();
    if (end > counted_ && IsHighSurrogate(text_[end - 1])) --end;
    if (end > counted_) {
        shown_ += limit_->shownLength(std::u16string_view(text_).substr(counted_, end - counted_));
        counted_ = end;
    }
    return shown_ > limit_->longest;
}

std::size_t LimitedText::Room() {
    if (limit_ == nullptr) return std::numeric_limits<std::size_t>::max();
    return Full() ? 0 : limit_->longest + 1 - shown_;
}

std::size_t SectionPacker::Begin(char16_t header) {
    if (tail_.size() >= kPackedTail) {
        section_.records.Append(tail_, packer_);
        packed_ += tail_.size();
        tail_.clear();
    }
    const std::size_t at = packed_ + tail_.size();
    Put(header);
    return at;
}

void SectionPacker::Put64(std::uint64_t value) {
    for (int shift = 48; shift >= 0; shift -= 16) Put(static_cast<char16_t>(value >> shift));
}

void SectionPacker::PutText(char16_t header, std::u16string_view text) {
    Begin(header);
    Put(static_cast<char16_t>(text.size() >> 16));
    Put(static_cast<char16_t>(text.size()));
    tail_ += text;
}

void SectionPacker::Patch(std::size_t at, char16_t unit) {
    if (at == kNowhere) return;
    if (at >= packed_) {
        tail_[at - packed_] = unit;
    } else {
        section_.patches.emplace_back(at, unit);
    }
}

void SectionPacker::SettleMonth() {
    if (monthOpen_ && slashAt_ != kNowhere) {
        Patch(slashAt_, Header(KindOf<TextFragment>(), kSeparator));
        Patch(slashAt_ + 3, GetDateSeparator());
    }
    monthOpen_ = false;
    slashAt_ = kNowhere;
}

// As CountPlaceholders and FormatNumberSection find them in a whole section.
void SectionPacker::Count(const NumberFormatFragment& fragment) {
    NumberSectionShape& shape = section_.shape;
    if (const auto* run = std::get_if<DigitPlaceholderFragment>(&fragment)) {
        if (shape.firstPlaceholder == NumberSectionShape::kNone) shape.firstPlaceholder = count_;
        shape.placeholdersEnd = count_ + 1;
        shape.scalingCommas = 0;
        scaling_ = true;
        DigitLayout& layout = shape.layout;
        (afterPoint_ ? layout.decimals : layout.integerDigits) += run->count;
        if (run->IsZeros()) (afterPoint_ ? layout.decimalZeros : layout.integerZeros) += run->count;
    } else if (Is<ThousandsSeparatorFragment>(fragment)) {
        if (scaling_) ++shape.scalingCommas;
    } else {
        scaling_ = false;
    }
    afterPoint_ = afterPoint_ || Is<DecimalPointFragment>(fragment);
    if (!afterPoint_ && Is<ThousandsSeparatorFragment>(fragment)) ++integerCommas_;
    if (Is<PercentFragment>(fragment)) ++shape.percents;
    if (Is<AMPMFragment>(fragment)) section_.twelveHours = true;
    ++count_;
}

// What a fragment other than a text does to the meaning of those around it.
void SectionPacker::Settle(bool secondFollows) {
    if (secondFollows && monthOpen_) {
        Patch(previousAt_,
              Header(KindOf<TimeFormatFragment>(), static_cast<unsigned>(Unit::Minute)));
        monthOpen_ = false;
        slashAt_ = kNowhere;
    }
    SettleMonth();
    previousUnit_.reset();
    previousAt_ = kNowhere;
    afterDate_ = false;
    justAfterToken_ = false;
}

void SectionPacker::Add(const NumberFormatFragment& fragment) {
    if (Is<CurrencyFormatFragment>(fragment)) return;  // its symbol came in pieces
    sectionEmpty_ = false;
    std::optional<TimeFormatFragment> token;
    if (const auto* time = std::get_if<TimeFormatFragment>(&fragment)) token = *time;
    if (token && previousUnit_ == Unit::Hour && token->unit == Unit::Month && token->count <= 2) {
        token->unit = Unit::Minute;
    }
    Settle(token && token->unit == Unit::Second);

    std::size_t at = kNowhere;
    if (inFirst_) {
        const NumberFormatFragment& stored = token ? NumberFormatFragment(*token) : fragment;
        Count(stored);
        std::visit(
            [&](const auto& f) {
                using Kind = std::decay_t<decltype(f)>;
                constexpr char16_t kind = KindOf<Kind>();
                if constexpr (std::is_same_v<Kind, ExponentFragment>) {
                    Begin(Header(kind, f.minusOnly ? 1 : 0));
                    Put64(f.digitCount);
                } else if constexpr (std::is_same_v<Kind, ColorFragment>) {
                    Begin(kind);
                    Put(static_cast<char16_t>(f.color >> 16));
                    Put(static_cast<char16_t>(f.color));
                } else if constexpr (std::is_same_v<Kind, ConditionFragment>) {
                    Begin(kind);
                    Put(static_cast<char16_t>(f.operatorId));
                } else if constexpr (std::is_same_v<Kind, TimeFormatFragment>) {
                    at =
                        Begin(Header(kind, static_cast<unsigned>(f.unit) | (f.elapsed ? 16u : 0u)));
                    Put64(f.count);
                } else if constexpr (std::is_same_v<Kind, DigitPlaceholderFragment>) {
                    Begin(kind);
                    Put(static_cast<char16_t>(f.placeholder));
                    Put64(f.count);
                } else if constexpr (std::is_same_v<Kind, RepeatNextCharFragment> ||
                                     std::is_same_v<Kind, NextCharWidthFragment>) {
                    Begin(kind);
                    Put(f.character);
                } else if constexpr (std::is_same_v<Kind, AMPMFragment>) {
                    Begin(Header(kind, f.shortForm ? 1 : 0));
                } else if constexpr (!std::is_same_v<Kind, TextFragment>) {
                    Begin(kind);
                }
            },
            stored);
    }
    if (token) {
        previousUnit_ = token->unit;
        previousCount_ = token->count;
        previousAt_ = at;
        monthOpen_ = token->unit == Unit::Month && token->count <= 2 && !token->elapsed;
        afterDate_ = token->IsPartOfDate() && !monthOpen_;
        justAfterToken_ = true;
    }
    textContinues_ = false;
}

void SectionPacker::AddText(std::u16string&& text, bool quoted, bool continues) {
    sectionEmpty_ = false;
    const bool slash = !quoted && !textContinues_ && justAfterToken_ && text == u"/";
    unsigned flags = (quoted ? kQuoted : 0) | (continues ? kContinues : 0);
    if (slash && afterDate_) {
        text[0] = GetDateSeparator();
        flags |= kSeparator;
    }
    if (inFirst_) {
        Count(TextFragment{});
        const std::size_t at = packed_ + tail_.size();
        PutText(Header(KindOf<TextFragment>(), flags), text);
        if (slash && monthOpen_) slashAt_ = at;
    }
    afterDate_ = false;
    justAfterToken_ = false;
    textContinues_ = continues;
}

void SectionPacker::AddCurrencySymbolPiece(std::u16string_view piece, bool continues) {
    sectionEmpty_ = false;
    if (!textContinues_) Settle(false);
    if (inFirst_) {
        Count(CurrencyFormatFragment{});
        PutText(Header(KindOf<CurrencyFormatFragment>(), continues ? kContinues : 0), piece);
    }
    textContinues_ = continues;
}

void SectionPacker::Finish() {
    SettleMonth();
    section_.records.Append(tail_, packer_);
    section_.records.Finish(packer_);
    std::u16string().swap(tail_);
    DigitLayout& layout = section_.shape.layout;
    layout.grouping = integerCommas_ > (layout.decimals == 0 ? section_.shape.scalingCommas : 0);
}

}  // namespace TextFilters::Import::Parsers
