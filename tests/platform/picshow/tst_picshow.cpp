// The transition picture control: its operations, events, frame pacing and layout.
#include "jpeg/jpegencoder.h"
#include "platform/graphics/jpegimage.h"
#include "platform/picshow/picshow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The seed shifts all three channels, so pictures with different seeds can be told apart: pixel
// (0, 0) is (40, 90, 1) for seed 1 and (80, 180, 2) for seed 2. The mask with 255 makes large
// coordinates wrap around instead of leaving the channel range.
QImage Gradient(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y, qRgb((x * 7 + seed * 40) & 255, (y * 5 + seed * 90) & 255, ((x + y) * 3 + seed) & 255));
    return img;
}

// The picture takes ownership of the new bitmap. The image is copied into it, so a test can go on
// using its own.
void SetPicture(TPicture* picture, const QImage& img) {
    picture->SetGraphic(std::make_unique<TBitmap>(img));
}

// Built in the premultiplied format that Frame() is compared in, so the result needs no pass
// through Argb.
QImage Solid(QSize size, QColor c) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Runs a transition to its end by stepping frames; returns the number of frames stepped.
int RunToEnd(TPicShow& show) {
    // The count includes the last call, which draws nothing new but ends the transition. The limit
    // of 1000 turns a transition that never ends into a wrong count or a failed check instead of a
    // hang; even a step of 1 needs only about a hundred calls.
    int frames = 0;
    while (show.Busy() && frames < 1000) {
        show.NextFrame();
        ++frames;
    }
    return frames;
}

