#include "data/datamod.h"

#include <QDir>

TDataMod* DataMod = nullptr;

TDataMod::TDataMod(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("DataMod")); }

TDataMod::~TDataMod() = default;

QString AppDirFromCurrentPath(const QString& currentPath) {
    QString dir = currentPath;
    if (dir.endsWith(u'/')) dir.chop(1);
    return dir;
}

void TDataMod::DataModuleCreate() {
    AppDir = AppDirFromCurrentPath(QDir::currentPath());
    ConnectCatalogue();
    LoadPictureLibraries();
}
