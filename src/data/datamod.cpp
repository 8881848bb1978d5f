/*
 * Sets up the connection and the catalogue query in the constructor without opening either; the
 * creation handler then fixes the directory first, because both later steps read it.
 */
#include "data/datamod.h"

#include "platform/jet/ado.h"

#include <QDir>

TDataMod* DataMod = nullptr;

TDataMod::TDataMod(QObject* parent)
    : QObject(parent), ADOConn(new TADOConnection(this)), qryYM(new TADOQuery(this)) {
    setObjectName(QStringLiteral("DataMod"));
    ADOConn->setObjectName(QStringLiteral("ADOConn"));
    ADOConn->SetLoginPrompt(false);
    qryYM->setObjectName(QStringLiteral("qryYM"));
    qryYM->SetConnection(ADOConn);
    qryYM->SetSQL(QString::fromUtf8(KCatalogueQueryText));
}

TDataMod::~TDataMod() = default;

QString AppDirFromCurrentPath(const QString& currentPath) {
    QString dir = currentPath;
    if (dir.endsWith(u'/')) dir.chop(1);
    return dir;
}

void TDataMod::DataModuleCreate() {
    AppDir = AppDirFromCurrentPath(QDir::currentPath());
    // A failed open is caught inside, so the picture libraries still load.
    ConnectCatalogue();
    LoadPictureLibraries();
}
