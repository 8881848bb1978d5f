/*
 * Sequences the songs and renders them, with the one sound, as stereo floats. AddSong turns event
 * times into frames, and the song calls change a slot's state under FLock. Render goes through the
 * slots block by block, sends the events that are due, lets the synthesiser write the audio and
 * mixes the sound over it. While FLoading is set the synthesiser is left to the loading thread;
 * LoadSoundFont then brings the channels to where each song stands.
 */
#include "platform/mm/soundengine.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {
// FluidSynth renders in blocks of 64 frames; events are placed on that grid (1.5 ms at 44.1 kHz).
constexpr int KBlock = 64;

void SilenceFluidSynth() {
    // Its messages would go to the terminal; the facility reports failures in its own boxes.
    static std::once_flag once;
    // The log functions belong to the whole process, not to one synthesiser, so setting them once
    // serves every engine.
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}
} // namespace

TSoundEngine::TSoundEngine(int sampleRate) : FSampleRate(sampleRate) {
    SilenceFluidSynth();
    FSettings = new_fluid_settings();
    fluid_settings_setnum(FSettings, "synth.sample-rate", sampleRate);
    // Slot and MIDI channel give one synthesiser channel: channel 9 of slot 2 is 2 * 16 + 9 = 41,
    // out of 128.
    fluid_settings_setint(FSettings, "synth.midi-channels", 16 * KSongSlots);
    fluid_settings_setint(FSettings, "synth.lock-memory", 0);
    fluid_settings_setnum(FSettings, "synth.gain", 0.4);
    fluid_settings_setint(FSettings, "audio.period-size", KPeriodFrames);
    FSynth = new_fluid_synth(FSettings);
    for (int slot = 0; slot < KSongSlots; ++slot)
        ResetChannels(slot);
}

TSoundEngine::~TSoundEngine() {
    // The loader uses the synthesiser and the lock, so it must have ended before either goes.
    if (FLoader.joinable()) FLoader.join();
    delete_fluid_synth(FSynth);
    delete_fluid_settings(FSettings);
}

bool TSoundEngine::StartSoundFont() {
    std::lock_guard lock(FLock);
    // Later calls answer from the first attempt; a failed one is not repeated.
    if (FSoundFontTried) return FSoundFont || FLoading;
    FSoundFontTried = true;
    char* path = nullptr;
    std::string file;
    if (fluid_settings_dupstr(FSettings, "synth.default-soundfont", &path) == FLUID_OK && path) file = path;
    fluid_free(path);
    // Whether there is one is known at once; loading it is the slow part.
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return false;
    // Set under the lock and before the thread exists, so commands and rendering already keep off
    // the synthesiser when the load begins.
    FLoading = true;
    FLoader = std::thread(&TSoundEngine::LoadSoundFont, this, std::move(file));
    return true;
}

void TSoundEngine::LoadSoundFont(const std::string& path) {
    // Done without FLock, so that Render can go on delivering silence and commands return at once.
    const bool loaded = fluid_synth_sfload(FSynth, path.c_str(), 1) != FLUID_FAILED;
    std::lock_guard lock(FLock);
    FSoundFont = loaded;
    // Cleared before the channels are set, because ResetChannels and Send do nothing while it is
    // set. The lock is held to the end, so no block is rendered from half-restored channels.
    FLoading = false;
    // The songs opened meanwhile get their channels as they stand.
    for (int slot = 0; slot < KSongSlots; ++slot) {
        ResetChannels(slot);
        if (FSongs[slot].Used) Chase(slot, FSongs[slot].Next);
    }
}

bool TSoundEngine::EnsureSoundFont() {
    if (!StartSoundFont()) return false;
    // Joined without FLock: the loader takes it to finish, and each would wait for the other.
    if (FLoader.joinable()) FLoader.join();
    std::lock_guard lock(FLock);
    return FSoundFont;
}

