#pragma once
// The content's text files are GBK; they are read as GB18030, its superset, so no byte of a
// well-formed file is lost. Lines as the toolkit's string lists read them.
#include <QStringList>

// The lines of the file at `path`: split at CR LF, LF or CR, a final line break adds no empty line,
// and the text ends at a NUL byte as the toolkit's reader ended it. A file that cannot be opened
// raises EFOpenError with the toolkit's message: Cannot open file "<absolute path>". <reason>
// Only the first KMaxTextBytes are read, up to the last line break in them: a text is a page or two,
// and a huge file would hold up the screen that shows it.
// With a `folder`, the file is one of that folder's (a disc's): one whose links lead out of it is
// missing, with the message a missing file gets (LiesInside), and is not opened.
constexpr qint64 KMaxTextBytes = 64 * 1024;
QStringList LoadStringsFromFile(const QString& path, const QString& folder = {});
// The lines of a file's bytes, by the same rules.
QStringList StringsFromBytes(QByteArray bytes);
// The same lines joined for a multi-line text box.
QString LoadTextFromFile(const QString& path, const QString& folder = {});
