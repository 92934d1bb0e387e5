#pragma once
// The newer lighting table of a weather class ("LightingNew"), keyed by
// sun elevation, overcast and height. Only whether a class has one is kept
// for now: its rows and their lookup come with the scene's lighting.

class ParamEntry;

struct LightingTable {
  void Clear() {}
};

// Fills the table from the "LightingNew" class.
void LoadLightingTable(LightingTable& table, const ParamEntry& lightingNew);
