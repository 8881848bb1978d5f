/*
 * Turns the text notation into a TMidiFile in two passes. ReadScore first goes through the lines,
 * keeping channels, names and sections; note lines pass through Tokens, Expand and AddNotes, which
 * append to one part per section and channel in ticks from the section's start. After the last
 * line it walks the form, checks that the parts of each section agree in length, and copies their
 * notes to the tracks at a growing offset. Errors in the text go through Fail, which throws and so
 * ends the reading.
 */
#include "midi/musicscore.h"

#include "platform/errors/exception.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <map>
#include <set>

namespace {
// Ticks per beat, used both for note lengths and as the file's division, so the two agree.
constexpr int KTicks = 480;

struct TNote {
    std::vector<int> Keys; // empty for a rest
    int64_t Start = 0;     // ticks from the start of its section
    int64_t Length = 0;
    int Velocity = 90;
};

struct TChannel {
    int Program = 0;
    int Volume = 100;
    int Pan = 64;
    int Reverb = 40;
};

// End is the write position: the next note starts there. Length and Velocity are kept with the
// part, so they carry over to a later line for the same channel and section, while another section
// starts again from the defaults.
struct TPart {
    std::vector<TNote> Notes;
    int64_t End = 0;
    int64_t Length = KTicks; // the last length given
    int Velocity = 90;
};

struct TSection {
    std::map<int, TPart> Parts; // by channel
    // The longest part decides; a section without parts has length 0.
    int64_t Length() const {
        int64_t n = 0;
        for (const auto& [c, p] : Parts)
            n = std::max(n, p.End);
        return n;
    }
};

[[noreturn]] void Fail(int line, const QString& what) {
    throw Exception(QStringLiteral("line %1: %2").arg(line).arg(what));
}

int Number(const QString& text, int low, int high, int line, const char* what) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        Fail(line, QStringLiteral("%1 must be %2 to %3: \"%4\"").arg(what).arg(low).arg(high).arg(text));
    return v;
}

// The pitch class of a name such as "c", "f#", "bb"; -1 for none.
int PitchClass(const QString& name) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // a..g
    if (name.isEmpty() || name[0] < u'a' || name[0] > u'g') return -1;
    int pc = base[name[0].unicode() - 'a'];
    const QString rest = name.mid(1);
    if (rest == u"#")
        pc += 1;
    else if (rest == u"b")
        pc += 11;
    else if (!rest.isEmpty())
        return -1;
    return pc % 12;
}

// A pitch name is tried first, then a plain key number. Octave -1 starts at key 0, hence the + 1:
// c4 is (4 + 1) * 12 + 0 = 60. The top is g9, 127; g#9 would be 128 and is refused.
int Key(const QString& token, int line) {
    static const QRegularExpression named(QStringLiteral("^([a-g](?:#|b)?)(-?[0-9])$"));
    if (const auto m = named.match(token); m.hasMatch()) {
        const int key = (m.captured(2).toInt() + 1) * 12 + PitchClass(m.captured(1));
        if (key < 0 || key > 127) Fail(line, QStringLiteral("pitch out of range: \"%1\"").arg(token));
        return key;
    }
    bool ok = false;
    const int key = token.toInt(&ok);
    if (!ok || key < 0 || key > 127) Fail(line, QStringLiteral("not a note: \"%1\"").arg(token));
    return key;
}

