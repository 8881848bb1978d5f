// The music player against a recording stand-in of the media facility: the commands it sends, the
// fields it keeps and the boxes the facility shows, case by case.
#include "music/mci.h"
#include "platform/mm/recordingfacility.h"

#include <QTest>
#include <QTimer>
#include <memory>

// Drives TMCI without sound: each test plays, loops or closes through a player and then compares
// the commands recorded in F, the player's fields and the number of error boxes. Commands are
// recorded in order, with "execute" or "send" in front. Replies and failures are set in F before
// the call that needs them. The facility is renewed for every test and every data row, so nothing
// carries over from one to the next.
class TestMci : public QObject {
    Q_OBJECT
    TRecordingMediaFacility F;
    std::unique_ptr<TMediaFacilityScope> FScope;
    int FBoxes = 0;

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. Replacing F drops old calls, replies
    // and failures, and also the box handler, which is why that is set after the assignment.
    void init() {
        F = TRecordingMediaFacility();
        F.Devices = 1;
        F.OnErrorBox = [this](const QString&) { ++FBoxes; };
        FBoxes = 0;
        FScope = std::make_unique<TMediaFacilityScope>(&F);
    }
    // Ends the scope here because init would otherwise build the next one before destroying this
    // one.
    void cleanup() { FScope.reset(); }

    void noDevice() {
        F.Devices = 0;
        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        QVERIFY(p.FFileName.isEmpty());
        QVERIFY(p.FAlias.isEmpty());
        // The wish to loop is kept even without a device, but no timer is made and no command is
        // sent.
        p.SetLoop(true);
        QVERIFY(p.FLoop);
        QVERIFY(!p.FTimer);
        p.CloseAlias(QStringLiteral("kmain"));
        QVERIFY(F.Calls.isEmpty());
    }

    void playFile_data() {
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("length");
        QTest::newRow("length") << true << "61250" << 61250;
        QTest::newRow("no reply") << false << "" << 0;
        // The whole reply must be a number: "12 ms" gives 0, not 12.
        QTest::newRow("not a number") << true << "12 ms" << 0;
    }
    void playFile() {
        QFETCH(bool, hasReply);
        QFETCH(QString, reply);
        QFETCH(int, length);
        // Replies are keyed by the bare command, without the "send" that the recorded calls carry.
        if (hasReply) F.Replies.insert(QStringLiteral("status kmain length"), reply);
        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        QCOMPARE(F.Calls, (QStringList{"execute open main.mid alias kmain", "execute play kmain",
                                       "send status kmain length"}));
        QCOMPARE(p.FFileName, QStringLiteral("main.mid"));
        QCOMPARE(p.FAlias, QStringLiteral("kmain"));
        QCOMPARE(p.FLength, length);
        QVERIFY(!p.FTimer);
    }

    void queryLengthRaises() {
        TMCI p;
        // Asked directly, a missing reply raises an exception; PlayFile in the same situation
        // leaves the length at 0, as the "no reply" row shows.
        QVERIFY_THROWS_EXCEPTION(std::exception, p.QueryLength(QStringLiteral("kmain")));
        F.Replies.insert(QStringLiteral("status kmain length"), QStringLiteral("42"));
        QCOMPARE(p.QueryLength(QStringLiteral("kmain")), 42);
        QCOMPARE(p.FLength, 42);
    }

    void setLoop() {
        TMCI fresh;
        fresh.SetLoop(false);
        QVERIFY(!fresh.FLoop);
        fresh.SetLoop(true);
        QVERIFY(fresh.FLoop);
        QVERIFY(!fresh.FTimer); // nothing played yet
        QVERIFY(F.Calls.isEmpty());

        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        p.SetLoop(true);
        QVERIFY(p.FTimer);
        QCOMPARE(p.FTimer->interval(), 1000);
        QVERIFY(p.FTimer->isActive());
        QVERIFY(!p.FTimer->parent());
        // Kept to show that switching the loop on twice reuses the timer instead of making a
        // second one.
        QTimer* first = p.FTimer;
        p.SetLoop(true);
        QCOMPARE(p.FTimer, first);
        p.SetLoop(false);
        QVERIFY(!p.FLoop);
        // Switching off stops the timer but does not delete it.
        QVERIFY(!p.FTimer->isActive());
    }

