// The music's two costs against FluidSynth's own way of doing the same, in the same run:
//  - render: one second of the browser's music through our sequencer and mixer, against FluidSynth's
//    own MIDI player driving a synthesiser of its own with the same soundfont, the same second;
//  - open:   reading a large MIDI file (every check included) into a song, against FluidSynth's
//    player taking the same bytes and parsing them before its first block.
// Prints a summary; exit status 1 when our render takes over 1.3 times FluidSynth's, or our open
// longer than FluidSynth's.
#include "midi/musicscore.h"
#include "platform/mm/midifile.h"
#include "platform/mm/soundengine.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <chrono>
#include <cstdio>
#include <map>

namespace {
using Clock = std::chrono::steady_clock;
// The highest allowed ratio of our time to FluidSynth's, checked in main.
constexpr double RenderLimit = 1.3, OpenLimit = 1.0;
// Frames per second for both sides, so Rate frames are one second of sound.
constexpr int Rate = 44100;

// Turns the score's text into MIDI bytes. An empty result means the file could not be opened, and
// Render then skips itself.
QByteArray MainMusic() {
    QFile f(QStringLiteral(KESTROVA_BUILD_SOURCE_DIR "/content/music/main.score"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return ReadScore(QString::fromUtf8(f.readAll())).Bytes();
}

// A file of some 200 000 notes on four channels: well beyond any piece of music.
QByteArray LargeMidi() {
    TMidiFile file(480);
    for (int t = 0; t < 4; ++t) {
        TMidiTrack& track = file.AddTrack();
        for (uint32_t i = 0; i < 50000; ++i)
            track.Note(i * 60, 50, t, 40 + int(i * 7 % 48), 80);
    }
    return file.Bytes();
}

// The caller owns the result and must delete it after the synthesiser made from it.
fluid_settings_t* Settings() {
    fluid_settings_t* s = new_fluid_settings();
    fluid_settings_setint(s, "synth.lock-memory", 0);
    fluid_settings_setnum(s, "synth.sample-rate", Rate);
    // The player's time then advances with the samples rendered. On the system timer it would
    // follow the clock on the wall, and a second rendered in a few milliseconds would hold almost
    // no music.
    fluid_settings_setstr(s, "player.timing-source", "sample");
    return s;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Both sides are loaded and playing before the loop. Each iteration then renders the same number
// of frames on FluidSynth and on our engine, one after the other.
void Render(benchmark::State& state) {
    const QByteArray bytes = MainMusic();
    TSoundEngine engine(Rate);
    // Leaves before any FluidSynth object of this function exists, so there is nothing to free on
    // this path.
    if (bytes.isEmpty() || !engine.EnsureSoundFont()) {
        state.SkipWithError("no score or no soundfont");
        return;
    }
    const int slot = engine.AddSong(ReadMidiSong(bytes));
    engine.PlaySong(slot);

    fluid_settings_t* s = Settings();
    fluid_synth_t* synth = new_fluid_synth(s);
    char* font = nullptr;
    // The call hands over an allocated copy of the path, which fluid_free must release.
    fluid_settings_dupstr(s, "synth.default-soundfont", &font);
    fluid_synth_sfload(synth, font, 1);
    fluid_free(font);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, bytes.constData(), size_t(bytes.size()));
    // Repeats without end, so the floor does not run out of music; our song is started again by
    // hand at the end of the loop.
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);

    std::vector<float> l(Rate), r(Rate);
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // 44,100 is no multiple of 512, so the loop makes 87 calls and renders 44,544 frames,
        // slightly over a second. Our loop does the same, which leaves the ratio fair. Each block
        // overwrites the first 512 places of the buffers.
        for (int i = 0; i < Rate; i += 512)
            fluid_synth_write_float(synth, 512, l.data(), 0, 1, r.data(), 0, 1);
        benchmark::DoNotOptimize(l.data());
        const auto t1 = Clock::now();
        for (int i = 0; i < Rate; i += 512)
            engine.Render(512, l.data(), r.data());
        benchmark::DoNotOptimize(l.data());
        const auto t2 = Clock::now();
        floor += Ms(t1 - t0);
        ours += Ms(t2 - t1);
        // A finished song would leave our side rendering silence. The restart comes after t2 and
        // is not timed.
        if (!engine.SongStatus(slot).Playing) {
            engine.SeekSong(slot, 0);
            engine.PlaySong(slot);
        }
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floor / n;
    state.counters["ours_ms"] = ours / n;
    // 0 stands for no usable floor, and main counts it as a failure.
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    // Taken down in reverse order: the player uses the synthesiser, and the synthesiser uses the
    // settings.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(s);
}

// Both sides start from the same bytes, made before the loop. One synthesiser serves all
// iterations and is given no soundfont here, so the floor is mostly the player's parsing and not
// sound.
void Open(benchmark::State& state) {
    const QByteArray bytes = LargeMidi();
    TSoundEngine engine(Rate);
    fluid_settings_t* s = Settings();
    fluid_synth_t* synth = new_fluid_synth(s);
    std::vector<float> l(64), r(64);
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, bytes.constData(), size_t(bytes.size()));
        fluid_player_play(player);
        fluid_synth_write_float(synth, 64, l.data(), 0, 1, r.data(), 0, 1); // the player parses here
        // Disposal is timed on both sides: the player here, our song with RemoveSong below, which
        // also keeps songs from piling up in the engine.
        delete_fluid_player(player);
        const auto t1 = Clock::now();
        const int slot = engine.AddSong(ReadMidiSong(bytes));
        engine.RemoveSong(slot);
        const auto t2 = Clock::now();
        floor += Ms(t1 - t0);
        ours += Ms(t2 - t1);
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floor / n;
    state.counters["ours_ms"] = ours / n;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    delete_fluid_synth(synth);
    delete_fluid_settings(s);
}

// Prints as the console reporter does and also keeps the counters for main's summary. The key is
// the bare name given at registration, "render" or "open", without the minimum-time suffix that
// the full benchmark name carries. Later runs of the same name overwrite earlier ones.
class TRecorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> Results;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (const auto& [k, v] : run.counters)
                Results[run.run_name.function_name][k] = v.value;
    }
};
} // namespace

int main(int argc, char** argv) {
    // Without a log function a level prints nothing, which keeps FluidSynth's messages out of the
    // results.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("render", Render)->MinTime(2.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open", Open)->MinTime(1.0)->Unit(benchmark::kMillisecond);
    TRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    bool ok = true;
    // Each name must match the one registered above, as it is the key into the recorder's results.
    for (const auto& [name, limit, what] : {std::tuple{"render", RenderLimit, "one second of main.mid"},
                                            std::tuple{"open", OpenLimit, "a 200 000-note file"}}) {
        const auto it = recorder.Results.find(name);
        // No entry when the benchmark was filtered out or ended without setting counters; the exit
        // status is then left as it was.
        if (it == recorder.Results.end()) continue;
        const double ratio = it->second["ratio"];
        // The first test rejects the 0 that stands for a missing floor. With 12 ms against 10 ms
        // the ratio is 1.2, which passes for render (1.3) and fails for open (1.0).
        const bool pass = ratio > 0 && ratio <= limit;
        ok = ok && pass;
        std::printf("SUMMARY %s (%s): ours %.2f ms, FluidSynth %.2f ms, ratio %.2fx (limit %.1fx): %s\n",
                    name, what, it->second["ours_ms"], it->second["floor_ms"], ratio, limit,
                    pass ? "PASS" : "FAIL");
    }
    return ok ? 0 : 1;
}