// Splits "( a b )*3" so that parentheses and their counts stand alone.
QStringList Tokens(const QString& text) {
    // Only "(" gets a space after it. The count stays attached to ")", so "(a b)*3" gives "(",
    // "a", "b", ")*3", as Expand expects.
    QString spaced;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(')
            spaced += QStringLiteral(" ( ");
        else if (c == u')')
            spaced += QStringLiteral(" )");
        else
            spaced += c;
    }
    return spaced.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Expands names given by "let" and repeats: "(", ..., ")*N" or ")".
QStringList Expand(const QStringList& tokens, int line, const QHash<QString, QStringList>& names) {
    // One pass over the names is enough, since the values stored by "let" have already been
    // through Expand and hold no "$" or parentheses.
    QStringList named;
    for (const QString& t : tokens) {
        if (!t.startsWith(u'$')) {
            named << t;
            continue;
        }
        const auto it = names.constFind(t.mid(1));
        if (it == names.constEnd()) Fail(line, QStringLiteral("no name \"%1\"").arg(t.mid(1)));
        named << *it;
    }
    // The bottom list is the result, and each open "(" has a list above it. A ")" takes the top
    // list off and appends it N times to the one below, so "a ( b c )*2 d" becomes a b c b c d,
    // and groups may nest.
    std::vector<QStringList> stack(1);
    for (const QString& t : named) {
        if (t == u"(") {
            stack.emplace_back();
        } else if (t.startsWith(u')')) {
            // With only the bottom list left there is no group to close, and popping it would
            // leave nowhere to append.
            if (stack.size() < 2) Fail(line, QStringLiteral("\")\" without \"(\""));
            int count = 1;
            if (t.size() > 1) {
                if (t[1] != u'*') Fail(line, QStringLiteral("a repeat is written \")*N\": \"%1\"").arg(t));
                count = Number(t.mid(2), 1, 64, line, "a repeat count");
            }
            const QStringList body = stack.back();
            stack.pop_back();
            for (int i = 0; i < count; ++i)
                stack.back() << body;
            // Checked at each closing, because nested repeats multiply: three levels of 64 would
            // already make 262144 copies of a single note.
            if (stack.back().size() > 100000) Fail(line, QStringLiteral("too many notes"));
        } else {
            stack.back() << t;
        }
    }
    if (stack.size() != 1) Fail(line, QStringLiteral("\"(\" without \")\""));
    return stack[0];
}

// Appends the notes of one line to the part, moving its End forward. Loudness and length tokens
// change the part itself, so they hold until replaced. Expansion comes first, so a length or
// loudness inside a repeat takes effect again on each round.
void AddNotes(TPart& part, const QStringList& tokens, int line, const std::set<int>& scale, bool drums,
              const QHash<QString, QStringList>& names) {
    for (const QString& token : Expand(tokens, line, names)) {
        if (token == u"|") continue;
        if (token.startsWith(u'!')) {
            part.Velocity = Number(token.mid(1), 1, 127, line, "a loudness");
            continue;
        }
        const int colon = token.indexOf(u':');
        const QString what = colon < 0 ? token : token.left(colon);
        if (colon >= 0) {
            bool ok = false;
            const double beats = token.mid(colon + 1).toDouble(&ok);
            const double ticks = beats * KTicks;
            // A length must come to a whole number of ticks, or rounding would let the parts drift
            // apart: 0.5 is 240 ticks, but 0.3333 is 159.984 and is refused. The small tolerance
            // allows for decimal fractions that a double cannot hold exactly.
            if (!ok || beats <= 0 || beats > 64 || std::fabs(ticks - std::round(ticks)) > 1e-6)
                Fail(line, QStringLiteral("not a length in beats: \"%1\"").arg(token));
            part.Length = int64_t(std::round(ticks));
        }
        TNote note;
        note.Start = part.End;
        note.Length = part.Length;
        note.Velocity = part.Velocity;
        // A rest stores nothing and only moves End on, though its length still stays in force for
        // the next note.
        if (what != u"r") {
            for (const QString& k : what.split(u'+')) {
                const int key = Key(k, line);
                // Drum keys choose instruments, not pitches, so the scale does not bind them.
                // Without a scale line every key passes.
                if (!drums && !scale.empty() && !scale.count(key % 12))
                    Fail(line, QStringLiteral("\"%1\" is not in the scale").arg(k));
                note.Keys.push_back(key);
            }
            part.Notes.push_back(note);
        }
        part.End += part.Length;
    }
}
} // namespace

