// An example host: imports one sheet and prints its table and its formulas.
//
//     show_sheet WORKBOOK [SHEET]
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <sheetfilter/sheetfilter.h>

#include "document_reader.h"

namespace {

using GlobalBlock = std::unique_ptr<void, decltype(&GlobalFree)>;

// A path is the standard library's one portable way between UTF-8 and UTF-16.
std::string ToUtf8(std::u16string_view text) { return std::filesystem::path(text).string(); }
std::u16string ToUtf16(const char* text) { return std::filesystem::path(text).u16string(); }

// Reads the whole file into memory, since the import takes a buffer. The empty braces stand for
// the end-of-stream iterator.
std::vector<std::uint8_t> ReadWorkbook(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("the file cannot be opened");
    return {std::istreambuf_iterator<char>(file), {}};
}

// The default case gathers every remaining code under one text, so the number in the suffix is
// what still tells them apart.
std::string Explain(std::uint16_t code) {
    const std::string suffix = " (code " + std::to_string(code) + ")";
    switch (code) {
        case SHEETFILTER_INVALID_DOCUMENT:
            return "not an .xlsx workbook, or an encrypted one" + suffix;
        case SHEETFILTER_OUT_OF_MEMORY: return "the sheet is too large" + suffix;
        case SHEETFILTER_READ_ERROR: return "a part of the package cannot be read" + suffix;
        default: return "no such sheet, or a malformed workbook" + suffix;
    }
}

// The buffer is the source here, so InputLength has to carry its length. An empty sheet name
// selects the first sheet.
Host::Document ImportSheet(const std::vector<std::uint8_t>& workbook, const std::u16string& sheet) {
    FilterSettings settings{};
    settings.InputLength = static_cast<std::uint32_t>(workbook.size());
    settings.SheetName = sheet.c_str();
    HGLOBAL result = nullptr;
    const std::uint16_t code = QZ_Import(nullptr, nullptr, workbook.data(), &result, &settings);
    if (code != SHEETFILTER_OK) throw std::runtime_error(Explain(code));

    // Owning the block only after the check is enough, because a failed import leaves the result
    // null. From here on it is freed even when reading the document throws.
    const GlobalBlock block(result, GlobalFree);
    Host::Document document =
        Host::ReadDocument({static_cast<const std::byte*>(GlobalLock(result)), GlobalSize(result)});
    GlobalUnlock(result);
    return document;
}

void PrintSheetNames(const std::vector<std::uint8_t>& workbook) {
    const GlobalBlock list(GetDocumentPartNames(nullptr, nullptr, workbook.data(),
                                                static_cast<std::uint32_t>(workbook.size())),
                           GlobalFree);
    if (!list) throw std::runtime_error("the sheets cannot be listed");
    std::cout << "Sheets:";
    // Each name is followed by its NUL and an empty text ends the list. With "Sheet1" and "Data",
    // the names start at offsets 0 and 7, and the NUL at offset 12 stops the loop.
    for (const auto* next = static_cast<const char16_t*>(list.get()); *next != u'\0';) {
        const std::u16string_view name = next;
        std::cout << " [" << ToUtf8(name) << ']';
        next += name.size() + 1;
    }
    std::cout << "\n\n";
}

// Works in two passes, because a column's width is known only after its longest text in any row
// was seen. Rows must be equally long: `widths` is resized for each row and ends with the size of
// the last.
void PrintTable(const Host::Document& document) {
    std::vector<std::size_t> widths;
    for (const auto& row : document.rows) {
        widths.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].text.size());
        }
    }
    for (const auto& row : document.rows) {
        std::u16string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::u16string padding(widths[c] - row[c].text.size(), u' ');
            // A covered cell gets a blank instead of the bar, so no border shows between it and
            // the cell before it.
            line += row[c].IsCovered() ? u"  " : u"| ";
            line += row[c].alignment == Host::Alignment::Right ? padding + row[c].text
                                                               : row[c].text + padding;
            line += u' ';
        }
        // Line breaks and tabs inside a cell would tear the printed row apart. Replacing them one
        // for one keeps the padding right.
        std::ranges::replace_if(
            line, [](char16_t unit) { return unit < u' '; }, u' ');
        std::cout << ToUtf8(line) << "|\n";
    }
}

// The heading goes out with the first formula and is then emptied, so a sheet without formulas
// prints nothing here. Positions count from 1: indexes 0 and 2 print as R1C3.
void PrintFormulas(const Host::Document& document) {
    const char* heading = "\nFormulas:\n";
    for (std::size_t r = 0; r < document.rows.size(); ++r) {
        for (std::size_t c = 0; c < document.rows[r].size(); ++c) {
            const std::u16string& formula = document.rows[r][c].formula;
            if (formula.empty()) continue;
            std::cout << heading << "  R" << r + 1 << 'C' << c + 1 << " = " << ToUtf8(formula)
                      << '\n';
            heading = "";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: show_sheet WORKBOOK [SHEET]\n";
        return 2;
    }
    try {
        const std::vector<std::uint8_t> workbook = ReadWorkbook(argv[1]);
        // Runs before the first print, so a sheet that cannot be imported leads straight to the
        // error message and exit code 1.
        const Host::Document document = ImportSheet(workbook, ToUtf16(argc == 3 ? argv[2] : ""));
        PrintSheetNames(workbook);
        PrintTable(document);
        PrintFormulas(document);
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
}
