/*
 * Gives tests a file handle, a text-measuring context and a stack of chosen size on POSIX. Measure
 * computes widths by plain arithmetic, and both the shared context and WidestOf go through it, so
 * a width worked out here can be compared with one measured through the context.
 */
#include "support/host_system.h"

#include <pthread.h>

#include <algorithm>
#include <stdexcept>

namespace Testing {
namespace {

// Depends on all that it is given, and makes "8" the widest digit.
int32_t Measure(void* /*user*/, const char16_t* face, int32_t height, const char16_t* text,
                uint32_t length) {
    // The halving is integer division, and only the first character of face and of text counts.
    // For a face starting with A, height 10 and text "88" this is 2 * (5 + 7 + 3) = 30.
    return static_cast<int32_t>(length) *
           (height / 2 + (face[0] == u'A' ? 7 : 0) + (text[0] == u'8' ? 3 : 0));
}

}  // namespace

HANDLE HandleOf(std::FILE* file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fileno(file)));
}

HDC MeasuringContext() {
    static SheetFilterDeviceContext context{Measure, nullptr};
    return &context;
}

int WidestOf(const char16_t* face, int height, std::initializer_list<std::u16string> texts) {
    int widest = 0;
    for (const std::u16string& text : texts) {
        widest = std::max(widest, Measure(nullptr, face, height, text.data(),
                                          static_cast<uint32_t>(text.size())));
    }
    return widest;
}

// Blocks until work has returned. The thread gets only the address of the parameter, so the join
// must come before this function ends. An exception that leaves work ends the process instead of
// reaching the caller.
void RunOnStackOf(std::size_t size, std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size);
    const auto run = [](void* function) -> void* {
        (*static_cast<std::function<void()>*>(function))();
        return nullptr;
    };
    pthread_t thread;
    if (pthread_create(&thread, &attributes, run, &work) != 0) {
        throw std::runtime_error("no thread");
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace Testing
