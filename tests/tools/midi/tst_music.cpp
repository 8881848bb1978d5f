// The score notation of the sample disc's music, and the music subcommand on the real scores: four
// pentatonic pieces of a minute or two that FluidSynth reads as we do, and a 16-bit chime.
#include "kestrova-disc/command.h"
#include "midi/musicscore.h"
#include "platform/errors/exception.h"
#include "platform/mm/midifile.h"
#include "platform/mm/wavefile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fluidsynth.h>
#include <set>

namespace {
// "key@start+length!velocity" for every note-on of `channel`, ticks read back through the MIDI reader
// at 120 a minute (one tick is 1/480 of half a second).
QStringList Notes(const TMidiFile& file, int channel) {
    // The score is checked by way of the bytes it is written to, so the tests cover the MIDI
    // writer along with the score reader.
    const TMidiSong song = ReadMidiSong(file.Bytes());
    QStringList out;
    for (size_t i = 0; i < song.Events.size(); ++i) {
        const TMidiEvent& e = song.Events[i];
        // In MIDI a note-on with velocity 0 means note-off, so it starts no note here.
        if (e.Status != (0x90 | channel) || !e.Data2) continue;
        // -1 stands for an end not found yet. The next 0x80 event of the same key ends the note;
        // without one the length comes out zero or negative and matches no expected string.
        int64_t end = -1;
        for (size_t j = i + 1; j < song.Events.size() && end < 0; ++j)
            if (song.Events[j].Status == (0x80 | channel) && song.Events[j].Data1 == e.Data1)
                end = song.Events[j].Micros;
        // 450000 microseconds give 450000 * 480 / 500000 = 432 ticks. The division drops
        // fractions, but 12 ticks are exactly 12500 microseconds, so multiples of 12, as all the
        // expected values are, come back exact.
        const auto ticks = [](int64_t micros) { return micros * 480 / 500000; };
        out << QString("%1@%2+%3!%4")
                   .arg(e.Data1)
                   .arg(ticks(e.Micros))
                   .arg(ticks(end - e.Micros))
                   .arg(e.Data2);
    }
    return out;
}
} // namespace

