#pragma once
// The picker of start points for new characters. Until the real picker
// exists the stand-in answers the origin.

#include <array>
#include <string>

#include "core/math/vector3.h"

class ISpawnPicker {
 public:
  virtual ~ISpawnPicker() = default;
  // The start point chosen from the file's points with the nine
  // parameters in the picker's order.
  virtual Vector3 PickPlayerSpawnPoint(const std::string& fileName,
                                       const std::array<float, 9>& parameters) = 0;
};

ISpawnPicker& StandInSpawnPicker();
