#include "pewriter/picturelibraries.h"

#include "data/pictures.h"
#include "pewriter/pewriter.h"

#include <QDir>

void WritePictureLibraries(const QString& dir, const QMap<QString, QByteArray>& pictures) {
    QList<QPair<QString, QByteArray>> libraries[4];
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        auto& list = libraries[PictureLibraryIndex(it.key()) - 1];
        // "splash2" and "Splash2" are one picture to the program: keep one copy of the same bytes.
        bool same = false;
        for (const auto& [name, bytes] : list)
            if (name.compare(it.key(), Qt::CaseInsensitive) == 0 && bytes == it.value()) same = true;
        if (!same) list.append({it.key(), it.value()});
    }
    for (int i = 0; i < 4; ++i)
        WriteResourceModule(QDir(dir).filePath(PictureLibraryFileName(i + 1)), libraries[i]);
}
