#pragma once
// Writes a whole file so that a reader never sees half of it: the bytes go to a temporary file that
// then replaces the target. A target that exists but is not a regular file (a device such as
// /dev/null, a folder, a link to either) is refused: replacing it would destroy it.
#include <QByteArray>
#include <QString>

// Throws Exception("Cannot write PATH: reason") on failure; the old file is then left untouched.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
