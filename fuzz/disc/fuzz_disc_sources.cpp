// What the authoring kit reads from a publisher's folder and from a disc: the catalogue source, HTML
// pages and texts (UTF-8 in, GBK out, GBK checked), and pictures checked by a full decode. Bad input
// must give an Exception or a finding, never a crash or a hang.
#include "disc/cataloguecsv.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "platform/errors/exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)ParseCatalogue(bytes, QStringLiteral("catalogue.csv"));
    } catch (const Exception&) {
    }
    try {
        (void)GbkPage(bytes, QStringLiteral("page.htm"));
    } catch (const Exception&) {
    }
    QString where;
    (void)IsValidGbk(bytes, &where);
    (void)DeclaredCharset(bytes);
    (void)JpegProblem(bytes);
    return 0;
}
