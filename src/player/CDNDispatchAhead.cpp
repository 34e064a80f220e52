/*
 * Keeps at most one route dispatch made before it is needed, so that its result can be picked up
 * at once. ask() fills the slot and starts the dispatch, the callback stores the result, and
 * take() or drop() empties the slot. The slot has no lock, so these calls and the callback must
 * share one thread.
 */
#include "player/CDNDispatchAhead.h"

#include "player/CDNDispatchQueue.h"

#include <QElapsedTimer>

#include <memory>
#include <utility>

namespace {
struct DispatchedAhead {
    CDNRouteDispatch::Input input;
    // Set while the dispatch runs, null once it has answered.
    std::shared_ptr<CDNDispatchQueue::Ticket> ticket;
    QElapsedTimer asked;
    std::optional<CDNRouteDispatch::Result> result;
    quint64 generation = 0;
};

std::optional<DispatchedAhead> gDispatchedAhead;
quint64 gDispatchGeneration = 0;
int gDispatchFreshMs = CDNDispatchAhead::kFreshMs;

// Age counts from the asking, so the time the dispatch itself takes is included.
bool isFreshDispatch(const DispatchedAhead &ahead) {
    return ahead.asked.isValid() && ahead.asked.elapsed() < gDispatchFreshMs;
}
} // namespace

void CDNDispatchAhead::ask(const CDNRouteDispatch::Input &input,
                           std::function<void(const CDNRouteDispatch::Result &)> succeeded) {
    // The new callback is not kept in this case; only the first one will run.
    if (gDispatchedAhead && gDispatchedAhead->input == input && isFreshDispatch(*gDispatchedAhead))
        return;
    drop();
    DispatchedAhead ahead;
    ahead.input = input;
    ahead.ticket = std::make_shared<CDNDispatchQueue::Ticket>();
    ahead.asked.start();
    ahead.generation = ++gDispatchGeneration;
    const quint64 generation = ahead.generation;
    const auto ticket = ahead.ticket;
    // The slot is filled before the start, so the callback finds its generation there however
    // early it comes.
    gDispatchedAhead = std::move(ahead);
    CDNRouteDispatch::start(
        input,
        [generation, succeeded = std::move(succeeded)](const CDNRouteDispatch::Result &result) {
            // Dropped or superseded meanwhile: the result goes nowhere.
            if (!gDispatchedAhead || gDispatchedAhead->generation != generation)
                return;
            gDispatchedAhead->ticket.reset();
            // A failure is the click's to meet, with its own dispatch and its waits.
            if (!result.succeeded) {
                gDispatchedAhead.reset();
                return;
            }
            // Stored before the callback runs, so that it can already take() the result.
            gDispatchedAhead->result = result;
            if (succeeded)
                succeeded(result);
        },
        ticket);
}

// Empties the slot even when nothing fits: a dispatch still running is stopped, not waited for.
std::optional<CDNRouteDispatch::Result>
CDNDispatchAhead::take(const CDNRouteDispatch::Input &input) {
    if (!gDispatchedAhead)
        return std::nullopt;
    DispatchedAhead ahead = std::move(*gDispatchedAhead);
    gDispatchedAhead.reset();
    if (ahead.ticket)
        CDNDispatchQueue::stop(ahead.ticket);
    if (!ahead.result || !isFreshDispatch(ahead) || ahead.input != input)
        return std::nullopt;
    return ahead.result;
}

void CDNDispatchAhead::drop() {
    if (gDispatchedAhead && gDispatchedAhead->ticket)
        CDNDispatchQueue::stop(gDispatchedAhead->ticket);
    gDispatchedAhead.reset();
}

// True for a running or stale dispatch too, so take() may still give nothing.
bool CDNDispatchAhead::holds(const CDNRouteDispatch::Input &input) {
    return gDispatchedAhead && gDispatchedAhead->input == input;
}

void CDNDispatchAhead::setFreshMs(int ms) {
    gDispatchFreshMs = ms;
}
