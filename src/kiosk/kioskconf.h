#pragma once
// The kiosk's setting file (/etc/kestrova/kiosk.conf): which disc folder the kiosk session opens.
//
// The format, line by line:
//   - an empty line, or one whose first non-blank character is '#', is a comment;
//   - every other line is KEY=VALUE, with blanks allowed around KEY, '=' and VALUE;
//   - the one key is Disc (spelt so: keys are case-sensitive), given at most once;
//   - VALUE is a path, either bare (a " #" after it starts a comment) or in double quotes (which keep
//     blanks and '#'; a comment may follow the closing quote); a backslash is taken as it is, and a
//     value holding "'" or "$" is refused, since a shell would read them otherwise;
//   - the path is absolute, or "~" or "~/..." for the session user's home folder (HOME); a relative
//     path, "~user" or an empty value is refused.
// A file without Disc= opens the fallback (the sample disc). An error names the file, the line and
// what was wrong; an unreadable file is an error too.
#include <QString>

struct TKioskSetting {
    bool Ok = false;
    QString Disc;  // when Ok: the folder, as given after the home folder is put in for "~"
    QString Error; // when not Ok: "FILE:LINE: what was wrong" (or "FILE: what was wrong")
};

// Reads the setting from `text`, the contents of `file` (named in errors).
TKioskSetting ParseKioskSetting(const QString& file, const QByteArray& text, const QString& fallback,
                                const QString& home);
// Reads `file`; an unreadable file is an error.
TKioskSetting ReadKioskSetting(const QString& file, const QString& fallback, const QString& home);
