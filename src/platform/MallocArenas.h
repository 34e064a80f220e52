// How many heaps glibc's malloc keeps for the process's threads. By default every thread
// that allocates while the others hold their heaps gets one of its own, up to eight per
// core, and memory freed in a heap stays in it: the media core's short-lived threads
// (decoders, the demuxer, the video output) and the network's spread their large blocks
// over dozens of heaps, so the client grew by some 140 MiB over 60 videos at rest. With two
// heaps it still grew by some 80 MiB over 30, as the threads' turns between the heaps
// scattered each video's blocks anew. One heap for every thread takes what a video frees
// back for the next: the client at rest stays within 3 MiB over 30 videos, and the videos
// start no slower (bench/scenario_posterplay).
#pragma once

namespace MallocArenas {
// One heap from now on; called first thing in main, before any thread of ours.
// Does nothing where malloc is not glibc's (the sanitizer builds replace it).
void limit();
} // namespace MallocArenas
