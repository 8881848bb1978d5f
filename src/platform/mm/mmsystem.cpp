/*
 * Passes each media call to the installed facility, or to the default one when none is installed.
 */
#include "platform/mm/mmsystem.h"

#include "platform/mm/fluidfacility.h"

namespace {
TMediaFacility* GInstalled = nullptr;

TMediaFacility* DefaultFacility() {
    // Built at the first call made while nothing is installed, so a run with its own facility
    // throughout never creates it.
    static TFluidMediaFacility system;
    return &system;
}
} // namespace

TMediaFacility* SetMediaFacility(TMediaFacility* facility) {
    // May be null; passing it back to this function brings the default back.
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

void PrepareSound(const QString& name) {
    MediaFacility()->PrepareSound(name);
}

void PrepareMediaOutput() {
    MediaFacility()->PrepareOutput();
}
