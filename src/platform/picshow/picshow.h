#pragma once
// The transition picture control: reveals its Picture over what it showed before with one of 122
// numbered styles, frame by frame on the main thread, over an optional background picture.
//
// In a Qt Designer form:
//   <customwidget>
//    <class>TPicShow</class>
//    <extends>QWidget</extends>
//    <header>platform/picshow/picshow.h</header>
//   </customwidget>
// Properties are set with stdset="0" so that uic goes through the property system, e.g.
//   <property name="Style" stdset="0"><number>30</number></property>
//   <property name="BgMode" stdset="0"><string>bmNone</string></property>
// and the click is bound as <signal>OnClick()</signal>.
#include "platform/graphics/picture.h"
#include "platform/picshow/transitions.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

enum class TBgMode { bmNone, bmTiled, bmStretched, bmCentered };
// Accepted for the forms' sake; frames are paced on the main thread, so it only ranks nothing.
enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TPicShow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Step READ Step WRITE SetStep)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool StretchFine READ StretchFine WRITE SetStretchFine)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool AlignClient READ AlignClient WRITE SetAlignClient)
    Q_PROPERTY(QString BgMode READ BgModeName WRITE SetBgModeName)
    Q_PROPERTY(QString ThreadPriority READ ThreadPriorityName WRITE SetThreadPriorityName)

public:
    static constexpr int KMaxStyle = picshow::KMaxStyle; // 122

    explicit TPicShow(QWidget* parent = nullptr);
    ~TPicShow() override;

    // The picture to reveal. Assigning it changes nothing on screen until Execute; with AutoSize on
    // the control takes its size at once, keeping its top-left corner.
    TPicture* Picture() const { return FPicture; }
    // Drawn, as BgMode says, wherever no picture covers the control.
    TPicture* BgPicture() const { return FBgPicture; }

    TBgMode BgMode() const { return FBgMode; }
    void SetBgMode(TBgMode mode);
    // 0 shows the picture at once; 1..122 are the reveal styles. Read at every frame.
    int Style() const { return FStyle; }
    void SetStyle(int style);
    // Progress gained per frame, 1..100.
    int Step() const { return FStep; }
    void SetStep(int step);
    // Milliseconds between frames; 0 runs at the display's refresh pace.
    int Delay() const { return FDelay; }
    void SetDelay(int ms);
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority priority) { FThreadPriority = priority; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    bool StretchFine() const { return FStretchFine; }
    void SetStretchFine(bool on);
    bool Center() const { return FCenter; }
    void SetCenter(bool on);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);
    // Align = alClient: the control follows its parent's size and AutoSize no longer applies.
    bool AlignClient() const { return FAlignClient; }
    void SetAlignClient(bool on);

    // A transition is running.
    bool Busy() const { return FBusy; }
    // Picture holds no image.
    bool Empty() const { return FPicture->Empty(); }
    // The running transition's progress, 0..100.
    int Progress() const { return FProgress; }

    // Starts the transition that reveals Picture; nothing while one runs or without a picture.
    void Execute();
    // Ends a running transition at once, the picture shown in full; no OnComplete then.
    void Stop();
    // Discards the image on show, leaving the background; nothing while a transition runs.
    void Clear();
    // Paints pending areas now.
    void Update() { repaint(); }

    // What the control shows now, at its size (for tests and tools).
    QImage Frame();
    // The interval before the next frame once the current one is on screen, in ms.
    int FrameInterval() const;
    // When the frame after one due at `dueNs` and drawn at `drawnNs` is due (ns on one clock): an
    // interval after the last was due, so neither a timer's late wake-up nor the drawing adds up
    // frame after frame; a frame drawn more than half an interval late counts from its drawing, so
    // no two frames come closer than half an interval.
    static qint64 NextFrameDue(qint64 dueNs, qint64 drawnNs, qint64 intervalNs);

    QString BgModeName() const;
    void SetBgModeName(const QString& name);
    QString ThreadPriorityName() const;
    void SetThreadPriorityName(const QString& name);

public Q_SLOTS:
    // Advances the running transition by one frame (or completes it after its last frame). The
    // frame clock calls it; tests call it directly instead of waiting.
    void NextFrame();

Q_SIGNALS:
    // A transition has run to its end (not raised by Stop).
    void OnComplete();
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PictureChanged();
    void BgPictureChanged();
    void Invalidate();
    // The control's face: background and, when given, the image laid out as the settings say.
    QImage Compose(const QImage* image) const;
    void DrawBackground(QPainter& p) const;
    QRect PictureRect(const QSize& natural) const;
    void EnsureEnds();
    void RenderCurrent();
    void FrameShown();
    // Starts the frame clock for `dueNs` on the transition's clock.
    void ScheduleAt(qint64 dueNs);
    void Finish();

    TPicture* FPicture;
    TPicture* FBgPicture;
    TBgMode FBgMode = TBgMode::bmTiled;
    int FStyle = 1;
    int FStep = 4;
    int FDelay = 40;
    TThreadPriority FThreadPriority = TThreadPriority::tpNormal;
    bool FAutoSize = true;
    bool FStretch = false;
    bool FStretchFine = false;
    bool FCenter = false;
    QColor FColor{212, 208, 200};
    bool FAlignClient = false;

    // The image on show (natural size) and, during a transition, the one it replaces.
    QImage FShown;
    QImage FPrevious;
    bool FHasPrevious = false;
    // The composed faces at the control's size, rebuilt when something they depend on changes.
    QImage FIdleFace;
    QImage FFromFace;
    QImage FToFace;
    bool FFacesValid = false;

    bool FBusy = false;
    int FProgress = 0;
    bool FAwaitingPaint = false;
    bool FPressed = false;
    QTimer FClock;
    // The transition's clock, from Execute; when the frame drawn last was due and when it was drawn,
    // and when the next one is due. The next frame is due a frame interval after the last was due,
    // not after its paint, so drawing and painting do not add to the transition's length.
    QElapsedTimer FTransitionClock;
    qint64 FDueNs = 0;
    qint64 FDrawnNs = 0;
    qint64 FNextDueNs = 0;
    picshow::TTransitionRenderer FRenderer;
};
