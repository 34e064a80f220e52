/*
 * Reads and sets the volume of the default sink over a short-lived connection made for each call.
 * PulseSession connects in its constructor, sends one request at a time and turns the library's
 * main loop itself until the answer is in or the time runs out; its destructor takes the
 * connection down. Setting reads the channel volumes first, changes that copy and writes it back
 * in the same session, so one time-out covers connecting, reading and writing. A missing library,
 * server or answer gives 0 when reading and false when setting.
 */
#include "platform/SystemVolume.h"

#include "platform/LazyLibrary.h"

#include <QElapsedTimer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// The sound server's library is opened when the volume is first asked for: linking it
// would load it and the dozen codec libraries it needs at every launch.
#define VYRO_PULSE_FUNCTIONS(X)                                                                    \
    X(pa_mainloop_new)                                                                             \
    X(pa_mainloop_free)                                                                            \
    X(pa_mainloop_get_api)                                                                         \
    X(pa_mainloop_prepare)                                                                         \
    X(pa_mainloop_poll)                                                                            \
    X(pa_mainloop_dispatch)                                                                        \
    X(pa_context_new)                                                                              \
    X(pa_context_connect)                                                                          \
    X(pa_context_get_state)                                                                        \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_unref)                                                                            \
    X(pa_context_get_sink_info_by_name)                                                            \
    X(pa_context_set_sink_volume_by_name)                                                          \
    X(pa_operation_cancel)                                                                         \
    X(pa_operation_unref)                                                                          \
    X(pa_cvolume_valid)                                                                            \
    X(pa_cvolume_max)                                                                              \
    X(pa_cvolume_set)                                                                              \
    X(pa_cvolume_scale)

// The function list is expanded twice, for the pointers and for resolving them, so a libpulse
// function called through this table has to be in the list above.
struct PulseLibrary : LazyTable<PulseLibrary> {
    static constexpr char kLibraryName[] = "libpulse.so.0";
    VYRO_PULSE_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) { VYRO_PULSE_FUNCTIONS(VYRO_LAZY_RESOLVE) }
};

// The server resolves this name itself, so a request follows whichever sink is the default at that
// moment.
constexpr const char *kDefaultSink = "@DEFAULT_SINK@";
constexpr const char *kClientName = "VyroTV";

