// The MIDI reader on arbitrary bytes: it either refuses them or gives a song in time order whose
// every event is a channel message before the song's end.
#include "platform/mm/midifile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMidiSong song;
    try {
        song = ReadMidiSong(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EMidiError&) {
        return 0;
    }
    int64_t last = 0;
    for (const TMidiEvent& e : song.Events) {
        if (e.Micros < last || e.Micros > song.EndMicros) __builtin_trap();
        if (e.Status < 0x80 || e.Status > 0xEF || e.Data1 > 0x7F || e.Data2 > 0x7F) __builtin_trap();
        last = e.Micros;
    }
    if (song.EndTicks < 0 || song.EndMicros < 0) __builtin_trap();
    return 0;
}
