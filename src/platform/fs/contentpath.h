#pragma once
// Content files are named as on the disc's own file system, where letter case did not matter: a disc
// copied as PART1.DLL or property/ must still work.
#include <QString>

// The path of `name` (components separated by '\' or '/') under `dir`: each component is taken as it
// stands when it exists, otherwise the one entry that matches it without regard to case. When nothing
// matches, the path joined as given, which then does not exist.
QString FindContentPath(const QString& dir, const QString& name);
// `AppDir` + "/" + name, found without regard to case.
QString AppFile(const QString& appDir, const QString& name);

// The one rule for every file the program opens from a disc: `path`, with every link in it followed,
// names an entry inside `folder` (itself resolved the same way). A link that leads out of the folder,
// or nowhere, is not inside: its file counts as missing, and nothing outside the disc is opened.
bool LiesInside(const QString& path, const QString& folder);
// The same for paths already resolved (canonical, as QFileInfo::canonicalFilePath gives them): whether
// `path` lies below `folder`.
bool CanonicalInside(const QString& path, const QString& folder);
