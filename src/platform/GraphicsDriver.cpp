#include "platform/GraphicsDriver.h"

#include <QGuiApplication>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <string>

#include <dlfcn.h>
#include <link.h>

namespace {
std::atomic<bool> gStarted{false};
std::atomic<bool> gSettled{false};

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

template <typename F> bool resolve(void *library, const char *name, F &into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    return into != nullptr;
}

// Compiles and links a trivial program and draws a triangle with it, which is what makes
// a compiling driver ready its compiler.
void drawOnce(const Entry &e) {
    auto gl = [&e](const char *name) {
        return e.getProcAddress(reinterpret_cast<const unsigned char *>(name));
    };
    using CreateShader = unsigned (*)(unsigned);
    using ShaderSource = void (*)(unsigned, int, const char *const *, const int *);
    using OneUint = void (*)(unsigned);
    using TwoUint = void (*)(unsigned, unsigned);
    using CreateProgram = unsigned (*)();
    using Viewport = void (*)(int, int, int, int);
    using DrawArrays = void (*)(unsigned, int, int);
    using Finish = void (*)();
    const auto createShader = reinterpret_cast<CreateShader>(gl("glCreateShader"));
    const auto shaderSource = reinterpret_cast<ShaderSource>(gl("glShaderSource"));
    const auto compileShader = reinterpret_cast<OneUint>(gl("glCompileShader"));
    const auto deleteShader = reinterpret_cast<OneUint>(gl("glDeleteShader"));
    const auto createProgram = reinterpret_cast<CreateProgram>(gl("glCreateProgram"));
    const auto attachShader = reinterpret_cast<TwoUint>(gl("glAttachShader"));
    const auto linkProgram = reinterpret_cast<OneUint>(gl("glLinkProgram"));
    const auto useProgram = reinterpret_cast<OneUint>(gl("glUseProgram"));
    const auto deleteProgram = reinterpret_cast<OneUint>(gl("glDeleteProgram"));
    const auto viewport = reinterpret_cast<Viewport>(gl("glViewport"));
    const auto clear = reinterpret_cast<OneUint>(gl("glClear"));
    const auto drawArrays = reinterpret_cast<DrawArrays>(gl("glDrawArrays"));
    const auto finish = reinterpret_cast<Finish>(gl("glFinish"));
    if (!createShader || !shaderSource || !compileShader || !deleteShader || !createProgram ||
        !attachShader || !linkProgram || !useProgram || !deleteProgram || !viewport || !clear ||
        !drawArrays || !finish)
        return;
    static const char *const vertex =
        "#version 130\n"
        "void main() { gl_Position = vec4(float(gl_VertexID == 1) * 2.0 - 1.0,"
        " float(gl_VertexID == 2) * 2.0 - 1.0, 0.0, 1.0); }\n";
    static const char *const fragment =
        "#version 130\nuniform sampler2D t;\n"
        "void main() { gl_FragColor = texture2D(t, gl_FragCoord.xy / 16.0); }\n";
    const unsigned vs = createShader(kVertexShader);
    const unsigned fs = createShader(kFragmentShader);
    shaderSource(vs, 1, &vertex, nullptr);
    shaderSource(fs, 1, &fragment, nullptr);
    compileShader(vs);
    compileShader(fs);
    const unsigned program = createProgram();
    attachShader(program, vs);
    attachShader(program, fs);
    linkProgram(program);
    useProgram(program);
    viewport(0, 0, kSide, kSide);
    clear(kColorBufferBit);
    drawArrays(kTriangles, 0, 3);
    finish();
    useProgram(0);
    deleteProgram(program);
    deleteShader(vs);
    deleteShader(fs);
}

// The files of the libraries loaded now.
std::set<std::string> loadedLibraries() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *into) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string> *>(into)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

void load() {
    const std::set<std::string> before = loadedLibraries();
    // Both libraries are loaded already (Qt's X11 support links them): opening them only
    // takes a reference, which is kept, as the driver they bring in stays for the window.
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void *glx = dlopen("libGLX.so.0", RTLD_NOW | RTLD_LOCAL);
    Entry e{};
    if (!x11 || !glx || !resolve(x11, "XOpenDisplay", e.openDisplay) ||
        !resolve(x11, "XCloseDisplay", e.closeDisplay) ||
        !resolve(x11, "XDefaultScreen", e.defaultScreen) || !resolve(x11, "XFree", e.free) ||
        !resolve(glx, "glXChooseFBConfig", e.chooseFBConfig) ||
        !resolve(glx, "glXCreateNewContext", e.createNewContext) ||
        !resolve(glx, "glXDestroyContext", e.destroyContext) ||
        !resolve(glx, "glXCreatePbuffer", e.createPbuffer) ||
        !resolve(glx, "glXDestroyPbuffer", e.destroyPbuffer) ||
        !resolve(glx, "glXMakeContextCurrent", e.makeContextCurrent) ||
        !resolve(glx, "glXGetProcAddressARB", e.getProcAddress))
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
    for (const std::string &name : loadedLibraries())
        if (!before.count(name))
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    e.closeDisplay(display);
}
} // namespace

void GraphicsDriver::loadAside() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    static std::once_flag started;
    // Waited for at exit, should the process end while the load runs.
    static std::future<void> running;
    std::call_once(started, [] {
        gStarted = true;
        running = std::async(std::launch::async, [] {
            load();
            gSettled = true;
        });
    });
}

bool GraphicsDriver::isLoadStarted() {
    return gStarted;
}

bool GraphicsDriver::isSettled() {
    return gSettled;
}
