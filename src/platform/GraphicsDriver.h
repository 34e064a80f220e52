// The system's OpenGL driver loaded and its compiler readied off the GUI thread, before a
// window first draws with it (a software renderer brings a whole compiler with it).
#pragma once

#include <set>
#include <string>

namespace GraphicsDriver {
// Once per process, on the calling thread (never the GUI thread), and only under X11 (the
// display Qt uses): opens a connection of its own, makes a small off-screen context, draws
// once with a shader and lets it all go but the loaded libraries. Failures are silent (the
// window then pays the cost itself). Later calls return at once.
void load();
// The files of the libraries loaded in the process now, as the loader names them.
std::set<std::string> loadedLibraries();
} // namespace GraphicsDriver
