#pragma once
// Progress of a long kit command on standard error: a bar redrawn in place on a terminal, plain
// lines (one for each tenth of a step, headed "kestrova-disc: ") when the output goes to a file or a pipe.
// Shown only for catalogues of at least KProgressRecords records; smaller ones finish before a bar would
// help.
#include <QString>
#include <cstdio>

class TProgress {
public:
    static constexpr int KProgressRecords = 2000;

    // `command` heads every line ("build"); `total` is the catalogue's size. `terminal` says whether
    // the output is a terminal; by default whether standard error is one.
    TProgress(const QString& command, int total);
    TProgress(const QString& command, int total, std::FILE* out, bool terminal);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // A new step ("writing the pictures"), from no records done.
    void Begin(const QString& step);
    // `done` records of the total done in the current step.
    void Update(int done);
    // The line is finished (a terminal's bar gets its line end); later steps start a new one.
    void End();

    bool Shown() const { return FShown; }

private:
    void Draw();

    QString FCommand, FStep;
    int FTotal = 0, FDone = 0;
    int FDrawn = -1; // the last hundredth (terminal) or tenth (lines) shown
    std::FILE* FOut;
    bool FTerminal, FShown, FOpenLine = false;
};
