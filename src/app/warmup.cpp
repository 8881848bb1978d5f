#include "app/warmup.h"

#include "browser/frmmain.h"
#include "browser/textpages.h"
#include "data/datamod.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
bool GPending = false;

// A page like the ones the reader will open: the fallback of the annotation pages, when the disc
// has it.
QString WarmPage() {
    if (!DataMod) return {};
    const QString page = AnnotationPagePath(DataMod->AppDir, QString());
    return QFileInfo(page).isFile() ? page : QString();
}

bool TransitionRunning();

void WarmUpOnMainThread(QWidget* stage) {
    if (WebEngineWarm()) return;
    // The engine itself starts once its library has opened: by then a transition may run.
    HoldWebEngineStartWhile(TransitionRunning);
    WarmUpWebEngine(stage, WarmPage());
    if (frmMain) frmMain->WarmUp();
}

// Whether a transition is running on any screen: the warm-up's work on the main thread would cost
// it frames.
bool TransitionRunning() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<TPicShow*>(w); p && p->Busy() && p->isVisible()) return true;
    return false;
}

// Runs the warm-up on the main thread at the first look that finds no transition running (between
// the intro's reveals, on the idle ticks of its countdown, or later), and at the latest after
// KWaitLimitMs of transitions.
class TWarmUpGate : public QObject {
public:
    explicit TWarmUpGate(QWidget* stage) : QObject(QCoreApplication::instance()), FStage(stage) {
        FTimer.setInterval(KLookMs);
        connect(&FTimer, &QTimer::timeout, this, [this] { Look(); });
        FTimer.start();
        FWaited.start();
    }

private:
    static constexpr int KLookMs = 25;
    static constexpr int KWaitLimitMs = 15000;

    void Look() {
        if (TransitionRunning() && FWaited.elapsed() < KWaitLimitMs) return;
        FTimer.stop();
        deleteLater();
        GPending = false;
        WarmUpOnMainThread(FStage);
    }

    QPointer<QWidget> FStage;
    QTimer FTimer;
    QElapsedTimer FWaited;
};

class TFirstFrameWatch : public QObject {
public:
    TFirstFrameWatch(QWidget* intro, QWidget* stage) : QObject(intro), FStage(stage) {
        for (TPicShow* p : intro->findChildren<TPicShow*>())
            p->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first frame of a transition is the old face; the one after it is the first that
        // shows the picture.
        if (event->type() == QEvent::Paint) {
            const auto* p = qobject_cast<TPicShow*>(watched);
            if (!FFired && p && p->Busy() && p->Progress() > 0) {
                FFired = true;
                // Queued: the frame reaches the screen when this paint has been flushed.
                QTimer::singleShot(0, [stage = FStage] { WarmUpNow(stage); });
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> FStage;
    bool FFired = false;
};
} // namespace

void WarmUpNow(QWidget* stage) {
    if (WebEngineWarm() || GPending) return;
    GPending = true;
    new TWarmUpGate(stage);
}

void WarmUpAfterFirstFrame(QWidget* intro, QWidget* stage) {
    if (intro && !WebEngineWarm()) new TFirstFrameWatch(intro, stage);
}
