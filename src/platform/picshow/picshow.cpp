#include "platform/picshow/picshow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How long a frame may wait for its paint before the next one is drawn anyway (a window that is
// never exposed must not hold a transition for ever).
constexpr int KPaintWaitMs = 250;

const std::array<const char*, 4> KBgModeNames = {"bmNone", "bmTiled", "bmStretched", "bmCentered"};
const std::array<const char*, 7> KPriorityNames = {"tpIdle",   "tpLowest",  "tpLower",       "tpNormal",
                                                   "tpHigher", "tpHighest", "tpTimeCritical"};

// The pixels of a picture, decoded now if they were not yet.
QImage PictureImage(TPicture* picture) {
    if (picture->Empty()) return {};
    return picture->Graphic()->Image();
}

} // namespace

TPicShow::TPicShow(QWidget* parent)
    : QWidget(parent), FPicture(new TPicture(this)), FBgPicture(new TPicture(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    FClock.setSingleShot(true);
    // A coarse timer may fire up to 5 % late, every frame.
    FClock.setTimerType(Qt::PreciseTimer);
    connect(&FClock, &QTimer::timeout, this, &TPicShow::NextFrame);
    connect(FPicture, &TPicture::OnChange, this, &TPicShow::PictureChanged);
    connect(FBgPicture, &TPicture::OnChange, this, &TPicShow::BgPictureChanged);
}

TPicShow::~TPicShow() {
    // Ends a running transition quietly; nothing is raised from a control being destroyed.
    FClock.stop();
    FBusy = false;
    if (FAlignClient && parentWidget()) parentWidget()->removeEventFilter(this);
}

void TPicShow::SetBgMode(TBgMode mode) {
    if (mode == FBgMode) return;
    FBgMode = mode;
    Invalidate();
}

void TPicShow::SetStyle(int style) {
    FStyle = std::clamp(style, 0, KMaxStyle);
}

void TPicShow::SetStep(int step) {
    FStep = std::clamp(step, 1, 100);
}

void TPicShow::SetDelay(int ms) {
    FDelay = std::max(0, ms);
}

void TPicShow::SetAutoSize(bool on) {
    FAutoSize = on;
    if (on && !FAlignClient && !FPicture->Empty()) resize(FPicture->Width(), FPicture->Height());
}

void TPicShow::SetStretch(bool on) {
    if (on == FStretch) return;
    FStretch = on;
    Invalidate();
}

void TPicShow::SetStretchFine(bool on) {
    if (on == FStretchFine) return;
    FStretchFine = on;
    Invalidate();
}

void TPicShow::SetCenter(bool on) {
    if (on == FCenter) return;
    FCenter = on;
    Invalidate();
}

void TPicShow::SetColor(const QColor& color) {
    if (color == FColor) return;
    FColor = color;
    Invalidate();
}

void TPicShow::SetAlignClient(bool on) {
    if (on == FAlignClient) return;
    FAlignClient = on;
    QWidget* parent = parentWidget();
    if (!parent) return;
    if (on) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    } else {
        parent->removeEventFilter(this);
    }
}