// Qt Test runs the private slots in the order they stand; a slot ending in _data fills the table
// over which its namesake then runs once a row.
class TestMusic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // FluidSynth reads the files here without a soundfont, and would say so for every program.
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    }
    void notation_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("expected");
        // A note takes one beat and velocity 90 until told otherwise, and sounds for 90 % of its
        // length: 480 ticks give 432. e4 keeps the half beat of d4, so it starts at 720 and sounds
        // 216; the rest sets the length too, so f#4 at 1440 is a whole beat again.
        QTest::newRow("names, lengths that stay")
            << "c4 d4:0.5 e4 r:1 f#4"
            << QStringList{"60@0+432!90", "62@480+216!90", "64@720+216!90", "66@1440+432!90"};
        // The length after the chord holds for both its keys and stays for what follows: two beats
        // are 960 ticks, 864 of them sounding. The bar line takes no time, bb2 is key 46, and a
        // bare number is the key itself.
        QTest::newRow("chord, loudness, numbers")
            << "!100 a3+e4:2 | bb2 61"
            << QStringList{"57@0+864!100", "64@0+864!100", "46@960+864!100", "61@1920+864!100"};
        // The notes behind the name take over the running half beat, so one pass lasts 3 * 240 =
        // 720 ticks and the second starts there.
        QTest::newRow("repeat and name")
            << "(c4:0.5 $up)*2" << QStringList{"60@0+216!90",   "62@240+216!90", "64@480+216!90",
                                               "60@720+216!90", "62@960+216!90", "64@1200+216!90"};
        // The minus belongs to the octave: c4 is key 60, and five octaves lower is key 0. Four
        // beats are 1920 ticks, 90 % of which is 1728.
        QTest::newRow("octave below 0") << "c-1:4" << QStringList{"0@0+1728!90"};
    }
    void notation() {
        QFETCH(QString, notes);
        QFETCH(QStringList, expected);
        // The tempo must stay 120, the rate at which Notes turns time back into ticks.
        const QString score = "tempo 120\nchannel 0 program 1\nlet up = d4 e4\nsection A\n0: " + notes +
                              "  # a comment\nform A\n";
        QCOMPARE(Notes(ReadScore(score), 0), expected);
    }

    void sectionsInForm() {
        // Both channels fill their sections equally, two beats in A and one in B, as the reader
        // demands. The second A therefore starts at 960 + 480 = 1440 ticks.
        const TMidiFile file = ReadScore("tempo 120\nchannel 0\nchannel 9\nsection A\n0: c4:2\n9: 37:1 38\n"
                                         "section B\n0: d4:1\n9: 42:1\nform A B A\n");
        QCOMPARE(Notes(file, 0), (QStringList{"60@0+864!90", "62@960+432!90", "60@1440+864!90"}));
        // A drum stroke of one beat keeps its full 480 ticks, where a note on channel 0 would
        // sound for 432.
        QCOMPARE(Notes(file, 9).first(), QStringLiteral("37@0+480!90")); // drums: as written
        const TMidiSong song = ReadMidiSong(file.Bytes());
        QCOMPARE(song.EndMicros, 2500000); // 2 + 1 + 2 beats at 120 a minute
    }

    void errors_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("message");
        const QString head = "tempo 90\nscale c d e g a\nchannel 0\nsection A\n";
        QTest::newRow("out of the scale") << head + "0: c4 f4\nform A"
                                          << "line 5: \"f4\" is not in the scale";
        QTest::newRow("not a note") << head + "0: c4 h4\nform A"
                                    << "line 5: not a note: \"h4\"";
        QTest::newRow("bad length") << head + "0: c4:0\nform A"
                                    << "line 5: not a length in beats: \"c4:0\"";
        // 0.3333 * 480 is 159.984, not a whole number of ticks.
        QTest::newRow("odd length") << head + "0: c4:0.3333\nform A"
                                    << "line 5: not a length in beats: \"c4:0.3333\"";
        QTest::newRow("undeclared channel") << head + "3: c4\nform A"
                                            << "line 5: channel 3 is not declared";
        QTest::newRow("open repeat") << head + "0: (c4 d4\nform A"
                                     << "line 5: \"(\" without \")\"";
        QTest::newRow("stray close") << head + "0: c4)*2\nform A"
                                     << "line 5: \")\" without \"(\"";
        QTest::newRow("unknown name") << head + "0: $x\nform A"
                                      << "line 5: no name \"x\"";
        QTest::newRow("unknown section") << head + "0: c4\nform A B"
                                         << "line 6: no section \"B\"";
        QTest::newRow("unequal parts") << "tempo 90\nchannel 0\nchannel 1\nsection A\n0: c4:2\n1: d4\nform A"
                                       << "line 7: in section \"A\" channel 1 lasts 1 beats, the section 2";
        // A missing tempo shows at the form line, after sections and notes have been accepted.
        QTest::newRow("no tempo") << "channel 0\nsection A\n0: c4\nform A"
                                  << "line 4: no tempo";
        QTest::newRow("notes first") << "tempo 90\nchannel 0\n0: c4\nform A"
                                     << "line 3: notes before the first section";
        QTest::newRow("unknown line") << head + "0: c4\nfrom A"
                                      << "line 6: cannot read \"from A\"";
        // Three nested repeats make 64 * 64 * 64 = 262144 notes out of one short line.
        QTest::newRow("endless") << head + "0: ((((c4:64)*64)*64)*64)\nform A"
                                 << "line 5: too many notes";
    }
    void errors() {
        QFETCH(QString, score);
        QFETCH(QString, message);
        try {
            ReadScore(score);
            QFAIL("read without an error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), message);
        }
    }

    void sampleDiscMusic() {
        QTemporaryDir out;
        // With the output folder alone the command takes its default scores; missingScores passes
        // a score folder as second argument.
        QCOMPARE(MusicCommand({out.path()}), 0);

        for (const char* name : {"first.mid", "Splash.mid", "main.mid", "end.mid"}) {
            QFile f(out.filePath(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            const QByteArray bytes = f.readAll();
            const TMidiSong song = ReadMidiSong(bytes);
            QVERIFY2(song.EndMicros >= 60000000 && song.EndMicros <= 130000000,
                     qPrintable(QString("%1: %2 s").arg(name).arg(song.EndMicros / 1e6)));
            std::set<int> classes;
            int notes = 0;
            // Channel 9 is left out because its key numbers choose drums, not pitches.
            for (const TMidiEvent& e : song.Events)
                if ((e.Status & 0xF0) == 0x90 && (e.Status & 0x0F) != 9 && e.Data2) {
                    // The remainder drops the octave: keys 60 and 72 both count as 0.
                    classes.insert(e.Data1 % 12);
                    ++notes;
                }
            QVERIFY2(classes.size() == 5, name); // pentatonic
            QVERIFY(notes > 200);

            // FluidSynth's own reader finds the same end.
            fluid_settings_t* s = new_fluid_settings();
            fluid_settings_setint(s, "synth.lock-memory", 0);
            // The player's clock now advances with the audio rendered, not with real time, so the
            // result does not depend on the machine's speed.
            fluid_settings_setstr(s, "player.timing-source", "sample");
            fluid_settings_setstr(s, "audio.file.name", qPrintable(out.filePath("x.wav")));
            fluid_synth_t* synth = new_fluid_synth(s);
            fluid_player_t* player = new_fluid_player(synth);
            fluid_player_add_mem(player, bytes.constData(), size_t(bytes.size()));
            fluid_file_renderer_t* renderer = new_fluid_file_renderer(synth);
            fluid_player_play(player);
            // The player loads its queued file once its clock runs, so a few blocks must be
            // rendered before the total is known; there is no need to play the piece through.
            for (int i = 0; i < 4; ++i)
                fluid_file_renderer_process_block(renderer);
            QCOMPARE(int64_t(fluid_player_get_total_ticks(player)), song.EndTicks);
            // Taken down in reverse order of making, as the renderer and the player use the synth
            // and the synth uses the settings.
            delete_fluid_file_renderer(renderer);
            delete_fluid_player(player);
            delete_fluid_synth(synth);
            delete_fluid_settings(s);
        }

        QFile chime(out.filePath("chimes.wav"));
        QVERIFY(chime.open(QIODevice::ReadOnly));
        const QByteArray wav = chime.readAll();
        // The length is given because the second byte is NUL, at which a plain literal would end.
        QCOMPARE(wav.mid(20, 2), QByteArray("\1\0", 2));  // PCM
        // \20 is octal, 16 in decimal, low byte first.
        QCOMPARE(wav.mid(34, 2), QByteArray("\20\0", 2)); // 16 bits
        QVERIFY(ReadWaveSound(wav, 44100).has_value());
        QProcess sox;
        // With -n sox writes no sound file; stat prints its figures to standard error, which is
        // why that stream is read below.
        sox.start("sox", {out.filePath("chimes.wav"), "-n", "stat"});
        QVERIFY(sox.waitForFinished(10000));
        const QString stat = QString::fromLocal8Bit(sox.readAllStandardError());
        // Gives the number after the colon on the line where the key stands. A missing key gives
        // -1, which fails both checks below.
        const auto value = [&](const QString& key) {
            const int at = stat.indexOf(key);
            return at < 0
                       ? -1.0
                       : stat.mid(at + key.size()).section(u'\n', 0, 0).section(u':', 1).trimmed().toDouble();
        };
        QVERIFY(std::fabs(value("Length (seconds)") - 0.9) < 0.01);
        QVERIFY(value("Maximum amplitude") > 0.6);
    }

    void missingScores() {
        QTemporaryDir out, empty;
        QVERIFY_THROWS_EXCEPTION(Exception, MusicCommand({out.path(), empty.path()}));
    }
};

QTEST_GUILESS_MAIN(TestMusic)
#include "tst_music.moc"
