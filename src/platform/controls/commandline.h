#pragma once
// What every installed program answers before it makes anything else: --help (its usage on
// standard output) and --version. Header-only and free of Qt, so that the launcher and the program
// answer without a display. KESTROVA_VERSION comes from the build.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "unknown"
#endif

namespace commandline {

inline void PrintVersion(const char* program) {
    std::printf("%s (Kestrova) %s\n"
                "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                program, KESTROVA_VERSION);
}

inline bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}
inline bool IsVersion(const char* arg) {
    return std::strcmp(arg, "--version") == 0;
}

// -1 when neither --help nor --version is among the options (those before a "--"); else, once the
// answer is printed, the exit status: 0, or 1 when standard output cannot be written.
inline int AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* help) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (IsHelp(argv[i]))
            std::fputs(help, stdout);
        else if (IsVersion(argv[i]))
            PrintVersion(program);
        else
            continue;
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return -1;
}

// A wrong call: one line on standard error naming the mistake, and exit status 2.
inline int WrongCall(const char* program, const char* what, const char* arg = nullptr) {
    if (arg)
        std::fprintf(stderr, "%s: %s '%s' (see %s --help)\n", program, what, arg, program);
    else
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program, what, program);
    return 2;
}

// Without a display the toolkit would abort; a program that needs one says what is missing instead,
// before it makes anything: true (and the line on standard error) when the platform would be X or
// Wayland and neither DISPLAY nor WAYLAND_DISPLAY is set.
inline bool RefuseWithoutDisplay() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool windowed = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                          std::strncmp(platform, "wayland", 7) == 0;
    if (!windowed || set("DISPLAY") || set("WAYLAND_DISPLAY")) return false;
    std::fputs("Kestrova needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set\n", stderr);
    return true;
}

} // namespace commandline
