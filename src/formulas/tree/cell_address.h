// Places in the host's table, and the addresses by which formulas name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "text/packed_text.h"

namespace TextFilters::ExcelFormulas {

enum class ReferenceNotation { A1 = 1, R1C1 = 2 };

enum class Axis { Columns, Rows };

template <class T>
struct PerAxis {
    T column{};
    T row{};

    T& operator[](Axis axis) { return axis == Axis::Rows ? row : column; }
    const T& operator[](Axis axis) const { return axis == Axis::Rows ? row : column; }
};

// Counted from 0. Coordinates fit 32 bits and are held in 64, so that no sum of them wraps.
using CellPosition = PerAxis<std::int64_t>;

// The host numbers cells from 1, row by row. Neither `cell` nor `columns` is 0.
inline CellPosition PositionOfCell(std::uint32_t cell, std::uint32_t columns) {
    return {(cell - 1) % columns, (cell - 1) / columns};
}

struct CellRange {
    CellPosition first;
    CellPosition last;

    std::int64_t Extent(Axis axis) const { return last[axis] - first[axis] + 1; }
    std::int64_t CellCount() const { return Extent(Axis::Columns) * Extent(Axis::Rows); }
};

// The table as a formula sees it.
struct TableFrame {
    static constexpr std::int64_t kNoColumnLimit = std::int64_t{1} << 33;

    CellPosition own;
    std::int64_t columns = kNoColumnLimit;
    std::int64_t rows = 0;  // 0 when not known
};

// The number of a coordinate, or none, in eight bytes. No coordinate comes near the lowest value,
// which therefore stands for none, and compares before every number, as an empty optional does.
class CoordinateNumber {
public:
    constexpr CoordinateNumber() = default;
    constexpr CoordinateNumber(std::int64_t value) : value_(value) {}  // NOLINT
    constexpr CoordinateNumber(std::optional<std::int32_t> value)      // NOLINT
        : value_(value ? *value : kNone) {}

    constexpr explicit operator bool() const { return value_ != kNone; }
    constexpr std::int64_t& operator*() { return value_; }
    constexpr std::int64_t operator*() const { return value_; }
    // clang-tidy takes the defaulted comparison for a 0 that stands for a pointer.
    // NOLINTNEXTLINE(modernize-use-nullptr)
    constexpr auto operator<=>(const CoordinateNumber&) const = default;

private:
    static constexpr std::int64_t kNone = INT64_MIN;

    std::int64_t value_ = kNone;
};

// The row or the column of an address, in eight bytes: a formula of millions of references holds
// two or four of them for each. The number, which no edit takes near 62 bits, stands above the two
// flags.
class Coordinate {
public:
    constexpr Coordinate() = default;
    // NOLINTNEXTLINE(google-explicit-constructor)
    constexpr Coordinate(CoordinateNumber number, bool absolute = false, bool isOffset = false)
        : word_(Pack(number, absolute, isOffset)) {}

    // From 1, or an offset. None where it is left out, as in A:C, or is no 32-bit number.
    constexpr CoordinateNumber number() const {
        const std::int64_t value = word_ >> kFlagBits;
        return value == kNoneValue ? CoordinateNumber() : CoordinateNumber(value);
    }
    constexpr bool absolute() const { return (word_ & kAbsolute) != 0; }
    // From the formula's own cell, as a relative part is in R1C1.
    constexpr bool isOffset() const { return (word_ & kOffset) != 0; }

    constexpr void SetNumber(CoordinateNumber number) {
        word_ = Pack(number, absolute(), isOffset());
    }
    constexpr void SetAbsolute(bool absolute) { word_ = Pack(number(), absolute, isOffset()); }

    // None when the coordinate lies before the table or beyond 32 bits.
    std::optional<std::int64_t> Resolve(std::int64_t own) const {
        const CoordinateNumber value = number();
        if (!value) return std::nullopt;
        const std::int64_t position = isOffset() ? own + *value : *value - 1;
        if (position < 0 || position >= INT32_MAX) return std::nullopt;
        return position;
    }

    void MoveBy(std::int64_t distance) {
        if (const CoordinateNumber value = number()) SetNumber(*value + distance);
    }

private:
    // Shifts of negative numbers are arithmetic, as C++20 defines them.
    static constexpr int kFlagBits = 2;
    static constexpr std::int64_t kAbsolute = 1;
    static constexpr std::int64_t kOffset = 2;
    static constexpr std::int64_t kNoneValue = INT64_MIN >> kFlagBits;

    static constexpr std::int64_t Pack(CoordinateNumber number, bool absolute, bool isOffset) {
        const std::int64_t value = number ? *number : kNoneValue;
        return value * (std::int64_t{1} << kFlagBits) | (absolute ? kAbsolute : 0) |
               (isOffset ? kOffset : 0);
    }

