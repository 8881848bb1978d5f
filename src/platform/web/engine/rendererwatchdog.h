#pragma once
// Keeps a page's renderer answering. A script that never returns holds its renderer's main thread,
// and every later page sent there would stay unpainted; a renderer that dies leaves the pane empty.
// The watchdog asks the renderer a trivial question in the program's own script world each second.
// One that has not answered for KHangLimitMs is ended. A new page goes ahead at once when the last
// question was answered; otherwise it waits for the answer and ends a renderer that gives none within
// KNavigateLimitMs of the question, so that the page loads in a fresh one. A load that was under way
// when its renderer ended is made once more.
//
// It also reads the renderer's processor time each second (its workers' included, which the question
// does not see): a renderer that keeps more than KHiddenBudget of a processor busy over
// KHiddenWindowMs while all its pages are hidden and none is loading, or more than KBusyBudget in
// every second of KHangLimitMs, is ended too; hidden and over KHiddenBudget in one second, its pages
// are first told to be still (BusyWhileHidden, for a hidden page whenever its renderer is busy). A
// page counts as hidden when its view is. A page whose renderer ended while it was hidden is loaded
// afresh when it is shown again.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebEnginePage>
#include <functional>

class TRendererWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int KHangLimitMs = 10000;
    static constexpr int KNavigateLimitMs = 2500;
    static constexpr int KHiddenWindowMs = 3000;
    static constexpr double KHiddenBudget = 0.25;
    static constexpr double KBusyBudget = 0.9;

    explicit TRendererWatchdog(QWebEnginePage* page);
    ~TRendererWatchdog() override;

    // Runs `load` once the renderer is known to answer, or after ending one that does not.
    void BeforeLoad(std::function<void()> load);
    // A stopped request that still waits is not loaded.
    void CancelPendingLoad();
    // A load waits for the renderer; what the page reports meanwhile is not about it.
    bool LoadPending() const { return bool(FPendingLoad); }

Q_SIGNALS:
    // The page's renderer ended, by the watchdog or by itself (a crash, out of memory), and nothing of
    // the program's is loaded again.
    void RendererEnded();
    // The page's renderer ended while it was hidden, and it is shown now: its last page is loaded
    // again (through BeforeLoad).
    void ReloadWanted();
    // The page's view is hidden, and its renderer used more than KHiddenBudget of a processor over the
    // last second.
    void BusyWhileHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void Ask();
    void Answered(int generation);
    bool Stuck(int limitMs) const;
    void End();
    void Terminated();
    void RunPending();
    // Ends the renderer when its processor time is beyond its budget.
    void Measure();

    QWebEnginePage* FPage;
    QTimer FTimer;
    QElapsedTimer FAsked;
    bool FWaiting = false;
    int FGeneration = 0;
    qint64 FAskedPid = 0;
    bool FLoading = false;
    bool FRetried = false;
    std::function<void()> FPendingLoad;
    std::function<void()> FLastLoad;
    QTimer FDeadline;
    QTimer FFallback;
    // The renderer's processor time (clock ticks) at each tick, with the time it was read.
    struct TSample {
        qint64 AtMs;
        qint64 Ticks;
    };
    QList<TSample> FSamples;
    qint64 FSampledPid = 0;
    QElapsedTimer FClock;
    bool FEndedHidden = false;
    qint64 FHiddenFrom = 0;
    qint64 FPageHiddenFrom = 0;
};
