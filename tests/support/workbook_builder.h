#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/zip_writer.h"

namespace Testing {

// A workbook from the contents of its parts' root elements. An empty optional part is left out.
struct Workbook {
    std::string sheet = {};
    std::string styles = {};
    std::string sharedStrings = {};
    std::string colorScheme = {};
    std::string sheetRelationships = {};
    std::string externalBook = {};  // the target of the one external link
    std::string sheetList = R"(<sheet name="Data" r:id="sheet"/>)";

    std::vector<ZipMember> Parts() const;
    std::string Package() const { return Zip(Parts()); }
};

// A workbook of one link to each of these targets of books, in turn, with these rows.
std::string WithBooksNamed(const std::vector<std::string>& books, const std::string& rows);

std::string ReadFile(const std::string& path);

ZipMember& FindMember(std::vector<ZipMember>& parts, std::string_view name);

std::string Relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external = false);

// Pieces of a worksheet. An empty reference is left out.
std::string SheetData(const std::string& rows);
std::string Row(const std::string& cells);
std::string TextCell(const std::string& reference, const std::string& text, int style = 0);
std::string NumberCell(const std::string& reference, const std::string& value, int style = 0);
std::string MergeCells(const std::vector<std::string>& ranges);

std::string Repeat(std::string_view text, std::size_t count);
std::u16string Repeat(std::u16string_view text, std::size_t count);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace Testing