bool TPicShow::eventFilter(QObject* watched, QEvent* event) {
    if (FAlignClient && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TPicShow::PictureChanged() {
    if (FAutoSize && !FAlignClient && !FPicture->Empty()) resize(FPicture->Width(), FPicture->Height());
    // What is on show stays until Execute; only a running transition heads for the new picture.
    if (FBusy) Invalidate();
}

void TPicShow::BgPictureChanged() {
    Invalidate();
}

void TPicShow::Invalidate() {
    FFacesValid = false;
    FIdleFace = QImage();
    update();
}

QRect TPicShow::PictureRect(const QSize& natural) const {
    if (FStretch) return rect();
    if (FCenter)
        return QRect(QPoint((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural);
    return QRect(QPoint(0, 0), natural);
}

void TPicShow::DrawBackground(QPainter& p) const {
    // Opaque whatever the colour says, so the face can be copied to the screen as it is.
    QColor base = FColor;
    base.setAlpha(255);
    p.fillRect(rect(), base);
    if (FBgMode == TBgMode::bmNone || FBgPicture->Empty()) return;
    const QImage bg = PictureImage(FBgPicture);
    if (bg.isNull()) return;
    switch (FBgMode) {
    case TBgMode::bmTiled:
        p.fillRect(rect(), QBrush(bg));
        break;
    case TBgMode::bmStretched:
        p.drawImage(rect(), bg);
        break;
    case TBgMode::bmCentered:
        p.drawImage(QPoint((width() - bg.width()) / 2, (height() - bg.height()) / 2), bg);
        break;
    case TBgMode::bmNone:
        break;
    }
}

QImage TPicShow::Compose(const QImage* image) const {
    QImage face(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&face);
    DrawBackground(p);
    if (image && !image->isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, FStretch && FStretchFine);
        p.drawImage(PictureRect(image->size()), *image);
    }
    return face;
}

void TPicShow::EnsureEnds() {
    if (FFacesValid && FFromFace.size() == size()) return;
    FFromFace = Compose(FHasPrevious ? &FPrevious : nullptr);
    const QImage target = PictureImage(FPicture);
    FToFace = Compose(&target);
    FFacesValid = true;
}

void TPicShow::RenderCurrent() {
    EnsureEnds();
    FRenderer.Render(FStyle, FProgress, FFromFace, FToFace);
}

QImage TPicShow::Frame() {
    if (FBusy) {
        RenderCurrent();
        return FRenderer.Frame();
    }
    if (FIdleFace.isNull() || FIdleFace.size() != size())
        FIdleFace = Compose(FShown.isNull() ? nullptr : &FShown);
    return FIdleFace;
}

int TPicShow::FrameInterval() const {
    if (FDelay > 0) return FDelay;
    // Delay 0: one frame per refresh of the display.
    const QScreen* s = screen();
    const double rate = s ? s->refreshRate() : 60.0;
    return std::clamp(int(std::lround(1000.0 / std::clamp(rate, 24.0, 240.0))), 4, 42);
}

void TPicShow::Execute() {
    if (FBusy || FPicture->Empty()) return;
    // The picture decodes here if it has not yet: the transition needs its pixels.
    if (PictureImage(FPicture).isNull()) return;
    FPrevious = FShown;
    FHasPrevious = !FShown.isNull();
    FBusy = true;
    FProgress = 0;
    FFacesValid = false;
    FRenderer.Reset();
    // The first frame is the old face, which is what the control shows already: the first step
    // follows as soon as the caller has returned, and every later one a frame interval after it.
    FTransitionClock.start();
    FDueNs = FDrawnNs = FNextDueNs = 0;
    RenderCurrent();
    update();
    ScheduleAt(0);
}

void TPicShow::NextFrame() {
    if (!FBusy) return;
    FClock.stop();
    if (FProgress >= 100) {
        Finish();
        return;
    }
    // The first step is due when it is drawn: it follows the old face, which was on the screen
    // already, and the later steps count from it.
    FDrawnNs = FTransitionClock.nsecsElapsed();
    FDueNs = FProgress == 0 ? FDrawnNs : FNextDueNs;
    FProgress = std::min(100, FProgress + FStep);
    RenderCurrent();
    FAwaitingPaint = true;
    update();
    constexpr qint64 ms = 1000000;
    ScheduleAt(FDrawnNs + (isVisible() ? KPaintWaitMs : FrameInterval()) * ms);
}

qint64 TPicShow::NextFrameDue(qint64 dueNs, qint64 drawnNs, qint64 intervalNs) {
    if (drawnNs - dueNs > intervalNs / 2) return drawnNs + intervalNs;
    return dueNs + intervalNs;
}

void TPicShow::ScheduleAt(qint64 dueNs) {
    FNextDueNs = dueNs;
    // To the nearest millisecond, the timer's unit: the next due time does not move with it.
    const qint64 waitNs = dueNs - FTransitionClock.nsecsElapsed();
    FClock.start(int(std::max<qint64>(0, (waitNs + 500000) / 1000000)));
}

void TPicShow::FrameShown() {
    if (!FBusy || !FAwaitingPaint) return;
    FAwaitingPaint = false;
    ScheduleAt(NextFrameDue(FDueNs, FDrawnNs, qint64(FrameInterval()) * 1000000));
}

void TPicShow::Finish() {
    Stop();
    Q_EMIT OnComplete();
}

void TPicShow::Stop() {
    if (!FBusy) return;
    FClock.stop();
    FBusy = false;
    FAwaitingPaint = false;
    FShown = PictureImage(FPicture);
    // The target face is exactly what the control now shows at rest.
    FIdleFace = FFacesValid && FToFace.size() == size() ? FToFace : QImage();
    FFromFace = FToFace = FPrevious = QImage();
    FHasPrevious = false;
    FFacesValid = false;
    FRenderer.Reset();
    update();
}

void TPicShow::Clear() {
    if (FBusy) return;
    FShown = QImage();
    FIdleFace = QImage();
    update();
}

void TPicShow::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        // The face is opaque: copy it rather than blend it, and only where it is to be painted, a
        // rectangle at a time (lines moving over it dirty a strip each).
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage frame = Frame();
        for (const QRect& r : event->region())
            p.drawImage(r.topLeft(), frame, r);
    }
    FrameShown();
}

void TPicShow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Invalidate();
}

void TPicShow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A frame drawn while hidden was paced by the clock alone; from now on paints pace it.
    if (FBusy && FAwaitingPaint) update();
}

void TPicShow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No paint will come for the frame drawn last: the clock alone paces a hidden control.
    if (FBusy && FAwaitingPaint)
        ScheduleAt(FTransitionClock.nsecsElapsed() + qint64(FrameInterval()) * 1000000);
}

void TPicShow::mousePressEvent(QMouseEvent* event) {
    // A press on a child (a credit line) belongs to the child, even when the child passes it on.
    FPressed = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TPicShow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click) Q_EMIT OnClick();
}

QString TPicShow::BgModeName() const {
    return QString::fromLatin1(KBgModeNames[std::size_t(FBgMode)]);
}

void TPicShow::SetBgModeName(const QString& name) {
    for (std::size_t i = 0; i < KBgModeNames.size(); ++i)
        if (name == QLatin1String(KBgModeNames[i])) SetBgMode(TBgMode(i));
}

QString TPicShow::ThreadPriorityName() const {
    return QString::fromLatin1(KPriorityNames[std::size_t(FThreadPriority)]);
}

void TPicShow::SetThreadPriorityName(const QString& name) {
    for (std::size_t i = 0; i < KPriorityNames.size(); ++i)
        if (name == QLatin1String(KPriorityNames[i])) FThreadPriority = TThreadPriority(i);
}
