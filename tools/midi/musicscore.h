#pragma once
// A small text notation for the sample disc's music, read into a MIDI file.
//
//   # a comment
//   title   清风              the track name of the conductor track (UTF-8 text)
//   tempo   72                quarter notes a minute (one beat is a quarter note)
//   scale   a c d e g         the pitch classes a melodic note may use (# and b allowed)
//   channel 0 program 77 volume 100 pan 64 reverb 60     one part per MIDI channel (9: drums)
//   let Am = a2 e3 a3 c4      a name for notes, used as $Am in the lines after it
//   section A                 the lines that follow belong to section A
//   0: e5:2 g5:1 a5 | c6:4    notes of channel 0 in this section
//   form    A A B A           the order of the sections
//
// Notes: a pitch name with octave (c4 is 60, f#3, bb2) or a key number (37), a chord of them joined
// by "+" (a3+e4), or "r" for a rest; ":" and a length in beats (1, 0.5, 1.5) that stays in force on
// the line until the next one. "!V" sets the loudness (1..127) of the notes after it, "(" ... ")*N"
// repeats, "$NAME" stands for the notes of a "let", "|" marks a bar and is otherwise ignored. Every part of
// a section must last as long as the others. Notes sound for 90% of their length (drums: as
// written).
#include "midi/midiwriter.h"

#include <QString>

// Raises Exception("line N: ...") for anything it cannot read.
TMidiFile ReadScore(const QString& text);
