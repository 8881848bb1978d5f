#pragma once
// Text from a disc or a source (resource names, catalogue fields, file names) on its way to a
// terminal: control characters would move the cursor, retitle the window or hide what follows, so
// every one is written as an escape instead. C0 and C1 controls and DEL become \xNN (\n, \r and \t
// too: a note is one line), the characters that turn text direction around become \u{NNNN}.
#include <QByteArray>
#include <QString>

QString TerminalText(const QString& text);
// TerminalText as UTF-8, for printf.
QByteArray TerminalBytes(const QString& text);
