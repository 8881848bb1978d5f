#pragma once
// Subcommands of kestrova-disc register themselves from their own source files.
#include <QStringList>
#include <functional>

struct TDiscCommand {
    const char* Name;
    const char* Usage;   // e.g. "catalogue DIR"
    const char* Summary; // one line
    // Arguments after the subcommand's name; returns the exit status.
    std::function<int(const QStringList& args)> Run;
};

class TDiscCommandRegistrar {
public:
    explicit TDiscCommandRegistrar(TDiscCommand command);
};

const std::vector<TDiscCommand>& DiscCommands();
