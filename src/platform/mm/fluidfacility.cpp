/*
 * Plays MIDI songs through textual media commands, and wave sounds by name, over one TSoundEngine.
 * Execute and SendString pass a command to Run, which finds the song's slot in the engine by its
 * alias; PlaySound looks up and loads a wave file instead. The first need for sound goes through
 * OpenOutput, which makes the engine and opens a PulseAudio or ALSA driver, or none when rendering
 * offline. The driver pulls audio on its own thread and is closed after an idle time, while the
 * engine and its songs stay; ResumeOutput opens it again before playback.
 */
#include "platform/mm/fluidfacility.h"

#include "platform/errors/boxes.h"
#include "platform/fs/contentpath.h"
#include "platform/mm/midifile.h"
#include "platform/mm/wavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cstring>

namespace {
// The words of a command: blanks separate them, double quotes keep blanks in one.
QStringList Words(const QString& command) {
    QStringList words;
    QString word;
    // inWord is kept apart from the text so that "" counts as an empty word. Quotes may also begin
    // inside a word: a"b c"d gives the one word ab cd.
    bool quoted = false, inWord = false;
    for (const QChar c : command) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote is no error: the last word simply runs to the end of the command.
    if (inWord) words << word;
    return words;
}

// The sign test refuses +5, which toLongLong accepts. On failure value has been overwritten all
// the same, so use it only after true.
bool Milliseconds(const QString& text, int64_t& value) {
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= 0 && !text.startsWith(u'+');
}

// Whole seconds and the remainder are converted apart, so only the remainder is multiplied before
// its division. Rounds down: 66150 frames at 44100 give 1000 + 22050 * 1000 / 44100 = 1500 ms.
int64_t FramesToMs(int64_t frames, int rate) {
    return frames / rate * 1000 + frames % rate * 1000 / rate;
}
int64_t MsToFrames(int64_t ms, int rate) {
    return ms / 1000 * rate + ms % 1000 * rate / 1000;
}

// ALSA reports a machine without a sound card on the terminal; the facility answers with 0 outputs.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// FluidSynth calls this on the driver's thread; data is the engine given to OpenDriver, which must
// therefore outlive the driver.
int RenderToOutput(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    (void)nfx;
    (void)fx;
    auto* engine = static_cast<TSoundEngine*>(data);
    if (nout >= 2) engine->Render(len, out[0], out[1]);
    return FLUID_OK;
}

QString MidiPath(const QString& name) {
    // An absolute path is taken as named; the folder rule below is for relative names only. The
    // empty path it may give ends as FileNotFound in Open.
    if (QDir::isAbsolutePath(name)) return FindContentPath(QString(), name);
    // A song of the disc's that leads out of it is one the disc does not have.
    const QString path = FindContentPath(QDir::currentPath(), name);
    return LiesInside(path, QDir::currentPath()) ? path : QString();
}
} // namespace

QString MciErrorCaption() {
    return QStringLiteral("媒体控制");
}

