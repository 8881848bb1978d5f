/*
 * Keeps one list, created on first use, that registrar constructors append to and DiscCommands()
 * exposes read-only.
 */
#include "kestrova-disc/command.h"

namespace {
std::vector<TDiscCommand>& Registry() {
    static std::vector<TDiscCommand> commands;
    return commands;
}
} // namespace

TDiscCommandRegistrar::TDiscCommandRegistrar(TDiscCommand command) { Registry().push_back(std::move(command)); }

const std::vector<TDiscCommand>& DiscCommands() { return Registry(); }
