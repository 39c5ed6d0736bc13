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
//
// A width character of code 0 stands for a run of fragments that show nothing.
#include "numformat/packed_section.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "numformat/format_parser.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;

constexpr unsigned kQuoted = 1;
constexpr unsigned kSeparator = 2;
constexpr unsigned kContinues = 4;
constexpr std::size_t kPackedTail = std::size_t{1} << 16;

// The index of the kind in NumberFormatFragment.
template <class Kind, std::size_t kIndex = 0>
constexpr char16_t KindOf() {
    if constexpr (std::is_same_v<Kind, std::variant_alternative_t<kIndex, NumberFormatFragment>>) {
        return static_cast<char16_t>(kIndex);
    } else {
        return KindOf<Kind, kIndex + 1>();
    }
}

char16_t Header(std::size_t kind, unsigned flags) {
    return static_cast<char16_t>(kind | flags << 4);
}

// Reads the records with their patches.
class RecordReader {
public:
    RecordReader(const PackedSection& section, PiecePacker& packer, std::size_t from)
        : section_(section), reader_(section.records, packer) {
        reader_.Seek(from);
        patch_ = static_cast<std::size_t>(
            std::ranges::lower_bound(section.patches, from, {}, &Patch::first) -
            section.patches.begin());
    }

    std::size_t position() const { return reader_.position(); }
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
    using Patch = std::pair<std::size_t, char16_t>;

    const PackedSection& section_;
    PackedTextReader reader_;
    std::size_t patch_ = 0;
};

NumberFormatFragment ReadFragment(RecordReader& in, char16_t header) {
    const unsigned flags = header >> 4;
    switch (header & 15) {
        case KindOf<TextFragment>():
            return TextFragment{.text = in.GetText(),
                                .quoted = (flags & kQuoted) != 0,
                                .dateSeparator = (flags & kSeparator) != 0};
        case KindOf<ExponentFragment>():
            return ExponentFragment{(flags & 1) != 0, static_cast<std::size_t>(in.Get64())};
        case KindOf<ColorFragment>(): {
            const std::uint32_t high = in.Get();
            return ColorFragment{high << 16 | in.Get()};
        }
        case KindOf<CurrencyFormatFragment>(): return CurrencyFormatFragment{in.GetText(), {}};
        case KindOf<ConditionFragment>():
            return ConditionFragment{static_cast<ExcelFormulas::OperatorId>(in.Get()), {}};
        case KindOf<TimeFormatFragment>():
            return TimeFormatFragment{static_cast<Unit>(flags & 15),
                                      static_cast<std::size_t>(in.Get64()), (flags & 16) != 0};
        case KindOf<DigitPlaceholderFragment>(): {
            const auto placeholder = DigitPlaceholderFragment::Placeholder{in.Get()};
            return DigitPlaceholderFragment{placeholder, static_cast<std::size_t>(in.Get64())};
        }
        case KindOf<DecimalPointFragment>(): return DecimalPointFragment{};
        case KindOf<ThousandsSeparatorFragment>(): return ThousandsSeparatorFragment{};
        case KindOf<TextPlaceholderFragment>(): return TextPlaceholderFragment{};
        case KindOf<PercentFragment>(): return PercentFragment{};
        case KindOf<RepeatNextCharFragment>(): return RepeatNextCharFragment{in.Get()};
        case KindOf<AMPMFragment>(): return AMPMFragment{(flags & 1) != 0};
        case KindOf<NextCharWidthFragment>(): return NextCharWidthFragment{in.Get()};
        default: return LocaleCodeFragment{};
    }
}

