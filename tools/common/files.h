#pragma once
// Files for the kit's commands. A file of a disc or a source folder is read only when it is a
// regular file (a pipe or a device in a file's place would make the read wait for ever), when it
// lies inside its folder once every link on the way is followed (a link that leads out names a file
// that is no part of the folder: /etc/passwd, the tool's own /proc/self/environ), and when it is no
// larger than the kit reads of one file (a file of gigabytes is refused, not read into memory).
#include <QByteArray>
#include <QString>

// The most bytes the kit reads of one file.
constexpr qint64 KMaxFileBytes = qint64(512) * 1024 * 1024;

// Why `path` is no file of the folder `root` to read, or empty when it is: "it is not a regular file",
// "it leads outside FOLDER (to TARGET)", "it holds N bytes, more than the 512 MiB the kit reads of
// one file". A missing file is "it does not exist", a link to nothing "it is a link that leads nowhere".
// `cap` lowers or lifts the size limit (a library the program maps whole may be larger).
QString FileProblem(const QString& root, const QString& path, qint64 cap = KMaxFileBytes);
// Where `path` leads when that is outside `root` (the resolved path), else empty: for folders too.
QString LeadsOutside(const QString& root, const QString& path);

// The bytes of `path`, a file of the folder `root`, by the rules above; throws
// Exception("cannot read PATH: reason"). Never waits on a pipe: the file is opened without blocking
// and looked at before a byte is read.
QByteArray ReadFileIn(const QString& root, const QString& path);
// Copies `path`, a file of the folder `root`, to `target` (its folders made on the way) by the same
// rules but of any size, a piece at a time; throws Exception("cannot read PATH: reason") or
// Exception("cannot write TARGET: reason").
void CopyFileIn(const QString& root, const QString& path, const QString& target);
// The same for a file named by the user, which may lie anywhere: regular, never blocking, capped.
QByteArray ReadWholeFile(const QString& path);
// Creates the folders on the way; throws Exception("cannot write PATH: reason").
void WriteWholeFile(const QString& path, const QByteArray& bytes);
