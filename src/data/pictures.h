#pragma once
// The picture libraries: four resource-only modules, Part1.DLL to Part4.DLL, loaded by the data module
// at start-up, and the routine that loads a named picture from the library its name routes to.
#include <QByteArrayView>
#include <QString>
#include <optional>

class TPicture;
class TResourceModule;

// The library (1 to 4) that holds `name`: a name of the form "A...T" (exact case) goes by the number in
// its characters 2 to 5; every other name is in library 1. Raises the conversion error
// "'%s' is not a valid integer value" when those characters are not an integer.
int PictureLibraryIndex(const QString& name);
// "Part1.DLL" to "Part4.DLL".
QString PictureLibraryFileName(int index);

// Loads the four libraries from `appDir`, names found without regard to case, replacing any loaded
// before; a library that cannot be loaded leaves its handle empty. Returns whether library 1 loaded.
bool OpenPictureLibraries(const QString& appDir);
// The handle of library `index` (1 to 4), nullptr when it is not loaded.
const TResourceModule* PictureLibrary(int index);

// The bytes LoadResourcePicture reads for `name`: nothing when the chosen library is not loaded;
// the conversion error, or "Resource %s not found" when the library lacks the picture.
std::optional<QByteArrayView> FindPictureResource(const QString& name);

// Replaces `picture`'s content with the named JPEG image, which decodes when first drawn. Without
// effect when the chosen library is not loaded. Errors (the two above, and the JPEG decoder's for
// bytes without a valid header) reach the caller, and the picture keeps what it held.
void LoadResourcePicture(const QString& name, TPicture* picture);
