// What stands in front of a reference into another sheet or workbook. A name with an operator
// character or an apostrophe needs quotes; one with a "/" cannot have them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formulas/parser/tokenizer.h"
#include "formulas/tree/cell_address.h"

namespace TextFilters::ExcelFormulas {

// What the readers of a long sheet's or book's name need to know of it, gathered as it is read.
class QualifierNameShape {
public:
    void Add(char16_t c);
    // A short sheet's name that needs quotes as this one does, that starts and ends spans as it
    // does, and has a "/" where it has one.
    std::u16string SheetStandIn() const;
    // A short book's name that reads as the same number.
    std::u16string BookStandIn() const;

private:
    enum class Number { Blanks, Sign, Digits, Read, None };

    char16_t first_ = 0;
    // Behind the first character: the first that the printer quotes a name for, and the first
    // that is neither one of those nor a name's.
    std::optional<char16_t> syntax_;
    std::optional<char16_t> other_;
    bool begun_ = false;
    bool slash_ = false;
    // As ParseCellReference reads the name: its column and row while they may still be a cell's.
    bool mayBeCell_ = true;
    bool inRow_ = false;
    std::int64_t column_ = 0;
    std::int64_t row_ = 0;
    // As TryParseInt reads it.
    Number number_ = Number::Blanks;
    bool negative_ = false;
    std::int64_t magnitude_ = 0;
};

// A doubled apostrophe is held as one. A long name in a text given in pieces keeps only its first
// kLongToken + 1 characters, and its shape.
struct QualifierName {
    std::u16string text;
    std::size_t first = 0;  // where it stands in the text, as written
    std::size_t end = 0;
    char16_t last = 0;
    bool needsQuoting = false;
    bool opensLiteral = false;
    std::optional<QualifierNameShape> shape;  // of a long one

    bool begun() const { return !text.empty(); }
};

class QualifierNameTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

protected:
    bool AtDoubledApostrophe() const { return PeekChar() == u'\'' && PeekChar(1) == u'\''; }
    void Store(QualifierName& name);
};

// Stops in front of the "]" or "!" that ends the name.
class WorkbookNameTokenizer : public QualifierNameTokenizer {
public:
    using QualifierNameTokenizer::QualifierNameTokenizer;

    std::optional<QualifierName> Run();
};

// Reads a book's name a piece at a time as WorkbookNameTokenizer reads it written in brackets,
// with its apostrophes doubled, and finds a short name that it reads the same way: one that it
// reads whole with the same need of quotes and of literals, or one at which it fails.
class WorkbookNameReading {
public:
    void Add(std::u16string_view piece);
    // Whether the tokenizer stops at a "]" inside the name. Where quotes follow it, the sheet's
    // name then never ends, so that the tokenizer fails there as at the stand-in.
    bool EndsEarly() const { return state_ == State::EndsEarly; }
    std::u16string StandIn() const;

private:
    enum class State { Whole, Fails, EndsEarly };

    State state_ = State::Whole;
    bool empty_ = true;
    bool needsQuoting_ = false;
    bool opensLiteral_ = false;
};

// One sheet, or a span such as Sheet1:Sheet3. Stops in front of the "!" or the closing quote.
class SheetNameTokenizer : public QualifierNameTokenizer {
public:
    struct Sheets {
        QualifierName first;
        QualifierName last;
        bool slashSeen = false;
    };

    using QualifierNameTokenizer::QualifierNameTokenizer;

    std::optional<Sheets> Run();

private:
    bool ReadName(QualifierName& name, bool& slashSeen);
};

// A whole qualifier with its "!": Sheet1!, [Book]Sheet1:Sheet3!, '[My Book]It''s mine'!.
class WorkSheetPrefixTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Qualifier> Run();
};

}  // namespace TextFilters::ExcelFormulas