// The order of lines matters for some words: a channel must be declared and a section opened
// before its notes, a "let" must come before its use, and the scale checks only the notes below
// it. The form may stand anywhere, as it is resolved after the last line.
TMidiFile ReadScore(const QString& text) {
    QString title;
    int tempo = 0;
    std::set<int> scale;
    std::map<int, TChannel> channels;
    QHash<QString, TSection> sections;
    QHash<QString, QStringList> names;
    QStringList form;
    int formLine = 0;
    QString current;

    const QStringList lines = text.split(u'\n');
    for (int n = 1; n <= lines.size(); ++n) {
        QString line = lines[n - 1];
        static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
        line.remove(comment); // "f#4" is a note, " # x" a comment
        line = line.trimmed();
        if (line.isEmpty()) continue;
        static const QRegularExpression notesLine(QStringLiteral("^([0-9]+)\\s*:"));
        if (const auto m = notesLine.match(line); m.hasMatch()) {
            if (current.isEmpty()) Fail(n, QStringLiteral("notes before the first section"));
            const int channel = Number(m.captured(1), 0, 15, n, "a channel");
            if (!channels.count(channel)) Fail(n, QStringLiteral("channel %1 is not declared").arg(channel));
            // Naming a section again continues it: the notes go on from where that channel's part
            // ended.
            AddNotes(sections[current].Parts[channel], Tokens(line.mid(m.capturedLength())), n, scale,
                     channel == 9, names);
            continue;
        }
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QString& word = words[0];
        if (word == u"title") {
            // Cut from the whole line, not from the split words, so spaces inside the title are
            // kept.
            title = line.mid(5).trimmed();
        } else if (word == u"tempo" && words.size() == 2) {
            tempo = Number(words[1], 20, 300, n, "a tempo");
        } else if (word == u"scale" && words.size() > 1) {
            for (int i = 1; i < words.size(); ++i) {
                const int pc = PitchClass(words[i]);
                if (pc < 0) Fail(n, QStringLiteral("not a pitch name: \"%1\"").arg(words[i]));
                // Several scale lines add up; a later one does not replace the earlier.
                scale.insert(pc);
            }
        } else if (word == u"channel" && words.size() >= 2 && words.size() % 2 == 0) {
            // Starts from the defaults, so a second line for the same channel also resets the
            // settings it leaves out.
            TChannel c;
            const int channel = Number(words[1], 0, 15, n, "a channel");
            for (int i = 2; i + 1 < words.size(); i += 2) {
                const int v = Number(words[i + 1], 0, 127, n, "a setting");
                if (words[i] == u"program")
                    c.Program = v;
                else if (words[i] == u"volume")
                    c.Volume = v;
                else if (words[i] == u"pan")
                    c.Pan = v;
                else if (words[i] == u"reverb")
                    c.Reverb = v;
                else
                    Fail(n, QStringLiteral("unknown channel setting \"%1\"").arg(words[i]));
            }
            channels[channel] = c;
        } else if (word == u"let" && words.size() >= 3 && words[2] == u"=") {
            // Names are expanded where they are used; a name may use the names before it.
            names[words[1]] = Expand(Tokens(line.section(u'=', 1)), n, names);
        } else if (word == u"section" && words.size() == 2) {
            current = words[1];
            // Creates the entry at once, so that the form can name a section with no notes, which
            // then takes no time.
            sections[current];
        } else if (word == u"form" && words.size() > 1) {
            form = words.mid(1);
            // Kept for the errors found later, when the form is resolved and the reading loop is
            // over.
            formLine = n;
        } else {
            Fail(n, QStringLiteral("cannot read \"%1\"").arg(line));
        }
    }
    // Zero can only mean that no tempo was given, since the lowest one accepted is 20.
    if (!tempo) Fail(lines.size(), QStringLiteral("no tempo"));
    if (form.isEmpty()) Fail(lines.size(), QStringLiteral("no form"));

    TMidiFile file(KTicks);
    TMidiTrack& conductor = file.AddTrack();
    if (!title.isEmpty()) conductor.Meta(0, 0x03, title.toUtf8());
    // Microseconds per beat, cut to a whole number: tempo 72 gives 833333. The conductor reference
    // is not used after this, as adding tracks may move it.
    conductor.Tempo(0, uint32_t(60000000 / tempo));
    std::map<int, size_t> tracks; // indices: adding a track moves the others
    for (const auto& [channel, c] : channels) {
        tracks[channel] = file.Tracks().size();
        TMidiTrack& t = file.AddTrack();
        // On channel 9, the drum channel, a program would not choose a melodic instrument, so none
        // is sent.
        if (channel != 9) t.Program(0, channel, c.Program);
        // Controllers 7, 10 and 91 are volume, pan and reverb send.
        t.Controller(0, channel, 7, c.Volume);
        t.Controller(0, channel, 10, c.Pan);
        t.Controller(0, channel, 91, c.Reverb);
    }
    int64_t at = 0;
    for (const QString& name : form) {
        const auto it = sections.constFind(name);
        if (it == sections.constEnd()) Fail(formLine, QStringLiteral("no section \"%1\"").arg(name));
        // Parts of unequal length are a slip of the pen, which would put the parts out of step.
        for (const auto& [channel, part] : it->Parts)
            if (part.End != it->Length())
                Fail(formLine, QStringLiteral("in section \"%1\" channel %2 lasts %3 beats, the section %4")
                                   .arg(name)
                                   .arg(channel)
                                   .arg(double(part.End) / KTicks)
                                   .arg(double(it->Length()) / KTicks));
        for (const auto& [channel, part] : it->Parts) {
            for (const TNote& note : part.Notes) {
                // The gap of a tenth separates repeated notes: 480 ticks sound for 432. A note of
                // one tick would come to 0, so at least one tick is kept.
                const int64_t sounding =
                    channel == 9 ? note.Length : std::max<int64_t>(1, note.Length * 9 / 10);
                for (int key : note.Keys)
                    file.Tracks()[tracks[channel]].Note(uint32_t(at + note.Start), uint32_t(sounding),
                                                        channel, key, note.Velocity);
            }
        }
        at += it->Length();
        // The limit is 18000 beats, an hour at the top tempo of 300. It also keeps the running
        // position far below what the 32-bit ticks can hold.
        if (at > int64_t(KTicks) * 300 * 60) Fail(formLine, QStringLiteral("longer than an hour"));
    }
    // All tracks, the conductor's too, end where the form ends, so closing rests count and a
    // channel without notes is as long as the others.
    for (auto& t : file.Tracks())
        t.End(uint32_t(at));
    return file;
}