    void closeOnFreshPlayer() {
        {
            TMCI temporary;
            temporary.PlayFile(QStringLiteral("first.mid"), QStringLiteral("kfirst"));
        }
        // Leaves only what the second player sends to be compared.
        F.Calls.clear();
        TMCI closer;
        // An alias belongs to the facility, not to the player that opened it, so a player that
        // never played anything can close it by name.
        closer.CloseAlias(QStringLiteral("kfirst"));
        QCOMPARE(F.Calls, QStringList{"execute close kfirst"});
        QVERIFY(!closer.FTimer);
        QVERIFY(closer.FAlias.isEmpty());
    }

    void loopTick_data() {
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("replays");
        // Only the exact text "stopped" starts a replay; a capital letter or a trailing blank does
        // not.
        QTest::newRow("stopped") << true << "stopped" << true;
        QTest::newRow("capitalised") << true << "Stopped" << false;
        QTest::newRow("trailing blank") << true << "stopped " << false;
        QTest::newRow("playing") << true << "playing" << false;
        QTest::newRow("paused") << true << "paused" << false;
        QTest::newRow("failed request") << false << "" << false;
    }
    void loopTick() {
        QFETCH(bool, hasReply);
        QFETCH(QString, reply);
        QFETCH(bool, replays);
        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        p.SetLoop(true);
        if (hasReply) F.Replies.insert(QStringLiteral("status kmain mode"), reply);
        // Drops the commands from PlayFile, so the list holds what the single tick sends.
        F.Calls.clear();
        p.LoopTick();
        QStringList expected{"send status kmain mode"};
        // A replay closes the alias before opening it again, then repeats the three commands of
        // PlayFile.
        if (replays)
            expected << "execute close kmain"
                     << "execute open main.mid alias kmain"
                     << "execute play kmain"
                     << "send status kmain length";
        QCOMPARE(F.Calls, expected);
        QVERIFY(p.FTimer->isActive());
        p.CloseAlias(QStringLiteral("kmain"));
        QVERIFY(!p.FTimer->isActive());
    }

    // The browser's music when main.mid cannot be opened: two boxes at the start, none while the
    // timer ticks, one more for the close at the exit.
    void failedOpenBoxes() {
        F.FailingCommands = QStringList{"open main.mid alias kmain", "play kmain", "close kmain"};
        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        // One box for the open and one for the play, since PlayFile goes on after a failed open.
        // The length request also gets no reply but shows no box.
        QCOMPARE(FBoxes, 2);
        QCOMPARE(p.FAlias, QStringLiteral("kmain"));
        p.SetLoop(true);
        QVERIFY(p.FTimer && p.FTimer->isActive());
        // No mode reply is set, so each tick only asks, gets nothing and replays nothing; the
        // count stays at 2.
        for (int i = 0; i < 5; ++i)
            p.LoopTick();
        QCOMPARE(FBoxes, 2);
        p.CloseAlias(QStringLiteral("kmain"));
        QCOMPARE(FBoxes, 3);
        QVERIFY(!p.FTimer->isActive());
    }

    // The timer really drives the tick: a stopped file is replayed within about a second.
    void timerReplays() {
        F.Replies.insert(QStringLiteral("status kmain mode"), QStringLiteral("stopped"));
        TMCI p;
        p.PlayFile(QStringLiteral("main.mid"), QStringLiteral("kmain"));
        p.SetLoop(true);
        // PlayFile accounts for the first open and the timer, due after 1000 ms, for the second.
        // The macro keeps the event loop running while it waits, without which the timer could not
        // fire.
        QTRY_VERIFY_WITH_TIMEOUT(F.Calls.count(QStringLiteral("execute open main.mid alias kmain")) == 2,
                                 2500);
        p.CloseAlias(QStringLiteral("kmain"));
    }

    void gmusicStartsEmpty() { QVERIFY(!GMusic); }
};

// Creates the application object whose event loop the timer test depends on.
QTEST_MAIN(TestMci)
#include "tst_mci.moc"