QString MciErrorText(TMciError error) {
    switch (error) {
    case TMciError::None:
        return QString();
    case TMciError::UnrecognizedCommand:
        return QStringLiteral("媒体控制不认识这个命令。");
    case TMciError::MissingParameter:
        return QStringLiteral("命令缺少必需的参数，请补上后再试。");
    case TMciError::UnrecognizedKeyword:
        return QStringLiteral("命令中有媒体控制不认识的参数。");
    case TMciError::BadInteger:
        return QStringLiteral("命令中的数值不是有效的整数。");
    case TMciError::OutOfRange:
        return QStringLiteral("命令中的数值超出了允许的范围。");
    case TMciError::DeviceNotOpen:
        return QStringLiteral("指定的设备没有打开，或者媒体控制不认识这个名字。");
    case TMciError::DuplicateAlias:
        return QStringLiteral("这个别名已经被本程序使用，请换一个别名。");
    case TMciError::ExtensionNotFound:
        return QStringLiteral("没有与这个文件扩展名关联的媒体设备。");
    case TMciError::FileNotFound:
        return QStringLiteral("找不到指定的文件。请确认路径和文件名是否正确。");
    case TMciError::FileRead:
        return QStringLiteral("读取文件时出错，无法打开这个文件。");
    case TMciError::InvalidFile:
        return QStringLiteral("无法播放指定的文件。文件可能已损坏，或者不是 MIDI 文件。");
    case TMciError::UnsupportedFile:
        return QStringLiteral("不支持这种 MIDI 文件格式，只能播放 0 型和 1 型 MIDI 文件。");
    case TMciError::FileTooLarge:
        return QStringLiteral("指定的文件太大，无法播放。");
    case TMciError::NoSoundFont:
        return QStringLiteral("找不到 MIDI 音色库，无法播放音乐。");
    case TMciError::NoOutput:
        return QStringLiteral("没有可用的声音输出设备，或者设备正在被使用。");
    case TMciError::TooManyOpen:
        return QStringLiteral("同时打开的乐曲太多，请先关闭一首。");
    case TMciError::ReplyTooLong:
        return QStringLiteral("回答的文字太长，放不进给定的位置。");
    }
    return QString();
}

TFluidMediaFacility::TFluidMediaFacility(TOutput output)
    : FOutput(output), FReceiver(std::make_unique<QObject>()) {}

// The preparing thread works on this object's members, so it has to end before any of them is
// touched.
TFluidMediaFacility::~TFluidMediaFacility() {
    if (FPreparing.joinable()) FPreparing.join();
    // The output's thread renders from the engine: stop it first. Idle calls still on their way
    // go with the receiver.
    FPulse.reset();
    if (FDriver) delete_fluid_audio_driver(FDriver);
}

// Tries PulseAudio first, then ALSA, and sets either FPulse or FDriver on success. Both are
// expected to be empty on entry.
bool TFluidMediaFacility::OpenDriver(TSoundEngine& engine) {
    // The handler holds for the whole process and is set before any driver is tried, so the
    // attempts print nothing.
    snd_lib_error_set_handler(QuietAlsa);
    for (const char* driver : {"pulseaudio", "alsa"}) {
        // Once a driver has worked, reopening after an idle time tries that one alone.
        if (FDriverName && std::strcmp(driver, FDriverName) != 0) continue;
        if (std::strcmp(driver, "pulseaudio") == 0) {
            // A stream of our own: the engine renders on the client library's thread.
            FPulse = TPulseOutput::Open(engine);
            if (FPulse) {
                FDriverName = driver;
                return true;
            }
            continue;
        }
        fluid_settings_setstr(engine.Settings(), "audio.driver", driver);
        FDriver = new_fluid_audio_driver2(engine.Settings(), RenderToOutput, &engine);
        if (FDriver) {
            FDriverName = driver;
            return true;
        }
    }
    return false;
}

// May run on the preparing thread as well as on the caller's. Offline it makes an engine without a
// driver; otherwise no driver means no engine.
std::unique_ptr<TSoundEngine> TFluidMediaFacility::MakeEngine() {
    auto engine = std::make_unique<TSoundEngine>();
    // The handler is called from the output's thread, which must not close its own driver. The
    // queued call moves the work to the receiver's thread, and Qt drops it if the receiver is gone
    // by then.
    engine->SetIdleHandler(KIdleSeconds, [receiver = FReceiver.get(), this] {
        QMetaObject::invokeMethod(
            receiver, [this] { CloseIdleOutput(); }, Qt::QueuedConnection);
    });
    if (FOutput == TOutput::System && !OpenDriver(*engine)) return nullptr;
    return engine;
}

// Opens the output ahead of its first use so that the caller need not wait. Until OpenOutput has
// joined the thread, FPrepared and the driver members belong to it and must not be read elsewhere.
void TFluidMediaFacility::PrepareOutput() {
    if (FOutput != TOutput::System || FOutputTried || FPreparing.joinable()) return;
    FPreparing = std::thread([this] {
        FPrepared = MakeEngine();
        // Every screen plays music: its instruments load from now on.
        if (FPrepared) FPrepared->StartSoundFont();
    });
}

