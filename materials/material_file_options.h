#pragma once
// What every material file may say besides its class's parameters: the
// engine-wide options (culling, sorting, shadows, distance, surface and
// physical material, passes, mirroring) and the texture-coordinate and
// vertex modifier functions with the value each position takes.
//
// Both tables are fixed for the life of the process; the material system
// registers the options as its common parameters when it is made.

#include <cstdint>
#include <span>
#include <string_view>

namespace zrn {

class IMaterialSystem;

// One modifier function: its file name ("TCMod scale"), the kind a
// material stores, and per value position 1 where the function uses it.
struct MaterialModifierDef {
  const char* name;
  int32_t kind;
  uint8_t valueTypes[4];
  const char* help;
};

// The modifier functions in table order.
std::span<const MaterialModifierDef> MaterialModifierTable();

// The function a modifier line names: the line's first word equal to the
// first five characters of a name, its second word to what follows the
// sixth, in any letter case. Null when no function matches.
const MaterialModifierDef* FindMaterialModifier(std::string_view first, std::string_view second);

// Adds the engine-wide options, in their order, to the system's common
// parameters.
void RegisterMaterialFileOptions(IMaterialSystem& system);

}  // namespace zrn
