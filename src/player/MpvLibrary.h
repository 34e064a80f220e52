// libmpv, loaded on first use rather than linked: the player's libraries stay out of
// the client's start-up. Every mpv function the player calls is reached through here.
#pragma once

#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

// X(name) for every libmpv function the player calls.
#define VYRO_MPV_FUNCTIONS(X)                                                                      \
    X(mpv_command)                                                                                 \
    X(mpv_command_async)                                                                           \
    X(mpv_command_node)                                                                            \
    X(mpv_command_node_async)                                                                      \
    X(mpv_create)                                                                                  \
    X(mpv_create_client)                                                                           \
    X(mpv_destroy)                                                                                 \
    X(mpv_error_string)                                                                            \
    X(mpv_free)                                                                                    \
    X(mpv_free_node_contents)                                                                      \
    X(mpv_get_property)                                                                            \
    X(mpv_get_property_async)                                                                      \
    X(mpv_get_property_string)                                                                     \
    X(mpv_initialize)                                                                              \
    X(mpv_observe_property)                                                                        \
    X(mpv_render_context_create)                                                                   \
    X(mpv_render_context_free)                                                                     \
    X(mpv_render_context_render)                                                                   \
    X(mpv_render_context_set_update_callback)                                                      \
    X(mpv_render_context_update)                                                                   \
    X(mpv_request_log_messages)                                                                    \
    X(mpv_set_option_string)                                                                       \
    X(mpv_set_property)                                                                            \
    X(mpv_set_property_async)                                                                      \
    X(mpv_set_property_string)                                                                     \
    X(mpv_set_wakeup_callback)                                                                     \
    X(mpv_terminate_destroy)                                                                       \
    X(mpv_wait_event)                                                                              \
    X(mpv_wakeup)

class MpvLibrary {
public:
    // The library's soname; VYRO_MPV_LIBRARY names another file instead (for tests).
    static constexpr char kLibraryName[] = "libmpv.so.2";
    static constexpr char kLibraryNameVariable[] = "VYRO_MPV_LIBRARY";

    // The loaded table, or nullptr when the library or one of its functions is missing.
    // The first call loads it; the outcome then holds for the life of the process.
    static const MpvLibrary *instance();
    // Why instance() is nullptr; empty once loaded.
    static QString errorString();
    // The first load has begun (whatever its outcome); neither waits nor loads.
    static bool isLoadStarted();

#define VYRO_MPV_POINTER(name) decltype(&::name) name = nullptr;
    VYRO_MPV_FUNCTIONS(VYRO_MPV_POINTER)
#undef VYRO_MPV_POINTER

private:
    struct State;
    static const State &state();
    MpvLibrary() = default;
    // Resolves every function from the library at path; an error text when it cannot.
    QString load(const QByteArray &path);
};
