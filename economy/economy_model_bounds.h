#pragma once
// What the economy asks of the shape bank for a class's model: the two
// memory points that bound its loot box, the model's own box and sphere,
// and whether its geometry level calls it a house. The server installs the
// shape bank's (ShapeBankModelBounds); the stand-in loads no model: it
// answers "not loaded", and says once in the report log that nothing is
// behind it.

#include <optional>
#include <string_view>

#include "core/math/vector3.h"

struct EconomyModelShape {
  bool loaded = false;
  bool hasMemoryLevel = false;
  // The memory points "boundingbox_min" and "boundingbox_max", when there.
  std::optional<Vector3> memoryMinimum;
  std::optional<Vector3> memoryMaximum;
  // The box of the model's memory points, used without both of the above.
  Vector3 boxMinimum{0.0f, 0.0f, 0.0f};
  Vector3 boxMaximum{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  // The geometry level's named property "class" is "house".
  bool house = false;
};

class IEconomyModelBounds {
 public:
  virtual ~IEconomyModelBounds() = default;
  // The model at the resource path.
  virtual EconomyModelShape Shape(std::string_view modelPath) const;
};

// The models of the process's shape bank.
class ShapeBankModelBounds final : public IEconomyModelBounds {
 public:
  // Not loaded for a path that names no model with levels.
  EconomyModelShape Shape(std::string_view modelPath) const override;
};

// The installed one; never null.
const IEconomyModelBounds& TheEconomyModelBounds();
// Installs one (null: the stand-in again) and returns the previous.
const IEconomyModelBounds* InstallEconomyModelBounds(const IEconomyModelBounds* bounds);
// Installs the shape bank's for the rest of the process.
void InstallShapeBankModelBounds();
