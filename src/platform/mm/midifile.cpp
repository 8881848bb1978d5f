#include "platform/mm/midifile.h"

#include <algorithm>
#include <cstring>

namespace {
// Long songs at slow tempos need more than 64 bits on the way.
__extension__ typedef __int128 int128;

[[noreturn]] void Corrupt(const char* what) {
    throw EMidiError(TMidiError::Corrupt, what);
}

// A bounds-checked reader over one region of the file.
class TReader {
public:
    TReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool AtEnd() const { return FPos >= FSize; }
    size_t Left() const { return FSize - FPos; }
    uint8_t Byte() {
        if (AtEnd()) Corrupt("event runs past the end of its track");
        return FData[FPos++];
    }
    uint8_t Peek() const {
        if (AtEnd()) Corrupt("event runs past the end of its track");
        return FData[FPos];
    }
    uint32_t Be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    // A variable-length quantity: at most four bytes, 28 bits.
    uint32_t Vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = Byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        Corrupt("variable-length number longer than four bytes");
    }
    const uint8_t* Take(size_t n) {
        if (n > Left()) Corrupt("data runs past the end of its track");
        const uint8_t* p = FData + FPos;
        FPos += n;
        return p;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

struct TTickEvent {
    int64_t Tick;
    bool Tempo;
    uint32_t Value; // tempo in microseconds per quarter note, or the message bytes
};

uint8_t DataByte(TReader& r) {
    const uint8_t b = r.Byte();
    if (b & 0x80) Corrupt("status byte where a data byte belongs");
    return b;
}

// Reads one track's events into `out`; returns the track's length in ticks.
int64_t ReadTrack(TReader r, std::vector<TTickEvent>& out) {
    int64_t tick = 0;
    uint8_t running = 0;
    while (!r.AtEnd()) {
        tick += r.Vlq();
        uint8_t status = r.Peek();
        if (status & 0x80) {
            r.Byte();
        } else {
            if (!running) Corrupt("running status without a status before it");
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            const uint8_t d1 = DataByte(r);
            const uint8_t type = status & 0xF0;
            const uint8_t d2 = (type == 0xC0 || type == 0xD0) ? 0 : DataByte(r);
            out.push_back({tick, false, uint32_t(status) | uint32_t(d1) << 8 | uint32_t(d2) << 16});
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            r.Take(r.Vlq());
        } else if (status == 0xFF) {
            const uint8_t type = r.Byte();
            const uint32_t length = r.Vlq();
            const uint8_t* data = r.Take(length);
            if (type == 0x2F) return tick; // end of track: anything after it is padding
            if (type == 0x51) {
                if (length != 3) Corrupt("tempo event of the wrong length");
                out.push_back({tick, true, uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2]});
            }
        } else {
            Corrupt("system message that has no place in a file");
        }
    }
    return tick; // no end-of-track event: the chunk's end serves
}

// The Standard MIDI File inside a RIFF RMID file, or the bytes themselves.
std::pair<const uint8_t*, size_t> Unwrap(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    if (n >= 12 && !memcmp(p, "RIFF", 4) && !memcmp(p + 8, "RMID", 4)) {
        size_t pos = 12;
        while (pos + 8 <= n) {
            const uint32_t len = p[pos + 4] | p[pos + 5] << 8 | p[pos + 6] << 16 | uint32_t(p[pos + 7]) << 24;
            if (len > n - pos - 8) throw EMidiError(TMidiError::Corrupt, "RIFF chunk runs past the end");
            if (!memcmp(p + pos, "data", 4)) return {p + pos + 8, len};
            pos += 8 + len + (len & 1);
        }
        throw EMidiError(TMidiError::NotMidi, "RMID file without MIDI data");
    }
    return {p, n};
}
} // namespace

