#pragma once
// The game object's natives that read the configuration tree by path
// (config_paths.h) and the engine's command-line parameters. Nothing here
// writes configuration. Each degrades to its empty answer (false, 0, the
// zero vector, an empty array) when the path names nothing or an entry of
// another kind; the only reports are the configuration's own.

#include <cstdint>

#include "src/script/vm/script_types.h"

class ParamEntry;

namespace game {

// The kinds "ConfigGetType" answers; the first test that holds wins.
enum ConfigEntryKind : int32_t {
  kConfigInt = 0,
  kConfigFloat = 1,
  kConfigText = 2,
  kConfigArray = 3,
  kConfigClass = 4,
  kConfigOther = 5,
  kConfigNone = 255,
};

int32_t ConfigKindOf(const ParamEntry* entry);
// An int value, or a float value rounded to the nearest integer (halves to
// even, held within the integer's range); 0 for anything else.
int32_t ConfigIntOf(const ParamEntry* entry);

// Parameters the scripts may not read ("password", "adminPassword").
bool IsSecretCommandLineParameter(const char* name);

void ConfigIsExisting(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetType(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetInt(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetFloat(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetText(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetVector(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetIntArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetFloatArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetTextArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetChildrenCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetChildName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetBaseName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetFullPath(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ConfigGetObjectFullPath(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CommandlineGetParam(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
