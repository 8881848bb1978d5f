#pragma once
// Reading Standard MIDI Files (types 0 and 1, also wrapped in a RIFF RMID file) into one time-ordered
// list of channel events with their times in microseconds. Everything in the file is checked: a file
// that is not MIDI, is cut short or breaks the format is refused with an error, never read past.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TMidiEvent {
    int64_t Micros; // from the start of the song
    uint8_t Status; // channel message status byte: 0x80..0xEF
    uint8_t Data1;
    uint8_t Data2; // 0 for the one-byte messages (program change, channel pressure)
};

struct TMidiSong {
    std::vector<TMidiEvent> Events; // ordered by time, then by track, then by position in the track
    int64_t EndTicks = 0;           // the end of the longest track
    int64_t EndMicros = 0;          // the musical end: where the longest track ends
};

enum class TMidiError { NotMidi, Corrupt, Unsupported };

class EMidiError : public std::exception {
public:
    EMidiError(TMidiError kind, const char* what) : FKind(kind), FWhat(what) {}
    TMidiError Kind() const { return FKind; }
    const char* what() const noexcept override { return FWhat; }

private:
    TMidiError FKind;
    const char* FWhat;
};

// Raises EMidiError for anything it cannot read. System exclusive and meta events other than
// tempo are read over and left out: a song shares the synthesiser with others.
TMidiSong ReadMidiSong(const QByteArray& bytes);
