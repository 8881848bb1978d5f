#include "pewriter/picturelibraries.h"

#include "data/pictures.h"
#include "pewriter/pewriter.h"

#include <QDir>
#include <QMultiHash>

void WritePictureLibraries(const QString& dir, const QMap<QString, QByteArray>& pictures) {
    QList<QPair<QString, QByteArray>> libraries[4];
    QMultiHash<QString, qsizetype> placed[4]; // a name folded to lower case -> its entries in the list
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        const int index = PictureLibraryIndex(it.key()) - 1;
        auto& list = libraries[index];
        // "splash2" and "Splash2" are one picture to the program: keep one copy of the same bytes.
        const QString folded = it.key().toLower();
        bool same = false;
        for (auto at = placed[index].constFind(folded); at != placed[index].cend() && at.key() == folded;
             ++at)
            if (list[*at].second == it.value()) same = true;
        if (!same) {
            placed[index].insert(folded, list.size());
            list.append({it.key(), it.value()});
        }
    }
    for (int i = 0; i < 4; ++i)
        WriteResourceModule(QDir(dir).filePath(PictureLibraryFileName(i + 1)), libraries[i]);
}
