#pragma once
// The pictures the kit draws for a source that has none of its own.
#include "disc/source.h"

#include <QImage>

// The photograph of a catalogue record, drawn from its name, category and specimen hint.
QImage DrawRecordPhoto(const TDiscSource& source, const TCatalogueRow& row);
