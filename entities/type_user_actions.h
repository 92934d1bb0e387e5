#pragma once
// The user actions an entity type's configuration gives its entities (the
// members of its class "UserActions"), read when the type's model loads,
// because their memory points are points of that model.

#include <cstdint>
#include <vector>

#include "core/strings/rstring.h"
#include "exprscript/game_instruction.h"

class LODShape;
class ParamEntry;

struct TypeUserAction {
  RString name;
  RString displayName;
  RString displayNameDefault;
  float radius = 2.0f;
  RString condition;
  GameInstructionList compiledCondition;
  RString statement;
  // A point of the memory level; -1 for none.
  int32_t position = -1;
  float priority = 0.0f;
  bool showWindow = false;
  bool hideOnUse = false;
  bool showInHands = false;
  bool onlyForPlayer = false;
  // The index of an input action; 0 when none is named or it is unknown.
  int32_t shortcut = 0;
  // An inventory slot's id; -1 for none.
  int32_t slot = -1;
  // The components of the model's view geometry (its fire geometry when it
  // has none) that hold the "component" selection; none without one.
  std::vector<int32_t> components;
};

// One record per member of the class's "UserActions" (none without it), in
// order; at most kMaxEntityScriptRecords, the rest reported and left out.
// The model (may be null) gives the memory points.
std::vector<TypeUserAction> ReadTypeUserActions(const ParamEntry& typeClass, const LODShape* model);

// Where a configured shortcut's name finds its input action: the input
// layer installs the table; without it every name is unknown (0).
using InputActionIndexHook = int32_t (*)(const char* name);
void InstallInputActionIndexHook(InputActionIndexHook hook);