// What neither a number nor a date shows, nor needs to tell where things stand. A number shows
// its zeros and points only through the layout of its digits; in a code without a date or time
// before them, they are a number's, as a date or time behind them makes the code wrong.
bool ShowsNothing(const NumberFormatFragment& fragment, bool afterDateOrTime) {
    if (const auto* text = std::get_if<TextFragment>(&fragment)) return text->Text().empty();
    if (const auto* digits = std::get_if<DigitPlaceholderFragment>(&fragment)) {
        return !digits->IsZeros() || !afterDateOrTime;
    }
    if (Is<DecimalPointFragment>(fragment)) return !afterDateOrTime;
    if (const auto* time = std::get_if<TimeFormatFragment>(&fragment)) {
        return time->unit >= Unit::R;
    }
    return Is<NextCharWidthFragment>(fragment) || Is<RepeatNextCharFragment>(fragment) ||
           Is<ColorFragment>(fragment) || Is<ConditionFragment>(fragment) ||
           Is<LocaleCodeFragment>(fragment) || Is<TextPlaceholderFragment>(fragment) ||
           Is<ExponentFragment>(fragment) || Is<ThousandsSeparatorFragment>(fragment);
}

}  // namespace

void PackedSection::ForEach(const FragmentVisitor& visit, std::size_t from, std::size_t to) const {
    PiecePacker packer;
    RecordReader in(*this, packer, from);
    while (!in.AtEnd() && in.position() < to) {
        const char16_t header = in.Get();
        const unsigned kind = header & 15;
        const bool continues =
            (kind == KindOf<TextFragment>() || kind == KindOf<CurrencyFormatFragment>()) &&
            ((header >> 4) & kContinues) != 0;
        if (!visit(ReadFragment(in, header), continues)) return;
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
    const std::size_t at = Here();
    Put(header);
    nothingLast_ = false;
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

void SectionPacker::PutNothing() {
    if (nothingLast_) return;
    Begin(KindOf<NextCharWidthFragment>());
    Put(u'\0');
    nothingLast_ = true;
}

// Answers where the record starts, if the fragment has one of its own.
std::size_t SectionPacker::Store(const NumberFormatFragment& fragment) {
    if (ShowsNothing(fragment, afterDateOrTime_)) {
        PutNothing();
        return kNowhere;
    }
    std::size_t at = kNowhere;
    std::visit(
        [&](const auto& f) {
            using Kind = std::decay_t<decltype(f)>;
            constexpr char16_t kind = KindOf<Kind>();
            if constexpr (std::is_same_v<Kind, TimeFormatFragment>) {
                at = Begin(Header(kind, static_cast<unsigned>(f.unit) | (f.elapsed ? 16u : 0u)));
                Put64(f.count);
            } else if constexpr (std::is_same_v<Kind, DigitPlaceholderFragment>) {
                at = Begin(kind);
                Put(static_cast<char16_t>(f.placeholder));
                Put64(f.count);
            } else if constexpr (std::is_same_v<Kind, AMPMFragment>) {
                at = Begin(Header(kind, f.shortForm ? 1 : 0));
            } else if constexpr (std::is_same_v<Kind, TextFragment>) {
                const unsigned flags =
                    (f.quoted ? kQuoted : 0) | (f.dateSeparator ? kSeparator : 0);
                at = Here();
                PutText(Header(kind, flags), f.Text());
            } else {
                // A decimal point or a percent sign.
                at = Begin(kind);
            }
        },
        fragment);
    return at;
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
    if (monthOpen_) {
        if (previousAt_ != kNowhere) section_.needsDate = true;
        if (slashAt_ != kNowhere) {
            Patch(slashAt_, Header(KindOf<TextFragment>(), kSeparator));
            Patch(slashAt_ + 3, GetDateSeparator());
        }
    }
    monthOpen_ = false;
    slashAt_ = kNowhere;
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

// As CountPlaceholders and FormatNumberSection find them in a whole section, with the places
// that the records have reached before and behind the fragment.
void SectionPacker::Count(const NumberFormatFragment& fragment, std::size_t before) {
    NumberSectionShape& shape = section_.shape;
    if (const auto* run = std::get_if<DigitPlaceholderFragment>(&fragment)) {
        if (shape.digitsAt == NumberSectionShape::kNone) shape.digitsAt = before;
        shape.afterDigits = Here();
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
    if (Is<AMPMFragment>(fragment)) section_.twelveHours = section_.needsHour = true;
    if (const auto* time = std::get_if<TimeFormatFragment>(&fragment)) {
        if (time->unit == Unit::Hour && !time->elapsed) section_.needsHour = true;
        if (time->IsPartOfDate() && !monthOpen_) section_.needsDate = true;
    }
}

void SectionPacker::AddHost(std::u16string_view text) {
    for (const char16_t c : text) section_.hostHash = section_.hostHash * 31 + c;
    section_.hostText.Append(text, packer_);
}

// As ConvertNumberFormat writes a whole section. A quoted text or a symbol in pieces has its
// quotes only around the whole, and a long run of placeholders goes in pieces too.
void SectionPacker::AddHost(const NumberFormatFragment& fragment, bool continues) {
    if (const auto* digits = std::get_if<DigitPlaceholderFragment>(&fragment)) {
        const std::u16string piece(kHostPiece, digits->IsZeros() ? u'0' : u'#');
        for (std::size_t left = digits->count; left != 0;) {
            const std::size_t length = std::min(left, kHostPiece);
            AddHost(std::u16string_view(piece).substr(0, length));
            left -= length;
        }
        hostContinues_ = false;
        return;
    }
    const std::u16string text = ToHostString(fragment);
    std::u16string_view piece = text;
    const auto* literal = std::get_if<TextFragment>(&fragment);
    if ((literal != nullptr && literal->quoted) || Is<CurrencyFormatFragment>(fragment)) {
        if (hostContinues_) piece.remove_prefix(1);
        if (continues) piece.remove_suffix(1);
    }
    AddHost(piece);
    hostContinues_ = continues;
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

    const bool opensMonth = token && token->unit == Unit::Month && token->count <= 2;
    afterDateOrTime_ = afterDateOrTime_ || token || Is<AMPMFragment>(fragment);
    std::size_t at = kNowhere;
    if (inFirst_) {
        const NumberFormatFragment& stored = token ? NumberFormatFragment(*token) : fragment;
        AddHost(stored, false);
        const std::size_t before = Here();
        at = Store(stored);
        monthOpen_ = opensMonth;  // before Count, which leaves an open month's date to later
        Count(stored, before);
    }
    if (token) {
        previousUnit_ = token->unit;
        previousAt_ = at;
        monthOpen_ = opensMonth;
        afterDate_ = token->IsPartOfDate() && !monthOpen_;
        justAfterToken_ = true;
    }
    textContinues_ = false;
}

void SectionPacker::AddText(std::u16string&& text, bool quoted, bool continues) {
    sectionEmpty_ = false;
    const bool slash = !quoted && !textContinues_ && justAfterToken_ && text == u"/";
    TextFragment fragment{.text = std::move(text), .quoted = quoted};
    if (slash && afterDate_) {
        fragment.text[0] = GetDateSeparator();
        fragment.dateSeparator = true;
    }
    if (inFirst_) {
        AddHost(fragment, continues);
        const std::size_t before = Here();
        const std::size_t at = Store(fragment);
        Count(fragment, before);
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
        const CurrencyFormatFragment fragment{std::u16string(piece), {}};
        AddHost(fragment, continues);
        const std::size_t before = Here();
        if (piece.empty()) {
            PutNothing();
        } else {
            PutText(Header(KindOf<CurrencyFormatFragment>(), continues ? kContinues : 0), piece);
        }
        Count(fragment, before);
    }
    textContinues_ = continues;
}

void SectionPacker::Finish() {
    SettleMonth();
    section_.records.Append(tail_, packer_);
    std::u16string().swap(tail_);
    for (PackedText* text : {&section_.records, &section_.hostText}) {
        const bool grouped = groups_ != nullptr && text->size() >= KeptTexts::kShortestGrouped &&
                             text->size() <= TextGroups::kLongest;
        // One to be grouped is not packed alone first.
        text->Finish(packer_, grouped ? TextGroups::kLongest : PackedText::kLongestPlain);
        if (grouped) text->Group(*groups_, packer_);
    }
    DigitLayout& layout = section_.shape.layout;
    layout.grouping = integerCommas_ > (layout.decimals == 0 ? section_.shape.scalingCommas : 0);
}

}  // namespace TextFilters::Import::Parsers
