#include "music/mci.h"

#include "platform/ini/strtoint.h"
#include "platform/mm/mmsystem.h"

#include <QTimer>

TMCI* GMusic = nullptr;

namespace {
// The facility is offered 128 characters for a reply.
constexpr int KReplyLength = 128;
} // namespace

TMCI::~TMCI() {
    delete FTimer;
}

void TMCI::PlayFile(const QString& FileName, const QString& Alias) {
    if (waveOutGetNumDevs() == 0) return;
    FFileName = FileName;
    try {
        mciExecute(QStringLiteral("open ") + FileName + QStringLiteral(" alias ") + Alias);
        mciExecute(QStringLiteral("play ") + Alias);
        QueryLength(Alias);
    } catch (...) {
        // Music is never worth an error of the program's own; the facility has shown its boxes.
    }
    FAlias = Alias;
}

int TMCI::QueryLength(const QString& Alias) {
    QString reply;
    mciSendString(QStringLiteral("status ") + Alias + QStringLiteral(" length"), &reply, KReplyLength);
    FLength = StrToInt(reply);
    return FLength;
}

void TMCI::SetLoop(bool Value) {
    FLoop = Value;
    if (FAlias.isEmpty()) return;
    if (Value) {
        // A second call re-arms the one timer instead of starting another that would replay twice.
        if (!FTimer) {
            FTimer = new QTimer();
            FTimer->setInterval(1000);
            connect(FTimer, &QTimer::timeout, this, &TMCI::LoopTick);
        }
        FTimer->start();
    } else if (FTimer) {
        FTimer->stop();
    }
}

void TMCI::CloseAlias(const QString& Alias) {
    if (waveOutGetNumDevs() == 0) return;
    try {
        if (FLoop && FTimer) FTimer->stop();
        mciExecute(QStringLiteral("close ") + Alias);
    } catch (...) {
        // As in PlayFile: the facility reports its own failures.
    }
}

void TMCI::LoopTick() {
    QString reply;
    mciSendString(QStringLiteral("status ") + FAlias + QStringLiteral(" mode"), &reply, KReplyLength);
    if (reply == QStringLiteral("stopped")) {
        mciExecute(QStringLiteral("close ") + FAlias);
        PlayFile(FFileName, FAlias);
    }
}
