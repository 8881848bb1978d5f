#pragma once
// The music player: plays a MIDI file under an alias through the media facility's string commands.
// The facility, not the player, holds an opened alias, so the music plays on after the player that
// started it is gone, and any player can close an alias by naming it. Only a looping player must live
// on: its one-second timer replays the file whenever it has stopped.
#include <QObject>
#include <QString>

class QTimer;

class TMCI : public QObject {
    Q_OBJECT
public:
    TMCI() = default;
    // Releases the replay timer (the music itself plays on until its alias is closed).
    ~TMCI() override;

    // Opens FileName (relative to the current directory, no blanks) under Alias and starts it; does
    // nothing without a sound output. Failures are the facility's to show; none leaves this call.
    void PlayFile(const QString& FileName, const QString& Alias);
    // The length the facility reports for Alias; raises a conversion error for a reply that is no
    // whole number.
    int QueryLength(const QString& Alias);
    // Switches replaying on or off; a timer is made only once something has been played.
    void SetLoop(bool Value);
    // Stops replaying and closes Alias (which need not be the one this player opened).
    void CloseAlias(const QString& Alias);

    // Fields, read by tests.
    QTimer* FTimer = nullptr; // the replay timer, owned by this player
    bool FLoop = false;
    QString FAlias;
    int FLength = 0;
    QString FFileName;

public Q_SLOTS:
    // Tick of the replay timer: replays the file once the facility reports it exactly "stopped".
    void LoopTick();
};

// The browser window's player, the only one kept alive (its music loops).
extern TMCI* GMusic;
