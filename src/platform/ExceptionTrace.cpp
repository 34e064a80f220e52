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
// The exception the frames belong to (the thrown object).
thread_local const void *t_exception = nullptr;
std::atomic<bool> g_hookRan{false};

using CxaThrow = void (*)(void *, std::type_info *, void (*)(void *));
using RethrowException = void (*)(std::exception_ptr);

CxaThrow realThrow() {
    static CxaThrow next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return next;
}

RethrowException realRethrowException() {
    static RethrowException next = reinterpret_cast<RethrowException>(
        dlsym(RTLD_NEXT, "_ZSt17rethrow_exceptionNSt15__exception_ptr13exception_ptrE"));
    return next;
}

// The thrown object an exception pointer holds: the runtime's exception pointer is that
// one address.
const void *thrownObject(const std::exception_ptr &exception) {
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    const void *object = nullptr;
    std::memcpy(&object, static_cast<const void *>(&exception), sizeof object);
    return object;
}

void record(const void *exception) {
    t_count = backtrace(t_frames, ExceptionTrace::kMaxFrames);
    t_exception = exception;
}

// The hooks' own code: frames in it are not the program's.
constexpr quintptr kHookSize = 512;
} // namespace

// The runtime's throw, seen first by us: record the stack, then throw as usual.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void *exception, std::type_info *type, void (*destructor)(void *)) {
    record(exception);
    g_hookRan.store(true, std::memory_order_relaxed);
    realThrow()(exception, type, destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

// An exception caught elsewhere (often on another thread) raised again here: its trace is
// this place, not whatever this thread threw last.
namespace std {
[[noreturn]] void rethrow_exception(exception_ptr exception) {
    record(thrownObject(exception));
    if (const RethrowException real = realRethrowException())
        real(std::move(exception));
    std::terminate();
}
} // namespace std

void ExceptionTrace::install() {
    // backtrace() loads the unwinder on first use; do it now, not inside a throw.
    void *warmUp[1];
    backtrace(warmUp, 1);
    realThrow();
    realRethrowException();
}

bool ExceptionTrace::hookActive() {
    return g_hookRan.load(std::memory_order_relaxed);
}

QList<quintptr> ExceptionTrace::traceOf(const std::exception_ptr &exception) {
    if (!exception || thrownObject(exception) != t_exception)
        return {};
    // The frames up to and including the hook (and whatever wraps backtrace()) are not
    // the program's: start after the hook's return address.
    const quintptr hooks[] = {reinterpret_cast<quintptr>(&__cxxabiv1::__cxa_throw),
                              reinterpret_cast<quintptr>(&std::rethrow_exception)};
    int first = 0;
    for (int i = 0; i < t_count && first == 0; ++i) {
        const auto address = reinterpret_cast<quintptr>(t_frames[i]);
        for (const quintptr hook : hooks)
            if (address >= hook && address - hook < kHookSize)
                first = i + 1;
    }
    QList<quintptr> trace;
    for (int i = first; i < t_count; ++i)
        trace << reinterpret_cast<quintptr>(t_frames[i]);
    return trace;
}

void ExceptionTrace::clear() {
    t_count = 0;
    t_exception = nullptr;
}
