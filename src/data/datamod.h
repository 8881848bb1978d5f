#pragma once
// The data module: the application directory, the catalogue database and the picture libraries.
#include <QObject>
#include <QString>

class TADOConnection;
class TADOQuery;

class TDataMod : public QObject {
    Q_OBJECT
public:
    explicit TDataMod(QObject* parent = nullptr);
    ~TDataMod() override;

    // The current directory at creation, less one trailing '/'; the root gives the empty text.
    QString AppDir;

    // The catalogue database and its one query (owned by the data module). The connection is
    // opened by DataModuleCreate; the query is opened by the browser window.
    TADOConnection* ADOConn;
    TADOQuery* qryYM;

    // Creation handler: fixes AppDir, connects the catalogue, loads the picture libraries.
    void DataModuleCreate();
    // The database half of creation, for AppDir as it stands: forms the connection string and
    // connects, showing the connection message when that fails. The authoring kit uses it alone.
    void ConnectCatalogue();

private:
    void LoadPictureLibraries();
};

extern TDataMod* DataMod;

// The directory as AppDir stores it: one trailing '/' removed.
QString AppDirFromCurrentPath(const QString& currentPath);

// The catalogue's connection string for a database file.
QString CatalogueConnectionString(const QString& databaseFile);
// The text of the catalogue query, and the position of each of its fields (Fields(CatYm)).
inline constexpr char KCatalogueQueryText[] = "select dl,xl,ym,bh,ld,wm,tm from 中药库 order by id";
// The field a drug is found by: its name.
inline constexpr char KCatalogueKeyField[] = "ym";
enum TCatalogueField : int {
    CatDl = 0, // the category (the tree's first level)
    CatXl = 1, // the class (its second level)
    CatYm = 2, // the drug's name (its leaves)
    CatBh = 3, // the stroke count of the name
    CatLd = 4, // the Latin name
    CatWm = 5, // the name of the drug's page files
    CatTm = 6, // the name of the drug's photograph
};
