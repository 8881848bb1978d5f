#pragma once
// Read-only INI file in the manner of the Windows profile functions: section and key names without
// regard to case, values trimmed, the first occurrence of a key wins and only the first section of a
// name counts, the file decoded as GBK unless it opens with a UTF-16 or UTF-8 byte-order mark. A
// missing or unreadable file reads as empty.
#include <QHash>
#include <QString>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // The value converted by the integer rules (see strtoint.h); the default when absent or not an integer.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;

private:
    QHash<QString, QString> FValues; // "section\nkey", both lower-cased
};
