/*
 * Finds or makes the physics material for a surface name and hands it back as a counted reference.
 * The name's base name is the key: a material the manager already knows under it is used as it is,
 * otherwise a Bullet manager makes and registers one from the surface file or class, and the
 * manager's default is the last resort.
 */
#include "textures/surface_physics_material.h"

#include <cstring>

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/text_match.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/object_geometry.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"

namespace {

// A surface file is read only inside the data; a "#" name is a class.
bool LoadSurfaceFile(const char* name, ParamFile& file) {
  if (name[0] == '#' || !IsDataRootName(name)) return false;
  return file.ParseBinOrText(name) && file.GetEntryCount() > 0;
}

}  // namespace

// A "#" is kept, so class "#grass" and file "grass.bisurf" go by different keys.
std::string SurfaceMaterialBaseName(const char* name) {
  const char* const slash = std::strrchr(name, '\\');
  std::string base(slash != nullptr ? slash + 1 : name);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

Ref<zrn::PhysicsMaterial> SurfacePhysicsMaterial(zrn::PhysicsManager& manager, const char* name) {
  // 1. and 2.
  ParamFile file;
  const bool loaded = LoadSurfaceFile(name, file);
  const std::string base = SurfaceMaterialBaseName(name);
  // 3.
  if (zrn::PhysicsMaterial* const found = manager.FindMaterial(base)) return zrn::AdoptRef(found);
  // 4. Only the Bullet manager registers materials.
  if (manager.IsKindOf(&zrn::BulletManager::kTypeInfo)) {
    ParamEntryPtr parameters;
    if (loaded) {
      // This points into the local `file`, so the parameters have to be used before the function
      // returns.
      parameters = ParamEntryPtr(&file, &file);
    } else if (name[0] == '#') {
      const ParamEntryPtr surfaces = GlobalConfig().FindEntry("CfgSurfaces");
      parameters = surfaces ? surfaces->FindEntry(name + 1) : ParamEntryPtr();
      if (parameters && !parameters->IsClass()) parameters = ParamEntryPtr();
    }
    if (parameters) {
      const Ref<zrn::BulletPhysicsMaterial> made =
          zrn::AdoptRef(new zrn::BulletPhysicsMaterial(base));
      made->LoadParams(*parameters);
      // Registered after its parameters are loaded, so the manager is not handed a half-filled
      // material; the cast rests on the IsKindOf test above.
      static_cast<zrn::BulletManager&>(manager).RegisterMaterial(*made);
      return Ref<zrn::PhysicsMaterial>(made.Get());
    }
    // 5. A manager that makes no materials has nothing to report.
    ErrF("Cannot load material file %s", name);
  }
  return zrn::AdoptRef(manager.GetDefaultMaterial());
}
