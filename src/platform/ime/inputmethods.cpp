/*
 * Finds a desktop input method framework over D-Bus, lists the methods it offers and switches
 * between them as input focus moves. Load() picks one backend, IBus or Fcitx5, and reads its
 * methods once as pairs of display name and id. Names() hands out the display names, and FocusIn()
 * looks one up again to pass its id to the backend. Listing blocks on replies, which is why
 * LoadInBackground() can do it on a thread whose result Instance() collects. The globals that hold
 * the instance, the replacement backend and the running load have no lock, so the static methods
 * that use them must be called from one thread.
 */
#include "platform/ime/inputmethods.h"

#include <QCollator>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <optional>
#include <thread>

namespace {
// Null until the first Instance(), and again after SetBackend(), which makes the next Instance()
// load afresh.
std::unique_ptr<TInputMethods> GInstance;
// Moved out by the next Load(), so one SetBackend() serves one load.
std::unique_ptr<TInputMethodBackend> GOverride;

// LoadInBackground's thread and what it found; joined by whoever needs it, or at exit.
struct TLoading {
    std::thread Thread;
    // Written by the thread as its last step and touched by others only after Join(), so it needs
    // no lock.
    std::unique_ptr<TInputMethods> Found;
    // Joining a thread that is not joinable throws, so the check makes repeated calls harmless.
    // Afterwards joinable() is false, which Instance() and LoadInBackground() read as no load
    // waiting to be collected.
    void Join() {
        if (Thread.joinable()) Thread.join();
    }
    // Destroying a std::thread that is still joinable ends the program through std::terminate, so
    // exit waits for a load under way.
    ~TLoading() { Join(); }
} GLoading;

// ---------------------------------------------------------------------------------------------
// IBus: its API lives on a bus of its own, whose address `ibus address` prints.

const QString KIBusService = QStringLiteral("org.freedesktop.IBus");
const QString KIBusPath = QStringLiteral("/org/freedesktop/IBus");
const QString KIBusInterface = QStringLiteral("org.freedesktop.IBus");
const QString KPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Name is the id that SetGlobalEngine takes; LongName is the text to show and may be empty.
struct IBusEngine {
    QString Name, LongName;
};

// An engine description is a struct ("IBusEngineDesc", attachments, name, longname, ...). Its
// strings are read as strings: reading them as variants crashes inside libdbus.
bool ReadEngine(const QDBusArgument& arg, IBusEngine& engine) {
    if (arg.currentType() != QDBusArgument::StructureType) return false;
    arg.beginStructure();
    QString typeName;
    arg >> typeName;
    // Nothing in the map is kept, but arguments are read strictly in sequence: the name and long
    // name can only be reached by walking through every entry.
    arg.beginMap(); // attachments a{sv}
    while (!arg.atEnd()) {
        arg.beginMapEntry();
        QString key;
        QDBusVariant value;
        arg >> key >> value;
        arg.endMapEntry();
    }
    arg.endMap();
    arg >> engine.Name >> engine.LongName;
    while (!arg.atEnd())
        arg.asVariant(); // the remaining fields, whatever their type
    arg.endStructure();
    // The type is judged only after reading, so `engine` may already be filled when this returns
    // false. Callers must use it only on true.
    return typeName == QLatin1String("IBusEngineDesc");
}

// Unwraps variants until the engine structure appears.
bool EngineFromVariant(QVariant v, IBusEngine& engine) {
    // Each round takes off one layer, and the limit ends the walk on deeper nesting. A
    // QDBusVariant around an argument that holds a variant around the structure takes three
    // rounds: unwrap, unwrap, read.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.userType() != qMetaTypeId<QDBusArgument>()) return false;
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentType() != QDBusArgument::VariantType) return ReadEngine(arg, engine);
        QDBusVariant inner;
        arg >> inner;
        v = inner.variant();
    }
    return false;
}

// The engines of an `av` answer, each element a variant holding an engine description.
QList<IBusEngine> EngineList(QVariant v) {
    QList<IBusEngine> engines;
    // Properties.Get wraps its answer in a variant, which comes off here; an answer that is
    // already the array passes straight on.
    if (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return engines;
    const QDBusArgument list = v.value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType) return engines;
    list.beginArray();
    while (!list.atEnd()) {
        QDBusVariant element;
        list >> element;
        IBusEngine engine;
        // Elements that are not engine descriptions are skipped, so the result can be shorter than
        // the answer.
        if (EngineFromVariant(element.variant(), engine)) engines.append(engine);
    }
    list.endArray();
    return engines;
}