    std::int64_t word_ = Pack(CoordinateNumber(), false, false);
};

static_assert(sizeof(Coordinate) == 8);

struct CellAddress : PerAxis<Coordinate> {
    std::optional<CellPosition> ResolvePosition(const TableFrame& frame) const {
        const auto x = column.Resolve(frame.own.column);
        const auto y = row.Resolve(frame.own.row);
        if (!x || !y || *x >= frame.columns) return std::nullopt;
        return CellPosition{*x, *y};
    }
};

// The keywords that stand for all the cells on one side of the formula's own.
enum class RangeDirection { None, Above, Below, Left, Right };

constexpr std::u16string_view DirectionToKeyword(RangeDirection direction) {
    constexpr std::u16string_view kKeywords[] = {u"", u"ABOVE", u"BELOW", u"LEFT", u"RIGHT"};
    return kKeywords[static_cast<int>(direction)];
}

// A book's name too long to be copied into each reference that names it. Whoever resolves the
// references keeps it while their trees live, and the printer writes it a piece at a time.
struct LongBookName {
    Import::PackedText text;
    // A short name that the scanner reads in brackets in front of a sheet as it reads this one,
    // where one does; a name that ends its brackets early reads so only where quotes follow it.
    std::u16string standIn;
    bool endsEarly = false;
};

// Where the names of a qualifier too long to be copied stand in a formula given in pieces, as
// written, with their apostrophes doubled; an empty stretch is a name held whole. The qualifier's
// names hold short stand-ins meanwhile: the book's one gives the number that the book's name
// reads as, and a sheet's one needs quotes as the sheet's name does.
struct LongQualifierNames {
    struct Stretch {
        std::size_t first = 0;
        std::size_t end = 0;
        bool needsQuoting = false;  // as the tokenizer reads it: it has operators or apostrophes

        bool empty() const { return first == end; }
    };

    Stretch workbook;
    Stretch sheet;
    Stretch lastSheet;
};

// What stands in front of the "!" of a reference, without quotes and brackets.
struct Qualifier {
    std::u16string workbook;
    std::u16string sheet;
    std::u16string lastSheet;  // of a span such as Sheet1:Sheet3
    // A long book in the place of `workbook`, which keeps the number that named it.
    const LongBookName* longWorkbook = nullptr;
    // Where some of the names are long; each qualifier read has its own.
    std::shared_ptr<const LongQualifierNames> longNames = nullptr;

    // A workbook and a last sheet never come without a sheet.
    bool empty() const { return sheet.empty(); }

    friend bool operator==(const Qualifier&, const Qualifier&) = default;
};

// Most references have no qualifier, so it is held apart and costs them one pointer. It reads as a
// `Qualifier` with three empty names when there is none. References side by side often name the
// same sheet, so copies share their names until one of them changes its own; a tree is used by one
// thread at a time.
class OptionalQualifier {
public:
    OptionalQualifier() = default;
    OptionalQualifier(Qualifier qualifier) {  // NOLINT(google-explicit-constructor)
        if (!qualifier.workbook.empty() || !qualifier.sheet.empty() ||
            !qualifier.lastSheet.empty()) {
            shared_ = new Shared{1, std::move(qualifier)};
        }
    }
    OptionalQualifier(const OptionalQualifier& other) noexcept : shared_(other.shared_) {
        if (shared_ != nullptr) ++shared_->holders;
    }
    OptionalQualifier(OptionalQualifier&& other) noexcept
        : shared_(std::exchange(other.shared_, nullptr)) {}
    OptionalQualifier& operator=(const OptionalQualifier& other) noexcept {
        OptionalQualifier(other).swap(*this);
        return *this;
    }
    OptionalQualifier& operator=(OptionalQualifier&& other) noexcept {
        OptionalQualifier(std::move(other)).swap(*this);
        return *this;
    }
    ~OptionalQualifier() { Release(); }

    void swap(OptionalQualifier& other) noexcept { std::swap(shared_, other.shared_); }

    operator const Qualifier&() const {  // NOLINT(google-explicit-constructor)
        return shared_ != nullptr ? shared_->names : kNone;
    }

    bool empty() const { return shared_ == nullptr || shared_->names.empty(); }

    // Null when there are no names to change. The names become this qualifier's own.
    Qualifier* names() {
        if (shared_ == nullptr) return nullptr;
        if (shared_->holders > 1) *this = OptionalQualifier(Qualifier(shared_->names));
        return &shared_->names;
    }

    // Whether the two hold the same names because one is a copy of the other.
    bool SharesNames(const OptionalQualifier& other) const {
        return shared_ != nullptr && shared_ == other.shared_;
    }

    template <std::size_t Index>
    const std::u16string& get() const {
        const Qualifier& names = *this;
        if constexpr (Index == 0) return names.workbook;
        if constexpr (Index == 1) return names.sheet;
        if constexpr (Index == 2) return names.lastSheet;
    }

private:
    struct Shared {
        std::uint32_t holders;
        Qualifier names;
    };

    void Release() noexcept {
        if (shared_ != nullptr && --shared_->holders == 0) delete shared_;
        shared_ = nullptr;
    }

    static inline const Qualifier kNone{};

    Shared* shared_ = nullptr;
};

}  // namespace TextFilters::ExcelFormulas

// The three names of a qualifier can be bound at once, as those of a `Qualifier` can.
template <>
struct std::tuple_size<TextFilters::ExcelFormulas::OptionalQualifier>
    : std::integral_constant<std::size_t, 3> {};

template <std::size_t Index>
struct std::tuple_element<Index, TextFilters::ExcelFormulas::OptionalQualifier> {
    using type = const std::u16string;
};
