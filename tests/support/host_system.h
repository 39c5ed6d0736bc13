// What the tests ask of the system, as a host would; windows/ and posix/ each have it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <sheetfilter/sheetfilter.h>

namespace Testing {

HANDLE HandleOf(std::FILE* file);

// A device context that lives as long as the process.
HDC MeasuringContext();

// The width that the filter should get from it for one of these texts, the widest.
int WidestOf(const char16_t* face, int height, std::initializer_list<std::u16string> texts);

void RunOnStackOf(std::size_t size, std::function<void()> work);

// An unbuffered temporary file, positioned at its start.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& content) {
        std::setvbuf(file_.get(), nullptr, _IONBF, 0);
        std::fwrite(content.data(), 1, content.size(), file_.get());
        Seek(0);
    }

    HANDLE handle() const { return HandleOf(file_.get()); }
    void Seek(long position) const { std::fseek(file_.get(), position, SEEK_SET); }

    // From the position on.
    std::string ReadRest() const {
        std::string rest;
        for (int c; (c = std::fgetc(file_.get())) != EOF;) rest += static_cast<char>(c);
        return rest;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{std::tmpfile(), std::fclose};
};

}  // namespace Testing
