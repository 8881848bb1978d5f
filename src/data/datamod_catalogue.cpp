#include "data/datamod.h"

void TDataMod::ConnectCatalogue() {}