// The engines the reader has set up for IBus's own switcher (its preload list), as `ibus
// read-config` reports them; nullopt when they cannot be read.
std::optional<QStringList> IBusPreloadEngines() {
    const QString ibus = QStandardPaths::findExecutable(QStringLiteral("ibus"));
    if (ibus.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(ibus, {QStringLiteral("read-config")});
    // This is also false when the command could not start. One that hangs is killed after 3
    // seconds and given half a second to end, and the caller falls back to the installed engines.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(500);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    // Output without a preload-engines line gives an empty list, not nullopt, so InputMethods()
    // then offers nothing instead of every installed engine.
    return IBusPreloadEnginesFrom(QString::fromUtf8(p.readAllStandardOutput()));
}

// Talks to IBus over a connection of its own. Keyboard layouts are engines here too, told apart by
// their "xkb:" prefix: InputMethods() leaves them out, and ActivateDefault() switches back to one.
class IBusBackend : public TInputMethodBackend {
public:
    explicit IBusBackend(const QDBusConnection& bus) : FBus(bus) {}
    // Qt keeps a named connection open until it is disconnected by name; dropping FBus alone would
    // not close it.
    ~IBusBackend() override { QDBusConnection::disconnectFromBus(FBus.name()); }
    QString Framework() const override { return QStringLiteral("ibus"); }

    // The reader's own input methods, as IBus's switcher offers them: the engines set up in its
    // preload list, not every engine installed. Only when that list cannot be read at all are the
    // installed engines offered.
    QList<QPair<QString, QString>> InputMethods() override {
        QList<IBusEngine> engines;
        // An empty list and nullopt differ: empty means nothing is set up and ends below with no
        // methods, while nullopt leads to the installed engines.
        if (const std::optional<QStringList> setUp = IBusPreloadEngines()) {
            QStringList names;
            for (const QString& name : *setUp)
                if (!name.startsWith(QLatin1String("xkb:"))) names.append(name);
            if (names.isEmpty()) return {}; // the switcher offers only the keyboard layout
            QDBusMessage call = QDBusMessage::createMethodCall(KIBusService, KIBusPath, KIBusInterface,
                                                               QStringLiteral("GetEnginesByNames"));
            call << names;
            const QDBusMessage reply = FBus.call(call, QDBus::Block, 3000);
            // A failed call gives an empty list; it does not fall back to the installed engines,
            // which the reader may not have set up.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
            engines = EngineList(reply.arguments().first());
        } else {
            const QDBusMessage reply = FBus.call(GetProperty(QStringLiteral("Engines")), QDBus::Block, 3000);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
            engines = EngineList(reply.arguments().first());
        }
        QList<QPair<QString, QString>> result;
        for (const IBusEngine& engine : engines) {
            // Needed for the Engines answer, which is not filtered beforehand as the preload names
            // are.
            if (engine.Name.startsWith(QLatin1String("xkb:"))) continue; // a plain keyboard layout
            result.append({engine.LongName.isEmpty() ? engine.Name : engine.LongName, engine.Name});
        }
        return result;
    }

    void Activate(const QString& id) override { SetEngine(id); }
    void ActivateDefault() override { SetEngine(DefaultEngine()); }

    // Waits up to 3 seconds for the daemon. Empty when the call fails or the answer holds no
    // engine description.
    QString Current() override {
        const QDBusMessage reply = FBus.call(GetProperty(QStringLiteral("GlobalEngine")), QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        IBusEngine engine;
        return EngineFromVariant(reply.arguments().first(), engine) ? engine.Name : QString();
    }

private:
    // The message is addressed to the standard properties interface; the interface that owns the
    // property travels as the first argument, before the property's name.
    static QDBusMessage GetProperty(const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(KIBusService, KIBusPath, KPropertiesInterface,
                                                           QStringLiteral("Get"));
        call << KIBusInterface << name;
        return call;
    }
    // The keyboard layout the reader had when the program started, else US English.
    QString DefaultEngine() {
        // Asked once, at the first ActivateDefault(), and kept, so later Activate() calls cannot
        // change what counts as the default. With "xkb:de::ger" current, that is kept; with
        // "libpinyin" current, or no answer, the US layout is used.
        if (FDefault.isEmpty()) {
            const QString current = Current();
            FDefault = current.startsWith(QLatin1String("xkb:")) ? current : QStringLiteral("xkb:us::eng");
        }
        return FDefault;
    }
    void SetEngine(const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(KIBusService, KIBusPath, KIBusInterface,
                                                           QStringLiteral("SetGlobalEngine"));
        call << name;
        // Ordered on the connection; the focus change does not wait for the daemon.
        FBus.asyncCall(call, 3000);
    }

    QDBusConnection FBus;
    QString FDefault;
};

// The environment is tried first, which spares starting a process. An empty result means there is
// no IBus to connect to, and ConnectIBus() then returns nullptr.
QString IBusAddress() {
    const QString fromEnv = qEnvironmentVariable("IBUS_ADDRESS");
    if (!fromEnv.isEmpty()) return fromEnv;
    const QString ibus = QStandardPaths::findExecutable(QStringLiteral("ibus"));
    if (ibus.isEmpty()) return {};
    QProcess p;
    p.start(ibus, {QStringLiteral("address")});
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    // Trimmed because the command's line end would otherwise become part of the address.
    const QString address = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return address.startsWith(QLatin1String("(null)")) ? QString() : address;
}

// ---------------------------------------------------------------------------------------------
// Fcitx5: a controller object on the session bus.

const QString KFcitxService = QStringLiteral("org.fcitx.Fcitx5");
const QString KFcitxPath = QStringLiteral("/controller");
const QString KFcitxInterface = QStringLiteral("org.fcitx.Fcitx.Controller1");

// Keeps no state: each call goes through the shared session bus. It needs no remembered default as
// IBusBackend does, because ActivateDefault() just sends Deactivate.
class FcitxBackend : public TInputMethodBackend {
public:
    QString Framework() const override { return QStringLiteral("fcitx5"); }

    // Joins two answers: the available methods supply the display names, the current group
    // supplies which ones to list and in what order.
    QList<QPair<QString, QString>> InputMethods() override {
        QList<QPair<QString, QString>> result;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QHash<QString, QString> names; // unique name -> display name
        {
            const QDBusMessage reply =
                bus.call(Call(QStringLiteral("AvailableInputMethods")), QDBus::Block, 3000);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return result;
            const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
            arg.beginArray();
            while (!arg.atEnd()) {
                QString unique, name, native, icon, label, language;
                bool configurable = false;
                arg.beginStructure();
                // The reads must match the structure's fields in order and type, six strings and a
                // bool. Only the first two are used; the others are read to get past them.
                arg >> unique >> name >> native >> icon >> label >> language >> configurable;
                arg.endStructure();
                names.insert(unique, name);
            }
            arg.endArray();
        }
        // Only the input methods of the current group can be switched to.
        QString group;
        {
            const QDBusMessage reply =
                bus.call(Call(QStringLiteral("CurrentInputMethodGroup")), QDBus::Block, 3000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                group = reply.arguments().first().toString();
        }
        QDBusMessage info = Call(QStringLiteral("InputMethodGroupInfo"));
        info << group;
        const QDBusMessage reply = bus.call(info, QDBus::Block, 3000);
        // The methods are the reply's second argument, so a reply with fewer than two gives an
        // empty list.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return result;
        const QDBusArgument items = reply.arguments().at(1).value<QDBusArgument>();
        items.beginArray();
        while (!items.atEnd()) {
            QString im, layout;
            items.beginStructure();
            items >> im >> layout;
            items.endStructure();
            // A group of "keyboard-us" and "pinyin" gives one entry, for "pinyin". A method absent
            // from the available ones has no display name and is dropped.
            if (!im.startsWith(QLatin1String("keyboard-")) && names.contains(im))
                result.append({names.value(im), im});
        }
        items.endArray();
        return result;
    }

    void Activate(const QString& id) override {
        QDBusMessage set = Call(QStringLiteral("SetCurrentIM"));
        set << id;
        // The method is chosen first and input switched on second; both messages go out on the
        // same connection in that order, and neither reply is waited for.
        QDBusConnection::sessionBus().asyncCall(set, 3000);
        QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("Activate")), 3000);
    }
    void ActivateDefault() override {
        QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("Deactivate")), 3000);
    }

    QString Current() override {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            Call(QStringLiteral("CurrentInputMethod")), QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().toString();
    }

