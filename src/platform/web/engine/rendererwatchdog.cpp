#include "platform/web/engine/rendererwatchdog.h"

#include <QPointer>
#include <QWebEngineScript>
#include <csignal>
#include <sys/types.h>
#include <utility>

TRendererWatchdog::TRendererWatchdog(QWebEnginePage* page) : QObject(page), FPage(page) {
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TRendererWatchdog::Tick);
    FTimer.start();
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, [this] {
        End();
        FFallback.start();
    });
    // Should the renderer's end never be reported, the page is loaded all the same.
    FFallback.setSingleShot(true);
    FFallback.setInterval(3000);
    connect(&FFallback, &QTimer::timeout, this, &TRendererWatchdog::RunPending);
    // A question asked around a load may go unanswered with the document it was put to; the load's
    // own start and end show the renderer at work.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        FLoading = true;
        FWaiting = false;
        ++FGeneration;
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        FLoading = false;
        FWaiting = false;
        ++FGeneration;
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &TRendererWatchdog::Terminated);
}

void TRendererWatchdog::BeforeLoad(std::function<void()> load) {
    FLastLoad = load;
    FRetried = false;
    FPendingLoad = std::move(load);
    // A renderer that answered its last question loads at once; one that starts to spin after it is
    // ended by the hang limit, and the load made again.
    if (FPage->renderProcessPid() <= 0 || !FWaiting) {
        RunPending();
        return;
    }
    if (!FDeadline.isActive() && !FFallback.isActive())
        FDeadline.start(int(qMax<qint64>(0, NavigateLimitMs - FAsked.elapsed())));
}

void TRendererWatchdog::CancelPendingLoad() {
    FPendingLoad = nullptr;
    FLastLoad = nullptr;
    FDeadline.stop();
    FFallback.stop();
}

void TRendererWatchdog::Tick() {
    if (FPage->renderProcessPid() <= 0) return;
    if (!FWaiting)
        Ask();
    else if (Stuck(HangLimitMs))
        End();
}

void TRendererWatchdog::Ask() {
    FWaiting = true;
    FAskedPid = FPage->renderProcessPid();
    FAsked.start();
    const int generation = ++FGeneration;
    QPointer<TRendererWatchdog> self(this);
    FPage->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [self, generation](const QVariant&) {
                             if (self) self->Answered(generation);
                         });
}

void TRendererWatchdog::Answered(int generation) {
    if (generation != FGeneration) return;
    FWaiting = false;
    RunPending();
}

bool TRendererWatchdog::Stuck(int limitMs) const {
    return FWaiting && FAsked.isValid() && FAsked.elapsed() >= limitMs;
}

void TRendererWatchdog::End() {
    // Only the renderer that was asked, and only while it is still the page's.
    if (FWaiting && FAskedPid > 0 && FAskedPid == FPage->renderProcessPid())
        ::kill(pid_t(FAskedPid), SIGKILL);
    FWaiting = false;
    FAskedPid = 0;
}

void TRendererWatchdog::Terminated() {
    FWaiting = false;
    ++FGeneration;
    const bool wasLoading = std::exchange(FLoading, false);
    if (!FPendingLoad && wasLoading && FLastLoad && !FRetried) {
        FRetried = true;
        FPendingLoad = FLastLoad;
    }
    if (!FPendingLoad) {
        Q_EMIT RendererEnded();
        return;
    }
    FDeadline.stop();
    // The engine finishes with the dead renderer first.
    QTimer::singleShot(0, this, &TRendererWatchdog::RunPending);
}

void TRendererWatchdog::RunPending() {
    FDeadline.stop();
    FFallback.stop();
    if (auto load = std::exchange(FPendingLoad, nullptr)) load();
}
