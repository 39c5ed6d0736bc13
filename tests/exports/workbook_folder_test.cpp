// Every sheet of every workbook in the folder that SHEETFILTER_WORKBOOKS names, with its
// subfolders. No workbook comes with the sources, so without it the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

std::vector<std::filesystem::path> WorkbooksIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xlsx") {
            paths.push_back(entry.path());
        }
    }
    std::ranges::sort(paths);
    return paths;
}

// The writer measures the block before it writes it. A block that grew past its measure would fail
// the import as out of memory (3), and one that fell short of it as a general failure (9); a block
// that the writer filled reads back to its last byte.
TEST(WorkbookFolder, EveryBlockIsWrittenAsMeasured) {
    const char* folder = std::getenv("SHEETFILTER_WORKBOOKS");
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "SHEETFILTER_WORKBOOKS is not set";
    const std::vector<std::filesystem::path> paths = WorkbooksIn(folder);
    ASSERT_FALSE(paths.empty()) << folder;
    std::size_t blocks = 0;
    for (const std::filesystem::path& path : paths) {
        const std::string package = ReadFile(path.string());
        std::vector<std::u16string> sheets = {u""};  // the first one
        if (const auto names = SheetNames(package)) {
            sheets.insert(sheets.end(), names->begin(), names->end());
        }
        for (const std::u16string& sheet : sheets) {
            SCOPED_TRACE(path.string() + " " + Narrow(sheet));
            FilterSettings settings{};
            settings.SheetName = sheet.c_str();
            const Imported imported = Import(package, settings);
            EXPECT_TRUE(imported.code == 0 || imported.code == 1 || imported.code == 4)
                << "code " << imported.code;
            if (imported.code != 0) continue;
            EXPECT_NO_THROW(imported.Read());
            ++blocks;
        }
    }
    EXPECT_GT(blocks, 0u);
}

}  // namespace
}  // namespace Testing
