#pragma once
// Stroke counts of Chinese characters from the Unicode Han database (Unihan's kTotalStrokes, as
// Debian's unicode-data package ships it), for the catalogue's stroke-count column.
#include <QHash>
#include <QString>

class TStrokeTable {
public:
    // Reads kTotalStrokes from the Unihan files in `dir` (plain or bzip2-compressed); an empty dir
    // means $KESTROVA_UNIHAN_DIR, else /usr/share/unicode. Throws Exception when none holds it.
    static TStrokeTable Load(const QString& dir = {});
    // Parses Unihan text lines ("U+4EBA<TAB>kTotalStrokes<TAB>2"); other lines are ignored.
    static TStrokeTable FromText(const QByteArray& text);

    // 0 when the character has no count.
    int Strokes(char32_t codePoint) const { return FStrokes.value(codePoint, 0); }
    // The sum over the name's characters; throws Exception naming a character without a count.
    int NameStrokes(const QString& name) const;
    int Size() const { return int(FStrokes.size()); }

private:
    QHash<char32_t, int> FStrokes;
};
