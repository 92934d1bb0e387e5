#pragma once
// The files that belong to a world class of "CfgWorlds". A world name that
// is not a class there falls back to the world named by "initWorld"; when
// that is missing too, "No world found" is reported and the result is empty.

#include "core/strings/rstring.h"

// "worldName", completed with ".wrp".
RString GetWorldFileName(RString world);
// The optional "areaMap", completed with ".map"; empty when absent.
RString GetWorldAreaMapName(RString world);
// The optional "proxyExportFile", completed with ".bin"; empty when absent.
RString GetWorldProxyExportFile(RString world);