TMidiSong ReadMidiSong(const QByteArray& bytes) {
    const auto [data, size] = Unwrap(bytes);
    if (size < 14 || memcmp(data, "MThd", 4) != 0) throw EMidiError(TMidiError::NotMidi, "not a MIDI file");
    TReader file(data, size);
    file.Take(4);
    const uint32_t headerLength = file.Be(4);
    if (headerLength < 6 || headerLength > file.Left()) Corrupt("bad header length");
    TReader header(file.Take(headerLength), headerLength);
    const uint32_t format = header.Be(2);
    const uint32_t tracks = header.Be(2);
    const uint32_t division = header.Be(2);
    if (format > 1) throw EMidiError(TMidiError::Unsupported, "only MIDI file types 0 and 1 are played");
    if (tracks == 0) Corrupt("no tracks");
    if (format == 0 && tracks != 1) Corrupt("type 0 file with more than one track");
    if (division == 0 || division == 0x8000) Corrupt("bad time division");

    std::vector<TTickEvent> events;
    std::vector<size_t> starts; // where each track's events begin
    int64_t endTicks = 0;
    uint32_t found = 0;
    while (found < tracks && !file.AtEnd()) {
        if (file.Left() < 8) Corrupt("chunk header cut short");
        const uint8_t* id = file.Take(4);
        const uint32_t length = file.Be(4);
        if (length > file.Left()) Corrupt("chunk runs past the end of the file");
        const uint8_t* body = file.Take(length);
        if (memcmp(id, "MTrk", 4) != 0) continue; // chunks of other kinds are read over
        starts.push_back(events.size());
        endTicks = std::max(endTicks, ReadTrack(TReader(body, length), events));
        ++found;
    }
    if (found < tracks) Corrupt("fewer tracks than the header says");

    // Each track is in time order already: merging them pairwise keeps equal ticks in track order and
    // costs n log(tracks) rather than a full sort.
    const auto byTick = [](const TTickEvent& a, const TTickEvent& b) { return a.Tick < b.Tick; };
    while (starts.size() > 1) {
        std::vector<size_t> merged;
        for (size_t i = 0; i < starts.size(); i += 2) {
            merged.push_back(starts[i]);
            if (i + 1 >= starts.size()) break;
            const size_t end = i + 2 < starts.size() ? starts[i + 2] : events.size();
            std::inplace_merge(events.begin() + ptrdiff_t(starts[i]),
                               events.begin() + ptrdiff_t(starts[i + 1]), events.begin() + ptrdiff_t(end),
                               byTick);
        }
        starts = std::move(merged);
    }

    // Ticks to microseconds. Tempo changes count in every track; a time code division ignores them.
    int64_t ticksPerUnit = division; // ticks per quarter note, or per `tempo` microseconds of time code
    int64_t tempo = 500000;          // microseconds per quarter note until the first tempo change
    const bool smpte = division & 0x8000;
    if (smpte) {
        const int fps = -int8_t(division >> 8);
        const int64_t perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) Corrupt("bad time code");
        // 29 stands for 29.97 frames a second.
        ticksPerUnit = (fps == 29 ? 2997 : fps * 100) * perFrame;
        tempo = 100000000;
    }
    int64_t baseTick = 0;
    int64_t baseMicros = 0;
    auto micros = [&](int64_t tick) {
        const int128 t = baseMicros + (int128(tick) - baseTick) * tempo / ticksPerUnit;
        // Beyond a thousand years the file cannot be music.
        if (t > (int128(1) << 55)) Corrupt("song too long");
        return int64_t(t);
    };
    TMidiSong song;
    song.Events.reserve(events.size());
    for (const TTickEvent& e : events) {
        if (e.Tempo) {
            if (!smpte) {
                baseMicros = micros(e.Tick);
                baseTick = e.Tick;
                tempo = e.Value;
            }
            continue;
        }
        song.Events.push_back(
            {micros(e.Tick), uint8_t(e.Value), uint8_t(e.Value >> 8), uint8_t(e.Value >> 16)});
    }
    song.EndTicks = endTicks;
    song.EndMicros = micros(endTicks);
    return song;
}
