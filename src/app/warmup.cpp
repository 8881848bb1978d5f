#include "app/warmup.h"

#include "data/textpages.h"
#include "platform/fs/contentpath.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
bool GPending = false;

bool TransitionRunning();

void WarmUpOnMainThread(const TWarmUp& warmUp) {
    if (WebEngineStarted()) return;
    // The engine itself starts once its module has opened: by then a transition may run.
    HoldWebEngineStartWhile(TransitionRunning);
    StartWebEngine(warmUp.Stage, warmUp.Page, [page = warmUp.Page, stage = QPointer<QWidget>(warmUp.Stage)] {
        TWebBrowser::CreateAllViews();
        TWebBrowser::DrawOutOfSight(page, stage);
    });
    if (warmUp.PrepareBrowser) warmUp.PrepareBrowser();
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
    explicit TWarmUpGate(TWarmUp warmUp)
        : QObject(QCoreApplication::instance()), FStage(warmUp.Stage), FWarmUp(std::move(warmUp)) {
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
        // A stage gone meanwhile is none.
        FWarmUp.Stage = FStage;
        WarmUpOnMainThread(FWarmUp);
    }

    QPointer<QWidget> FStage;
    TWarmUp FWarmUp;
    QTimer FTimer;
    QElapsedTimer FWaited;
};

class TFirstFrameWatch : public QObject {
public:
    TFirstFrameWatch(QWidget* intro, TWarmUp warmUp)
        : QObject(intro), FStage(warmUp.Stage), FWarmUp(std::move(warmUp)) {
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
                TWarmUp warmUp = FWarmUp;
                QTimer::singleShot(0, [stage = FStage, warmUp = std::move(warmUp)]() mutable {
                    warmUp.Stage = stage;
                    WarmUpNow(std::move(warmUp));
                });
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> FStage;
    TWarmUp FWarmUp;
    bool FFired = false;
};
} // namespace

void WarmUpNow(TWarmUp warmUp) {
    if (WebEngineStarted() || GPending) return;
    GPending = true;
    new TWarmUpGate(std::move(warmUp));
}

void WarmUpAfterFirstFrame(QWidget* intro, TWarmUp warmUp) {
    if (intro && !WebEngineStarted()) new TFirstFrameWatch(intro, std::move(warmUp));
}

QString WarmUpPage(const QString& appDir) {
    // The last of the annotation pages, by name.
    const QString folder = AppFile(appDir, QStringLiteral("Property"));
    const QFileInfoList pages =
        QDir(folder).entryInfoList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        if (LiesInside(it->filePath(), appDir)) return it->filePath();
    const QString page = AnnotationPagePath(appDir, QString());
    return QFileInfo(page).isFile() ? page : QString();
}
