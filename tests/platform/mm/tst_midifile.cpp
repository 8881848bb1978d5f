// The MIDI reader: what it takes from good files (times, tempo, time code, the RMID wrapper), and a
// clear refusal for every kind of damaged file, never a read past the end.
#include "midi/midiwriter.h"
#include "platform/mm/midifile.h"

#include <QTest>

// Builds small MIDI files byte by byte, runs them through ReadMidiSong and checks either the
// decoded song or the kind of EMidiError thrown. Header and Track put correct framing around raw
// bodies, so a damaged case differs from a sound file only where the test wants it to. The tempo
// test takes its bytes from TMidiFile instead, and so checks writer and reader against each other.
// Refusals form a table: refused_data fills the rows and Qt Test calls refused once for each.
Q_DECLARE_METATYPE(TMidiError)

namespace {
QByteArray Header(int format, int tracks, int division) {
    // The explicit length keeps the embedded zeros; without it the array would end after "MThd".
    QByteArray h("MThd\0\0\0\6", 8);
    // Each field is 16 bits, high byte first: division 0xE728 becomes E7 28.
    for (int v : {format, tracks, division})
        h.append(char(v >> 8)).append(char(v & 0xFF));
    return h;
}
// The length covers the body alone, and no end-of-track event is added: callers append KEnd, or
// leave it out on purpose.
QByteArray Track(const QByteArray& body) {
    const uint32_t n = uint32_t(body.size());
    QByteArray c("MTrk");
    for (int i = 3; i >= 0; --i)
        c.append(char(n >> (8 * i)));
    return c + body;
}
const QByteArray KEnd("\x00\xFF\x2F\x00", 4);
} // namespace

class TestMidiFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two tracks at 480 ticks a quarter: 120 a minute, then 60 a minute from tick 960.
    void timesFollowTempo() {
        TMidiFile file(480);
        TMidiTrack& conductor = file.AddTrack();
        conductor.Tempo(0, 500000);
        conductor.Tempo(960, 1000000);
        TMidiTrack& t = file.AddTrack();
        t.Program(0, 2, 73);
        t.Note(480, 480, 2, 72, 90);
        t.Note(1440, 480, 2, 74, 90); // 1 s, then one quarter at 60 a minute
        t.End(1920);
        const TMidiSong song = ReadMidiSong(file.Bytes());
        // One program change, two note-ons and two note-offs; the tempo changes shape the times
        // but are not listed as events.
        QCOMPARE(song.Events.size(), size_t(5));
        QCOMPARE(song.Events[0].Status, uint8_t(0xC2));
        QCOMPARE(song.Events[1].Micros, 500000);
        QCOMPARE(song.Events[2].Micros, 1000000); // note-off of the first note
        QCOMPARE(song.Events[3].Micros, 2000000); // after the tempo change
        QCOMPARE(song.Events[3].Data1, uint8_t(74));
        QCOMPARE(song.EndTicks, 1920);
        // The first 960 ticks at 500000 microseconds a quarter take 1 s, the other 960 at 1000000
        // take 2 s.
        QCOMPARE(song.EndMicros, 3000000);
    }

    void runningStatusTimeCodeAndWrapper() {
        // 25 frames of 40 ticks: 1000 ticks a second. Running status carries the second note.
        const QByteArray body =
            QByteArray("\x00\x90\x3C\x40\x83\x60\x3E\x40\x00\xFF\x51\x03\x0F\x42\x40", 15) +
            QByteArray("\x87\x68\x80\x3C\x00", 5) + KEnd;
        // The high byte E7 is -25 as a signed byte, which marks time code at 25 frames; the low
        // byte 28 is 40 ticks a frame.
        const QByteArray smf = Header(0, 1, 0xE728) + Track(body);
        TMidiSong song = ReadMidiSong(smf);
        QCOMPARE(song.Events.size(), size_t(3));
        QCOMPARE(song.Events[1].Micros, 480000); // tick 480; tempo events do not count under time code
        QCOMPARE(song.Events[1].Data1, uint8_t(0x3E));
        // The delta 87 68 is 7 * 128 + 104 = 1000 ticks, so the note-off falls at 480 + 1000 =
        // 1480 ticks of 1 ms.
        QCOMPARE(song.EndMicros, 1480000);

        // The outer RIFF size stays zero, yet the song must still be read, so the reader may not
        // depend on it.
        QByteArray riff("RIFF\0\0\0\0RMIDdata", 16);
        const uint32_t n = uint32_t(smf.size());
        // RIFF sizes are stored low byte first, unlike the lengths inside the MIDI data.
        for (int i = 0; i < 4; ++i)
            riff.append(char(n >> (8 * i)));
        riff += smf;
        song = ReadMidiSong(riff);
        QCOMPARE(song.EndMicros, 1480000);
    }

    void lenientWhereHarmless() {
        // No end-of-track event, an unknown chunk before the track, padding after the end-of-track.
        const QByteArray odd = Header(1, 1, 96) + QByteArray("XFIH\0\0\0\2ab", 10) +
                               Track(QByteArray("\x00\x90\x3C\x40\x60\x80\x3C\x00", 8));
        QCOMPARE(ReadMidiSong(odd).EndTicks, 96);
        // Read as an event, the padding would be a delta of 0 and then a data byte with no status,
        // which is refused elsewhere.
        const QByteArray padded = Header(0, 1, 96) + Track(QByteArray("\x60\xFF\x2F\x00\x00\x00", 6));
        QCOMPARE(ReadMidiSong(padded).EndTicks, 96);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TMidiError>("kind");
        const QByteArray good = Header(0, 1, 96) + Track(QByteArray("\x00\x90\x3C\x40", 4) + KEnd);
        QTest::newRow("empty") << QByteArray() << TMidiError::NotMidi;
        QTest::newRow("text") << QByteArray("this is not music, just a text file\n") << TMidiError::NotMidi;
        QTest::newRow("header only") << good.left(14) << TMidiError::Corrupt;
        // The chunk still claims 8 bytes but only 5 remain.
        QTest::newRow("cut in a track") << good.left(good.size() - 3) << TMidiError::Corrupt;
        QTest::newRow("cut in the header") << good.left(12) << TMidiError::NotMidi;
        // All 14 bytes are present, but the declared length of 4 is too small for the three
        // fields.
        QTest::newRow("short header") << QByteArray("MThd\0\0\0\4\0\0\0\1\0\x60", 14) << TMidiError::Corrupt;
        QTest::newRow("fewer tracks") << Header(1, 2, 96) + Track(KEnd) << TMidiError::Corrupt;
        QTest::newRow("no tracks") << Header(1, 0, 96) << TMidiError::Corrupt;
        QTest::newRow("type 2") << Header(2, 1, 96) + Track(KEnd) << TMidiError::Unsupported;
        QTest::newRow("division 0") << Header(0, 1, 0) + Track(KEnd) << TMidiError::Corrupt;
        // E0 is -32, and 32 is not a time code frame rate.
        QTest::newRow("bad frame rate") << Header(0, 1, 0xE028) + Track(KEnd) << TMidiError::Corrupt;
        // Four bytes with the continuation bit set exceed the four-byte limit of a variable-length
        // number.
        QTest::newRow("long number") << Header(0, 1, 96) + Track(QByteArray("\xFF\xFF\xFF\xFF\x00", 5) + KEnd)
                                     << TMidiError::Corrupt;
        QTest::newRow("no running status")
            << Header(0, 1, 96) + Track(QByteArray("\x00\x3C\x40", 3) + KEnd) << TMidiError::Corrupt;
        QTest::newRow("status as data")
            << Header(0, 1, 96) + Track(QByteArray("\x00\x90\x3C\x90", 4) + KEnd) << TMidiError::Corrupt;
        QTest::newRow("meta past end")
            << Header(0, 1, 96) + Track(QByteArray("\x00\xFF\x01\x7F\x41", 5)) << TMidiError::Corrupt;
        QTest::newRow("sysex past end")
            << Header(0, 1, 96) + Track(QByteArray("\x00\xF0\x05\x7E", 4)) << TMidiError::Corrupt;
        QTest::newRow("bad tempo") << Header(0, 1, 96) +
                                          Track(QByteArray("\x00\xFF\x51\x02\x07\xA1", 6) + KEnd)
                                   << TMidiError::Corrupt;
        QTest::newRow("system message")
            << Header(0, 1, 96) + Track(QByteArray("\x00\xF2\x00\x00", 4) + KEnd) << TMidiError::Corrupt;
        // A length of 0x7FFFFFFF added to a position overflows a signed 32-bit number, so a bounds
        // check must not rely on that sum.
        QTest::newRow("huge chunk length")
            << Header(0, 1, 96) + QByteArray("MTrk\x7F\xFF\xFF\xFF\x00", 9) << TMidiError::Corrupt;
        QTest::newRow("RMID without data") << QByteArray("RIFF\4\0\0\0RMID", 12) << TMidiError::NotMidi;
        // Ten thousand years at the slowest tempo.
        QTest::newRow("endless") << Header(0, 1, 1) +
                                        Track(QByteArray("\x00\xFF\x51\x03\xFF\xFF\xFF", 7) +
                                              QByteArray("\xFF\xFF\xFF\x7F\x80\x3C\x00", 7).repeated(10) +
                                              KEnd)
                                 << TMidiError::Corrupt;
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(TMidiError, kind);
        // QFAIL records the failure and returns without throwing an EMidiError, so the catch
        // cannot mistake it for a refusal.
        try {
            ReadMidiSong(bytes);
            QFAIL("read without an error");
        } catch (const EMidiError& e) {
            QCOMPARE(e.Kind(), kind);
        }
    }
};

QTEST_GUILESS_MAIN(TestMidiFile)
#include "tst_midifile.moc"
