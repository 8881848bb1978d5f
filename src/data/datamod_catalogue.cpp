#include "data/datamod.h"

#include "platform/errors/boxes.h"
#include "platform/fs/contentpath.h"
#include "platform/jet/ado.h"

QString CatalogueConnectionString(const QString& databaseFile) {
    // A ';' or a leading quote in the folder's name would end the value early: only then is it quoted.
    QString source = databaseFile;
    if (source.contains(u';') || source.startsWith(u'"') || source.startsWith(u'\'') ||
        source != source.trimmed())
        source = u'"' + source.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + source +
           QStringLiteral(";Persist Security Info=true");
}

void TDataMod::ConnectCatalogue() {
    ADOConn->SetConnectionString(CatalogueConnectionString(AppFile(AppDir, QStringLiteral("db.mdb"))));
    // Whatever goes wrong, the reader is told the same and start-up goes on: an allocation failure
    // or any other error counts as much as a file the reader cannot open.
    try {
        ADOConn->Open();
    } catch (...) {
        ShowMessage(QString::fromUtf8("不能连接上《Kestrova》的数据库，请确定\"DB.MDB\"在当前目前中！"));
    }
}
