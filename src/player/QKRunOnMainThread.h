// Runs work on the main thread: at once when already there, otherwise queued to the
// main thread while the calling thread waits for it.
#pragma once

#include <functional>

void QKRunOnMainThread(const std::function<void()> &work);
