/*
 * Builds a workbook of the given number of rows from random values, collecting the xml of all rows
 * in one string before it is wrapped as the sheet.
 */
#include "ledger.h"

#include <random>

namespace Testing {

Workbook MakeLedger(int rows) {
    constexpr unsigned kStrings = 20'000;
    // The default seed is fixed, so repeated runs get the same ledger.
    std::mt19937 random;
    const auto whole = [&](unsigned limit) { return std::to_string(random() % limit); };
    const auto amount = [&](unsigned limit) { return whole(limit) + "." + whole(100); };

    Workbook ledger;
    ledger.styles =
        R"(<cellXfs><xf/><xf numFmtId="4"/><xf numFmtId="10"/><xf numFmtId="14"/></cellXfs>)";
    for (unsigned i = 0; i < kStrings; ++i) {
        ledger.sharedStrings += "<si><t>Account " + std::to_string(i) + "</t></si>";
    }

    std::string xml;
    for (int row = 1; row <= rows; ++row) {
        const std::string r = std::to_string(row);
        xml += "<row r=\"" + r + R"(" spans="1:10">)";
        for (const char column : {'A', 'B', 'C'}) {
            // The value is an index into the shared strings; the limit keeps it within the table.
            xml += "<c r=\"" + (column + r) + R"(" t="s"><v>)" + whole(kStrings) + "</v></c>";
        }
        xml += NumberCell('D' + r, whole(1'000'000));
        xml += NumberCell('E' + r, amount(10'000));
        xml += NumberCell('F' + r, whole(500));
        // The last argument picks an entry of cellXfs above, counted from 0.
        xml += NumberCell('G' + r, amount(100'000), 1);
        xml += NumberCell('H' + r, "0." + whole(10'000), 2);
        // Serial days from 40,000 to 45,999.
        xml += NumberCell('I' + r, std::to_string(40'000 + random() % 6'000), 3);
        xml += "<c r=\"J" + r + "\"><f>F" + r + "*G" + r + "</f><v>" + amount(10'000'000) +
               "</v></c></row>";
    }
    ledger.sheet = SheetData(xml);
    return ledger;
}

}  // namespace Testing