bool TFluidMediaFacility::OpenOutput() {
    // Decided once: the count of outputs must not change between a player's open and its close.
    if (FOutputTried) return FEngine != nullptr;
    // Set before the attempt, so a failure is remembered too and not tried again.
    FOutputTried = true;
    if (FPreparing.joinable()) {
        // The join hands over what the thread wrote; only after it may FPrepared be moved. A
        // preparation that failed gives a null engine, the same as a failure here.
        FPreparing.join();
        FEngine = std::move(FPrepared);
    } else {
        FEngine = MakeEngine();
    }
    FOutputOpen = FEngine != nullptr;
    return FOutputOpen;
}

// Needs an engine, so call it only after OpenOutput has succeeded. Offline it just marks the
// output open.
bool TFluidMediaFacility::ResumeOutput() {
    if (FOutputOpen) return true;
    if (FOutput == TOutput::System && !OpenDriver(*FEngine)) return false;
    FOutputOpen = true;
    return true;
}

void TFluidMediaFacility::CloseIdleOutput() {
    // Asked from the output's thread; what the main thread did since decides.
    if (!FOutputOpen || !FEngine->Idle()) return;
    FPulse.reset();
    if (FDriver) delete_fluid_audio_driver(FDriver);
    // Cleared so that neither the destructor nor a later close deletes it twice, and so that
    // PlaySound can see that there is no driver.
    FDriver = nullptr;
    FOutputOpen = false;
}

// The first call opens the output, or waits for the preparation to end; later ones repeat that
// answer.
unsigned TFluidMediaFacility::NumDevs() {
    return OpenOutput() ? 1 : 0;
}

bool TFluidMediaFacility::Execute(const QString& command) {
    QString reply;
    const TMciError error = Run(command, reply);
    if (error == TMciError::None) return true;
    ShowErrorBox(MciErrorCaption(), MciErrorText(error));
    return false;
}

int TFluidMediaFacility::SendString(const QString& command, QString* reply, int replyLength) {
    QString text;
    TMciError error = Run(command, text);
    // The length has to leave room for one more character than the text: the reply 1500 needs at
    // least 5. The command itself has been carried out by then.
    if (error == TMciError::None && text.size() >= replyLength) error = TMciError::ReplyTooLong;
    if (reply) *reply = error == TMciError::None ? text : QString();
    return int(error);
}

