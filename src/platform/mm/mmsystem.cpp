#include "platform/mm/mmsystem.h"

namespace {
TMediaFacility* GInstalled = nullptr;

// A machine without a sound card: no outputs, every command fails silently.
class TSilentFacility : public TMediaFacility {
public:
    bool Execute(const QString&) override { return false; }
    int SendString(const QString&, QString* reply, int) override {
        if (reply) reply->clear();
        return 1;
    }
    unsigned NumDevs() override { return 0; }
    bool PlaySound(const QString&, unsigned) override { return false; }
};

TMediaFacility* DefaultFacility() {
    static TSilentFacility silent;
    return &silent;
}
} // namespace

TMediaFacility* SetMediaFacility(TMediaFacility* facility) {
    TMediaFacility* previous = GInstalled;
    GInstalled = facility;
    return previous;
}

TMediaFacility* MediaFacility() {
    return GInstalled ? GInstalled : DefaultFacility();
}

bool mciExecute(const QString& command) {
    return MediaFacility()->Execute(command);
}

int mciSendString(const QString& command, QString* reply, int replyLength) {
    return MediaFacility()->SendString(command, reply, replyLength);
}

unsigned waveOutGetNumDevs() {
    return MediaFacility()->NumDevs();
}

bool sndPlaySound(const QString& name, unsigned flags) {
    return MediaFacility()->PlaySound(name, flags);
}
