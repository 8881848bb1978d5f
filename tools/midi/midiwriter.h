#pragma once
// A small Standard MIDI File writer (types 0 and 1), for the sample disc's music and for tests.
//
//   TMidiFile file(480);                      // 480 ticks per quarter note
//   TMidiTrack& t = file.AddTrack();
//   t.Tempo(0, 500000);                       // microseconds per quarter note (120 a minute)
//   t.Program(0, 0, 73);                      // channel 0 plays the flute
//   t.Note(0, 480, 0, 72, 100);               // C5 for a quarter note at tick 0
//   t.End(1920);                              // optional: the track ends at tick 1920
//   file.Save("x.mid");                       // throws Exception when it cannot write
//
// Ticks are absolute. Events at the same tick keep the order they were added in, except that note-offs
// go before note-ons, so a repeated note is not cut off by its own end. Each track ends with an
// end-of-track event at End(), or at its last event.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class TMidiTrack {
public:
    void NoteOn(uint32_t tick, int channel, int key, int velocity);
    void NoteOff(uint32_t tick, int channel, int key);
    // A note-on at `tick` and its note-off `duration` ticks later.
    void Note(uint32_t tick, uint32_t duration, int channel, int key, int velocity);
    void Program(uint32_t tick, int channel, int program);
    void Controller(uint32_t tick, int channel, int controller, int value);
    // value 0..16383, 8192 is the centre.
    void PitchBend(uint32_t tick, int channel, int value);
    void Tempo(uint32_t tick, uint32_t microsPerQuarter);
    // A meta event (0x03 track name, 0x01 text, ...).
    void Meta(uint32_t tick, int type, const QByteArray& data);
    // Any bytes, written as they are after the event's delta time: for tests of damaged files.
    void Raw(uint32_t tick, const QByteArray& bytes);
    void End(uint32_t tick) { FEnd = tick; }
    // The tick of the end-of-track event.
    uint32_t EndTick() const;

    // The track chunk, "MTrk" and its length included.
    QByteArray Chunk() const;

private:
    struct TEvent {
        uint32_t Tick;
        int Rank; // 0 for note-offs, which go first at their tick
        QByteArray Bytes;
    };
    void Add(uint32_t tick, QByteArray bytes, int rank = 1);
    std::vector<TEvent> FEvents;
    uint32_t FEnd = 0;
};

class TMidiFile {
public:
    explicit TMidiFile(int ticksPerQuarter = 480, int format = 1)
        : FDivision(ticksPerQuarter), FFormat(format) {}
    TMidiTrack& AddTrack();
    std::vector<TMidiTrack>& Tracks() { return FTracks; }
    QByteArray Bytes() const;
    void Save(const QString& path) const;

private:
    int FDivision;
    int FFormat;
    std::vector<TMidiTrack> FTracks;
};

// A variable-length quantity as the file format writes it.
QByteArray MidiVlq(uint32_t value);