// Splits the command, settles open and close first, then looks up the alias that the other verbs
// need. The arguments are checked before the engine is touched, so a refused command leaves the
// song as it was.
TMciError TFluidMediaFacility::Run(const QString& command, QString& reply) {
    reply.clear();
    const QStringList words = Words(command);
    if (words.isEmpty()) return TMciError::UnrecognizedCommand;
    const QString verb = words[0].toLower();
    // Handled before the rest because its second word is a file, not an alias, and because there
    // may be no engine yet.
    if (verb == u"open") return Open(words);
    static const QStringList verbs{"play", "stop", "pause", "resume", "seek", "status", "close"};
    if (!verbs.contains(verb)) return TMciError::UnrecognizedCommand;
    if (words.size() < 2) return TMciError::MissingParameter;
    // Aliases are stored in lower case; each lookup has to use the same form.
    const QString key = words[1].toLower();
    if (verb == u"close") {
        if (words.size() > 2 && !(words.size() == 3 && words[2].toLower() == u"wait"))
            return TMciError::UnrecognizedKeyword;
        // Comes before the lookup, since all is not an alias; with nothing open it still succeeds.
        if (key == u"all") {
            // keys() returns a list of its own, so Close can erase from FAliases during the loop.
            for (const QString& alias : FAliases.keys())
                Close(alias);
            return TMciError::None;
        }
        return Close(key);
    }
    const auto it = FAliases.find(key);
    if (it == FAliases.end()) return TMciError::DeviceNotOpen;
    // An alias is stored only after Open has obtained an engine, so finding one proves that
    // FEngine is set.
    TSoundEngine& engine = *FEngine;
    const int slot = it->Slot;
    const int rate = engine.SampleRate();
    QStringList rest = words.mid(2);
    for (QString& w : rest)
        w = w.toLower();
    // Removed wherever they stand, so the checks below see only from 1500 in "play bgm from 1500
    // notify".
    rest.removeAll(QStringLiteral("notify")); // nobody to notify: accepted and ignored
    rest.removeAll(QStringLiteral("wait"));

    if (verb == u"play") {
        // Without from, no seek is made and the song plays from where it stands.
        if (!rest.isEmpty()) {
            if (rest[0] != u"from") return TMciError::UnrecognizedKeyword;
            if (rest.size() < 2) return TMciError::MissingParameter;
            if (rest.size() > 2) return TMciError::UnrecognizedKeyword;
            int64_t ms = 0;
            if (!Milliseconds(rest[1], ms)) return TMciError::BadInteger;
            const int64_t frame = MsToFrames(ms, rate);
            // A start exactly at the end is still in range.
            if (frame > engine.SongStatus(slot).End) return TMciError::OutOfRange;
            engine.SeekSong(slot, frame);
        }
        engine.PlaySong(slot);
        it->Paused = false;
        // The driver may have been closed while idle; the song is already started in the engine
        // when it opens again.
        return ResumeOutput() ? TMciError::None : TMciError::NoOutput;
    }
    if (verb == u"stop" || verb == u"pause") {
        if (!rest.isEmpty()) return TMciError::UnrecognizedKeyword;
        engine.StopSong(slot);
        // The engine is told the same for both verbs; this flag alone lets status report paused
        // rather than stopped.
        it->Paused = verb == u"pause";
        return TMciError::None;
    }
    if (verb == u"resume") {
        if (!rest.isEmpty()) return TMciError::UnrecognizedKeyword;
        engine.PlaySong(slot);
        it->Paused = false;
        return ResumeOutput() ? TMciError::None : TMciError::NoOutput;
    }
    if (verb == u"seek") {
        if (rest.size() < 2 || rest[0] != u"to")
            return rest.isEmpty() ? TMciError::MissingParameter : TMciError::UnrecognizedKeyword;
        if (rest.size() > 2) return TMciError::UnrecognizedKeyword;
        // Read before the song is stopped, as both the word end and the range check need it.
        const int64_t end = engine.SongStatus(slot).End;
        int64_t frame = 0;
        if (rest[1] == u"start")
            frame = 0;
        else if (rest[1] == u"end")
            frame = end;
        else {
            int64_t ms = 0;
            if (!Milliseconds(rest[1], ms)) return TMciError::BadInteger;
            frame = MsToFrames(ms, rate);
            if (frame > end) return TMciError::OutOfRange;
        }
        // Reached only with a valid target. The song stays stopped at the new place and is no
        // longer paused, so mode reports stopped until the next play or resume.
        engine.StopSong(slot);
        engine.SeekSong(slot, frame);
        it->Paused = false;
        return TMciError::None;
    }
    // status
    if (rest.size() != 1)
        return rest.isEmpty() ? TMciError::MissingParameter : TMciError::UnrecognizedKeyword;
    // One snapshot serves every answer; length and position are in milliseconds, rounded down.
    const TSoundEngine::TSongStatus status = engine.SongStatus(slot);
    if (rest[0] == u"length")
        reply = QString::number(FramesToMs(status.End, rate));
    else if (rest[0] == u"position")
        reply = QString::number(FramesToMs(status.Position, rate));
    else if (rest[0] == u"mode")
        reply = status.Playing ? QStringLiteral("playing")
                : it->Paused   ? QStringLiteral("paused")
                               : QStringLiteral("stopped");
    else if (rest[0] == u"ready")
        reply = QStringLiteral("true");
    else
        return TMciError::UnrecognizedKeyword;
    return TMciError::None;
}

