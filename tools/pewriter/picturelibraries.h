#pragma once
// A disc's four picture libraries from a set of named JPEG pictures, each routed to the library the
// program will look in.
#include <QByteArray>
#include <QMap>
#include <QString>

// Writes Part1.DLL to Part4.DLL into `dir` (each one, even when it holds no picture). Throws Exception
// for a name the program cannot route, or when a file cannot be written.
void WritePictureLibraries(const QString& dir, const QMap<QString, QByteArray>& pictures);
