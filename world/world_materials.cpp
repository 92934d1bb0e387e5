/*
 * Sends material lookups by name to the installed WorldMaterials, or to a static base-class object
 * that answers null while none is installed.
 */
#include "world/world_materials.h"

namespace world_materials {
namespace {

WorldMaterials* installedMaterials = nullptr;

}  // namespace
}  // namespace world_materials

WorldMaterials& TheWorldMaterials() {
  static WorldMaterials none;
  return world_materials::installedMaterials != nullptr ? *world_materials::installedMaterials : none;
}

WorldMaterials* InstallWorldMaterials(WorldMaterials* materials) {
  WorldMaterials* const previous = world_materials::installedMaterials;
  world_materials::installedMaterials = materials;
  return previous;
}

std::string MaterialResourceName(std::string_view name) {
  const size_t fileStart = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot counts only behind the last slash or backslash: "a.b/rock" becomes "a.b/rock.emat",
  // while "a/rock.xyz" stays as it is.
  const bool hasExtension = dot != std::string_view::npos && (fileStart == std::string_view::npos || dot > fileStart);
  std::string resource(name);
  if (!hasExtension) resource += ".emat";
  return resource;
}

zrn::Material* GetWorldMaterial(std::string_view name) {
  return TheWorldMaterials().GetMaterialResource(MaterialResourceName(name));
}