private:
    static QDBusMessage Call(const QString& method) {
        return QDBusMessage::createMethodCall(KFcitxService, KFcitxPath, KFcitxInterface, method);
    }
};
} // namespace

// Works on the text alone, so it runs without IBus. The example below gives "xkb:us::eng" and
// "libpinyin" in that order, layouts included; "@as []" matches the line but holds no quoted name,
// so the list is empty.
QStringList IBusPreloadEnginesFrom(const QString& readConfig) {
    // "  preload-engines: ['xkb:us::eng', 'libpinyin']", or "@as []" for none.
    static const QRegularExpression line(QStringLiteral("^\\s*preload-engines:\\s*(.*)$"),
                                         QRegularExpression::MultilineOption);
    // A backslash is matched together with the character after it, so an escaped quote does not
    // end the name.
    static const QRegularExpression quoted(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    QStringList names;
    const QRegularExpressionMatch m = line.match(readConfig);
    if (!m.hasMatch()) return names;
    for (auto it = quoted.globalMatch(m.captured(1)); it.hasNext();) {
        QString name = it.next().captured(1);
        // Turns a captured a\'b into a'b; other escapes are left as they stand.
        name.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

// Returns nullptr when IBus cannot be reached, which tells Load() to try the other framework.
std::unique_ptr<TInputMethodBackend> ConnectIBus() {
    const QString address = IBusAddress();
    if (address.isEmpty()) return nullptr;
    const QString name = QStringLiteral("kestrova-ibus");
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        // Qt remembers the connection by name even when it failed; without this, a later attempt
        // would get the failed one back.
        QDBusConnection::disconnectFromBus(name);
        return nullptr;
    }
    return std::make_unique<IBusBackend>(bus);
}

std::unique_ptr<TInputMethodBackend> ConnectFcitx5() {
    // Without an address libdbus would try to autolaunch a bus (and write into HOME); a desktop
    // session always has one.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked before the service query below, which goes through the interface pointer.
    if (!bus.isConnected() || !bus.interface()) return nullptr;
    // Asking whether the name is owned never starts the daemon.
    if (!bus.interface()->isServiceRegistered(KFcitxService).value()) return nullptr;
    return std::make_unique<FcitxBackend>();
}

TInputMethods& TInputMethods::Instance() {
    // A thread stays joinable after its function has returned, so this holds for a finished load
    // as well as a running one; the wait is only for what remains.
    if (!GInstance && GLoading.Thread.joinable()) {
        GLoading.Join();
        GInstance = std::move(GLoading.Found);
    }
    if (!GInstance) {
        GInstance.reset(new TInputMethods());
        GInstance->Load();
    }
    return *GInstance;
}

void TInputMethods::LoadInBackground() {
    // With a replacement backend set no thread is started, and Instance() loads it on the caller's
    // thread.
    if (GInstance || GOverride || GLoading.Thread.joinable()) return;
    GLoading.Thread = std::thread([] {
        std::unique_ptr<TInputMethods> found(new TInputMethods());
        found->Load();
        // Handed over only when fully loaded. The thread leaves GInstance alone; Instance() moves
        // the result there after joining.
        GLoading.Found = std::move(found);
    });
}

// Joins first because the thread's Load() reads GOverride and the thread writes Found. The found
// instance is then dropped so that it cannot stand in for the new backend. References obtained
// from Instance() earlier are invalid afterwards, and nullptr makes the next load search the
// desktop again.
void TInputMethods::SetBackend(std::unique_ptr<TInputMethodBackend> backend) {
    GLoading.Join();
    GLoading.Found.reset();
    GOverride = std::move(backend);
    GInstance.reset();
}

void TInputMethods::Load() {
    if (GOverride) {
        FBackend = std::move(GOverride);
    } else {
        // The framework the toolkit's input context talks to comes first.
        const bool fcitxFirst = qEnvironmentVariable("QT_IM_MODULE").startsWith(QLatin1String("fcitx"));
        // QT_IM_MODULE set to "fcitx5" tries Fcitx5 and then IBus; "ibus" or no value tries them
        // the other way round. The second is tried only when the first cannot be reached, not when
        // it merely lists no methods.
        FBackend = fcitxFirst ? ConnectFcitx5() : ConnectIBus();
        if (!FBackend) FBackend = fcitxFirst ? ConnectIBus() : ConnectFcitx5();
    }
    // Read once per instance, so methods set up later do not appear until a new instance loads.
    // Without a backend the list stays empty.
    if (FBackend) FMethods = FBackend->InputMethods();
}

QStringList TInputMethods::Names() const {
    QStringList names;
    for (const auto& m : FMethods)
        names.append(m.first);
    // Two methods may share a display name. It is listed once, and FocusIn() activates the first
    // method that bears it.
    names.removeDuplicates();
    // Sorts by the locale's rules rather than by character codes; FMethods keeps the backend's
    // order.
    QCollator collator;
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

void TInputMethods::FocusIn(const QString& imeName, TImeMode mode) {
    if (!FBackend) return;
    // Every mode but these two activates the named method.
    if (mode != TImeMode::imClose && mode != TImeMode::imDisable) {
        for (const auto& m : FMethods) {
            if (m.first == imeName) {
                FBackend->Activate(m.second);
                return;
            }
        }
    }
    // Reached for the two closing modes and for a name not in the list, so the method of the field
    // focused before does not stay on.
    FBackend->ActivateDefault();
}

void TInputMethods::FocusOut() {
    if (FBackend) FBackend->ActivateDefault();
}
