// The PulseAudio client library, opened when the first stream is made rather than when the program
// starts (FluidSynth brings it in the same way). Each function the sound output calls is defined here
// under its own name and passes the call on to the library; when the library cannot be opened every
// call fails the way the library fails, and the output is one that does not open.
#include <dlfcn.h>
#include <mutex>
#include <pulse/pulseaudio.h>

namespace {
// Opens the library at the first call and gives the same handle from then on, or null when it
// could not be opened. A failed opening is kept as well and not tried again while the program
// runs. The handle is not closed here, since the wrappers below keep pointers into the library
// until the process ends.
void* Library() {
    static void* handle = nullptr;
    static std::once_flag once;
    // Several threads may arrive together: one opens the library and the others wait, so they all
    // read a finished handle. RTLD_NOW binds the library's symbols here, so one that cannot be
    // bound fails the opening and not a later call. RTLD_LOCAL keeps its names out of the global
    // scope, where the functions defined here have the same ones.
    std::call_once(once, [] { handle = dlopen(KESTROVA_PULSE_SONAME, RTLD_NOW | RTLD_LOCAL); });
    return handle;
}

// The cast checks nothing by itself. The wrappers stay right because the included header declares
// the same C functions: a parameter list that differs from the header's does not compile.
template <typename F> F Resolve(const char* name) {
    void* library = Library();
    // Looking in the opened library finds its function and not the wrapper of the same name, which
    // would call itself. Null stands for a missing library or a missing function; the wrappers
    // treat both alike.
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
} // namespace

// KESTROVA_PULSE(result, name, (parameters), (arguments), what a failed call returns).
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KESTROVA_PULSE(R, NAME, PARAMS, ARGS, FAILED)                                                        \
    extern "C" R NAME PARAMS {                                                                               \
        static const auto function = Resolve<R(*) PARAMS>(#NAME);                                            \
        if (!function) return FAILED;                                                                        \
        return function ARGS;                                                                                \
    }
// With no result to return, a call that cannot be passed on does nothing; the caller learns of the
// failure from the functions that return one. The name also serves as the string looked up, once
// per function at its first call: pa_stream_unref is resolved as "pa_stream_unref" and kept in its
// own static.
#define KESTROVA_PULSE_VOID(NAME, PARAMS, ARGS)                                                              \
    extern "C" void NAME PARAMS {                                                                            \
        static const auto function = Resolve<void(*) PARAMS>(#NAME);                                         \
        if (function) function ARGS;                                                                         \
    }
// NOLINTEND(bugprone-macro-parentheses)

KESTROVA_PULSE(pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), (), nullptr)
KESTROVA_PULSE_VOID(pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))
KESTROVA_PULSE(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m), -1)
KESTROVA_PULSE_VOID(pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))
KESTROVA_PULSE_VOID(pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))
KESTROVA_PULSE_VOID(pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))
KESTROVA_PULSE_VOID(pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))
KESTROVA_PULSE_VOID(pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int accept), (m, accept))
KESTROVA_PULSE(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m), nullptr)
KESTROVA_PULSE(pa_context*, pa_context_new, (pa_mainloop_api * api, const char* name), (api, name), nullptr)
KESTROVA_PULSE_VOID(pa_context_unref, (pa_context * c), (c))
KESTROVA_PULSE_VOID(pa_context_set_state_callback, (pa_context * c, pa_context_notify_cb_t cb, void* data),
                    (c, cb, data))
KESTROVA_PULSE(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c), PA_CONTEXT_FAILED)
KESTROVA_PULSE(int, pa_context_connect,
               (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
               (c, server, flags, api), -1)
KESTROVA_PULSE_VOID(pa_context_disconnect, (pa_context * c), (c))
KESTROVA_PULSE(pa_stream*, pa_stream_new,
               (pa_context * c, const char* name, const pa_sample_spec* spec, const pa_channel_map* map),
               (c, name, spec, map), nullptr)
KESTROVA_PULSE_VOID(pa_stream_unref, (pa_stream * s), (s))
KESTROVA_PULSE(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s), PA_STREAM_FAILED)
KESTROVA_PULSE_VOID(pa_stream_set_state_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void* data),
                    (s, cb, data))
KESTROVA_PULSE_VOID(pa_stream_set_write_callback, (pa_stream * s, pa_stream_request_cb_t cb, void* data),
                    (s, cb, data))
KESTROVA_PULSE(int, pa_stream_connect_playback,
               (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,
                const pa_cvolume* volume, pa_stream* sync),
               (s, dev, attr, flags, volume, sync), -1)
KESTROVA_PULSE(int, pa_stream_disconnect, (pa_stream * s), (s), -1)
KESTROVA_PULSE(int, pa_stream_write,
               (pa_stream * s, const void* data, size_t bytes, pa_free_cb_t done, int64_t offset,
                pa_seek_mode_t seek),
               (s, data, bytes, done, offset, seek), -1)
