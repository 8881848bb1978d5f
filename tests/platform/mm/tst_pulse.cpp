// Playback through a real sound server: a PulseAudio of the test's own with a null sink, whose monitor
// parec records, so the test hears the music and the chime as a listener would.
#include "musicfixture.h"

#include "music/mci.h"
#include "platform/errors/boxes.h"
#include "platform/mm/fluidfacility.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

class TestPulse : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FStartDir;
    QProcess FServer;
    std::unique_ptr<QProcess> FRecorder;
    QStringList FBoxes;

    bool ServerAnswers() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {"info"});
        return pactl.waitForFinished(5000) && pactl.exitCode() == 0;
    }
    void StartRecording(const QString& file) {
        FRecorder = std::make_unique<QProcess>();
        FRecorder->setStandardOutputFile(file);
        FRecorder->start(QStringLiteral("parec"), {"-d", "nullsink.monitor", "--raw", "--format=s16le",
                                                   "--rate=44100", "--channels=2", "--latency-msec=20"});
        QVERIFY(FRecorder->waitForStarted(5000));
        // The monitor streams silence as well: once the file grows, the recording runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, 5000);
    }
    void StopRecording() {
        FRecorder->terminate(); // by its own PID
        QVERIFY(FRecorder->waitForFinished(5000));
        FRecorder.reset();
    }
    // The pitch of the loud part of a recording: the median distance between rising zero crossings,
    // which a dropout of the busy machine's sound server does not move.
    static double LoudPitch(const QString& raw) {
        QFile f(raw);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray bytes = f.readAll();
        const auto* s = reinterpret_cast<const int16_t*>(bytes.constData());
        const qsizetype frames = bytes.size() / 4;
        std::vector<qsizetype> periods;
        qsizetype last = -1;
        for (qsizetype i = 1; i < frames; ++i) {
            if (!(s[2 * i - 2] < 0 && s[2 * i] >= 0)) continue;
            if (last >= 0 && std::abs(s[2 * (i + 10 < frames ? i + 10 : i)]) > 2000)
                periods.push_back(i - last);
            last = i;
        }
        if (periods.size() < 20) return 0;
        std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
        return 44100.0 / double(periods[periods.size() / 2]);
    }
    // From the first loud frame of a recording to its last.
    static double LoudSeconds(const QString& raw) {
        QFile f(raw);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray bytes = f.readAll();
        const auto* s = reinterpret_cast<const int16_t*>(bytes.constData());
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < bytes.size() / 4; ++i)
            if (std::abs(s[2 * i]) > 3000) {
                if (first < 0) first = i;
                last = i;
            }
        return first < 0 ? 0 : double(last - first) / 44100.0;
    }
    // The playback streams the server has now.
    int StreamCount() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {"list", "short", "sink-inputs"});
        if (!pactl.waitForFinished(5000)) return -1;
        return int(pactl.readAllStandardOutput().count('\n'));
    }
    static QHash<QString, double> Stat(const QString& raw) {
        return SoxStat({"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", raw});
    }

