#include "platform/GraphicsDriver.h"

#include "platform/LazyLibrary.h"

#include <QGuiApplication>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace {
// The few GLX, Xlib and GL entry points used, with the types they take: opaque pointers and
// X ids, so no development headers of either are needed.
using Display = void;
using XID = unsigned long;
using FBConfig = void *;
using Context = void *;

constexpr int kNone = 0;
constexpr int kDrawableType = 0x8010;
constexpr int kPbufferBit = 0x4;
constexpr int kRenderType = 0x8011;
constexpr int kRgbaBit = 0x1;
constexpr int kRgbaType = 0x8014;
constexpr int kPbufferWidth = 0x8041;
constexpr int kPbufferHeight = 0x8040;
constexpr unsigned kVertexShader = 0x8B31;
constexpr unsigned kFragmentShader = 0x8B30;
constexpr unsigned kTriangles = 0x0004;
constexpr unsigned kColorBufferBit = 0x4000;
constexpr int kSide = 16;

struct Entry {
    Display *(*openDisplay)(const char *);
    int (*closeDisplay)(Display *);
    int (*defaultScreen)(Display *);
    FBConfig *(*chooseFBConfig)(Display *, int, const int *, int *);
    int (*free)(void *);
    Context (*createNewContext)(Display *, FBConfig, int, Context, int);
    void (*destroyContext)(Display *, Context);
    XID (*createPbuffer)(Display *, FBConfig, const int *);
    void (*destroyPbuffer)(Display *, XID);
    int (*makeContextCurrent)(Display *, XID, XID, Context);
    void *(*getProcAddress)(const unsigned char *);
};

// The GL functions the one draw calls, reached through the current context.
struct Gl {
    unsigned (*createShader)(unsigned);
    void (*shaderSource)(unsigned, int, const char *const *, const int *);
    void (*compileShader)(unsigned);
    void (*deleteShader)(unsigned);
    unsigned (*createProgram)();
    void (*attachShader)(unsigned, unsigned);
    void (*linkProgram)(unsigned);
    void (*useProgram)(unsigned);
    void (*deleteProgram)(unsigned);
    void (*viewport)(int, int, int, int);
    void (*clear)(unsigned);
    void (*drawArrays)(unsigned, int, int);
    void (*finish)();
};

// Fills `into` from `address`; false when there is none.
template <typename F> bool take(F &into, void *address) {
    into = reinterpret_cast<F>(address);
    return address != nullptr;
}

// Compiles and links a trivial program and draws a triangle with it, which is what makes
// a compiling driver ready its compiler.
void drawOnce(const Entry &e) {
    const auto proc = [&e](const char *name) {
        return e.getProcAddress(reinterpret_cast<const unsigned char *>(name));
    };
    Gl gl{};
    const bool all =
        take(gl.createShader, proc("glCreateShader")) &&
        take(gl.shaderSource, proc("glShaderSource")) &&
        take(gl.compileShader, proc("glCompileShader")) &&
        take(gl.deleteShader, proc("glDeleteShader")) &&
        take(gl.createProgram, proc("glCreateProgram")) &&
        take(gl.attachShader, proc("glAttachShader")) &&
        take(gl.linkProgram, proc("glLinkProgram")) &&
        take(gl.useProgram, proc("glUseProgram")) &&
        take(gl.deleteProgram, proc("glDeleteProgram")) &&
        take(gl.viewport, proc("glViewport")) && take(gl.clear, proc("glClear")) &&
        take(gl.drawArrays, proc("glDrawArrays")) && take(gl.finish, proc("glFinish"));
    if (!all)
        return;
    static const char *const vertex =
        "#version 130\n"
        "void main() { gl_Position = vec4(float(gl_VertexID == 1) * 2.0 - 1.0,"
        " float(gl_VertexID == 2) * 2.0 - 1.0, 0.0, 1.0); }\n";
    static const char *const fragment =
        "#version 130\nuniform sampler2D t;\n"
        "void main() { gl_FragColor = texture2D(t, gl_FragCoord.xy / 16.0); }\n";
    const unsigned vs = gl.createShader(kVertexShader);
    const unsigned fs = gl.createShader(kFragmentShader);
    gl.shaderSource(vs, 1, &vertex, nullptr);
    gl.shaderSource(fs, 1, &fragment, nullptr);
    gl.compileShader(vs);
    gl.compileShader(fs);
    const unsigned program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.viewport(0, 0, kSide, kSide);
    gl.clear(kColorBufferBit);
    gl.drawArrays(kTriangles, 0, 3);
    gl.finish();
    gl.useProgram(0);
    gl.deleteProgram(program);
    gl.deleteShader(vs);
    gl.deleteShader(fs);
}

