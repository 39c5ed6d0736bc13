// The input is a whole package.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string package(data, data + size);
    Testing::SheetNames(package);
    Testing::CheckImport(package);
    return 0;
}
