// The stream URL of the video a person is about to play, dispatched while the pointer rests
// on its poster once its source answer came ahead (VideoSourceAhead): the click's track then
// hands the engine its URL at once instead of waiting for the dispatch, which on the GUI
// thread also waited for the new screen's first paint. One dispatch at a time; a result is
// handed out once, only while fresh, only when it succeeded, and only to a track that would
// dispatch exactly the same (the same domains, source path, device, start domain and excluded
// hosts: a definition chosen meanwhile, say, makes it useless). A dispatch still under way
// when the track asks is dropped and the track dispatches itself. Nothing is reported for
// a dispatch made ahead: the track that takes it reports as after its own. Main thread only.
#pragma once

#include "player/CDNRouteDispatch.h"

#include <functional>
#include <optional>

namespace CDNDispatchAhead {
// How long a result may be handed out after its dispatch was asked for.
constexpr int kFreshMs = 30000;

// Dispatches `input` on a dispatch thread, unless a fresh dispatch of the same input is
// under way or in; a dispatch of another input under way is stopped. `succeeded`, when
// given, hears of a successful result as it comes in (the result is still handed out).
void ask(const CDNRouteDispatch::Input &input,
         std::function<void(const CDNRouteDispatch::Result &)> succeeded = {});
// The fresh, successful result of a dispatch of the same input as `input`; nothing
// otherwise. Either way nothing is kept any more.
std::optional<CDNRouteDispatch::Result> take(const CDNRouteDispatch::Input &input);
// Forgets what was dispatched ahead (a dispatch under way is stopped).
void drop();
// A dispatch of `input` is under way or in, and not taken.
bool holds(const CDNRouteDispatch::Input &input);

void setFreshMs(int ms);
} // namespace CDNDispatchAhead
