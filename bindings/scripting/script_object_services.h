#pragma once
// What the object query natives ask of the layers the server builds later:
// whether an object is a car, a building's proxy cargos, an entity's inventory lock, whether a person
// guards its items (an AI unit alive or asleep and not captive), an item's
// cargo size, and the economy's entities by persistent id. The stand-in
// answers no, none and null, and says once in the report log that nothing
// is behind it.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class Object;

namespace zrn {
class Instance;
}

namespace game {

// A proxy cargo of a building and where it lies in the world.
struct ProxyCargoPlace {
  zrn::Instance* cargo = nullptr;
  Vector3 position;
};

class ScriptObjectServices {
 public:
  virtual ~ScriptObjectServices() = default;
  virtual bool IsCar(const Object& object);
  // The entity's inventory lock word is not 0.
  virtual bool IsInventoryLocked(const Object& entity);
  virtual bool GuardsItsItems(const Object& person);
  // The item type's cargo width and height; false without them.
  virtual bool ItemCargoSize(const Object& item, int32_t& width, int32_t& height);
  // The building's proxy cargos in order; none without.
  virtual std::vector<ProxyCargoPlace> ProxyCargos(const Object& building);
  // Null while the central economy or its map does not exist.
  virtual Object* EntityByPersistentId(uint64_t key);
};

// The installed services (never null); null installs the stand-in again.
// Returns the previous.
ScriptObjectServices& TheScriptObjectServices();
ScriptObjectServices* InstallScriptObjectServices(ScriptObjectServices* services);

}  // namespace game
