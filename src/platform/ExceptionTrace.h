// Where the last C++ exception of a thread was thrown: a hook on the runtime's throw
// records the return addresses of the throwing thread at that moment, so a handler that
// catches the exception far up the stack (an event loop) can still report its origin.
#pragma once

#include <QList>

class ExceptionTrace {
public:
    static constexpr int kMaxFrames = 64;

    // Makes sure the hook is linked in and the unwinder is loaded (call once at start-up,
    // before any exception the reports should see).
    static void install();
    // True once the hook has run in this process.
    static bool hookActive();
    // The addresses recorded at the last throw on this thread (innermost first, the hook
    // itself left out), or an empty list.
    static QList<quintptr> lastThrowTrace();
    static void clear();
};
