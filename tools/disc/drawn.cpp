/*
 * Fills a specimen from a catalogue row and its ym hint, if there is one, and has it drawn;
 * without a hint, kind, colour and shade keep their defaults.
 */
#include "disc/drawn.h"

#include "art/specimen.h"

QImage DrawRecordPhoto(const TDiscSource& source, const TCatalogueRow& row) {
    art::TSpecimen s;
    s.Name = row.Ym;
    s.Latin = row.Ld;
    s.Category = row.Xl;
    s.PictureName = "A" + row.Tm;
    const auto hint = source.Specimens.constFind(row.Ym);
    if (hint != source.Specimens.constEnd()) {
        s.Kind = hint->Kind;
        s.Colour = hint->Colour;
        s.Shade = hint->Shade;
    }
    return art::DrawSpecimenPhoto(s);
}
