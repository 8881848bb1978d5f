#pragma once
// Whole files for the kit's commands. Only a regular file is read: a pipe in a file's place would
// make the read wait for a writer.
#include <QByteArray>
#include <QString>

// Throws Exception("cannot read PATH: reason").
QByteArray ReadWholeFile(const QString& path);
// Creates the folders on the way; throws Exception("cannot write PATH: reason").
void WriteWholeFile(const QString& path, const QByteArray& bytes);