private Q_SLOTS:
    void initTestCase() {
        for (const char* tool : {"pulseaudio", "parec", "pactl", "sox"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed").arg(tool)));
        QVERIFY(FDir.isValid());
        // A server of our own: private runtime folder and home, so nothing of the machine's is touched.
        QVERIFY(QDir().mkpath(FDir.filePath("run")));
        QVERIFY(QFile::setPermissions(FDir.filePath("run"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(FDir.filePath("home")));
        qputenv("XDG_RUNTIME_DIR", FDir.filePath("run").toLocal8Bit());
        qputenv("HOME", FDir.filePath("home").toLocal8Bit());
        qunsetenv("PULSE_SERVER");
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        FServer.setStandardOutputFile(FDir.filePath("pulseaudio.log"));
        FServer.start(QStringLiteral("pulseaudio"),
                      {"--daemonize=no", "--exit-idle-time=-1", "-n",
                       "--load=module-null-sink sink_name=nullsink", "--load=module-native-protocol-unix"});
        QVERIFY(FServer.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(ServerAnswers(), 10000);

        FStartDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FDir.path()));
        WriteFile("tune.mid", TuneBytes(4)); // two seconds
        WriteFile("chimes.wav", ToneWave(880, 0.6, 0.5f, 44100));
        SetMessageBoxHandler([this](const TMessageBoxCall& call) {
            FBoxes << call.Text;
            return TMsgResult::Ok;
        });
    }
    void cleanupTestCase() {
        SetMessageBoxHandler(nullptr);
        if (!FStartDir.isEmpty()) QDir::setCurrent(FStartDir);
        if (FRecorder) StopRecording();
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(5000)) FServer.kill();
        }
    }

    void musicAndChimeAreHeard_data() {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("output opened by the first call") << false;
        // As the program does at start: made and opened on a thread, the first call takes it.
        QTest::newRow("output prepared beforehand") << true;
    }
    void musicAndChimeAreHeard() {
        QFETCH(bool, prepared);
        TFluidMediaFacility facility;
        SetMediaFacility(&facility);
        if (prepared) facility.PrepareOutput();
        QCOMPARE(waveOutGetNumDevs(), 1u);

        // Nothing playing: the recording is silent, so what follows is ours.
        StartRecording(FDir.filePath("silence.raw"));
        QTest::qWait(300);
        StopRecording();
        QVERIFY(Stat(FDir.filePath("silence.raw")).value("Maximum amplitude") < 0.001);

        StartRecording(FDir.filePath("music.raw"));
        {
            TMCI temporary;
            temporary.PlayFile("tune.mid", "kfirst");
            QCOMPARE(temporary.FLength, 2000);
        }
        QElapsedTimer clock;
        clock.start();
        QString mode;
        // Playing returned at once; the music goes on by itself and reads "stopped" at its end.
        QTRY_VERIFY_WITH_TIMEOUT((mciSendString("status kfirst mode", &mode, 128), mode == u"stopped"), 8000);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed > 1700 && elapsed < 3500, qPrintable(QString::number(elapsed)));
        StopRecording();
        TMCI().CloseAlias("kfirst");
        const auto music = Stat(FDir.filePath("music.raw"));
        QVERIFY2(music.value("RMS amplitude") > 0.005,
                 qPrintable(QString::number(music.value("RMS amplitude"))));
        QVERIFY(music.value("Length (seconds)") > 1.9);

        StartRecording(FDir.filePath("chime.raw"));
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        QTRY_VERIFY_WITH_TIMEOUT(!facility.Engine()->SoundPlaying(), 3000);
        QTest::qWait(300); // what the server still holds
        StopRecording();
        const auto chime = Stat(FDir.filePath("chime.raw"));
        QVERIFY(chime.value("Maximum amplitude") > 0.3);
        // Our chime and not the default sound: its pitch, from the zero crossings of its loud part.
        const double hz = LoudPitch(FDir.filePath("chime.raw"));
        QVERIFY2(std::fabs(hz - 880) < 20, qPrintable(QString::number(hz)));
        QVERIFY(FBoxes.isEmpty());
        SetMediaFacility(nullptr);
    }

    // At rest the program's stream leaves the server, and the next chime brings it back whole.
    void outputLeavesTheServerAtRest() {
        TFluidMediaFacility facility;
        SetMediaFacility(&facility);
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        QTRY_COMPARE_WITH_TIMEOUT(StreamCount(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!facility.OutputOpen(),
                                 int(TFluidMediaFacility::KIdleSeconds * 1000) + 4000);
        QTRY_COMPARE_WITH_TIMEOUT(StreamCount(), 0, 5000);

        StartRecording(FDir.filePath("again.raw"));
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        QVERIFY(facility.OutputOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!facility.Engine()->SoundPlaying(), 3000);
        QTest::qWait(300);
        StopRecording();
        // All of the 0.6 s chime, at its pitch: nothing of its beginning lost to the opening.
        const double loud = LoudSeconds(FDir.filePath("again.raw"));
        QVERIFY2(loud > 0.55 && loud < 0.65, qPrintable(QString::number(loud)));
        const double hz = LoudPitch(FDir.filePath("again.raw"));
        QVERIFY2(std::fabs(hz - 880) < 20, qPrintable(QString::number(hz)));
        QVERIFY(FBoxes.isEmpty());
        SetMediaFacility(nullptr);
    }

    // The server holds one period of the program's stream, as it does of any player's at that block
    // size, and the engine renders on the client library's own thread: no thread of the process
    // waits to hand each period on to it.
    void streamHoldsOnePeriodFedByTheLibrary() {
        TFluidMediaFacility facility;
        SetMediaFacility(&facility);
        QVERIFY(sndPlaySound("chimes.wav", SND_ASYNC));
        QTRY_COMPARE_WITH_TIMEOUT(StreamCount(), 1, 5000);
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {"list", "sink-inputs"});
        QVERIFY(pactl.waitForFinished(5000));
        const QString inputs = QString::fromUtf8(pactl.readAllStandardOutput());
        QVERIFY2(inputs.contains(QStringLiteral("float32le 2ch 44100Hz")), qPrintable(inputs));
        const QRegularExpressionMatch latency =
            QRegularExpression(QStringLiteral("Buffer Latency: (\\d+) usec")).match(inputs);
        QVERIFY2(latency.hasMatch(), qPrintable(inputs));
        const double periodUs = 1e6 * TSoundEngine::KPeriodFrames / facility.Engine()->SampleRate();
        QVERIFY2(latency.captured(1).toDouble() <= 1.5 * periodUs, qPrintable(latency.captured(1)));
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly)) QVERIFY(!comm.readAll().startsWith("pulse-audio"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!facility.Engine()->SoundPlaying(), 3000);
        QVERIFY(FBoxes.isEmpty());
        SetMediaFacility(nullptr);
    }
};

QTEST_MAIN(TestPulse)
#include "tst_pulse.moc"
