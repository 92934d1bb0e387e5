#pragma once
// The World's way to the material system, for the script native that
// looks a material up by name. The material system installs its own;
// until then no material is found.

#include <string>
#include <string_view>

namespace zrn {
class Material;
}  // namespace zrn

class WorldMaterials {
 public:
  virtual ~WorldMaterials() = default;
  // The material resource of that name, loaded when needed; null when there
  // is none. The lookup's own reference is dropped: the material system
  // keeps the resource.
  virtual zrn::Material* GetMaterialResource(const std::string& name) { return nullptr; }
};

// The installed materials; never null.
WorldMaterials& TheWorldMaterials();
// Installs one (null: the stand-in again) and returns the previous.
WorldMaterials* InstallWorldMaterials(WorldMaterials* materials);

// The resource name of a material: the name with ".emat" added when its
// file part has no extension.
std::string MaterialResourceName(std::string_view name);
// The material of that name (MaterialResourceName) from the material
// system; null when it has none.
zrn::Material* GetWorldMaterial(std::string_view name);
