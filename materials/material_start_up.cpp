/*
 * Wires the material system into the engine's start-up through function pointers, so installing
 * creates nothing by itself. When the engine calls the factory, it builds the system around the
 * renderer source stored at install, makes it current and connects it to the resource manager. The
 * registration callback then constructs the built-in classes on that current system. Makers come
 * from the fixed table here or from rows that higher layers add, which must be in place before
 * registration runs.
 */
#include "materials/material_start_up.h"

#include <atomic>

#include "materials/mat_engine_common.h"
#include "materials/mat_font_internal.h"
#include "materials/mat_simple.h"
#include "materials/mat_widget_common.h"
#include "materials/material_system.h"
#include "materials/particles/mat_particle.h"
#include "materials/renderer_material_link.h"
#include "materials/terrain/mat_height_map_shadow_caster.h"
#include "materials/terrain/mat_terrain_old.h"
#include "materials/terrain/terrain_gen_material.h"
#include "materials/world/mat_grass.h"
#include "materials/world/mat_multi.h"
#include "materials/world/mat_object_classes.h"
#include "materials/world/mat_road_shore_sprite.h"
#include "materials/world/mat_simple_pbr.h"
#include "materials/world/mat_skin.h"
#include "materials/world/mat_sky_old.h"
#include "materials/world/mat_super.h"
#include "materials/world/mat_tree.h"
#include "materials/world/mat_water.h"
#include "resources/resource_manager.h"
#include "resources/textures/texture_registry.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/engine_start_up.h"
#include "src/system/material_classes.h"

