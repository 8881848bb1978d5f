#pragma once
// The mixer behind the media facility: one FluidSynth synthesiser shared by every open song, each song
// with sixteen channels of its own, and one sound for the asynchronous sound call. The songs are
// sequenced here, sample by sample, so a song's position is the audio actually rendered and its end is
// the musical end, not the synthesiser's fade-out. The sound output's thread pulls audio through
// Render; the main thread sends commands; one lock keeps them apart.
#include "platform/mm/midifile.h"
#include "platform/mm/soundbuffer.h"

#include <atomic>
#include <fluidsynth.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TSoundEngine {
public:
    static constexpr int KSongSlots = 8;
    // The frames a sound output takes from Render at a time: 5.8 ms at 44.1 kHz.
    static constexpr int KPeriodFrames = 256;

    explicit TSoundEngine(int sampleRate = 44100);
    ~TSoundEngine();
    TSoundEngine(const TSoundEngine&) = delete;
    TSoundEngine& operator=(const TSoundEngine&) = delete;

    int SampleRate() const { return FSampleRate; }
    // The synthesiser's settings; a sound output opened on them plays at the engine's rate.
    fluid_settings_t* Settings() const { return FSettings; }
    // Starts loading the General MIDI soundfont that FluidSynth's default setting names, on a thread
    // of its own, the first time it is asked for; returns at once. False when there is none to load.
    // Until it is loaded the songs wait where they stand, silent: a song starts when the soundfont is
    // ready, and its position and end stay those of the music.
    bool StartSoundFont();
    bool SoundFontLoading() const { return FLoading; }
    // The same, waiting until the soundfont is loaded. False when there is none or it failed to load.
    bool EnsureSoundFont();

    // A song in a free slot, stopped at its beginning; -1 when every slot is taken.
    int AddSong(const TMidiSong& song);
    // Frees the slot; whatever the song still sounds ends at once.
    void RemoveSong(int slot);
    void PlaySong(int slot);
    // Holds the song where it stands; its notes are released.
    void StopSong(int slot);
    // Moves the song to `frame`, with its programs and controllers as they stand there.
    void SeekSong(int slot, int64_t frame);
    struct TSongStatus {
        bool Playing = false;
        int64_t Position = 0; // frames from the beginning
        int64_t End = 0;      // frames to the musical end
    };
    TSongStatus SongStatus(int slot) const;

    // Cuts off the sound playing and starts `sound` (none: silence).
    void PlaySound(std::shared_ptr<const TSoundBuffer> sound);
    bool SoundPlaying() const;

    // Nothing to hear: no song playing or waiting for the soundfont, no sound, no note still fading.
    bool Idle() const;
    // Called on the rendering thread, outside the lock, each time the output has rendered another
    // `seconds` of nothing but silence in a row; the sound output may then be closed (on another
    // thread: the handler must not wait for the output).
    void SetIdleHandler(double seconds, std::function<void()> handler);

    int64_t FramesRendered() const { return FFramesRendered.load(); }
    // Overwrites `frames` stereo frames. Called by the sound output's thread, or by tests directly.
    void Render(int frames, float* left, float* right);

private:
    struct TFrameEvent {
        int64_t Frame;
        uint8_t Status, Data1, Data2;
    };
    struct TSong {
        bool Used = false;
        bool Playing = false;
        std::vector<TFrameEvent> Events;
        size_t Next = 0;
        int64_t Position = 0;
        int64_t End = 0;
    };

    void ResetChannels(int slot);
    void Send(int slot, const TFrameEvent& e);
    void NotesOff(int slot);
    // Programs, controllers and bends of the song's events before `end`.
    void Chase(int slot, size_t end);
    // On the loading thread.
    void LoadSoundFont(const std::string& path);
    void RenderBlock(int frames, float* left, float* right);
    void MixSound(int frames, float* left, float* right);
    bool IdleLocked() const;

    int FSampleRate;
    fluid_settings_t* FSettings = nullptr;
    fluid_synth_t* FSynth = nullptr;
    mutable std::mutex FLock;
    // While the soundfont loads, the synthesiser is the loader's alone: nothing is sent to it and
    // nothing rendered from it (the synthesiser's own lock would hold every caller for the load).
    std::atomic<bool> FLoading{false};
    bool FSoundFontTried = false;
    bool FSoundFont = false; // loaded; read under FLock once the load has ended
    std::thread FLoader;
    TSong FSongs[KSongSlots];
    std::shared_ptr<const TSoundBuffer> FSound;
    size_t FSoundPos = 0;
    std::atomic<int64_t> FFramesRendered{0};
    int64_t FIdleFrames = 0;     // rendered in a row while idle
    int64_t FIdleLimit = 0;      // frames of silence between two calls of the handler
    std::function<void()> FIdle; // set before the output starts
};
