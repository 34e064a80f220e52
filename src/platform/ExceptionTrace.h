// Where a C++ exception was raised: a hook on the runtime's throw (and on
// std::rethrow_exception) records the raising thread's return addresses with the exception, so
// a handler far up the stack (an event loop) can still report its origin.
#pragma once

#include <QList>

#include <exception>

class ExceptionTrace {
public:
    static constexpr int kMaxFrames = 64;

    // Makes sure the hooks are linked in and the unwinder is loaded (call once at
    // start-up, before any exception the reports should see).
    static void install();
    // True once the throw hook has run in this process.
    static bool hookActive();
    // The addresses recorded when `exception` was last raised on this thread (innermost
    // first, the hooks themselves left out): by a throw, by a re-throw of it, or by
    // std::rethrow_exception. Empty when this thread's last record is of another
    // exception (one raised later, or this one raised on another thread).
    static QList<quintptr> traceOf(const std::exception_ptr &exception);
    static void clear();
};
