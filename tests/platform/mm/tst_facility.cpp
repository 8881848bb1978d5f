// The media facility on FluidSynth, rendered offline: real MIDI through the real synthesiser, with
// the position advancing only as audio is rendered, so the musical end and the replay are exact.
#include "musicfixture.h"

#include "music/mci.h"
#include "platform/errors/boxes.h"
#include "platform/mm/fluidfacility.h"
#include "platform/mm/midifile.h"
#include "platform/mm/recordingfacility.h"
#include "platform/mm/wavefile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

// TMciError travels through the data tables below inside a QVariant, which needs the type declared
// to the meta-object system, at global scope and before its first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(TMciError)

class TestFacility : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FStartDir;
    // Built anew by init() and dropped by cleanup(), so no alias or sound carries over from one
    // test or data row to the next.
    std::unique_ptr<TFluidMediaFacility> F;
    // Filled by the handler installed in initTestCase and emptied by init(), so the counts checked
    // below are per test and per data row.
    QList<TMessageBoxCall> FBoxes;

    // The reference is good only as long as F lives; do not keep it beyond the test.
    TSoundEngine& Engine() { return *F->Engine(); }
    // The result of mciSendString is dropped: a command that fails shows up as an empty reply and
    // raises no box, so a status query can't disturb the counts in FBoxes.
    QString Reply(const QString& command) {
        QString reply;
        mciSendString(command, &reply, 128);
        return reply;
    }
    // Renders until the alias no longer plays; the frames it took.
    int64_t RenderToEnd(const QString& alias, TAudio& audio, int64_t limit) {
        // The mode is asked before each block, so an alias that isn't playing costs no frames, and
        // the count overshoots the true end by less than one block. The limit stops the loop if
        // the song never ends; it too is passed by up to a block.
        int64_t frames = 0;
        while (Reply("status " + alias + " mode") == u"playing" && frames < limit) {
            audio.Render(Engine(), 512);
            frames += 512;
        }
        return frames;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        FStartDir = QDir::currentPath();
        // The tests name their files relatively, so they all depend on this directory being
        // current.
        QVERIFY(QDir::setCurrent(FDir.path()));
        // One copy serves all the tests, and many of them rely on its length of 3000 ms: 6
        // quarters of half a second. A test that needs another tune should write it under another
        // name.
        WriteFile("tune.mid", TuneBytes(6)); // three seconds
        // The handler captures this, so cleanupTestCase has to take it out again. It answers Ok at
        // once, so no test waits for a dialog.
        SetMessageBoxHandler([this](const TMessageBoxCall& call) {
            FBoxes << call;
            return TMsgResult::Ok;
        });
    }
    void cleanupTestCase() {
        // Back out first: FDir removes its directory when the test object is destroyed, and that
        // should not be the current one by then.
        QDir::setCurrent(FStartDir);
        SetMessageBoxHandler(nullptr);
    }
    void init() {
        // Qt Test calls init() before each test function and again before each row of a
        // data-driven one.
        F = std::make_unique<TFluidMediaFacility>(TFluidMediaFacility::TOutput::Offline);
        SetMediaFacility(F.get());
        FBoxes.clear();
        QCOMPARE(waveOutGetNumDevs(), 1u);
    }
    void cleanup() {
        // The global pointer doesn't own the facility, so it is cleared before the object behind
        // it is destroyed.
        SetMediaFacility(nullptr);
        F.reset();
    }

    // Three seconds of music: heard, as long as the file, "stopped" at its musical end while the last
    // notes still fade.
    void playsToTheMusicalEnd() {
        QVERIFY(mciExecute("open tune.mid alias tune"));
        QCOMPARE(Reply("status tune length"), QStringLiteral("3000"));
        QCOMPARE(Reply("status tune mode"), QStringLiteral("stopped"));
        QVERIFY(mciExecute("play tune"));
        TAudio audio;
        const int64_t frames = RenderToEnd("tune", audio, 10 * 44100);
        // 3 * 44100 = 132300 frames, and RenderToEnd counts whole blocks of 512: 258 blocks are
        // 132096, too few, so the expected answer is 259 blocks, or 132608.
        QVERIFY2(frames >= 3 * 44100 && frames < 3 * 44100 + 512, qPrintable(QString::number(frames)));
        // The 132608 frames rendered would be 3007 ms; the position reads 3000 because it stays at
        // the musical end instead of counting on through the fade.
        QCOMPARE(Reply("status tune position"), QStringLiteral("3000"));
        // This half second also goes into the saved file and makes its length about 3.5 seconds,
        // which is what sox is asked to confirm below.
        audio.Render(Engine(), 44100 / 2);
        QVERIFY(audio.Peak(size_t(frames)) > 0.0f); // the fade-out is still heard after "stopped"
        QVERIFY(FBoxes.isEmpty());

        const QString wav = FDir.filePath("tune.wav");
        SaveWave16(wav, audio.Left, audio.Right, 44100);
        const auto stat = SoxStat({wav});
        // SoxStat gives an empty table when sox can't be run or doesn't finish. Without this check
        // value() would return 0 and the failure would look like a silent file.
        QVERIFY2(!stat.isEmpty(), "sox did not run");
        QVERIFY(std::fabs(stat.value("Length (seconds)") - 3.5) < 0.02);
        QVERIFY2(stat.value("RMS amplitude") > 0.01,
                 qPrintable(QString::number(stat.value("RMS amplitude"))));
        QVERIFY(stat.value("Maximum amplitude") > 0.1);
    }

    // FluidSynth's own MIDI player, a reader independent of ours, takes our writer's file the same way.
    void writerAgreesWithFluidSynth() {
        const QByteArray bytes = TuneBytes(6);
        fluid_settings_t* s = new_fluid_settings();
        fluid_settings_setint(s, "synth.lock-memory", 0);
        // The player's clock follows the samples rendered instead of the system timer, so its
        // progress doesn't depend on how fast the test runs.
        fluid_settings_setstr(s, "player.timing-source", "sample");
        fluid_settings_setstr(s, "audio.file.name", qPrintable(FDir.filePath("fluid.wav")));
        fluid_synth_t* synth = new_fluid_synth(s);
        fluid_player_t* player = new_fluid_player(synth);
        QCOMPARE(fluid_player_add_mem(player, bytes.constData(), size_t(bytes.size())), FLUID_OK);
        fluid_file_renderer_t* renderer = new_fluid_file_renderer(synth);
        QVERIFY(renderer);
        fluid_player_play(player);
        // Twenty blocks are only a small part of the three seconds, so the player must still
        // report itself playing below.
        for (int i = 0; i < 20; ++i)
            fluid_file_renderer_process_block(renderer);
        // The track ends at 6 * 480 = 2880 ticks, and both readers have to arrive at the same
        // number.
        QCOMPARE(fluid_player_get_total_ticks(player), int(ReadMidiSong(bytes).EndTicks));
        QCOMPARE(fluid_player_get_status(player), int(FLUID_PLAYER_PLAYING));
        // Deleted in the reverse order of creation: the renderer and the player use the synth, and
        // the synth uses the settings.
        delete_fluid_file_renderer(renderer);
        delete_fluid_player(player);
        delete_fluid_synth(synth);
        delete_fluid_settings(s);
    }

    // The browser's looping player on the real facility: at the end the next tick replays from the
    // beginning, and the music is heard again.
    void loopingPlayerRestarts() {
        // The player isn't given a facility; its commands reach the one that init() made current.
        TMCI player;
        player.PlayFile("tune.mid", "kmain");
        QCOMPARE(player.FLength, 3000);
        player.SetLoop(true);
        TAudio audio;
        audio.Render(Engine(), 44100);
        player.LoopTick(); // still playing: nothing happens
        // Exactly one second has been rendered, so a tick that had wrongly restarted the tune
        // would show here as position 0.
        QCOMPARE(Reply("status kmain position"), QStringLiteral("1000"));
        RenderToEnd("kmain", audio, 10 * 44100);
        audio.Render(Engine(), 44100 / 2); // the timer's tick comes up to a second later
        player.LoopTick();
        QCOMPARE(Reply("status kmain mode"), QStringLiteral("playing"));
        // Nothing has been rendered since the tick, so a replay from the beginning stands at
        // exactly 0.
        QCOMPARE(Reply("status kmain position"), QStringLiteral("0"));
        // Peak() is taken from this frame on, or the first playing would satisfy it.
        const size_t restart = audio.Frames();
        audio.Render(Engine(), 44100 / 2);
        QVERIFY(audio.Peak(restart) > 0.05f);
        player.CloseAlias("kmain");
        // The alias is gone, so the query fails and Reply() comes back empty.
        QCOMPARE(Reply("status kmain mode"), QString());
        QVERIFY(FBoxes.isEmpty());
    }

    // Nothing to hear for a while: the output closes, and not in the looping player's gap; the next
    // play or sound opens it again and is heard from its first block.
    void outputClosesWhenIdle() {
        const auto renderFor = [this](TAudio& audio, double seconds) {
            // Rounds up to whole blocks: one second becomes 87 blocks, or 44544 frames.
            for (int64_t n = 0; n < int64_t(seconds * 44100); n += 512) {
                audio.Render(Engine(), 512);
                QCoreApplication::processEvents(); // where the output's idle call arrives
            }
        };
        QVERIFY(mciExecute("open tune.mid alias tune"));
        QVERIFY(mciExecute("play tune"));
        TAudio audio;
        RenderToEnd("tune", audio, 10 * 44100);
        renderFor(audio, 1.0); // the fade and a replay's wait
        QVERIFY(F->OutputOpen());
        // The tune has already ended; pausing it is still accepted and shows no box.
        QVERIFY(mciExecute("pause tune"));
        // The wait goes 1.5 seconds past the idle limit, so the check after it fails only if the
        // output stays open well beyond its time.
        renderFor(audio, TFluidMediaFacility::KIdleSeconds + 1.5);
        QVERIFY(!F->OutputOpen());
        QVERIFY(mciExecute("play tune from 0"));
        // No event is processed between the command and this check: play itself has to open the
        // output, not a later call from the event loop.
        QVERIFY(F->OutputOpen());
        size_t at = audio.Frames();
        audio.Render(Engine(), 4410);
        QVERIFY(audio.Peak(at) > 0.05f);
        // 4410 frames are 100 ms, so the position counted from the very first frame after the
        // output opened again.
        QCOMPARE(Reply("status tune position"), QStringLiteral("100"));
        // Paused, the output closes too; resumed, it opens again.
        QVERIFY(mciExecute("pause tune"));
        renderFor(audio, TFluidMediaFacility::KIdleSeconds + 1.5);
        QVERIFY(!F->OutputOpen());
        QVERIFY(mciExecute("resume tune"));
        QVERIFY(F->OutputOpen());
        // The tune resumes at 100 ms and reaches about 2100 of its 3000 ms, so it is still playing
        // and the output must not close.
        renderFor(audio, 2.0);
        QVERIFY(F->OutputOpen());
        QVERIFY(mciExecute("close tune"));
        renderFor(audio, TFluidMediaFacility::KIdleSeconds + 1.5);
        QVERIFY(!F->OutputOpen());
        WriteFile("Chimes.WAV", ToneWave(880, 0.5, 0.5f));
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        QVERIFY(F->OutputOpen());
        // The 512 frames hold about ten periods of the 880 Hz tone, enough to reach its full
        // amplitude of 0.5 within the first block.
        at = audio.Frames();
        audio.Render(Engine(), 512);
        QVERIFY(std::fabs(audio.Peak(at) - 0.5f) < 0.02f);
        // The directory outlasts this test, and later tests play a sound of the same name.
        QVERIFY(QFile::remove("Chimes.WAV"));
        QVERIFY(FBoxes.isEmpty());
    }

    // Songs keep separate positions while being mixed: b starts one second after a and stays one
    // second behind, and closing a leaves b playing and heard.
    void severalAliases() {
        WriteFile("long.mid", TuneBytes(20));
        QVERIFY(mciExecute("open tune.mid alias a"));
        QVERIFY(mciExecute("open long.mid alias b"));
        QVERIFY(mciExecute("play a"));
        TAudio audio;
        audio.Render(Engine(), 44100);
        QCOMPARE(Reply("status a mode"), QStringLiteral("playing"));
        QCOMPARE(Reply("status b mode"), QStringLiteral("stopped"));
        QVERIFY(mciExecute("play b"));
        audio.Render(Engine(), 44100);
        QCOMPARE(Reply("status a position"), QStringLiteral("2000"));
        QCOMPARE(Reply("status b position"), QStringLiteral("1000"));
        QVERIFY(mciExecute("close a"));
        const size_t at = audio.Frames();
        audio.Render(Engine(), 44100);
        QCOMPARE(Reply("status b mode"), QStringLiteral("playing"));
        QVERIFY(audio.Peak(at) > 0.05f);
        // Every slot taken: the next open is refused with a box.
        for (int i = 1; i < TSoundEngine::KSongSlots; ++i)
            QVERIFY(mciExecute(QString("open tune.mid alias s%1").arg(i)));
        // b still holds a slot and the loop above starts at 1, so exactly KSongSlots songs are
        // open here. A song takes its slot when it is opened, whether or not it is ever played.
        QVERIFY(!mciExecute("open tune.mid alias one_too_many"));
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, MciErrorText(TMciError::TooManyOpen));
        // Has to free all the slots, or the open that follows would be refused like the one above.
        QVERIFY(mciExecute("close all"));
        QVERIFY(mciExecute("open tune.mid alias a"));
    }

    // Names are found without regard to case, relative ones under the current directory.
    void namesInAnyCase() {
        QVERIFY(QDir().mkpath("Music"));
        WriteFile("Music/Splash.MID", TuneBytes(2));
        QVERIFY(mciExecute("open music/splash.mid alias x"));
        // An absolute path is matched without regard to case too, in its folder as well as its
        // file name. The quotes keep the path one word even if it contains spaces.
        QVERIFY(mciExecute(QString("open \"%1\" alias y").arg(FDir.filePath("MUSIC/SPLASH.mid"))));
        // Backslashes are taken as separators between folders.
        QVERIFY(mciExecute("open Music\\Splash.mid alias z"));
        QCOMPARE(Reply("status X length"), QStringLiteral("1000")); // aliases in any case too
    }

    // The rows form one script: each relies on the state left by those before it. commands() knows
    // the first and last rows by their tags, so when rows are added, "1" must stay first and the
    // tag of the last row must match the one tested there.
    void commands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<TMciError>("error");
        QTest::addColumn<QString>("reply");
        const TMciError ok = TMciError::None;
        // Run in order on one facility.
        QTest::newRow("1") << "open tune.mid alias t wait" << ok << "";
        // Aliases are compared without regard to case, so T collides with t.
        QTest::newRow("2") << "open tune.mid alias T" << TMciError::DuplicateAlias << "";
        QTest::newRow("3") << "status t ready" << ok << "true";
        QTest::newRow("4") << "play t from 2500 notify" << ok << "";
        // Nothing is rendered between the rows, so positions are exactly those the commands set.
        QTest::newRow("5") << "status t position" << ok << "2500";
        QTest::newRow("6") << "pause t" << ok << "";
        QTest::newRow("7") << "status t mode" << ok << "paused";
        QTest::newRow("8") << "resume t" << ok << "";
        QTest::newRow("9") << "status t mode" << ok << "playing";
        QTest::newRow("10") << "stop t" << ok << "";
        QTest::newRow("11") << "status t mode" << ok << "stopped";
        QTest::newRow("12") << "seek t to end" << ok << "";
        QTest::newRow("13") << "status t position" << ok << "3000";
        QTest::newRow("14") << "seek t to 1200" << ok << "";
        QTest::newRow("15") << "status t position" << ok << "1200";
        // One millisecond past the length. The end itself, 3000, is a valid position, as the seek
        // in row 12 shows.
        QTest::newRow("16") << "play t from 3001" << TMciError::OutOfRange << "";
        // A minus sign makes the number malformed; it isn't read as a negative position that is
        // out of range.
        QTest::newRow("17") << "play t from -1" << TMciError::BadInteger << "";
        QTest::newRow("18") << "play t from" << TMciError::MissingParameter << "";
        QTest::newRow("19") << "play t twice" << TMciError::UnrecognizedKeyword << "";
        QTest::newRow("20") << "status t" << TMciError::MissingParameter << "";
        QTest::newRow("21") << "status t colour" << TMciError::UnrecognizedKeyword << "";
        QTest::newRow("22") << "play nobody" << TMciError::DeviceNotOpen << "";
        QTest::newRow("23") << "record t" << TMciError::UnrecognizedCommand << "";
        QTest::newRow("24") << "" << TMciError::UnrecognizedCommand << "";
        QTest::newRow("25") << "open" << TMciError::MissingParameter << "";
        QTest::newRow("26") << "open tune.mid alias" << TMciError::MissingParameter << "";
        QTest::newRow("27") << "open tune.mid type waveaudio alias w" << TMciError::ExtensionNotFound << "";
        QTest::newRow("28") << "open tune.mid loudly" << TMciError::UnrecognizedKeyword << "";
        // Without an alias the file name becomes the alias, as the next row uses it. The same file
        // is still open as t, which is no conflict.
        QTest::newRow("29") << "open tune.mid" << ok << "";
        QTest::newRow("30") << "status tune.mid length" << ok << "3000";
        QTest::newRow("31") << "close t" << ok << "";
        QTest::newRow("32") << "close t" << TMciError::DeviceNotOpen << "";
        QTest::newRow("33") << "close" << TMciError::MissingParameter << "";
    }
    void commands() {
        // Kept across the rows, unlike F, which init() replaces before each of them. It is never
        // made the current facility: the rows call Run directly, so the error itself can be
        // compared.
        static std::unique_ptr<TFluidMediaFacility> shared;
        if (QByteArray(QTest::currentDataTag()) == "1")
            shared = std::make_unique<TFluidMediaFacility>(TFluidMediaFacility::TOutput::Offline);
        QFETCH(QString, command);
        QFETCH(TMciError, error);
        QFETCH(QString, reply);
        QString text;
        QCOMPARE(shared->Run(command, text), error);
        QCOMPARE(text, reply);
        // Destroyed here with the last row; as a static it would otherwise live until after main
        // has returned.
        if (QByteArray(QTest::currentDataTag()) == "33") shared.reset();
    }

    void sendStringIsSilent() {
        // Old text in the reply has to be cleared by a failing command, so that a caller who
        // ignores the result doesn't take it for an answer.
        QString reply = "stale";
        QVERIFY(mciSendString("open missing.mid alias m", &reply, 128) != 0);
        QVERIFY(reply.isEmpty());
        QVERIFY(mciExecute("open tune.mid alias t"));
        QVERIFY(mciSendString("status t length", &reply, 4) != 0); // "3000" does not fit in 3 + NUL
        QVERIFY(reply.isEmpty());
        // Four digits and the NUL fit exactly in 5.
        QCOMPARE(mciSendString("status t length", &reply, 5), 0);
        QCOMPARE(reply, QStringLiteral("3000"));
        QVERIFY(FBoxes.isEmpty());
    }

    // Bad files through the player: the facility's box for the open and for the play, nothing more,
    // and a clean close error afterwards.
    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TMciError>("error");
        QTest::newRow("missing") << "nothing.mid" << TMciError::FileNotFound;
        QTest::newRow("not MIDI") << "text.mid" << TMciError::InvalidFile;
        QTest::newRow("truncated") << "cut.mid" << TMciError::InvalidFile;
        QTest::newRow("type 2") << "type2.mid" << TMciError::UnsupportedFile;
        QTest::newRow("huge") << "huge.mid" << TMciError::FileTooLarge;
        QTest::newRow("folder") << "folder.mid" << TMciError::FileRead;
        // A readable sound file, refused for its extension.
        QTest::newRow("not a MIDI name") << "tune.wav" << TMciError::ExtensionNotFound;
    }
    void badInput() {
        QFETCH(QString, name);
        QFETCH(TMciError, error);
        WriteFile("text.mid", "这不是音乐。\n");
        // Sixty bytes keep the 14-byte header chunk whole and break off in the track data after
        // it.
        WriteFile("cut.mid", TuneBytes(6).left(60));
        QByteArray type2 = TuneBytes(1);
        // Bytes 8 and 9 of a MIDI file hold its type, high byte first, so this turns the file into
        // type 2 and leaves the rest valid.
        type2[9] = 2;
        WriteFile("type2.mid", type2);
        {
            QFile huge("huge.mid");
            QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // It begins as a valid tune, so only its size can be the reason for refusing it; one
            // byte over the limit must be enough.
            huge.write(TuneBytes(1));
            QVERIFY(huge.resize(TFluidMediaFacility::KMaxMidiBytes + 1)); // sparse: costs no disk
        }
        // The name exists but can't be read as a file, which has to give a different error from a
        // name that isn't found.
        QDir().mkpath("folder.mid");
        WriteFile("tune.wav", ToneWave(440, 0.1, 0.5));

        TMCI player;
        player.PlayFile(name, "bad");
        // PlayFile goes on to play after the open has failed. The first box therefore carries the
        // file's own error and the second says that the alias isn't open.
        QCOMPARE(FBoxes.size(), 2);
        QCOMPARE(FBoxes[0].Kind, TMsgKind::Error);
        QCOMPARE(FBoxes[0].Caption, MciErrorCaption());
        QCOMPARE(FBoxes[0].Text, MciErrorText(error));
        QCOMPARE(FBoxes[1].Text, MciErrorText(TMciError::DeviceNotOpen));
        // The alias is kept although nothing was opened under it, so the ticks and the close below
        // do have a name to work with.
        QCOMPARE(player.FAlias, QStringLiteral("bad"));
        QCOMPARE(player.FLength, 0);
        // With looping on and nothing open, ticks must stay silent; otherwise a bad file would
        // bring up a new box with every tick of the timer.
        player.SetLoop(true);
        for (int i = 0; i < 3; ++i)
            player.LoopTick();
        QCOMPARE(FBoxes.size(), 2);
        player.CloseAlias("bad");
        QCOMPARE(FBoxes.size(), 3);
    }

    // Some rows patch the header of a WAV file in place: the format tag is at byte 20, the block
    // align at 32, the bits per sample at 34, the data length at 40 and the samples start at 44.
    // Numbers are stored low byte first.
    void waveFormats_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("peak");
        QTest::newRow("mono 16-bit 22 kHz") << ToneWave(440, 0.2, 0.5f) << true << 0.5f;
        QTest::newRow("stereo 48 kHz") << ToneWave(440, 0.2, 0.25f, 48000, true) << true << 0.25f;
        QByteArray eight = ToneWave(440, 0.1, 0.5f, 8000);
        // The same as unsigned 8-bit: header fields rewritten, data halved.
        QByteArray pcm8 = eight.left(44);
        // The RIFF size and the byte rate keep their 16-bit values, so the row also shows that the
        // reader doesn't refuse a file over them.
        pcm8[34] = 8;
        pcm8[32] = 1;
        // Keeps the high byte of each sample and moves it from signed to unsigned: silence goes
        // from 0 to 128, and a sample near 0.5 has a high byte of about 64 and becomes 192, which
        // reads back as (192 - 128) / 128 = 0.5.
        for (int i = 44; i + 1 < eight.size(); i += 2)
            pcm8.append(char(uint8_t(int8_t(eight[i + 1]) + 128)));
        // 800 samples now take 800 bytes, half the length the copied header states.
        const uint32_t n = uint32_t(pcm8.size() - 44);
        for (int i = 0; i < 4; ++i)
            pcm8[40 + i] = char(n >> (8 * i));
        QTest::newRow("8-bit") << pcm8 << true << 0.5f;
        // The header still states the full length; the reader is expected to take the samples that
        // are there and not refuse the file.
        QByteArray cut = ToneWave(440, 0.2, 0.5f);
        QTest::newRow("data length past the end") << cut.left(cut.size() / 2) << true << 0.5f;
        // Floating point far out of range, next to its opposite: clipped, never infinite or NaN.
        QByteArray huge = ToneWave(440, 0.01, 0.5f, 44100).left(44);
        huge[20] = 3;  // IEEE float
        huge[34] = 32; // bits
        huge[32] = 4;  // block align
        // Each value fits in a float, whose largest is about 3.4e38, but the step between
        // neighbours, 6e38, doesn't: interpolating before clipping would give infinity.
        const float values[] = {3e38f, -3e38f, 3e38f, -3e38f};
        const QByteArray data(reinterpret_cast<const char*>(values), sizeof values);
        for (int i = 0; i < 4; ++i)
            huge[40 + i] = char(uint32_t(data.size()) >> (8 * i));
        QTest::newRow("float out of range") << huge + data << true << 1.0f;
        QTest::newRow("not RIFF") << QByteArray("ID3\3junk") << false << 0.0f;
        QByteArray adpcm = ToneWave(440, 0.1, 0.5f);
        // Format tag 2 is ADPCM; plain PCM is 1.
        adpcm[20] = 2;
        QTest::newRow("compressed") << adpcm << false << 0.0f;
        // The RIFF header of 12 bytes and the format chunk of 24 make 36, so the file ends just
        // where the data chunk would begin.
        QTest::newRow("no data") << ToneWave(440, 0.1, 0.5f).left(36) << false << 0.0f;
    }
    void waveFormats() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(float, peak);
        const auto sound = ReadWaveSound(bytes, 44100);
        QCOMPARE(sound.has_value(), ok);
        if (!ok) return;
        float p = 0;
        for (float v : sound->Left) {
            // Checked for each sample because the peak would hide a NaN: std::max(p, NaN) returns
            // p.
            QVERIFY(std::isfinite(v));
            p = std::max(p, std::fabs(v));
        }
        // The tolerance leaves room for resampling to 44100 and for 8-bit steps of 1/128, about
        // 0.008.
        QVERIFY2(std::fabs(p - peak) < 0.02f, qPrintable(QString::number(p)));
        // Mono files too must fill both channels.
        QCOMPARE(sound->Left.size(), sound->Right.size());
    }

    // The chime: found by bare name in the current directory, then in the sound folders; else the
    // default sound, unless asked not to; a new sound cuts the old one off.
    void sounds() {
        WriteFile("Chimes.WAV", ToneWave(880, 2.0, 0.5f));
        const QString soundDir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/sounds");
        QVERIFY(QDir().mkpath(soundDir));
        WriteFile(soundDir + "/bell.wav", ToneWave(660, 1.0, 0.1f));
        // The amplitudes tell the files apart by ear: 0.5 for the chime in the current directory,
        // 0.9 for this one and 0.1 for the bell.
        WriteFile(soundDir + "/chimes.wav", ToneWave(660, 1.0, 0.9f)); // the current directory comes first
        // The path comes back as the file is spelled on disk, not as it was asked for.
        QCOMPARE(TFluidMediaFacility::FindSoundFile("chimes.wav"), QDir::current().filePath("Chimes.WAV"));
        // A name without an extension gets .wav.
        QCOMPARE(TFluidMediaFacility::FindSoundFile("bell"), soundDir + "/bell.wav");
        QVERIFY(TFluidMediaFacility::FindSoundFile("nothing.wav").isEmpty());

        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        TAudio audio;
        audio.Render(Engine(), 4410);
        QVERIFY(std::fabs(audio.Peak() - 0.5f) < 0.02f);
        QVERIFY(sndPlaySound("bell.wav", SND_ASYNC)); // cuts the long chime off
        audio.Render(Engine(), 4410);
        // Measured from the frame where the bell began. The chime lasts 2 seconds and was only 0.1
        // seconds in, so a peak of 0.1 means it was cut off and not mixed in.
        QVERIFY(std::fabs(audio.Peak(4410) - 0.1f) < 0.01f);
        // A null name plays nothing and stops the sound that is playing.
        QVERIFY(sndPlaySound(QString(), SND_ASYNC));
        QVERIFY(!Engine().SoundPlaying());

        QVERIFY(!sndPlaySound("nothing.wav", SND_ASYNC | SND_NODEFAULT));
        QVERIFY(!Engine().SoundPlaying());
        // A RIFF header that breaks off in its format chunk: the file is found but can't be
        // decoded, and that leads to the default sound just as a missing file does.
        WriteFile("broken.wav", "RIFF????WAVEfmt ");
        QVERIFY(sndPlaySound("broken.wav", SND_ASYNC)); // the default sound
        QVERIFY(sndPlaySound("nothing.wav", SND_ASYNC));
        const size_t at = audio.Frames();
        audio.Render(Engine(), 44100);
        QVERIFY(audio.Peak(at) > 0.05f);
        QVERIFY(!Engine().SoundPlaying()); // short: over within a second
        QVERIFY(QDir(soundDir).removeRecursively());
    }

    // A prepared sound is decoded, not played; played later it is the file as it is then.
    void preparedSound() {
        WriteFile("Chimes.WAV", ToneWave(880, 1.0, 0.5f));
        PrepareSound("chimes.wav");
        // A name that isn't found must not bring up the default sound here, as it would in
        // sndPlaySound.
        PrepareSound("nothing.wav");
        QVERIFY(!Engine().SoundPlaying());
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        TAudio audio;
        audio.Render(Engine(), 4410);
        QVERIFY(std::fabs(audio.Peak() - 0.5f) < 0.02f);
        // The same name with another amplitude: hearing 0.2 and not 0.5 shows that the earlier
        // decoding isn't played again once the file has changed.
        WriteFile("Chimes.WAV", ToneWave(880, 1.5, 0.2f));
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        audio.Render(Engine(), 4410);
        QVERIFY(std::fabs(audio.Peak(4410) - 0.2f) < 0.02f);
        QVERIFY(QFile::remove("Chimes.WAV"));
    }

    // The soundfont loads in the background: a song played meanwhile waits where it stands, then
    // sounds its whole length from its beginning, "stopped" at its musical end as ever.
    void songWaitsForTheSoundFont() {
        // An engine of its own, so that the test itself starts the loading and can render while it
        // goes on.
        TSoundEngine engine;
        QVERIFY(engine.StartSoundFont());
        const int slot = engine.AddSong(ReadMidiSong(TuneBytes(6)));
        engine.PlaySong(slot);
        // Song positions and ends are counted in frames here, not in the milliseconds of the
        // status command.
        const int64_t end = engine.SongStatus(slot).End;
        QCOMPARE(end, int64_t(3 * 44100));
        TAudio audio;
        // Counts only blocks that had the loading still unfinished both before and after them. The
        // block in which it finishes may already hold music, so it is left out.
        size_t whileLoading = 0;
        while (engine.SoundFontLoading()) {
            audio.Render(engine, 64);
            if (engine.SoundFontLoading()) whileLoading += 64;
        }
        QVERIFY(engine.SongStatus(slot).Position <= int64_t(audio.Frames() - whileLoading));
        QVERIFY(engine.EnsureSoundFont());
        // The frame at which the song began to move: with 6400 frames rendered and the song at 64,
        // it started at 6336.
        const size_t started = audio.Frames() - size_t(engine.SongStatus(slot).Position);
        while (engine.SongStatus(slot).Playing)
            audio.Render(engine, 64);
        // The end is noticed only between blocks of 64, so the count may be off by less than one:
        // 132300 frames need 2068 blocks, which are 132352.
        QVERIFY(qAbs(int64_t(audio.Frames() - started) - end) < 64);
        QVERIFY(audio.Peak(started) > 0.05f);
        // Exactly zero: not even a faint note may sound before the song starts.
        QVERIFY(audio.Peak(0, started) == 0.0f);
    }

    // A machine without the General MIDI soundfont: every open says so; sounds still play.
    void noSoundFont() {
        // Set before the first open, which is when the soundfont is needed. The engine belongs to
        // this test's facility, so the setting goes away with it.
        fluid_settings_setstr(Engine().Settings(), "synth.default-soundfont",
                              qPrintable(FDir.filePath("none.sf2")));
        QVERIFY(!mciExecute("open tune.mid alias t"));
        // The same alias again gets the soundfont error and not DuplicateAlias, so the failed open
        // left nothing behind.
        QVERIFY(!mciExecute("open tune.mid alias t"));
        QCOMPARE(FBoxes.size(), 2);
        QCOMPARE(FBoxes[1].Text, MciErrorText(TMciError::NoSoundFont));
        QVERIFY(sndPlaySound("nothing.wav", SND_ASYNC));
    }

    // With no sound server and no sound card there is no output: nothing plays and nothing is shown.
    void noOutput() {
        if (QFileInfo::exists("/dev/snd")) QSKIP("this machine has a sound card");
        // Has to be set before the facility below is built, so that it finds no sound server to
        // connect to.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        TFluidMediaFacility system;
        SetMediaFacility(&system);
        QCOMPARE(waveOutGetNumDevs(), 0u);
        QVERIFY(!sndPlaySound("chimes.wav", SND_ASYNC));
        TMCI player;
        player.PlayFile("tune.mid", "kfirst");
        // PlayFile took no alias, so unlike in badInput this close has nothing to report, and the
        // only box counted below comes from mciExecute.
        player.CloseAlias("kfirst");
        QVERIFY(player.FAlias.isEmpty());
        QVERIFY(!mciExecute("open tune.mid alias x"));
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, MciErrorText(TMciError::NoOutput));
        // Done before system goes out of scope, or the global pointer would be left pointing at a
        // destroyed facility.
        SetMediaFacility(F.get());
        qunsetenv("PULSE_SERVER");
    }
};

// Its main creates the application object that processEvents needs in outputClosesWhenIdle. The
// moc output is included last because it defines members of the class and must see the whole
// declaration.
QTEST_MAIN(TestFacility)
#include "tst_facility.moc"
