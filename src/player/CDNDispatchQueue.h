// The threads CDN dispatch runs on (a pool of its own), with their blocking requests, waits
// between attempts and synchronous hops back to the main thread, all released at the quit or
// through a piece of work's ticket, so neither exit nor a dispatch nobody waits for blocks.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

#include <atomic>
#include <functional>
#include <memory>

class CDNDispatchQueue {
public:
    // What the owner of a piece of work keeps to stop it (see stop).
    struct Ticket {
        std::atomic<bool> stopped{false};
    };

    // Runs `work` on a dispatch thread; dropped once the application is quitting. With a
    // ticket, stopping the ticket releases the work's waits and requests as the quit does.
    static void async(std::function<void()> work, std::shared_ptr<Ticket> ticket = {});
    // Has a dispatch thread started, with nothing to do, unless one waits already: a dispatch
    // soon after starts none (while the loader maps a library, no thread can start).
    static void readyThread();
    // Stops the work of `ticket`: its request in flight is cancelled (-999), its wait ends,
    // and isStopped answers true on its thread from now on. Any thread; null does nothing.
    static void stop(const std::shared_ptr<Ticket> &ticket);
    // Blocks the calling thread for `ms`; false when the quit, or the stop of the work
    // running on this thread, ended the wait early.
    static bool wait(int ms);
    // Runs `work` on the main thread (at once when called there), ahead of the events
    // waiting there already, and waits until it has run. False when the quit released the
    // wait; `work` then never runs.
    static bool runOnMainThread(std::function<void()> work);
    // Sends `request` from the calling thread and waits for its end; the quit cancels it
    // (-999).
    static HttpResponse send(const HttpRequest &request);
    static bool isQuitting();
    // The application quits, or the work running on the calling thread was stopped.
    static bool isStopped();
    // Pieces of work started and not yet ended (queued or running).
    static int pendingCount();

    // Releases every wait, request and hop and refuses new work. The application's quit
    // calls it; the program's end then waits a bounded while for the dispatch threads.
    static void releaseAll();

private:
    // Releases all and waits at most `ms` for the threads to end; false when some still run.
    static bool shutDown(int ms);
};
