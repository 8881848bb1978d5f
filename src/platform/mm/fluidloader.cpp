// FluidSynth, opened when the sound engine is first made rather than when the program starts: it
// brings some sixty libraries of its own (glib, PulseAudio, JACK, SDL, libsndfile...), which would
// otherwise all be loaded and relocated before the first frame. Each FluidSynth function the sound
// engine calls is defined here under its own name and passes the call on to the library, which is
// opened at the first call. When it cannot be opened every call fails the way FluidSynth fails: no
// synthesiser, no output, so the facility reports no sound output and the program plays no music.
#include <dlfcn.h>
#include <fluidsynth.h>
#include <mutex>

namespace {
void* Library() {
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { handle = dlopen(KESTROVA_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL); });
    return handle;
}

template <typename F> F Resolve(const char* name) {
    void* library = Library();
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
} // namespace

// KESTROVA_FLUID(result, name, (parameters), (arguments), what a failed call returns). PARAMS is a
// parameter list with its parentheses, which cannot take another pair.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KESTROVA_FLUID(R, NAME, PARAMS, ARGS, FAILED)                                                        \
    extern "C" R NAME PARAMS {                                                                               \
        static const auto function = Resolve<R(*) PARAMS>(#NAME);                                            \
        if (!function) return FAILED;                                                                        \
        return function ARGS;                                                                                \
    }
#define KESTROVA_FLUID_VOID(NAME, PARAMS, ARGS)                                                              \
    extern "C" void NAME PARAMS {                                                                            \
        static const auto function = Resolve<void(*) PARAMS>(#NAME);                                         \
        if (function) function ARGS;                                                                         \
    }
// NOLINTEND(bugprone-macro-parentheses)

KESTROVA_FLUID(fluid_settings_t*, new_fluid_settings, (void), (), nullptr)
KESTROVA_FLUID_VOID(delete_fluid_settings, (fluid_settings_t * s), (s))
KESTROVA_FLUID(int, fluid_settings_setnum, (fluid_settings_t * s, const char* name, double v), (s, name, v),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_settings_setint, (fluid_settings_t * s, const char* name, int v), (s, name, v),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_settings_setstr, (fluid_settings_t * s, const char* name, const char* v),
               (s, name, v), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_settings_dupstr, (fluid_settings_t * s, const char* name, char** v), (s, name, v),
               FLUID_FAILED)
KESTROVA_FLUID_VOID(fluid_free, (void* p), (p))
KESTROVA_FLUID(fluid_log_function_t, fluid_set_log_function, (int level, fluid_log_function_t f, void* data),
               (level, f, data), nullptr)
KESTROVA_FLUID(fluid_synth_t*, new_fluid_synth, (fluid_settings_t * s), (s), nullptr)
KESTROVA_FLUID_VOID(delete_fluid_synth, (fluid_synth_t * s), (s))
KESTROVA_FLUID(int, fluid_synth_sfload, (fluid_synth_t * s, const char* file, int reset), (s, file, reset),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_noteon, (fluid_synth_t * s, int chan, int key, int vel), (s, chan, key, vel),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_noteoff, (fluid_synth_t * s, int chan, int key), (s, chan, key), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_cc, (fluid_synth_t * s, int chan, int ctrl, int val), (s, chan, ctrl, val),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_pitch_bend, (fluid_synth_t * s, int chan, int val), (s, chan, val),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_pitch_wheel_sens, (fluid_synth_t * s, int chan, int val), (s, chan, val),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_program_change, (fluid_synth_t * s, int chan, int program),
               (s, chan, program), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_channel_pressure, (fluid_synth_t * s, int chan, int val), (s, chan, val),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_key_pressure, (fluid_synth_t * s, int chan, int key, int val),
               (s, chan, key, val), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_all_notes_off, (fluid_synth_t * s, int chan), (s, chan), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_all_sounds_off, (fluid_synth_t * s, int chan), (s, chan), FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_get_active_voice_count, (fluid_synth_t * s), (s), 0)
KESTROVA_FLUID(int, fluid_synth_set_channel_type, (fluid_synth_t * s, int chan, int type), (s, chan, type),
               FLUID_FAILED)
KESTROVA_FLUID(int, fluid_synth_write_float,
               (fluid_synth_t * s, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),
               (s, len, lout, loff, lincr, rout, roff, rincr), FLUID_FAILED)
KESTROVA_FLUID(fluid_audio_driver_t*, new_fluid_audio_driver2,
               (fluid_settings_t * s, fluid_audio_func_t func, void* data), (s, func, data), nullptr)
KESTROVA_FLUID_VOID(delete_fluid_audio_driver, (fluid_audio_driver_t * d), (d))
