// The exports, with their results taken over and freed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sheetfilter/sheetfilter.h>

#include "document_reader.h"

namespace Testing {

using GlobalBlock = std::unique_ptr<void, decltype(&GlobalFree)>;

inline const std::uint8_t* BufferOf(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The Take functions free what they are given.
std::string TakeBytes(HGLOBAL block);
std::optional<std::vector<std::u16string>> TakeTextList(void* list);

struct Imported {
    int code;
    std::string block;

    // Throws for a failed import, and for a block that is not well formed.
    Host::Document Read() const;
};

Imported Import(const std::string& package, FilterSettings settings = {});

std::optional<std::vector<std::u16string>> SheetNames(const std::string& package);

// A text, a code without a text, or both.
struct Answer {
    Answer(const char16_t* result) : code(0), text(result) {}
    Answer(int failure, std::optional<std::u16string> result = std::nullopt)
        : code(failure), text(std::move(result)) {}

    bool operator==(const Answer&) const = default;

    int code;
    std::optional<std::u16string> text;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer);

// A formula that is TRUE where `formula` gives the very double that the literal `number` reads as.
// A comparison tells numbers apart only by the decimals they stand for, so that 0.1 + 0.2 equals
// 0.3; both sides are first scaled by a power of two, exactly, to whole numbers of at least 2^53,
// whose decimals are their own. Anything else than a number is compared as it is.
std::u16string SameDouble(std::u16string_view formula, std::u16string_view number);

// For messages: ASCII, with "?" for everything else.
std::string Narrow(std::u16string_view text);

// By default the formula stands in D5 of a table with ten columns and ten rows.
struct Place {
    std::uint32_t cell = 44;
    std::uint32_t columns = 10;
    std::uint32_t rows = 10;
};

std::u16string JoinTexts(const std::vector<std::u16string>& texts);

Answer Evaluate(const char16_t* formula, const std::vector<std::u16string>& texts = {},
                const char16_t* format = nullptr, Place place = {});
Answer ToA1(const std::u16string& formula, Place place = {});
Answer ToR1C1(const std::u16string& formula, Place place = {});

enum class Edit { Delete, Insert };

Answer Update(const std::u16string& formula, Edit edit, std::uint32_t firstCell,
              std::uint32_t lastCell, Place place = {});

struct InputCells {
    int code;
    std::vector<std::uint32_t> cells = {};

    bool operator==(const InputCells&) const = default;
};

InputCells ListInputCells(const std::u16string& formula, Place place = {});

}  // namespace Testing
