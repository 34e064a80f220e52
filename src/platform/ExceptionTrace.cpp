#include "platform/ExceptionTrace.h"

#include <atomic>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <typeinfo>

namespace {
thread_local void *t_frames[ExceptionTrace::kMaxFrames];
thread_local int t_count = 0;
std::atomic<bool> g_hookRan{false};

using CxaThrow = void (*)(void *, std::type_info *, void (*)(void *));

CxaThrow realThrow() {
    static CxaThrow next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return next;
}
} // namespace

// The runtime's throw, seen first by us: record the stack, then throw as usual.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void *exception, std::type_info *type, void (*destructor)(void *)) {
    t_count = backtrace(t_frames, ExceptionTrace::kMaxFrames);
    g_hookRan.store(true, std::memory_order_relaxed);
    realThrow()(exception, type, destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

void ExceptionTrace::install() {
    // backtrace() loads the unwinder on first use; do it now, not inside a throw.
    void *warmUp[1];
    backtrace(warmUp, 1);
    realThrow();
}

bool ExceptionTrace::hookActive() {
    return g_hookRan.load(std::memory_order_relaxed);
}

QList<quintptr> ExceptionTrace::lastThrowTrace() {
    // The frames up to and including the hook itself (and whatever wraps backtrace()) are
    // not the program's: start after the hook's return address.
    const auto hook = reinterpret_cast<quintptr>(&__cxxabiv1::__cxa_throw);
    constexpr quintptr kHookSize = 512;
    int first = 0;
    for (int i = 0; i < t_count; ++i) {
        const auto address = reinterpret_cast<quintptr>(t_frames[i]);
        if (address >= hook && address - hook < kHookSize) {
            first = i + 1;
            break;
        }
    }
    QList<quintptr> trace;
    for (int i = first; i < t_count; ++i)
        trace << reinterpret_cast<quintptr>(t_frames[i]);
    return trace;
}

void ExceptionTrace::clear() {
    t_count = 0;
}
