#pragma once
// The files a world class names: its world file, its area map and its
// navigation mesh. A name from the configuration (which mods supply) is
// opened inside the data banks and data folders only: an absolute name, a
// drive or a ".." component is refused with a report line naming the class.

#include <string>

class ParamEntry;

// The name with the extension added when it has none; empty when the name
// is empty or refused (the report line names `owner`).
std::string DataFileName(const char* name, const char* defaultExtension, const ParamEntry& owner);

// "worldName" (".wrp") and "areaMap" (".map") of the "CfgWorlds" class of
// that name; empty without the class, the key or a name that may be used.
std::string GetWorldFileName(const char* worldName);
std::string GetWorldAreaMapName(const char* worldName);
