#pragma once
// The installed input methods and their activation by name when an edit box gets the focus, over
// whichever framework runs: IBus (on its own bus) or Fcitx5 (on the session bus). With neither, the
// list is empty and focus changes nothing.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

enum class TImeMode { imDisable, imClose, imOpen, imDontCare };

class TInputMethodBackend {
public:
    virtual ~TInputMethodBackend() = default;
    virtual QString Framework() const = 0;
    // (display name, the framework's own identifier) for every input method that is not a plain
    // keyboard layout.
    virtual QList<QPair<QString, QString>> InputMethods() = 0;
    // Switches to the input method with that identifier.
    virtual void Activate(const QString& id) = 0;
    // Back to the default keyboard layout: Latin input straight from the keyboard.
    virtual void ActivateDefault() = 0;
    // The identifier of the active input method ("" when unknown).
    virtual QString Current() = 0;
};

class TInputMethods {
public:
    // The framework found running the first time this is asked.
    static TInputMethods& Instance();
    // Starts finding the framework, and its input methods, on a thread of its own; Instance() takes
    // what it found, waiting for it when it has not finished.
    static void LoadInBackground();
    // Tests install a backend of their own; nullptr returns to detection.
    static void SetBackend(std::unique_ptr<TInputMethodBackend> backend);

    QString Framework() const { return FBackend ? FBackend->Framework() : QString(); }
    // The names as the framework shows them, each once, sorted.
    QStringList Names() const;
    // A box got the focus: the input method named `imeName` (the default layout when none has that
    // name); imClose and imDisable mean Latin input.
    void FocusIn(const QString& imeName, TImeMode mode);
    // A box lost the focus: the default layout returns.
    void FocusOut();
    QString Current() const { return FBackend ? FBackend->Current() : QString(); }

private:
    TInputMethods() = default;
    void Load();
    std::unique_ptr<TInputMethodBackend> FBackend;
    QList<QPair<QString, QString>> FMethods;
};

// The engine names of the "preload-engines" line that `ibus read-config` prints (none for "@as []").
QStringList IBusPreloadEnginesFrom(const QString& readConfig);

// The two frameworks' backends (nullptr when that framework is not running).
std::unique_ptr<TInputMethodBackend> ConnectIBus();
std::unique_ptr<TInputMethodBackend> ConnectFcitx5();
