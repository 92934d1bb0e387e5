#include "landscape/landscape.h"

void Landscape::CreateSkyObjects(const ParamEntry& /*worldClass*/) {}
