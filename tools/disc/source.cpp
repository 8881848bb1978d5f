/*
 * Reads a source folder's settings, catalogue and specimen list into one TDiscSource for the
 * build. ReadDiscSource takes the switches from disc.ini first, since some of them decide what
 * ParseCatalogue will accept. The page charsets are not resolved here: the open ini file is passed
 * along, and TPageCharsets::For looks a page up when asked. A bad row in the specimen list throws
 * with its line number.
 */
#include "disc/source.h"

#include "art/specimen.h"
#include "common/files.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Any other word means no, even for a switch whose default is yes: CountStrokes=maybe turns
// counting off.
bool Yes(const QString& v) {
    const QString s = v.trimmed().toLower();
    return s == "yes" || s == "1" || s == "true" || s == "on";
}

QHash<QString, TSpecimenHint> ReadSpecimens(const QString& root, const QString& path) {
    QHash<QString, TSpecimenHint> out;
    // The list is optional, so a missing file gives an empty table. A symbolic link with a missing
    // target also fails exists(), hence the second test, which sends it on to ReadFileIn.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return out;
    const QList<TCsvRow> rows =
        ParseCsv(QString::fromUtf8(ReadFileIn(root, path)), QStringLiteral("specimens.csv"));
    const QStringList kinds = art::SpecimenKinds();
    // Row 0 is the heading and is skipped.
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i].Fields;
        auto fail = [&](const QString& what) {
            throw Exception(QStringLiteral("specimens.csv, line %1: %2").arg(rows[i].Line).arg(what));
        };
        // `fail` throws, so the fields read below are known to exist. The kind may be blank, but a
        // kind that is given must be known.
        if (r.size() < 2) fail(QStringLiteral("needs at least the name and the kind"));
        TSpecimenHint h;
        h.Kind = r[1].trimmed();
        if (!h.Kind.isEmpty() && !kinds.contains(h.Kind))
            fail(QStringLiteral("unknown kind \"%1\" (known: %2)").arg(h.Kind, kinds.join(", ")));
        // A colour that is absent or blank stays an invalid QColor, which tells it from one that
        // was given.
        if (r.size() > 2 && !r[2].trimmed().isEmpty()) {
            h.Colour = QColor::fromString(r[2].trimmed());
            if (!h.Colour.isValid()) fail(QStringLiteral("\"%1\" is not a colour").arg(r[2]));
        }
        if (r.size() > 3 && !r[3].trimmed().isEmpty()) {
            h.Shade = QColor::fromString(r[3].trimmed());
            if (!h.Shade.isValid()) fail(QStringLiteral("\"%1\" is not a colour").arg(r[3]));
        }
        // If a name occurs twice, the later row replaces the earlier.
        out.insert(r[0].trimmed(), h);
    }
    return out;
}
} // namespace

// The page's own entry comes first, then Default; "none" from either becomes an empty string,
// which PageInCharset takes as GBK with no declaration.
QString TPageCharsets::For(const QString& path) const {
    QString c = Ini ? Ini->ReadString("Pages", path, Default) : Default;
    return c.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QString() : c;
}

TDiscSource ReadDiscSource(const QString& dir) {
    if (!QFileInfo(dir).isDir()) throw Exception(QStringLiteral("%1 is not a folder").arg(dir));
    TDiscSource s;
    s.Dir = QDir(dir).absolutePath();
    // The settings are read only from a file of the source itself.
    const QString settings = s.Dir + "/disc.ini";
    if (QFileInfo::exists(settings) || QFileInfo(settings).isSymLink()) (void)ReadFileIn(s.Dir, settings);
    const TIniFile ini(settings);
    TCatalogueAllowances allow;
    allow.EmptyPictureKeys = Yes(ini.ReadString("Build", "EmptyPictureKeys", "no"));
    allow.EmptyNames = Yes(ini.ReadString("Build", "EmptyNames", "no"));
    allow.EmptyPageStems = Yes(ini.ReadString("Build", "EmptyPageStems", "no"));
    allow.SplitCategories = Yes(ini.ReadString("Build", "SplitCategories", "no"));
    s.Catalogue =
        ParseCatalogue(ReadFileIn(s.Dir, s.Dir + "/catalogue.csv"), QStringLiteral("catalogue.csv"), allow);
    s.AllowMissing = Yes(ini.ReadString("Build", "AllowMissing", "no"));
    s.UnroutedPictureKeys = Yes(ini.ReadString("Build", "UnroutedPictureKeys", "no"));
    s.DrawMissingPictures = Yes(ini.ReadString("Build", "DrawMissingPictures", "no"));
    s.CountStrokes = Yes(ini.ReadString("Build", "CountStrokes", "yes"));
    s.KitChime = Yes(ini.ReadString("Build", "KitChime", "yes"));
    // Held by a shared pointer because For() reads it after this function has returned, from any
    // copy of the TDiscSource.
    auto shared = std::make_shared<const TIniFile>(s.Dir + "/disc.ini");
    // A control character nobody would write as a charset name, so getting it back means the key
    // is absent.
    const QString unset = QStringLiteral("\x01");
    const QString fallback = shared->ReadString("Pages", "Charset", unset);
    if (fallback != unset) {
        s.PageCharsets.Kept = true;
        s.PageCharsets.Default = fallback;
        s.PageCharsets.Ini = shared;
    }
    s.Specimens = ReadSpecimens(s.Dir, s.Dir + "/art/specimens.csv");
    return s;
}
