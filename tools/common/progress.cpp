#include "common/progress.h"

#include <algorithm>
#include <unistd.h>

TProgress::TProgress(const QString& command, int total)
    : TProgress(command, total, stderr, isatty(STDERR_FILENO) != 0) {}

TProgress::TProgress(const QString& command, int total, std::FILE* out, bool terminal)
    : FCommand(command), FTotal(total), FOut(out), FTerminal(terminal), FShown(total >= KProgressRecords) {}

TProgress::~TProgress() {
    End();
}

void TProgress::Begin(const QString& step) {
    End();
    FStep = step;
    FDone = 0;
    // No slice is ever -1, so the first Draw of a step always shows it at zero.
    FDrawn = -1;
    Draw();
}

void TProgress::Update(int done) {
    FDone = std::clamp(done, 0, FTotal);
    Draw();
}

void TProgress::End() {
    if (!FShown || FStep.isEmpty()) return;
    // A step that reported less than the total, or nothing at all, is still shown complete.
    if (FDone < FTotal) Update(FTotal);
    if (FTerminal && FOpenLine) {
        std::fputc('\n', FOut);
        std::fflush(FOut);
    }
    FOpenLine = false;
    // The empty step makes a second End return at once, so the destructor may follow an explicit
    // End.
    FStep.clear();
}

void TProgress::Draw() {
    if (!FShown || FStep.isEmpty()) return;
    const int total = std::max(FTotal, 1);
    // A terminal's bar moves by hundredths, a file gets a line for each tenth: both are drawn a
    // bounded number of times however large the catalogue.
    const int slice = int(qint64(FDone) * (FTerminal ? 100 : 10) / total);
    if (slice == FDrawn) return;
    FDrawn = slice;
    if (FTerminal) {
        const int width = 30;
        const int filled = int(qint64(FDone) * width / total);
        const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'));
        // \r and the erase-line sequence: the bar is drawn over itself.
        const QByteArray line = QStringLiteral("\r\033[K%1 [%2] %3/%4 records  %5")
                                    .arg(FCommand, bar)
                                    .arg(FDone)
                                    .arg(FTotal)
                                    .arg(FStep)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), FOut);
        FOpenLine = true;
    } else {
        // A line of a log, headed like every other message of the tool.
        const QByteArray line = QStringLiteral("kestrova-disc: %1: %2: %3 of %4 records\n")
                                    .arg(FCommand, FStep)
                                    .arg(FDone)
                                    .arg(FTotal)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), FOut);
    }
    std::fflush(FOut);
}
