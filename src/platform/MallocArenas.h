// How many heaps glibc's malloc keeps for the process's threads. By default every thread
// that allocates while the others hold their heaps gets one of its own, up to eight per
// core, and memory freed in a heap stays in it: the media core's short-lived threads
// (decoders, the demuxer, the video output) and the network's spread their large blocks
// over dozens of heaps, so the client grew by some 140 MiB over 60 videos at rest. With two
// heaps it still grew by some 80 MiB over 30, as the threads' turns between the heaps
// scattered each video's blocks anew. One heap for every thread takes what a video frees
// back for the next: the client at rest stays within 3 MiB over 30 videos, and the videos
// start no slower (bench/scenario_posterplay).
//
// What a video frees stays in that heap, mapped, until malloc is told to give it back: some
// 50 MiB on the home page after a video. It is given back once the client has been without
// a video for a while (giveBackWhenQuiet), not as the video ends: a video started soon after
// takes the same pages again without faulting them in anew. That holds from the first video
// on only with the heap's limits set (busy): by glibc's own rule a block of 128 KiB or more is
// mapped apart and unmapped when freed, the limit rising only as such blocks are freed, so
// the first video's large blocks (decoded frames, the media core's 10 MiB probe buffer) were
// faulted in anew each time one was taken again: some 14,000 pages from the click to the
// first frame, against some 10,000 with the limits set (bench/scenario_posterplay).
//
// Pages the heap has not held before are faulted in one by one as they are first written,
// some 10 us each on a virtual machine. What the first video leaves free is cut up by what
// outlives it, so the second video's start found no room there for the media core's 10 MiB
// probe buffer and faulted in some 2,800 fresh pages from the click to the first frame,
// where the later videos' starts fault in some 100. So once the last core has gone
// (giveBackWhenQuiet), the heap's free top is faulted in ahead, up to 16 MiB, in one call
// of some 4 ms: the second start then faults in some 200 (bench/scenario_posterplay).
#pragma once

#include <functional>

class QObject;

namespace MallocArenas {
// One heap from now on; called first thing in main, before any thread of ours.
// Does nothing where malloc is not glibc's (the sanitizer builds replace it).
void limit();

// How long the client stays without a video before the heap's free pages are given back. A
// video started after the give-back faults the pages it takes in anew, which made its start
// some 120 ms slower on a virtual machine (165 against 45 ms): a minute without one is a
// pause in watching, not a choice of the next video.
constexpr int kQuietMs = 60000;

// Heavy work that freed much (a video) has ended: right after the events waiting already,
// the heap's free top is faulted in for the next video, up to 16 MiB; the heap's free pages
// are given back to the system once the quiet time (kQuietMs) passes without busy() being
// called. Main thread only, as are the rest.
void giveBackWhenQuiet();
// Right before the give-back, `release` runs (while `owner` lives): what is kept for the
// next video only (a spare view's OpenGL context and frame buffer, say) lets go then, and
// its pages go back with the rest.
void releaseFirst(QObject *owner, std::function<void()> release);
// A video plays its first frame (not one loaded ahead, paused): a moment later (kStartedMs),
// once its start's work is done, what that start freed goes back to the system (the heap's
// free pages: the free top faulted in ahead for it, the media core's probe buffer). The next
// video's start has the top faulted in again as this one ends (giveBackWhenQuiet), which also
// ends a wait still running.
// From then on until the next start (busy) or the video's end (giveBackWhenQuiet), blocks of
// 1 MiB or more are mapped apart and unmapped as they are freed. While a video plays, such
// blocks are the copies of the window's pixels the window's OpenGL composition makes as its
// widgets repaint (the controls, the time), 4 MiB each at 1280 x 800, freed right after; held
// in the heap they stayed resident as free pages, some 8 MiB while a video played. A repaint
// while a video plays pays some 2 ms more for faulting its copy in; the decoder's frames,
// taken at the start, stay in the heap.
void started();
constexpr int kStartedMs = 250;
// Another wait after a video starts playing, for tests (kStartedMs is the client's).
void setStartedMs(int ms);
// Heavy work starts again: nothing is given back until the next giveBackWhenQuiet(). Sets the
// heap's limits for a video's start: blocks up to 32 MiB come from the heap, and its free top
// is trimmed only beyond 64 MiB (the most glibc's own rule reaches). giveBackWhenQuiet sets
// them again for the home page, whose repaints take the window's copies from the heap.
void busy();
// The heap's give-backs so far.
int givenBackCount();
// Another quiet time, for tests (kQuietMs is the client's).
void setQuietMs(int ms);
} // namespace MallocArenas
