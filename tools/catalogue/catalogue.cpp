// kestrova-disc catalogue DIR / filter DIR EXPRESSION: the disc's catalogue query as CSV, read
// through the program's own data module, so what it prints is what the program shows.
#include "common/terminal.h"
#include "data/datamod.h"
#include "disc/cataloguecsv.h"
#include "disc/check.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"
#include "platform/jet/ado.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

// On a terminal the catalogue's control characters are spelt out; into a file or a pipe they go as
// they are, so the CSV holds the catalogue's own text.
void WriteCsvLine(const QStringList& fields) {
    static const bool terminal = ::isatty(STDOUT_FILENO);
    QStringList out;
    for (const QString& f : fields)
        out << CsvField(terminal ? TerminalText(f) : f);
    const QByteArray line = out.join(u',').toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

// Opens the catalogue of the disc in `dir` as the program does; the connection message, when the
// program would show it, goes to stderr, and the query's own error follows as the failure.
void OpenCatalogue(TDataMod& dm, const QString& dir) {
    const QFileInfo info(dir);
    if (!info.isDir()) throw Exception(QStringLiteral("'%1' is not a folder").arg(dir));
    if (const QString box = ConnectDiscCatalogue(dm, info.absoluteFilePath()); !box.isEmpty())
        std::fprintf(stderr, "kestrova-disc: %s\n", TerminalBytes(box).constData());
    dm.qryYM->Open();
}

void WriteCurrentSet(TADOQuery& q) {
    const QStringList names = q.FieldNames();
    WriteCsvLine(names);
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList row;
        for (int i = 0; i < names.size(); ++i)
            row << q.Fields(i);
        WriteCsvLine(row);
    }
    std::fflush(stdout);
}

} // namespace

int CatalogueCommand(const QStringList& args) {
    if (args.size() != 1) throw Exception("usage: catalogue DIR");
    TDataMod dm;
    OpenCatalogue(dm, args[0]);
    WriteCurrentSet(*dm.qryYM);
    return 0;
}

int FilterCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception("usage: filter DIR EXPRESSION");
    TDataMod dm;
    OpenCatalogue(dm, args[0]);
    dm.qryYM->SetFilter(args[1]);
    dm.qryYM->SetFiltered(true);
    WriteCurrentSet(*dm.qryYM);
    return 0;
}
