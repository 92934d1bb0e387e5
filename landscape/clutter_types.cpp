#include "landscape/landscape.h"

void Landscape::InitClutter(const ParamEntry& /*worldClass*/) {}

void Landscape::ResetClutterResolution() {}
