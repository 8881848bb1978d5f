#include "data/datamod.h"

void TDataMod::LoadPictureLibraries() {}
