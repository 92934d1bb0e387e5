#include "weather/lighting_table.h"

void LoadLightingTable(LightingTable& table, const ParamEntry& lightingNew) { table.Clear(); }