void TSoundEngine::ResetChannels(int slot) {
    if (FLoading) return;
    for (int i = 0; i < 16; ++i) {
        const int c = slot * 16 + i;
        fluid_synth_all_sounds_off(FSynth, c);
        // The tenth channel of each slot is its percussion channel: 9, 25, 41 and so on.
        fluid_synth_set_channel_type(FSynth, c, i == 9 ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_cc(FSynth, c, 121, 0); // reset all controllers
        // Resetting the controllers leaves bank, volume and pan alone, so these are set one by
        // one.
        fluid_synth_cc(FSynth, c, 0, 0);
        fluid_synth_cc(FSynth, c, 32, 0);
        fluid_synth_cc(FSynth, c, 7, 100);
        fluid_synth_cc(FSynth, c, 10, 64);
        fluid_synth_pitch_wheel_sens(FSynth, c, 2);
        fluid_synth_pitch_bend(FSynth, c, 8192);
        // Comes after the bank controllers, since a bank takes effect with the next program
        // change.
        fluid_synth_program_change(FSynth, c, 0);
    }
}

void TSoundEngine::NotesOff(int slot) {
    if (FLoading) return;
    for (int i = 0; i < 16; ++i)
        fluid_synth_all_notes_off(FSynth, slot * 16 + i);
}

// Notes and key pressure are left out, or every note before `end` would sound at once. The caller
// resets the channels first.
void TSoundEngine::Chase(int slot, size_t end) {
    const TSong& s = FSongs[slot];
    for (size_t i = 0; i < end && i < s.Events.size(); ++i) {
        const uint8_t type = s.Events[i].Status & 0xF0;
        if (type != 0x80 && type != 0x90 && type != 0xA0) Send(slot, s.Events[i]);
    }
}

void TSoundEngine::Send(int slot, const TFrameEvent& e) {
    if (FLoading) return;
    const int c = slot * 16 + (e.Status & 0x0F);
    switch (e.Status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(FSynth, c, e.Data1);
        break;
    case 0x90:
        // A note-on with velocity 0 is MIDI's other way to release a note.
        if (e.Data2)
            fluid_synth_noteon(FSynth, c, e.Data1, e.Data2);
        else
            fluid_synth_noteoff(FSynth, c, e.Data1);
        break;
    case 0xA0:
        fluid_synth_key_pressure(FSynth, c, e.Data1, e.Data2);
        break;
    case 0xB0:
        fluid_synth_cc(FSynth, c, e.Data1, e.Data2);
        break;
    case 0xC0:
        fluid_synth_program_change(FSynth, c, e.Data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(FSynth, c, e.Data1);
        break;
    case 0xE0:
        // Two 7-bit halves, low one first: 0 and 64 give 64 * 128 = 8192, the centre.
        fluid_synth_pitch_bend(FSynth, c, e.Data1 | e.Data2 << 7);
        break;
    }
}

int TSoundEngine::AddSong(const TMidiSong& song) {
    std::vector<TFrameEvent> events;
    events.reserve(song.Events.size());
    const auto frameOf = [this](int64_t micros) {
        // Whole seconds and the rest are converted apart, which keeps the products small. At
        // 44100, 2500000 microseconds give 88200 + 22050 = 110250 frames.
        return micros / 1000000 * FSampleRate + micros % 1000000 * FSampleRate / 1000000;
    };
    for (const TMidiEvent& e : song.Events)
        events.push_back({frameOf(e.Micros), e.Status, e.Data1, e.Data2});
    std::lock_guard lock(FLock);
    for (int slot = 0; slot < KSongSlots; ++slot) {
        TSong& s = FSongs[slot];
        if (s.Used) continue;
        ResetChannels(slot);
        s = TSong();
        s.Used = true;
        s.Events = std::move(events);
        s.End = frameOf(song.EndMicros);
        return slot;
    }
    return -1;
}

void TSoundEngine::RemoveSong(int slot) {
    std::lock_guard lock(FLock);
    FSongs[slot] = TSong();
    ResetChannels(slot);
}

void TSoundEngine::PlaySong(int slot) {
    std::lock_guard lock(FLock);
    TSong& s = FSongs[slot];
    // A song at its end does not start again until SeekSong has moved it back.
    if (s.Position < s.End) s.Playing = true;
}

void TSoundEngine::StopSong(int slot) {
    std::lock_guard lock(FLock);
    FSongs[slot].Playing = false;
    NotesOff(slot);
}

void TSoundEngine::SeekSong(int slot, int64_t frame) {
    std::lock_guard lock(FLock);
    TSong& s = FSongs[slot];
    frame = std::clamp<int64_t>(frame, 0, s.End);
    ResetChannels(slot);
    // Chase programs, controllers and bends so the song sounds as it would have there.
    size_t i = 0;
    // Events exactly at `frame` are not chased; they stay next in line and are sent when the song
    // plays on.
    while (i < s.Events.size() && s.Events[i].Frame < frame)
        ++i;
    Chase(slot, i);
    s.Next = i;
    s.Position = frame;
    // A seek to any earlier frame leaves the song playing or stopped as it was.
    if (frame >= s.End) s.Playing = false;
}

TSoundEngine::TSongStatus TSoundEngine::SongStatus(int slot) const {
    std::lock_guard lock(FLock);
    const TSong& s = FSongs[slot];
    return {s.Playing, s.Position, s.End};
}

void TSoundEngine::PlaySound(std::shared_ptr<const TSoundBuffer> sound) {
    std::lock_guard lock(FLock);
    FSound = std::move(sound);
    FSoundPos = 0;
}

bool TSoundEngine::SoundPlaying() const {
    std::lock_guard lock(FLock);
    return FSound != nullptr;
}

bool TSoundEngine::IdleLocked() const {
    if (FSound) return false;
    for (const TSong& s : FSongs)
        if (s.Playing) return false;
    // While the soundfont loads no note sounds; the synthesiser is not to be asked.
    return FLoading || fluid_synth_get_active_voice_count(FSynth) == 0;
}

bool TSoundEngine::Idle() const {
    std::lock_guard lock(FLock);
    return IdleLocked();
}

void TSoundEngine::SetIdleHandler(double seconds, std::function<void()> handler) {
    std::lock_guard lock(FLock);
    // At least one frame, so that a tiny time cannot give a limit of zero.
    FIdleLimit = std::max<int64_t>(1, int64_t(seconds * FSampleRate));
    FIdleFrames = 0;
    FIdle = std::move(handler);
}

void TSoundEngine::Render(int frames, float* left, float* right) {
    bool idle = false;
    {
        std::lock_guard lock(FLock);
        for (int done = 0; done < frames;) {
            const int n = std::min(KBlock, frames - done);
            RenderBlock(n, left + done, right + done);
            done += n;
        }
        FFramesRendered += frames;
        if (FIdle && IdleLocked()) {
            FIdleFrames += frames;
            // With 2 seconds at 44100 the limit is 88200 frames, reached in the 345th silent
            // period of 256; the count then starts afresh.
            if (FIdleFrames >= FIdleLimit) {
                FIdleFrames = 0;
                idle = true;
            }
        } else {
            FIdleFrames = 0;
        }
    }
    // The handler may call the engine, whose methods take the same non-recursive lock.
    if (idle) FIdle();
}

void TSoundEngine::RenderBlock(int frames, float* left, float* right) {
    bool anyPlaying = false;
    if (FLoading) {
        // The songs wait for their instruments; a sound plays all the same.
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        MixSound(frames, left, right);
        return;
    }
    for (int slot = 0; slot < KSongSlots; ++slot) {
        TSong& s = FSongs[slot];
        if (!s.Playing) continue;
        // Events inside the block are sent before it is rendered and sound from its start: at
        // position 128 a block of 64 sends those up to frame 191.
        const int64_t blockEnd = s.Position + frames;
        while (s.Next < s.Events.size() && s.Events[s.Next].Frame < blockEnd)
            Send(slot, s.Events[s.Next++]);
        s.Position = std::min(blockEnd, s.End);
        if (s.Position >= s.End) {
            // The musical end: what still sounds fades out by itself.
            s.Playing = false;
            NotesOff(slot);
        }
        // Holds also for a song that ended just now, so that its last block is still rendered.
        anyPlaying = true;
    }
    if (anyPlaying || fluid_synth_get_active_voice_count(FSynth) > 0) {
        fluid_synth_write_float(FSynth, frames, left, 0, 1, right, 0, 1);
    } else {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
    // Must follow the synthesiser, which overwrites the buffers while this adds to them.
    MixSound(frames, left, right);
}

void TSoundEngine::MixSound(int frames, float* left, float* right) {
    if (FSound) {
        // Left sets the length for both sides, so Right must hold as many frames. A sound with
        // none is dropped at the first block.
        const size_t n = std::min(size_t(frames), FSound->Left.size() - FSoundPos);
        for (size_t i = 0; i < n; ++i) {
            left[i] = std::clamp(left[i] + FSound->Left[FSoundPos + i], -1.0f, 1.0f);
            right[i] = std::clamp(right[i] + FSound->Right[FSoundPos + i], -1.0f, 1.0f);
        }
        FSoundPos += n;
        if (FSoundPos >= FSound->Left.size()) FSound.reset();
    }
}
