#pragma once
// The sample disc's drug photographs: a specimen-like drawing of the material on a cloth or slate
// ground with a soft shadow, a scale bar, and a label card with its name in a brush face.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace art {

inline constexpr int KPhotoWidth = 304; // the picture pane's size, so the pane keeps its place
inline constexpr int KPhotoHeight = 352;

struct TSpecimen {
    QString Name;        // drug name, on the label
    QString Latin;       // Latin drug name, on the label
    QString Category;    // minor category, picks the shape when no kind is given
    QString Kind;        // one of SpecimenKinds(), or empty
    QColor Colour;       // main colour of the material (invalid: one from the category)
    QColor Shade;        // second colour: inner face, section, markings
    QString PictureName; // its number goes on the label
};

// The shapes the drawing knows.
QStringList SpecimenKinds();
// The kind used for a minor category when a record names none.
QString KindForCategory(const QString& category);

QImage DrawSpecimenPhoto(const TSpecimen& specimen);

} // namespace art
