// How many heaps glibc's malloc keeps for the process's threads. By default every thread
// that allocates while the others hold their heaps gets one of its own, up to eight per
// core, and memory freed in a heap stays in it: the media core's short-lived threads
// (decoders, the demuxer, the video output) and the network's spread their large blocks
// over dozens of heaps, so the client grew by some 70 MiB over 30 videos at rest. Two
// heaps keep that near flat and cost no measurable time (bench/scenario_posterplay).
#pragma once

namespace MallocArenas {
// At most two heaps from now on; called first thing in main, before any thread of ours.
// Does nothing where malloc is not glibc's (the sanitizer builds replace it).
void limit();
} // namespace MallocArenas
