#pragma once
// A media facility that plays nothing and records every call: for tests, and for running a window
// without sound. With no devices (the default) it behaves as a machine without a sound card.
#include "platform/mm/mmsystem.h"

#include <QHash>
#include <QStringList>
#include <functional>

class TRecordingMediaFacility : public TMediaFacility {
public:
    unsigned Devices = 0;
    // "execute COMMAND", "send COMMAND", "sound NAME FLAGS", in the order of the calls.
    QStringList Calls;
    // Replies of mciSendString by command; a command without one fails with an empty reply.
    QHash<QString, QString> Replies;
    // Commands mciExecute fails on (each shows one box through OnErrorBox).
    QStringList FailingCommands;
    // Called for the error box of a failed mciExecute.
    std::function<void(const QString& command)> OnErrorBox;

    bool Execute(const QString& command) override {
        Calls << QStringLiteral("execute ") + command;
        if (!FailingCommands.contains(command)) return true;
        if (OnErrorBox) OnErrorBox(command);
        return false;
    }
    int SendString(const QString& command, QString* reply, int replyLength) override {
        Calls << QStringLiteral("send ") + command;
        const auto it = Replies.constFind(command);
        const bool ok = it != Replies.constEnd() && it->size() < replyLength;
        if (reply) *reply = ok ? *it : QString();
        return ok ? 0 : 1;
    }
    unsigned NumDevs() override { return Devices; }
    bool PlaySound(const QString& name, unsigned flags) override {
        Calls << QStringLiteral("sound %1 %2").arg(name).arg(flags);
        return Devices > 0;
    }
    // Executed and sent commands only, without the prefix.
    QStringList Commands() const {
        QStringList out;
        for (const QString& c : Calls)
            if (!c.startsWith(u"sound ")) out << c.section(u' ', 1);
        return out;
    }
};

// Installs a facility for the life of a scope and puts the previous one back.
class TMediaFacilityScope {
public:
    explicit TMediaFacilityScope(TMediaFacility* facility) : FPrevious(SetMediaFacility(facility)) {}
    ~TMediaFacilityScope() { SetMediaFacility(FPrevious); }
    TMediaFacilityScope(const TMediaFacilityScope&) = delete;
    TMediaFacilityScope& operator=(const TMediaFacilityScope&) = delete;

private:
    TMediaFacility* FPrevious;
};
