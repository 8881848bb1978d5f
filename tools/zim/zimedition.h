#pragma once
// `kestrova-disc zim DISC OUT.zim`: a web edition of any disc the program can read, as one ZIM file
// for the Kiwix readers and kiwix-serve. The disc is read through the program's own readers: the
// catalogue by its query, the photographs by the routing rule (their JPEG bytes unchanged), the two
// pages of each drug as the program picks them (converted to UTF-8 and painted in the page colour of
// Color.ini), the preface texts as the preface shows them.
//
// The edition holds a main page with the catalogue as the tree shows it (categories, classes and
// drugs in catalogue order), one article per drug (photograph, name, Latin name, stroke count,
// category, both pages, the drugs before and after it), a page with the preface and the author's
// note under the intro's pictures, the metadata the ZIM conventions ask for, a title index of every
// name and Latin name and a full-text index. No page needs a script, and nothing refers outside the
// file: the pages' links to other files of the disc lead to those files in the edition, links off the
// disc are left out, and so are scripts, frames and plug-ins; each such loss is said in one line.
#include <QString>
#include <QStringList>

struct TZimReport {
    int Records = 0;
    int Pictures = 0;
    int Pages = 0;
    QStringList Notes; // what could not be carried over, one line each
};

// Throws Exception for a DISC that is no folder, an OUT inside it, and a file that cannot be written.
// OUT is written beside itself and put in place when complete.
TZimReport WriteZimEdition(const QString& discDir, const QString& zimFile, bool showProgress = false);
