#pragma once
// The media facility of this platform: MIDI music by alias on FluidSynth, mixed with the sounds of
// sndPlaySound into one stream to the sound server (PulseAudio, which PipeWire also serves, or ALSA
// through FluidSynth's output where there is no PulseAudio server).
//
// Commands (words separated by blanks, a name may be put in double quotes, aliases in any case):
//   open FILE [type sequencer] [alias A] [shareable] [wait]   a MIDI file (.mid, .midi, .rmi, or any
//                                                    name with "type sequencer"), relative names
//                                                    against the current directory, in any case
//   play A [from MS] [notify]                        returns at once; the music plays on by itself
//   stop A | pause A | resume A                      holds the music where it stands / goes on
//   seek A to start|end|MS
//   status A length|position|mode|ready             milliseconds; mode "playing", "paused", "stopped"
//   close A | close all
// Times are in milliseconds. "stopped" comes at the musical end of the file.
#include "platform/mm/mmsystem.h"
#include "platform/mm/pulseoutput.h"
#include "platform/mm/soundengine.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <memory>
#include <thread>

enum class TMciError {
    None = 0,
    UnrecognizedCommand,
    MissingParameter,
    UnrecognizedKeyword,
    BadInteger,
    OutOfRange,
    DeviceNotOpen,
    DuplicateAlias,
    ExtensionNotFound,
    FileNotFound,
    FileRead,
    InvalidFile,
    UnsupportedFile,
    FileTooLarge,
    NoSoundFont,
    NoOutput,
    TooManyOpen,
    ReplyTooLong,
};

// The text of the facility's error box for `error`.
QString MciErrorText(TMciError error);
// The caption of the facility's error boxes.
QString MciErrorCaption();

class TFluidMediaFacility : public TMediaFacility {
public:
    // System: plays to the sound server, opened at the first need. Offline: one output that nobody
    // pulls from; tests render the audio themselves through Engine().
    // The output is closed once it has had nothing to play for KIdleSeconds (the process then waits
    // without a wake-up of its own) and opened again by the next play, resume or sound, which starts
    // where it stands: a song's position is the audio rendered, so nothing of it is skipped.
    enum class TOutput { System, Offline };
    // Larger MIDI files are refused before they are read.
    static constexpr qint64 KMaxMidiBytes = 16 * 1024 * 1024;
    static constexpr qint64 KMaxWaveBytes = 64 * 1024 * 1024;
    // Longer than the looping player's gap between the end of its file and the replay (up to 1 s).
    static constexpr double KIdleSeconds = 3.0;

    explicit TFluidMediaFacility(TOutput output = TOutput::System);
    ~TFluidMediaFacility() override;

    bool Execute(const QString& command) override;
    int SendString(const QString& command, QString* reply, int replyLength) override;
    unsigned NumDevs() override;
    bool PlaySound(const QString& name, unsigned flags) override;
    // Decodes the sound into the cache that PlaySound looks in; only where an output is open already.
    void PrepareSound(const QString& name) override;
    // Makes the engine, opens the output and starts loading the soundfont on a thread of its own
    // (FluidSynth is opened there too); the first call that needs the output waits for it.
    void PrepareOutput() override;

    // Carries out a command; the reply is set on success.
    TMciError Run(const QString& command, QString& reply);
    // The mixer; null until an output is open.
    TSoundEngine* Engine() const { return FEngine.get(); }
    // Whether the sound output is open now (offline: would be).
    bool OutputOpen() const { return FOutputOpen; }
    // Where sndPlaySound found `name`, or empty.
    static QString FindSoundFile(const QString& name);

private:
    struct TAliasEntry {
        QString Alias;
        int Slot = -1;
        bool Paused = false;
    };
    bool OpenOutput();
    // The engine with its output open (System), or null: what OpenOutput decides.
    std::unique_ptr<TSoundEngine> MakeEngine();
    // Opens the output again after it was closed for idleness; false when it cannot be.
    bool ResumeOutput();
    bool OpenDriver(TSoundEngine& engine);
    void CloseIdleOutput();
    TMciError Open(const QStringList& words);
    TMciError Close(const QString& alias);
    std::shared_ptr<const TSoundBuffer> LoadSound(const QString& path);

    TOutput FOutput;
    bool FOutputTried = false;
    std::unique_ptr<TSoundEngine> FEngine;
    // One of the two is open while the output is.
    std::unique_ptr<TPulseOutput> FPulse;
    fluid_audio_driver_t* FDriver = nullptr;
    const char* FDriverName = nullptr; // the kind of output that opened first
    bool FOutputOpen = false;
    // Lives on the thread that made the facility: the output's idle calls are carried there.
    std::unique_ptr<QObject> FReceiver;
    // PrepareOutput's thread, and the engine it made (read once it has been joined).
    std::thread FPreparing;
    std::unique_ptr<TSoundEngine> FPrepared;
    QHash<QString, TAliasEntry> FAliases; // by alias in lower case
    // The last sound loaded, kept while its file is unchanged: the chime plays at every drug.
    QString FSoundPath;
    QDateTime FSoundTime;
    qint64 FSoundSize = -1;
    std::shared_ptr<const TSoundBuffer> FSoundCache;
    std::shared_ptr<const TSoundBuffer> FDefaultSound;
};