// One connection to the sound server, driven by hand so that every wait ends at the
// call's deadline.
class PulseSession {
public:
    // The clock starts before connecting, so connecting draws on the same budget as the later
    // requests. A negative time-out counts as 0, which leaves no time for even one turn of the
    // loop. An early return leaves m_ready false.
    explicit PulseSession(int timeoutMs) : m_timeoutMs(std::max(0, timeoutMs)) {
        m_clock.start();
        if (!m_pulse)
            return;
        m_loop = m_pulse->pa_mainloop_new();
        if (!m_loop)
            return;
        m_context = m_pulse->pa_context_new(m_pulse->pa_mainloop_get_api(m_loop), kClientName);
        if (!m_context)
            return;
        // Never start a server of our own: no server means no volume.
        if (m_pulse->pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        // The wait also ends when the connection fails or is terminated, so its true result does
        // not yet mean connected: the state is read again to tell READY from those.
        m_ready = runUntil([this] {
                      const pa_context_state_t state = m_pulse->pa_context_get_state(m_context);
                      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                  }) &&
                  m_pulse->pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    // The context works through the loop's API, so it goes first and the loop last. Without the
    // library both pointers are still null and m_pulse is not used.
    ~PulseSession() {
        if (m_context) {
            m_pulse->pa_context_disconnect(m_context);
            m_pulse->pa_context_unref(m_context);
        }
        if (m_loop)
            m_pulse->pa_mainloop_free(m_loop);
    }

    PulseSession(const PulseSession &) = delete;
    PulseSession &operator=(const PulseSession &) = delete;

    bool isReady() const { return m_ready; }

    // The default sink's channel volumes, when the server names them in time.
    std::optional<pa_cvolume> defaultSinkVolume() {
        struct Result {
            bool done = false;
            std::optional<pa_cvolume> volume;
        } result;
        // The callback must convert to a plain C function pointer, so it captures nothing: the
        // result arrives as userdata and the library through instance().
        pa_operation *op = m_pulse->pa_context_get_sink_info_by_name(
            m_context, kDefaultSink,
            [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
                auto *r = static_cast<Result *>(userdata);
                const PulseLibrary *pulse = PulseLibrary::instance();
                // The answer is a list: an entry comes with eol 0, then a closing call with a
                // nonzero eol, which also stands for an error. Only the closing call ends the
                // wait, so a failed lookup finishes with an empty volume instead of using up the
                // time.
                if (eol != 0) {
                    r->done = true;
                    return;
                }
                if (info && !r->volume && pulse->pa_cvolume_valid(&info->volume))
                    r->volume = info->volume;
            },
            &result);
        if (!waitFor(op, [&] { return result.done; }))
            return std::nullopt;
        return result.volume;
    }

    // A refusal by the server also ends the wait, with success still false; true needs both an
    // answer in time and its consent.
    bool setDefaultSinkVolume(const pa_cvolume &volume) {
        struct Result {
            bool done = false;
            bool success = false;
        } result;
        pa_operation *op = m_pulse->pa_context_set_sink_volume_by_name(
            m_context, kDefaultSink, &volume,
            [](pa_context *, int success, void *userdata) {
                auto *r = static_cast<Result *>(userdata);
                r->done = true;
                r->success = success != 0;
            },
            &result);
        return waitFor(op, [&] { return result.done; }) && result.success;
    }

private:
    // Takes over the caller's reference to the operation and releases it on either outcome. A null
    // operation is a request that was not issued.
    bool waitFor(pa_operation *op, const std::function<bool()> &done) {
        if (!op)
            return false;
        const bool finished = runUntil(done);
        // A late answer must not reach the result that lives on this call's stack.
        if (!finished)
            m_pulse->pa_operation_cancel(op);
        m_pulse->pa_operation_unref(op);
        return finished;
    }

    // The condition is tested before the state and the clock, so an answer already in counts even
    // when the time has just run out.
    bool runUntil(const std::function<bool()> &done) {
        while (!done()) {
            if (!PA_CONTEXT_IS_GOOD(m_pulse->pa_context_get_state(m_context)))
                return false;
            const qint64 remainingMs = m_timeoutMs - m_clock.elapsed();
            if (remainingMs <= 0)
                return false;
            // The wait is given in microseconds: with 400 ms allowed and 150 used, 250000 is
            // passed. A turn may end without the awaited answer, so the remaining time is worked
            // out anew for each one.
            if (m_pulse->pa_mainloop_prepare(m_loop, static_cast<int>(remainingMs * 1000)) < 0 ||
                m_pulse->pa_mainloop_poll(m_loop) < 0 || m_pulse->pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    // Null when the library cannot be opened: then there is no server to ask.
    const PulseLibrary *m_pulse = PulseLibrary::instance();
    int m_timeoutMs;
    QElapsedTimer m_clock;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

} // namespace

float SystemVolume::outputVolume(int timeoutMs) {
    PulseSession session(timeoutMs);
    if (!session.isReady())
        return 0;
    const std::optional<pa_cvolume> volume = session.defaultSinkVolume();
    if (!volume)
        return 0;
    const PulseLibrary *pulse = PulseLibrary::instance();
    // PA_VOLUME_NORM is full volume without amplification: a sink boosted to 1.5 times that is
    // reported as 1.
    const double level = double(pulse->pa_cvolume_max(&*volume)) / double(PA_VOLUME_NORM);
    return float(std::clamp(level, 0.0, 1.0));
}

bool SystemVolume::setOutputVolume(float volume, int timeoutMs) {
    // A NaN would pass through clamp, whose comparisons are false for it, and lround has no usable
    // result for one.
    if (std::isnan(volume))
        return false;
    const double level = std::clamp(double(volume), 0.0, 1.0);
    PulseSession session(timeoutMs);
    if (!session.isReady())
        return false;
    std::optional<pa_cvolume> channels = session.defaultSinkVolume();
    if (!channels)
        return false;
    const PulseLibrary *pulse = PulseLibrary::instance();
    // For 0.5 the target is 32768, half of the norm of 65536. Channels at 65536 and 32768 then
    // become 32768 and 16384.
    const auto target = pa_volume_t(std::lround(level * double(PA_VOLUME_NORM)));
    // Scaling keeps the balance; channels that are all silent have none to keep.
    if (pulse->pa_cvolume_max(&*channels) == PA_VOLUME_MUTED)
        pulse->pa_cvolume_set(&*channels, channels->channels, target);
    else
        pulse->pa_cvolume_scale(&*channels, target);
    return session.setDefaultSinkVolume(*channels);
}