namespace zrn {
namespace {

// Holds the function that makes the renderer, not the renderer. CreateMaterialSystem reads it when
// the factory runs, so a source installed after that has no effect on the system already made.
std::atomic<MaterialRendererSource> gRenderer{nullptr};

using ClassMaker = std::unique_ptr<MaterialClass> (*)(IMaterialSystem& system);

// The name is only a view, so the text of an added row must live as long as the table, as a string
// literal does.
struct Row {
  std::string_view name;
  ClassMaker make;
};

template <typename ClassType>
std::unique_ptr<MaterialClass> Make(IMaterialSystem& system) {
  return std::make_unique<ClassType>(system);
}

// The rows whose classes are built; every other row is not present.
constexpr Row kBuilt[] = {
    {"MatEngineCommon", &Make<MatEngineCommon>},
    {"MatWidgetCommon", &Make<MatWidgetCommon>},
    {"MatFontInternall", &Make<MatFontInternall>},
    {"MatHeightMapShadowCaster", &Make<MatHeightMapShadowCaster>},
    {"MatSimplePix", &Make<MatSimplePix>},
    {"MatSimplePixLine", &Make<MatSimplePixLine>},
    {"MatCommon", &Make<MatCommon>},
    {"MatCommonSkinned", &Make<MatCommonSkinned>},
    {"MatBasic", &Make<MatBasic>},
    {"MatBasicSkinned", &Make<MatBasicSkinned>},
    {"MatNormal", &Make<MatNormal>},
    {"MatNormalSkinned", &Make<MatNormalSkinned>},
    {"MatSuper", &Make<MatSuper>},
    {"MatSuperSkinned", &Make<MatSuperSkinned>},
    {"MatSkin", &Make<MatSkin>},
    {"MatSkinSkinned", &Make<MatSkinSkinned>},
    {"MatMulti", &Make<MatMulti>},
    {"MatMultiSkinned", &Make<MatMultiSkinned>},
    {"MatSimplePBR", &Make<MatSimplePBR>},
    {"MatGrass", &Make<MatGrass>},
    {"MatGrassSkinned", &Make<MatGrassSkinned>},
    {"MatRoad", &Make<MatRoad>},
    {"MatOceanOldShore", &Make<MatOceanOldShore>},
    {"MatOldSprite", &Make<MatOldSprite>},
    {"MatTreeTrunk", &Make<MatTreeTrunk>},
    {"MatTreeCrown", &Make<MatTreeCrown>},
    {"MatWaterPool", &Make<MatWaterPool>},
    {"MatOceanOld", &Make<MatOceanOld>},
    {"MatSkyOld", &Make<MatSkyOld>},
    {"MatSkyOldClouds", &Make<MatSkyOldClouds>},
    {"MatSkyOldStars", &Make<MatSkyOldStars>},
    {"MatSkyOldFlares", &Make<MatSkyOldFlares>},
    {"MatTerrainOld", &Make<MatTerrainOld>},
    {"MatTerrainOldSimple", &Make<MatTerrainOldSimple>},
    {"TerrainGenMaterial", &Make<TerrainGenMaterial>},
    {"MatParticle", &Make<MatParticle>},
    {"MatParticleSprite", &Make<MatParticleSprite>},
    {"MatParticleStreak", &Make<MatParticleStreak>},
};

// Built on first use, so a row added during another file's static initialisation still finds a
// live vector.
std::vector<Row>& AddedRows() {
  static std::vector<Row> rows;
  return rows;
}

// The fixed table is searched first, so an added row that repeats one of its names is never
// reached. Null means that the row has no class.
ClassMaker MakerOf(std::string_view row) {
  for (const Row& built : kBuilt)
    if (built.name == row) return built.make;
  for (const Row& added : AddedRows())
    if (added.name == row) return added.make;
  return nullptr;
}

// Asks for the current manager at each call, so the loader holds no pointer that could go stale;
// without a manager the reference is empty.
TextureRef LoadMaterialTexture(const char* name, uint32_t loadFlags, int32_t kind) {
  IResourceManager* const manager = CurrentResourceManager();
  return manager != nullptr ? manager->GetTexture(name, loadFlags, kind) : TextureRef();
}

// The resource manager's cube placeholders come from the current material
// system's colour textures.
class SystemColorTextures final : public ColorTextureSource {
 public:
  // The system answers a bare pointer to a texture that its colour cache holds; Share turns it
  // into a reference for the caller.
  TextureRef GetColorTexture(const float (&colour)[4], uint32_t flags) override {
    IMaterialSystem* const system = IMaterialSystem::Current();
    return system != nullptr ? TextureRef::Share(system->GetColorTexture(colour, flags))
                             : TextureRef();
  }
};

SystemColorTextures& TheColorTextures() {
  static SystemColorTextures source;
  return source;
}

// The system is made current before the resource manager receives the colour source, because that
// source asks the current system for its textures. Without a renderer source the system gets a
// null renderer and still works as a registry.
Module* CreateMaterialSystem(Engine& engine) {
  const MaterialRendererSource source = gRenderer.load();
  auto* const system =
      new IMaterialSystem(source != nullptr ? source(engine) : std::unique_ptr<MaterialRenderer>(),
                          &engine, GetAppModeFlag());
  system->SetTextureLoader(&LoadMaterialTexture);
  system->MakeCurrent();
  if (IResourceManager* const manager = CurrentResourceManager())
    manager->Textures().SetColorTextureSource(&TheColorTextures());
  return system;
}

MaterialClass* FindCurrentClass(const char* name) {
  IMaterialSystem* const system = IMaterialSystem::Current();
  return system != nullptr ? system->FindClass(name) : nullptr;
}

// Without a current system nothing is registered, so the factory has to run before this callback.
void RegisterEngineMaterialClasses(Engine&) {
  IMaterialSystem* const system = IMaterialSystem::Current();
  if (system == nullptr) return;
  const std::vector<std::string_view> missing = RegisterBuiltInMaterialClasses(*system);
  // The rows this build has no class for yet are its known state, not an
  // admin's fault: the report log names them, the error log of a healthy
  // start stays empty.
  if (!missing.empty())
    EngineLog(kLogInformation, kMaterialLogChannel, "Material classes not present: %s",
              JoinRows(missing).c_str());
}

}  // namespace

// A linear search by exact name keeps one entry for a row. There is no lock, so calls must not
// overlap each other or a running registration.
void AddBuiltInMaterialClass(std::string_view row, MaterialClassMaker make) {
  for (Row& added : AddedRows())
    if (added.name == row) {
      added.make = make;
      return;
    }
  AddedRows().push_back({row, make});
}

std::vector<std::string_view> RegisterBuiltInMaterialClasses(IMaterialSystem& system) {
  std::vector<std::string_view> missing;
  // The order of these names becomes the order of the system's class list, and FindClassFor
  // answers the first match in that list. Moving a row can therefore change which class a material
  // gets.
  for (const std::string_view row : BuiltInMaterialClassNames()) {
    const ClassMaker make = MakerOf(row);
    // Only a row without a maker counts as missing; a class that was made but refused by
    // RegisterClass is not listed here.
    if (make == nullptr) {
      missing.push_back(row);
      continue;
    }
    system.RegisterClass(make(system));
  }
  return missing;
}

// The separator goes before each row but the first: "MatA" and "MatB" give "MatA, MatB", and an
// empty list gives an empty string.
std::string JoinRows(const std::vector<std::string_view>& rows) {
  std::string joined;
  for (const std::string_view row : rows) {
    if (!joined.empty()) joined += ", ";
    joined += row;
  }
  return joined;
}

// Only stores callbacks, which look up the current system when they are called; this is why it can
// run before a system or an engine exists.
void InstallMaterialSystem(MaterialRendererSource renderer) {
  gRenderer.store(renderer);
  SetStandardModuleFactory(StandardModule::kMaterialSystem, &CreateMaterialSystem);
  SetMaterialClassRegistration(&RegisterEngineMaterialClasses);
  SetMaterialClassLookup(&FindCurrentClass);
  SetClearShaderLookup(&EngineCommonClearShaders);
  SetResolveShaderLookup(&EngineCommonResolveShaders);
}

}  // namespace zrn