// Reads the options, checks alias and type, opens the output and only then touches the file. The
// alias is stored last, so a failure on the way leaves nothing to close.
TMciError TFluidMediaFacility::Open(const QStringList& words) {
    if (words.size() < 2) return TMciError::MissingParameter;
    const QString& name = words[1];
    // Without an alias option the song is addressed by the file name as written.
    QString alias = name;
    bool typed = false;
    for (int i = 2; i < words.size(); ++i) {
        const QString w = words[i].toLower();
        if (w == u"shareable" || w == u"wait" || w == u"notify") continue;
        if (w != u"alias" && w != u"type") return TMciError::UnrecognizedKeyword;
        if (i + 1 >= words.size()) return TMciError::MissingParameter;
        // Steps over the option's value, so that an alias called wait is not read as a keyword.
        const QString& value = words[++i];
        if (w == u"alias") {
            alias = value;
        } else {
            if (value.toLower() != u"sequencer") return TMciError::ExtensionNotFound;
            typed = true;
        }
    }
    if (alias.isEmpty()) return TMciError::MissingParameter;
    const QString key = alias.toLower();
    // Tested before the output and the file, so a second open under the same alias costs nothing
    // and leaves the first song alone.
    if (FAliases.contains(key)) return TMciError::DuplicateAlias;
    static const QStringList midiSuffixes{"mid", "midi", "rmi"};
    // An explicit type sequencer lets a file with any suffix through; its content is still checked
    // by ReadMidiSong.
    if (!typed && !midiSuffixes.contains(QFileInfo(name).suffix().toLower()))
        return TMciError::ExtensionNotFound;
    if (!OpenOutput()) return TMciError::NoOutput;

    const QFileInfo info(MidiPath(name));
    if (!info.exists()) return TMciError::FileNotFound;
    // Something that exists but is no regular file, such as a folder, is a read error rather than
    // a missing file.
    if (!info.isFile()) return TMciError::FileRead;
    if (info.size() > KMaxMidiBytes) return TMciError::FileTooLarge;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return TMciError::FileRead;
    // One byte more than allowed is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(KMaxMidiBytes + 1);
    if (bytes.size() > KMaxMidiBytes) return TMciError::FileTooLarge;
    TMidiSong song;
    try {
        song = ReadMidiSong(bytes);
    } catch (const EMidiError& e) {
        return e.Kind() == TMidiError::Unsupported ? TMciError::UnsupportedFile : TMciError::InvalidFile;
    }
    // The soundfont loads in the background: the music starts when it is ready, the open does not
    // wait (the intro's first frame would). Rendered offline, the caller pulls the audio at once and
    // expects to hear it: the open waits.
    const bool soundFont =
        FOutput == TOutput::Offline ? FEngine->EnsureSoundFont() : FEngine->StartSoundFont();
    if (!soundFont) return TMciError::NoSoundFont;
    const int slot = FEngine->AddSong(song);
    // The engine has no slot left; no alias is stored for a song it did not take.
    if (slot < 0) return TMciError::TooManyOpen;
    FAliases.insert(key, {alias, slot, false});
    return TMciError::None;
}

// Expects the key in lower case, as Run passes it.
TMciError TFluidMediaFacility::Close(const QString& key) {
    const auto it = FAliases.constFind(key);
    if (it == FAliases.constEnd()) return TMciError::DeviceNotOpen;
    // The slot is read through the iterator, so the song goes before its entry is erased.
    FEngine->RemoveSong(it->Slot);
    FAliases.erase(it);
    return TMciError::None;
}

