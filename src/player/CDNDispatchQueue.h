// The threads CDN dispatch runs on: a pool of its own (never the shared pool that parses
// and maps answers), blocking requests through a network access manager of the sending
// thread's own, waits between attempts, and the synchronous hop back to the main thread.
// When the application quits, every wait, request and hop is released and new work is
// refused, so exit neither waits for a dispatch nor deadlocks with one.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

#include <functional>

class CDNDispatchQueue {
public:
    // Runs `work` on a dispatch thread; dropped once the application is quitting.
    static void async(std::function<void()> work);
    // Blocks the calling thread for `ms`; false when the quit ended the wait early.
    static bool wait(int ms);
    // Runs `work` on the main thread (at once when called there) and waits until it has
    // run. False when the quit released the wait; `work` then never runs.
    static bool runOnMainThread(std::function<void()> work);
    // Sends `request` from the calling thread and waits for its end; the quit cancels it
    // (-999).
    static HttpResponse send(const HttpRequest &request);
    static bool isQuitting();

    // Releases every wait, request and hop and refuses new work. The application's quit
    // calls it; its destruction also waits for the dispatch threads to end.
    static void releaseAll();

private:
    static void shutDown();
};
