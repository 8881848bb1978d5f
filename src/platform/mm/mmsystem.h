#pragma once
// The media services the program asks of its platform: string commands that play MIDI music by
// alias, the count of sound outputs and the asynchronous sound call. Every call goes to the installed
// media facility, so tests can put a recording stand-in in its place and other tests run without sound.
#include <QString>

// Flags of sndPlaySound.
constexpr unsigned SND_SYNC = 0x0000;      // return when the sound has finished
constexpr unsigned SND_ASYNC = 0x0001;     // return at once; the sound plays on by itself
constexpr unsigned SND_NODEFAULT = 0x0002; // stay silent when the sound cannot be found

// Carries out one command; on failure the facility shows its own error box and the result is false.
bool mciExecute(const QString& command);
// Carries out one command silently. The reply (empty on failure, at most replyLength - 1 characters)
// goes to *reply when reply is not null; the result is 0 on success, otherwise an error code.
int mciSendString(const QString& command, QString* reply, int replyLength);
// The number of sound outputs the program can play to; 0 when none can be opened.
unsigned waveOutGetNumDevs();
// Plays a WAV file found by name (empty name: stops the sound playing). See the facility.
bool sndPlaySound(const QString& name, unsigned flags);
// Reads and decodes the WAV file found by name without playing it, so that playing it later starts
// at once. Nothing is reported: playing it reports what there is to report.
void PrepareSound(const QString& name);
// Starts opening the sound output, and loading what music needs, in the background, so that the
// first command or sound finds them ready (it waits for them otherwise). Nothing is reported here:
// the first call that needs the output reports what there is to report.
void PrepareMediaOutput();

// What a media facility provides. The default one plays through the system's sound server.
class TMediaFacility {
public:
    virtual ~TMediaFacility() = default;
    virtual bool Execute(const QString& command) = 0;
    virtual int SendString(const QString& command, QString* reply, int replyLength) = 0;
    virtual unsigned NumDevs() = 0;
    virtual bool PlaySound(const QString& name, unsigned flags) = 0;
    virtual void PrepareSound(const QString&) {}
    virtual void PrepareOutput() {}
};

// Installs `facility` (not owned; nullptr returns to the default) and returns the one installed before.
TMediaFacility* SetMediaFacility(TMediaFacility* facility);
// The facility the calls above go to.
TMediaFacility* MediaFacility();
