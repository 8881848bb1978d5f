/*
 * Gathers events in memory and turns them into Standard MIDI File bytes only on request. The event
 * methods build the raw message and pass it through Add, which stores it with an absolute tick and
 * a rank. Chunk sorts a copy, so ticks may be added in any order, and converts them to the deltas
 * the format wants. TMidiFile puts the header before the chunks, and Save writes the result.
 */
#include "midi/midiwriter.h"

#include "platform/errors/exception.h"

#include <QFile>
#include <algorithm>

namespace {
char Status(int kind, int channel) {
    return char(kind | (channel & 0x0F));
}
// Clamped to 7 bits because a byte with its top bit set would be read as a status byte.
char Data(int v) {
    return char(std::clamp(v, 0, 127));
}
QByteArray Bytes(std::initializer_list<char> bytes) {
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

void Be(QByteArray& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

// Seven bits a byte, lowest group last, with the top bit set on all bytes but the last: 480 gives
// 83 60, and 0 still gives one byte, 00.
QByteArray MidiVlq(uint32_t value) {
    QByteArray out;
    out.prepend(char(value & 0x7F));
    while (value >>= 7)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

void TMidiTrack::Add(uint32_t tick, QByteArray bytes, int rank) {
    FEvents.push_back({tick, rank, std::move(bytes)});
}

void TMidiTrack::NoteOn(uint32_t tick, int channel, int key, int velocity) {
    Add(tick, Bytes({Status(0x90, channel), Data(key), Data(velocity)}));
}

void TMidiTrack::NoteOff(uint32_t tick, int channel, int key) {
    Add(tick, Bytes({Status(0x80, channel), Data(key), 0x40}), 0);
}

void TMidiTrack::Note(uint32_t tick, uint32_t duration, int channel, int key, int velocity) {
    NoteOn(tick, channel, key, velocity);
    NoteOff(tick + duration, channel, key);
}

void TMidiTrack::Program(uint32_t tick, int channel, int program) {
    Add(tick, Bytes({Status(0xC0, channel), Data(program)}));
}

void TMidiTrack::Controller(uint32_t tick, int channel, int controller, int value) {
    Add(tick, Bytes({Status(0xB0, channel), Data(controller), Data(value)}));
}

void TMidiTrack::PitchBend(uint32_t tick, int channel, int value) {
    value = std::clamp(value, 0, 16383);
    Add(tick, Bytes({Status(0xE0, channel), char(value & 0x7F), char(value >> 7)}));
}

void TMidiTrack::Tempo(uint32_t tick, uint32_t microsPerQuarter) {
    QByteArray b{"\xFF\x51\x03", 3};
    // Three bytes, so only the low 24 bits are kept: 500000 is written as 07 A1 20.
    Be(b, microsPerQuarter, 3);
    Add(tick, b);
}

void TMidiTrack::Meta(uint32_t tick, int type, const QByteArray& data) {
    QByteArray b;
    b.append(char(0xFF)).append(char(type & 0x7F)).append(MidiVlq(uint32_t(data.size()))).append(data);
    Add(tick, b);
}

void TMidiTrack::Raw(uint32_t tick, const QByteArray& bytes) {
    Add(tick, bytes);
}

uint32_t TMidiTrack::EndTick() const {
    // An End() before the last event has no effect, which keeps the final delta in Chunk from
    // going below zero.
    uint32_t end = FEnd;
    for (const TEvent& e : FEvents)
        end = std::max(end, e.Tick);
    return end;
}

QByteArray TMidiTrack::Chunk() const {
    std::vector<TEvent> events = FEvents;
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Rank < b.Rank;
    });
    QByteArray body;
    uint32_t last = 0;
    for (const TEvent& e : events) {
        body.append(MidiVlq(e.Tick - last)).append(e.Bytes);
        last = e.Tick;
    }
    // The length is given because the text ends in a zero byte that a plain C string would drop.
    body.append(MidiVlq(EndTick() - last)).append("\xFF\x2F\x00", 3);
    QByteArray chunk("MTrk");
    Be(chunk, uint32_t(body.size()), 4);
    return chunk + body;
}

// The reference holds only until the next AddTrack, which may move the tracks.
TMidiTrack& TMidiFile::AddTrack() {
    return FTracks.emplace_back();
}

QByteArray TMidiFile::Bytes() const {
    QByteArray out("MThd");
    Be(out, 6, 4);
    Be(out, uint32_t(FFormat), 2);
    Be(out, uint32_t(FTracks.size()), 2);
    Be(out, uint32_t(FDivision), 2);
    for (const TMidiTrack& t : FTracks)
        out.append(t.Chunk());
    return out;
}

void TMidiFile::Save(const QString& path) const {
    QFile f(path);
    const QByteArray bytes = Bytes();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}