// Returns the first existing file, or an empty text. For ding, every folder is searched for ding
// before any is searched for ding.wav, so the exact name wins even in a later folder.
QString TFluidMediaFacility::FindSoundFile(const QString& name) {
    QStringList names{name};
    if (QFileInfo(name).suffix().isEmpty()) names << name + QStringLiteral(".wav");
    const auto found = [](const QString& path) { return QFileInfo(path).isFile() ? path : QString(); };
    // A sound in a folder is one whose links stay inside that folder: the disc's chime linked out of
    // it is missing there.
    const auto inside = [&found](const QString& dir, const QString& n) {
        const QString path = FindContentPath(dir, n);
        return LiesInside(path, dir) ? found(path) : QString();
    };
    for (const QString& n : names) {
        if (QDir::isAbsolutePath(n)) {
            if (const QString p = found(FindContentPath(QString(), n)); !p.isEmpty()) return p;
            continue;
        }
        // The current folder comes first, so a sound there hides one of the same name in the
        // system's sounds folders.
        QStringList dirs{QDir::currentPath()};
        dirs << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sounds"),
                                          QStandardPaths::LocateDirectory);
        for (const QString& dir : dirs)
            if (const QString p = inside(dir, n); !p.isEmpty()) return p;
    }
    return QString();
}

// Remembers the last sound only. Path, time and size must all match, so a file replaced on disk is
// read again. The samples are made for the engine's rate, so an engine must exist.
std::shared_ptr<const TSoundBuffer> TFluidMediaFacility::LoadSound(const QString& path) {
    const QFileInfo info(path);
    if (path == FSoundPath && info.lastModified() == FSoundTime && info.size() == FSoundSize)
        return FSoundCache;
    // The cache is emptied and the new key stored before loading, so a failure is remembered too:
    // the same unchanged file gives null again without being read.
    FSoundCache.reset();
    FSoundPath = path;
    FSoundTime = info.lastModified();
    FSoundSize = info.size();
    if (info.size() > KMaxWaveBytes) return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // As much as the file holds (a buffer of the largest size allowed would be made and freed at
    // every new sound), and never more than that size.
    if (auto sound = ReadWaveSound(file.read(std::min(info.size(), KMaxWaveBytes)), FEngine->SampleRate()))
        FSoundCache = std::make_shared<const TSoundBuffer>(std::move(*sound));
    return FSoundCache;
}

void TFluidMediaFacility::PrepareSound(const QString& name) {
    // Whether an output can be opened is decided by the first sound or song, not here.
    if (!FEngine || name.isEmpty()) return;
    // The result is dropped on purpose: loading fills the cache, and the next PlaySound of this
    // name finds it there.
    if (const QString path = FindSoundFile(name); !path.isEmpty()) LoadSound(path);
}

bool TFluidMediaFacility::PlaySound(const QString& name, unsigned flags) {
    if (!OpenOutput()) return false;
    // An empty name hands the engine no sound at all, and needs no open driver for that.
    if (name.isEmpty()) {
        FEngine->PlaySound(nullptr);
        return true;
    }
    if (!ResumeOutput()) return false;
    const QString path = FindSoundFile(name);
    std::shared_ptr<const TSoundBuffer> sound = path.isEmpty() ? nullptr : LoadSound(path);
    if (!sound) {
        // Under SND_NODEFAULT a missing or unreadable sound is a failure; otherwise the default
        // sound takes its place.
        if (flags & SND_NODEFAULT) return false;
        // Made at the first need and kept, since the engine's rate is needed to make it.
        if (!FDefaultSound)
            FDefaultSound = std::make_shared<const TSoundBuffer>(DefaultSound(FEngine->SampleRate()));
        sound = FDefaultSound;
    }
    FEngine->PlaySound(sound);
    // Offline there is no driver to pull the audio, so a wait here would only run to its limit.
    if (!(flags & SND_ASYNC) && (FDriver || FPulse)) {
        // The caller asked to wait: as long as the sound lasts, and a little more for the output.
        const qint64 limitMs = qint64(sound->Left.size()) * 1000 / FEngine->SampleRate() + 1000;
        // Blocks the calling thread in steps of 5 ms. A sound of 44100 frames at 44100 Hz gives a
        // limit of 1000 + 1000 = 2000 ms, so an output that stalls cannot hold the caller forever.
        for (qint64 waited = 0; FEngine->SoundPlaying() && waited < limitMs; waited += 5)
            QThread::msleep(5);
    }
    return true;
}
