/*
 * Turns page margins, an orientation and a paper code into the fields of a PageSetup, with lengths
 * in twips. The paper table is worked out at compile time from inches or millimetres. Both readers
 * overwrite a field only when they get a usable value for it, so the caller's PageSetup must hold
 * its defaults before they run. Neither reader needs the other to have run.
 */
#include "import/parsers/page_setup_reader.h"

#include <algorithm>
#include <utility>

#include "import/parsers/twips.h"
#include "text/nearest_whole.h"
#include "text/numbers.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {
namespace {

constexpr double kTwipsPerInch = 1440;

// Rounds once, after the whole conversion: 8.5 inches give 12240 twips and 11 inches give 15840.
constexpr std::uint32_t InchesToTwips(double inches) {
    return static_cast<std::uint32_t>(NearestWhole(inches * kTwipsPerInch));
}

constexpr PageSetup::Size Inches(double width, double height) {
    return {InchesToTwips(width), InchesToTwips(height)};
}

// The inches in between stay unrounded: 210 by 297 mm come to about 11905.5 by 16837.8 twips and
// are held as 11906 by 16838.
constexpr PageSetup::Size Millimetres(double width, double height) {
    return Inches(width / 25.4, height / 25.4);
}

// Rows are found by their code, not by their position, so the table may have gaps, as it has at 48
// and 49.
struct PaperSize {
    std::int32_t code;
    PageSetup::Size size;
};

// ECMA-376-1, 18.3.1.63. For the codes 23 and 42, the host's sizes differ from that list.
constexpr PaperSize kPaperSizeTable[] = {
    {1, Inches(8.5, 11)},        {2, Inches(8.5, 11)},        {3, Inches(11, 17)},
    {4, Inches(17, 11)},         {5, Inches(8.5, 14)},        {6, Inches(5.5, 8.5)},
    {7, Inches(7.25, 10.5)},     {8, Millimetres(297, 420)},  {9, Millimetres(210, 297)},
    {10, Millimetres(210, 297)}, {11, Millimetres(148, 210)}, {12, Millimetres(250, 353)},
    {13, Millimetres(176, 250)}, {14, Inches(8.5, 13)},       {15, Millimetres(215, 275)},
    {16, Inches(10, 14)},        {17, Inches(11, 17)},        {18, Inches(8.5, 11)},
    {19, Inches(3.875, 8.875)},  {20, Inches(4.125, 9.5)},    {21, Inches(4.5, 10.375)},
    {22, Inches(4.75, 11)},      {23, Inches(5.5, 11.5)},     {24, Inches(17, 22)},
    {25, Inches(22, 34)},        {26, Inches(34, 44)},        {27, Millimetres(110, 220)},
    {28, Millimetres(162, 229)}, {29, Millimetres(324, 458)}, {30, Millimetres(229, 324)},
    {31, Millimetres(114, 162)}, {32, Millimetres(114, 229)}, {33, Millimetres(250, 353)},
    {34, Millimetres(176, 250)}, {35, Millimetres(176, 125)}, {36, Millimetres(110, 230)},
    {37, Inches(3.875, 7.5)},    {38, Inches(3.625, 6.5)},    {39, Inches(14.875, 11)},
    {40, Inches(8.5, 12)},       {41, Inches(8.5, 13)},       {42, {14173, 20012}},
    {43, Millimetres(200, 148)}, {44, Inches(9, 11)},         {45, Inches(10, 11)},
    {46, Inches(15, 11)},        {47, Millimetres(220, 220)}, {50, Inches(9.275, 12)},
    {51, Inches(9.275, 15)},     {52, Inches(11.69, 18)},     {53, Millimetres(236, 322)},
    {54, Inches(8.275, 11)},     {55, Millimetres(210, 297)}, {56, Inches(9.275, 12)},
    {57, Millimetres(227, 356)}, {58, Millimetres(305, 487)}, {59, Inches(8.5, 12.69)},
    {60, Millimetres(210, 330)}, {61, Millimetres(148, 210)}, {62, Millimetres(182, 257)},
    {63, Millimetres(322, 445)}, {64, Millimetres(174, 235)}, {65, Millimetres(201, 276)},
    {66, Millimetres(420, 594)}, {67, Millimetres(297, 420)}, {68, Millimetres(322, 445)},
};

}  // namespace

void ReadPageMargins(const DOM::Element& element, PageSetup& page) {
    constexpr std::pair<Side, AttributeId> kMargins[] = {{kLeft, AttributeId::left},
                                                         {kTop, AttributeId::top},
                                                         {kRight, AttributeId::right},
                                                         {kBottom, AttributeId::bottom}};
    for (const auto& [side, id] : kMargins) {
        // The -1 for a missing or unreadable margin fails the test below, as any negative number
        // or a NaN does, so that side keeps its value. A margin of 0 passes.
        const double inches = ParseAttribute(element, id, StringToDouble).value_or(-1);
        if (inches >= 0) page.margins[side] = ToTwipsField(inches * kTwipsPerInch);
    }
}

void ReadPageSetup(const DOM::Element& element, PageSetup& page) {
    page.orientation =
        ParseAttribute(element, AttributeId::orientation, XmlSimpleTypeParser::ParseOrientation)
            .value_or(page.orientation);
    const std::int32_t code =
        ParseAttribute(element, AttributeId::paperSize, TryParseInt).value_or(0);
    // Code 0, used when the attribute is missing or unreadable, has no row, so the search runs to
    // the table's end and the paper stays. The size is taken as listed: a landscape orientation
    // swaps nothing here.
    const PaperSize* paper = std::ranges::find(kPaperSizeTable, code, &PaperSize::code);
    if (paper != std::end(kPaperSizeTable)) page.paper = paper->size;
}

}  // namespace TextFilters::Import::Parsers
