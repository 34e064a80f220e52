// The system's OpenGL driver, made ready before the window first draws with it. The first
// OpenGL context of a process loads and links the driver's libraries (a software renderer
// brings a whole compiler with it) and readies that compiler on its first shader: some
// 150-250 ms that would otherwise fall on the GUI thread when the first video's view turns
// its window to OpenGL.
#pragma once

#include <set>
#include <string>

namespace GraphicsDriver {
// Once per process, on a thread of its own, and only under X11 (the display Qt uses): opens
// a connection of its own, makes a small off-screen context, draws once with a shader and
// lets it all go but the loaded libraries. Returns at once; failures are silent (the window
// then pays the cost itself, as before). Waited for at exit.
void loadAside();
// The load has begun / is over.
bool isLoadStarted();
bool isSettled();
// The files of the libraries loaded in the process now, as the loader names them.
std::set<std::string> loadedLibraries();
} // namespace GraphicsDriver