void loadDriver() {
    const std::set<std::string> before = GraphicsDriver::loadedLibraries();
    // Both libraries are loaded already (Qt's X11 support links them): opening them only
    // takes a reference, which is kept, as the driver they bring in stays for the window.
    LazyLibrary x11("libX11.so.6");
    LazyLibrary glx("libGLX.so.0");
    Entry e{};
    take(e.openDisplay, x11.symbol("XOpenDisplay"));
    take(e.closeDisplay, x11.symbol("XCloseDisplay"));
    take(e.defaultScreen, x11.symbol("XDefaultScreen"));
    take(e.free, x11.symbol("XFree"));
    take(e.chooseFBConfig, glx.symbol("glXChooseFBConfig"));
    take(e.createNewContext, glx.symbol("glXCreateNewContext"));
    take(e.destroyContext, glx.symbol("glXDestroyContext"));
    take(e.createPbuffer, glx.symbol("glXCreatePbuffer"));
    take(e.destroyPbuffer, glx.symbol("glXDestroyPbuffer"));
    take(e.makeContextCurrent, glx.symbol("glXMakeContextCurrent"));
    take(e.getProcAddress, glx.symbol("glXGetProcAddressARB"));
    if (!x11.errorString().isEmpty() || !glx.errorString().isEmpty())
        return;
    // The display Qt uses ($DISPLAY); a connection of this thread's own.
    Display *display = e.openDisplay(nullptr);
    if (!display)
        return;
    const int attributes[] = {kDrawableType, kPbufferBit, kRenderType, kRgbaBit, kNone};
    int count = 0;
    FBConfig *configs = e.chooseFBConfig(display, e.defaultScreen(display), attributes, &count);
    if (configs && count > 0) {
        const FBConfig config = configs[0];
        const int size[] = {kPbufferWidth, kSide, kPbufferHeight, kSide, kNone};
        const XID surface = e.createPbuffer(display, config, size);
        const Context context = e.createNewContext(display, config, kRgbaType, nullptr, 1);
        if (surface && context && e.makeContextCurrent(display, surface, surface, context)) {
            drawOnce(e);
            e.makeContextCurrent(display, 0, 0, nullptr);
        }
        if (context)
            e.destroyContext(display, context);
        if (surface)
            e.destroyPbuffer(display, surface);
    }
    if (configs)
        e.free(configs);
    // Closing the last connection that used it unloads the driver: every library the
    // context brought in gets a reference of ours first, which is kept.
    for (const std::string &name : GraphicsDriver::loadedLibraries())
        if (!before.count(name))
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    e.closeDisplay(display);
}
} // namespace

// The files of the libraries loaded now. Nothing is allocated while the loader's list is
// walked: the walk holds the loader's lock, and an allocator that looks at the loaded
// libraries itself (a heap profiler unwinding the stack) would wait for that lock in
// another thread while holding its own.
std::set<std::string> GraphicsDriver::loadedLibraries() {
    // The names, each ended by a zero, copied into room made beforehand (a library may go
    // once the walk ends, and its name with it).
    std::vector<char> room;
    room.reserve(256 * 1024);
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *into = static_cast<std::vector<char> *>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const size_t length = std::strlen(info->dlpi_name) + 1;
            if (into->size() + length > into->capacity())
                return 1;
            into->insert(into->end(), info->dlpi_name, info->dlpi_name + length);
            return 0;
        },
        &room);
    std::set<std::string> names;
    for (size_t at = 0; at < room.size(); at += std::strlen(room.data() + at) + 1)
        names.insert(room.data() + at);
    return names;
}

void GraphicsDriver::load() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            loadDriver();
    });
}
