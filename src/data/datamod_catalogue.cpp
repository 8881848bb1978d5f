#include "data/datamod.h"

#include "platform/controls/exception.h"
#include "platform/controls/messagebox.h"
#include "platform/fs/contentpath.h"
#include "platform/jet/ado.h"

const char* const CatalogueQueryText = "select dl,xl,ym,bh,ld,wm,tm from 中药库 order by id";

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
    try {
        ADOConn->Open();
    } catch (const Exception&) {
        ShowMessage(QString::fromUtf8("不能连接上《Kestrova》的数据库，请确定\"DB.MDB\"在当前目前中！"));
    }
}
