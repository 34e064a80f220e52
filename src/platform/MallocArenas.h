// glibc's malloc kept to one heap for every thread, so what the media core's short-lived
// threads free is reused by the next video, and trimmed back to the system once the client
// has been a minute without a video.
#pragma once

namespace MallocArenas {
// One heap from now on; called first thing in main, before any thread of ours. Does
// nothing where malloc is not glibc's (the sanitizer builds replace it).
void limit();

// How long the client stays without a video before the heap's free pages go back: a video
// started sooner takes the same pages again without faulting them in.
constexpr int kQuietMs = 60000;

// The last video has ended: the heap is trimmed once kQuietMs pass without busy(). Main
// thread only, as is busy().
void giveBackWhenQuiet();
// A video starts: nothing is trimmed until the next giveBackWhenQuiet().
void busy();
// The trims so far.
int givenBackCount();
// Another quiet time, for tests (kQuietMs is the client's).
void setQuietMs(int ms);
} // namespace MallocArenas
