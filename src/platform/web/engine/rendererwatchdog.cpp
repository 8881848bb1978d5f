#include "platform/web/engine/rendererwatchdog.h"

#include "platform/web/engine/contentpage.h"

#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace {
// Every watchdog's page: the browsers share one renderer, and it counts as hidden only when all
// its pages are.
QList<QWebEnginePage*>& Pages() {
    static QList<QWebEnginePage*> pages;
    return pages;
}

// Shown: its view is (an idle page is not told when its view is hidden).
bool Shown(const QWebEnginePage* p) {
    const QWebEngineView* view = QWebEngineView::forPage(p);
    return view ? view->isVisible() : p->isVisible();
}

// Hidden and idle: none of the renderer's pages is shown or loading.
bool RendererHidden(qint64 pid) {
    for (const QWebEnginePage* p : Pages()) {
        if (p->renderProcessPid() != pid) continue;
        const auto* content = qobject_cast<const TContentPage*>(p);
        if (Shown(p) || (content && content->LoadAsked())) return false;
    }
    return true;
}

} // namespace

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
    connect(page, &QWebEnginePage::visibleChanged, this, [this] { FSamples.clear(); });
    if (QWebEngineView* view = QWebEngineView::forPage(page)) view->installEventFilter(this);
    FClock.start();
    Pages().append(page);
}

TRendererWatchdog::~TRendererWatchdog() {
    Pages().removeOne(FPage);
}

bool TRendererWatchdog::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) FSamples.clear();
    if (event->type() == QEvent::Show && std::exchange(FEndedHidden, false) && FLastLoad)
        Q_EMIT ReloadWanted();
    return false;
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
        FDeadline.start(int(qMax<qint64>(0, KNavigateLimitMs - FAsked.elapsed())));
}

void TRendererWatchdog::CancelPendingLoad() {
    FPendingLoad = nullptr;
    FLastLoad = nullptr;
    FDeadline.stop();
    FFallback.stop();
}

namespace {
// A process's processor time so far, user and system, in clock ticks; -1 when it cannot be read.
qint64 ProcessTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.read(4096);
    // The name in parentheses may hold spaces; the fields after it are plain.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}
} // namespace

void TRendererWatchdog::Measure() {
    const qint64 pid = FPage->renderProcessPid();
    const qint64 ticks = pid > 0 ? ProcessTicks(pid) : -1;
    if (pid != FSampledPid || ticks < 0) FSamples.clear();
    FSampledPid = pid;
    if (ticks < 0) return;
    const qint64 now = FClock.elapsed();
    FSamples.append({now, ticks});
    while (FSamples.size() > 2 && now - FSamples.at(1).AtMs >= KHangLimitMs)
        FSamples.removeFirst();
    static const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const auto share = [](const TSample& from, const TSample& to) {
        return double(to.Ticks - from.Ticks) * tickMs / double(qMax<qint64>(1, to.AtMs - from.AtMs));
    };
    // Hidden: the share of a processor used over the last HiddenWindow, all of it hidden and idle.
    bool over = false;
    const bool rendererHidden = RendererHidden(pid);
    if (!rendererHidden) FHiddenFrom = now;
    // This page hidden and its renderer busy: the page is frozen, and the renderer ended only should
    // that not still it. Over the last second when all the renderer's pages are hidden; over
    // HiddenWindow when one is shown, whose loads would otherwise count.
    const auto* content = qobject_cast<const TContentPage*>(FPage);
    if (Shown(FPage) || (content && content->LoadAsked())) FPageHiddenFrom = now;
    const int window = rendererHidden ? 1000 : KHiddenWindowMs;
    for (qsizetype i = FSamples.size() - 2; i >= 0; --i) {
        const TSample& from = FSamples.at(i);
        if (from.AtMs < FPageHiddenFrom) break;
        if (now - from.AtMs >= window - 100) {
            if (share(from, FSamples.last()) > KHiddenBudget) Q_EMIT BusyWhileHidden();
            break;
        }
    }
    for (qsizetype i = FSamples.size() - 2; i >= 0; --i) {
        const TSample& from = FSamples.at(i);
        if (from.AtMs < FHiddenFrom) break;
        if (now - from.AtMs >= KHiddenWindowMs) {
            over = share(from, FSamples.last()) > KHiddenBudget;
            break;
        }
    }
    // Shown or not: busy beyond the budget in every second over the last HangLimit.
    if (!over && FSamples.size() > 2 && now - FSamples.first().AtMs >= KHangLimitMs) {
        over = true;
        for (qsizetype i = 1; i < FSamples.size() && over; ++i)
            over = share(FSamples.at(i - 1), FSamples.at(i)) > KBusyBudget;
    }
    if (over) {
        FSamples.clear();
        if (pid == FPage->renderProcessPid()) ::kill(pid_t(pid), SIGKILL);
    }
}

void TRendererWatchdog::Tick() {
    Measure();
    if (FPage->renderProcessPid() <= 0) return;
    // A frozen page runs no script, the watchdog's question included: it is not asked.
    if (FPage->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
        FWaiting = false;
        return;
    }
    if (!FWaiting)
        Ask();
    else if (Stuck(KHangLimitMs))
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
    FSamples.clear();
    ++FGeneration;
    const bool wasLoading = std::exchange(FLoading, false);
    if (!FPendingLoad && wasLoading && FLastLoad && !FRetried) {
        FRetried = true;
        FPendingLoad = FLastLoad;
    }
    if (!FPendingLoad) {
        // A hidden page is loaded again when it is next shown.
        if (!Shown(FPage)) FEndedHidden = true;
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