// QImage equality also compares the pixel format, so an RGB32 picture has to be converted before
// it can equal a frame that shows the same colours.
QImage Argb(const QImage& img) {
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The tests build their own controls and share no state, so their order
// does not matter. Several rely on the control's defaults, above all on AutoSize being on.
class TestPicShow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected count is 100 / step rounded up, plus one call that completes. Step 3 takes 34
    // calls to reach 100 (the last one cut short from 102) and one more to end, which makes 35.
    void executeRunsToCompletion_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("frames"); // NextFrame calls until OnComplete
        QTest::newRow("step 4") << 4 << 26;
        QTest::newRow("step 8") << 8 << 14; // 8, 16, ..., 96, 100, then complete
        QTest::newRow("step 100") << 100 << 2;
        QTest::newRow("step 3") << 3 << 35;
    }
    void executeRunsToCompletion() {
        QFETCH(int, step);
        QFETCH(int, frames);
        TPicShow show;
        show.SetStep(step);
        show.SetStyle(1);
        SetPicture(show.Picture(), Gradient(40, 30, 1));
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Execute();
        QVERIFY(show.Busy());
        // Execute leaves progress at 0, and the first NextFrame makes the first step. The frame
        // counts in the table depend on this.
        QCOMPARE(show.Progress(), 0);
        QCOMPARE(RunToEnd(show), frames);
        QCOMPARE(complete.count(), 1);
        QVERIFY(!show.Busy());
        // The finished picture stays in the frame after the end, exact to the pixel.
        QCOMPARE(show.Frame(), Argb(Gradient(40, 30, 1)));
        // Further steps do nothing once it has ended.
        show.NextFrame();
        QCOMPARE(complete.count(), 1);
    }

    void executeWithoutPictureOrWhileBusy() {
        TPicShow show;
        // The spy also covers the Execute without a picture, so the final count of 1 shows that
        // the refused start reported no completion.
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Execute();
        QVERIFY(!show.Busy());
        QVERIFY(show.Empty());

        SetPicture(show.Picture(), Gradient(20, 20, 2));
        QVERIFY(!show.Empty());
        show.SetStep(10);
        show.Execute();
        show.NextFrame();
        show.NextFrame();
        QCOMPARE(show.Progress(), 20);
        show.Execute(); // no restart
        QCOMPARE(show.Progress(), 20);
        QVERIFY(show.Busy());
        RunToEnd(show);
        QCOMPARE(complete.count(), 1);
    }

    void stopEndsAtOnceWithoutComplete() {
        TPicShow show;
        show.SetStyle(44);
        SetPicture(show.Picture(), Gradient(30, 20, 3));
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Stop(); // nothing runs: nothing happens
        show.Execute();
        show.NextFrame();
        // Only one step has been drawn here, yet Stop must leave the whole picture in the frame.
        // It jumps to the end state rather than freezing the partial one.
        show.Stop();
        QVERIFY(!show.Busy());
        QCOMPARE(show.Frame(), Argb(Gradient(30, 20, 3)));
        show.NextFrame();
        QTest::qWait(60); // the frame clock is off too
        QCOMPARE(complete.count(), 0);
    }

    void clearOnlyWhenIdle() {
        TPicShow show;
        // A plain black background with no background picture makes the cleared frame predictable.
        show.SetColor(Qt::black);
        show.SetBgMode(TBgMode::bmNone);
        SetPicture(show.Picture(), Gradient(16, 12, 4));
        show.Execute();
        show.NextFrame();
        show.Clear(); // no effect while busy
        QVERIFY(show.Busy());
        RunToEnd(show);
        QCOMPARE(show.Frame(), Argb(Gradient(16, 12, 4)));
        show.Clear();
        // The cleared frame keeps the 16 by 12 size that AutoSize took from the picture; only its
        // content goes back to the background colour.
        QCOMPARE(show.Frame(), Solid({16, 12}, Qt::black));
        // The picture itself stays: a new Execute reveals it again from the background.
        QVERIFY(!show.Empty());
        show.SetStyle(1);
        // A step of 50 puts the first NextFrame at the halfway point. With style 1 the leftmost
        // column is then already new while column 15, the last, is still background.
        show.SetStep(50);
        show.Execute();
        show.NextFrame();
        const QImage half = show.Frame();
        QCOMPARE(half.pixel(0, 0), Argb(Gradient(16, 12, 4)).pixel(0, 0));
        QCOMPARE(half.pixel(15, 0), qRgb(0, 0, 0));
    }

    void assigningShowsNothingUntilExecute() {
        TPicShow show;
        show.SetColor(Qt::red);
        show.SetBgMode(TBgMode::bmNone);
        SetPicture(show.Picture(), Gradient(10, 10, 5));
        // The frame already has the new picture's size, through AutoSize, but holds only the
        // background colour.
        QCOMPARE(show.Frame(), Solid({10, 10}, Qt::red));
        show.Execute();
        RunToEnd(show);
        // The second picture has the same size as the first, so a difference in the frame could
        // only come from its pixels being shown too early.
        SetPicture(show.Picture(), Gradient(10, 10, 6));
        QCOMPARE(show.Frame(), Argb(Gradient(10, 10, 5)));
    }

    void autoSizeKeepsTopLeft() {
        QWidget parent;
        parent.resize(400, 300);
        TPicShow show(&parent);
        show.setGeometry(25, 35, 100, 100);
        SetPicture(show.Picture(), Gradient(60, 40, 1));
        QCOMPARE(show.geometry(), QRect(25, 35, 60, 40));
        // AutoSize goes off first so that the control can keep a size other than the picture's 60
        // by 40.
        show.SetAutoSize(false);
        show.SetStretch(true);
        show.resize(30, 20);
        QCOMPARE(show.geometry(), QRect(25, 35, 30, 20));
        // Switching it on again resizes at once.
        show.SetAutoSize(true);
        QCOMPARE(show.geometry(), QRect(25, 35, 60, 40));
        // An emptied picture leaves the size alone.
        show.Picture()->Clear();
        QCOMPARE(show.size(), QSize(60, 40));
    }

    void alignClientFollowsParent() {
        QWidget parent;
        parent.resize(200, 100);
        TPicShow show(&parent);
        // Qt holds back resize events for a hidden widget until it is shown, so the parent has to
        // be visible for the later resize to reach the control at once.
        parent.show();
        show.SetAlignClient(true);
        // AutoSize is on by default and would ask for 50 by 50; filling the parent takes
        // precedence.
        SetPicture(show.Picture(), Gradient(50, 50, 1));
        QCOMPARE(show.geometry(), QRect(0, 0, 200, 100));
        parent.resize(300, 150);
        QCOMPARE(show.geometry(), QRect(0, 0, 300, 150));
    }

    void styleSetRightAfterExecuteApplies() {
        TPicShow show;
        show.SetBgMode(TBgMode::bmNone);
        show.SetColor(Qt::black);
        show.SetStyle(1);
        show.SetStep(25);
        SetPicture(show.Picture(), Gradient(48, 32, 7));
        show.Execute();
        // The style changes after Execute but before the first step, so the frame at 25 must owe
        // nothing to style 1.
        show.SetStyle(44);
        show.NextFrame();
        // The control has shown no picture yet, so the transition starts from the bare background.
        // Both images are in the frame's format and can go straight to RenderTransition as a
        // reference.
        const QImage from = Solid({48, 32}, Qt::black), to = Argb(Gradient(48, 32, 7));
        QCOMPARE(show.Frame(), picshow::RenderTransition(44, 25, from, to));
        // Style is read at every frame.
        show.SetStyle(118);
        show.NextFrame();
        // The frame at 50 must match one drawn from scratch, with no pixels left over from style
        // 44 at 25.
        QCOMPARE(show.Frame(), picshow::RenderTransition(118, 50, from, to));
    }

    // Styles are held to 0 to 122 and steps to 1 to 100. The lower limit on the step matters
    // because a step of 0 would never bring progress to 100.
    void styleAndStepAreClamped() {
        TPicShow show;
        show.SetStyle(-3);
        QCOMPARE(show.Style(), 0);
        show.SetStyle(500);
        QCOMPARE(show.Style(), 122);
        show.SetStep(0);
        QCOMPARE(show.Step(), 1);
        show.SetStep(1000);
        QCOMPARE(show.Step(), 100);
    }

    void layoutAndBackground() {
        TPicShow show;
        // With AutoSize on, the 10 by 10 picture assigned later would shrink the control, and the
        // positions checked below would no longer hold.
        show.SetAutoSize(false);
        show.resize(40, 30);
        show.SetColor(Qt::blue);
        QImage bg(4, 4, QImage::Format_RGB32);
        bg.fill(Qt::green);
        // One red pixel in the green tile's corner marks where each copy begins: tiles 4 wide put
        // it at (0, 0) and again at (4, 4), with green next to it at (5, 4).
        bg.setPixel(0, 0, qRgb(255, 0, 0));
        SetPicture(show.BgPicture(), bg);
        show.SetBgMode(TBgMode::bmTiled);
        QImage f = show.Frame();
        QCOMPARE(f.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(f.pixel(4, 4), qRgb(255, 0, 0));
        QCOMPARE(f.pixel(5, 4), qRgb(0, 255, 0));
        // The background picture stays assigned but is not drawn in this mode, so the plain colour
        // shows through.
        show.SetBgMode(TBgMode::bmNone);
        QCOMPARE(show.Frame().pixel(5, 4), qRgb(0, 0, 255));
        show.SetBgMode(TBgMode::bmCentered);
        f = show.Frame();
        QCOMPARE(f.pixel(0, 0), qRgb(0, 0, 255));
        // Centring the 4 by 4 picture in 40 by 30 puts its corner at (40 - 4) / 2 = 18 and (30 -
        // 4) / 2 = 13.
        QCOMPARE(f.pixel(18, 13), qRgb(255, 0, 0));

        // A small picture: top-left, centred, or stretched over the control.
        QImage pic(10, 10, QImage::Format_RGB32);
        pic.fill(Qt::white);
        SetPicture(show.Picture(), pic);
        show.SetStyle(0);
        show.Execute();
        RunToEnd(show);
        f = show.Frame();
        QCOMPARE(f.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(f.pixel(10, 0), qRgb(0, 0, 255));
        // Layout changes show in the finished frame without another Execute. The picture now
        // starts at (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10, so it covers 15 to 24 across and 10
        // to 19 down, hiding the centred background picture as well.
        show.SetCenter(true);
        f = show.Frame();
        QCOMPARE(f.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(f.pixel(15, 10), qRgb(255, 255, 255));
        QCOMPARE(f.pixel(24, 19), qRgb(255, 255, 255));
        QCOMPARE(f.pixel(25, 20), qRgb(0, 0, 255));
        // Center is still set, but stretching wins and leaves no background visible.
        show.SetStretch(true);
        QCOMPARE(show.Frame(), Solid({40, 30}, Qt::white));
    }

    void resizeDuringTransition() {
        TPicShow show;
        SetPicture(show.Picture(), Gradient(64, 48, 2));
        show.SetStyle(50);
        show.Execute();
        show.NextFrame();
        // The zoom fit: stretched and smaller, while the transition runs.
        show.SetStretch(true);
        show.SetAutoSize(false);
        show.resize(32, 24);
        show.NextFrame();
        QCOMPARE(show.Frame().size(), QSize(32, 24));
        RunToEnd(show);
        // QImage::scaled uses fast, unsmoothed scaling by default, so the control's stretching has
        // to pick the same source pixels for this to match.
        QCOMPARE(show.Frame(), Argb(Gradient(64, 48, 2).scaled(32, 24)));
    }

    void pictureChangedDuringTransitionIsTheTarget() {
        TPicShow show;
        SetPicture(show.Picture(), Gradient(20, 20, 1));
        show.Execute();
        show.NextFrame();
        // The replacement is taken up by the running transition, unlike a picture assigned while
        // idle, which waits for the next Execute.
        SetPicture(show.Picture(), Gradient(20, 20, 9));
        RunToEnd(show);
        QCOMPARE(show.Frame(), Argb(Gradient(20, 20, 9)));
    }

    // On screen, with the frame clock: every frame is painted before the next is drawn, and the
    // end is reported once.
    void pacedFramesEachReachTheScreen_data() {
        QTest::addColumn<int>("delay");
        QTest::newRow("delay 0 (display pace)") << 0;
        QTest::newRow("delay 2") << 2;
    }
    void pacedFramesEachReachTheScreen() {
        QFETCH(int, delay);
        TPicShow show;
        show.SetDelay(delay);
        show.SetStep(10);
        SetPicture(show.Picture(), Gradient(50, 40, 3));
        // An event filter sees a paint event before the control does. Returning false passes it
        // on, so recording does not disturb the painting. The Busy test leaves out paints before
        // the start and after the end.
        struct Recorder : QObject {
            TPicShow* Show;
            QList<int> Painted;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && Show->Busy()) Painted << Show->Progress();
                return false;
            }
        } rec;
        rec.Show = &show;
        show.installEventFilter(&rec);
        show.show();
        // The window must be exposed before Execute, or the early frames would have no paint
        // events to record.
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Execute();
        QVERIFY(complete.wait(10000));
        QCOMPARE(complete.count(), 1);
        // The window system may ask for the same frame to be painted twice. Only neighbouring
        // repeats are merged, so 10, 10, 20 becomes 10, 20, while a skipped or out-of-order frame
        // still fails the comparison.
        rec.Painted.erase(std::unique(rec.Painted.begin(), rec.Painted.end()), rec.Painted.end());
        // The list includes 100: the full picture is painted while the control is still busy, and
        // completion comes only after that.
        QCOMPARE(rec.Painted, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        // The lower limit of 2 applies to a delay of 0 as well.
        QVERIFY(show.FrameInterval() >= 2);
    }

    // The next frame is due an interval after the last one was due: a timer that wakes a little late
    // costs nothing later on, while a frame held up for long does not bring on a burst of frames.
    void nextFrameDueOnTheFramesOwnPace_data() {
        // With an interval of 16, a frame up to 8 late keeps the old rhythm: due at 100 and drawn
        // at 108, the next is due at 116. Beyond half an interval the count restarts from the time
        // of drawing, so 109 gives 125.
        QTest::addColumn<qint64>("due");
        QTest::addColumn<qint64>("drawn");
        QTest::addColumn<qint64>("next");
        QTest::newRow("drawn when due") << qint64(100) << qint64(100) << qint64(116);
        QTest::newRow("drawn early") << qint64(100) << qint64(99) << qint64(116);
        QTest::newRow("a little late") << qint64(100) << qint64(103) << qint64(116);
        QTest::newRow("half an interval late") << qint64(100) << qint64(108) << qint64(116);
        QTest::newRow("more than half late") << qint64(100) << qint64(109) << qint64(125);
        QTest::newRow("held up") << qint64(100) << qint64(130) << qint64(146);
    }
    void nextFrameDueOnTheFramesOwnPace() {
        QFETCH(qint64, due);
        QFETCH(qint64, drawn);
        QFETCH(qint64, next);
        QCOMPARE(TPicShow::NextFrameDue(due, drawn, 16), next);
    }

    // A JPEG picture: its size comes from the header at once, its pixels when the reveal starts.
    void jpegPictureDecodesWhenRevealed() {
        QWidget parent;
        TPicShow show(&parent);
        show.move(7, 9);
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromStream(EncodeJpeg(Gradient(96, 64, 4), 90));
        // Taken before the move, because ownership passes to the picture while the test still
        // needs to ask whether decoding has happened.
        TJPEGImage* graphic = jpeg.get();
        show.Picture()->SetGraphic(std::move(jpeg));
        QCOMPARE(show.geometry(), QRect(7, 9, 96, 64));
        QVERIFY(!graphic->Decoded());
        show.Execute();
        QVERIFY(graphic->Decoded());
        RunToEnd(show);
        // JPEG compression loses detail, so the frame is compared with the decoded image and not
        // with the gradient that was encoded.
        QCOMPARE(show.Frame(), Argb(graphic->Image()));
    }

    void hiddenMidwayKeepsGoing() {
        TPicShow show;
        show.SetDelay(1);
        show.SetStep(25);
        SetPicture(show.Picture(), Gradient(10, 10, 3));
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Execute();
        show.hide(); // the frame drawn last is never painted
        // The wait runs the event loop, so the control's own clock has to carry the transition
        // through. A clock that waited for the missing paint would run into the timeout.
        QVERIFY(complete.wait(2000));
    }

    void hiddenControlStillCompletes() {
        TPicShow show; // never shown: no paints come
        show.SetDelay(1);
        show.SetStep(50);
        SetPicture(show.Picture(), Gradient(10, 10, 3));
        QSignalSpy complete(&show, &TPicShow::OnComplete);
        show.Execute();
        QVERIFY(complete.wait(5000));
        QVERIFY(!show.Busy());
    }

    void destroyedWhileBusyOrFromItsOwnComplete() {
        auto* show = new TPicShow;
        SetPicture(show->Picture(), Gradient(10, 10, 3));
        show->Execute();
        show->NextFrame();
        delete show; // quietly: no complete, no crash

        auto* second = new TPicShow;
        second->SetStep(100);
        second->SetDelay(1);
        SetPicture(second->Picture(), Gradient(10, 10, 3));
        bool completed = false;
        // The handler deletes the sender while its signal is still being emitted, so the control
        // must not touch its own members after reporting completion. The flag is set before the
        // delete.
        connect(second, &TPicShow::OnComplete, [&] {
            completed = true;
            delete second;
        });
        // Here the control's own clock drives the frames, so the deletion happens inside a
        // clock-driven step, not inside a NextFrame call made by the test.
        second->Execute();
        QTRY_VERIFY_WITH_TIMEOUT(completed, 5000);
    }

    void clickOnThePictureNotOnAVisibleChild() {
        TPicShow show;
        show.SetAutoSize(false);
        show.resize(200, 100);
        auto* label = new QLabel(QStringLiteral("程序设计："), &show);
        label->setGeometry(10, 10, 80, 20);
        label->hide();
        QSignalSpy click(&show, &TPicShow::OnClick);
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        // The point lies within the hidden label's rectangle, which spans 10 to 89 across and 10
        // to 29 down.
        QTest::mouseClick(&show, Qt::LeftButton, {}, QPoint(20, 15)); // label hidden: the picture's
        QCOMPARE(click.count(), 1);
        label->show();
        // A plain QLabel ignores mouse events and Qt passes those on to the parent, so the control
        // must not count a click that began on a visible child.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(click.count(), 1);
        QTest::mouseClick(&show, Qt::LeftButton, {}, QPoint(150, 50));
        QCOMPARE(click.count(), 2);
        // Labels move with the control: their position is in its coordinates.
        show.move(50, 50);
        QCOMPARE(label->pos(), QPoint(10, 10));
        QCOMPARE(label->mapTo(&show, QPoint(0, 0)), QPoint(10, 10));
    }

    void propertiesByName() {
        TPicShow show;
        // Enum properties are set by the name of the value, as text; a name that is not in the
        // enum leaves the previous value in place.
        QVERIFY(show.setProperty("BgMode", QStringLiteral("bmStretched")));
        QCOMPARE(show.BgMode(), TBgMode::bmStretched);
        QVERIFY(show.setProperty("ThreadPriority", QStringLiteral("tpIdle")));
        QCOMPARE(show.ThreadPriority(), TThreadPriority::tpIdle);
        show.setProperty("BgMode", QStringLiteral("nonsense")); // ignored
        QCOMPARE(show.BgMode(), TBgMode::bmStretched);
        QVERIFY(show.setProperty("Style", 52));
        QCOMPARE(show.Style(), 52);
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPicShow)
#include "tst_picshow.moc"
