// The Scene's landscape attach and its built-in models: decals, smoke
// cloudlets, light shapes, footprint marks and the auxiliary models named
// by "CfgCoreData", loaded once per Scene; and the sky's colours.

#include <cstdint>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "effects/smoke/sprite_shape.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "objects/object_variants.h"
#include "scene/scene.h"
#include "static_objects/track_mesh.h"
#include "textures/texture.h"

namespace scene_core_data {
namespace {

constexpr uint32_t kCloudletFlags = 0x28C130;
constexpr uint32_t kAuxiliaryFlags = 0x280100;
constexpr uint32_t kDecalFlags = 0x28C132;
constexpr uint32_t kDecalFaceFlag = 256;
constexpr int32_t kDecalLoadFlags = 32;
constexpr int32_t kPaperCarLoadFlags = 3;
constexpr float kStartWind = 0.1f;
constexpr const char* kDefaultGizmo = "core\\default\\default.p3d";

// The model a key of the class names; null for a missing key. A value that
// is no text is said once and gives the empty model.
LODShape* LoadNamed(const ParamEntryPtr& coreData, const char* key, int32_t flags, bool required) {
  // A null class is treated like a missing key, so callers may pass on whatever FindEntry returned
  // for the class.
  const ParamEntryPtr entry = coreData ? coreData->FindEntry(key) : ParamEntryPtr();
  if (!entry) {
    // The flag only governs the message; a missing key returns null either way, and callers have
    // to cope with it.
    if (required) LstF("CfgCoreData: no entry %s", key);
    return nullptr;
  }
  if (!entry->IsTextValue()) {
    LstF("CfgCoreData: %s is no model name", key);
    return GShapeBank().New("", flags);
  }
  return GShapeBank().New(NormalizeModelName(entry->GetValueString().CStr()).CStr(), flags);
}

// Accepts null so that the results of LoadNamed can be flagged without a test at each call.
void AddFlags(LODShape* model, uint32_t flags) {
  if (model != nullptr) model->AddSpecialFlags(flags);
}

void RefreshProgress(const Landscape* landscape) {
  if (landscape != nullptr) landscape->RefreshProgress();
}

}  // namespace
}  // namespace scene_core_data

// With a landscape, its weather is reset and the core models are loaded; without one, only the sky
// textures and colours are set up and no model is loaded. The sky texture names are therefore
// ignored whenever a landscape is given.
void Scene::LoadCoreData(Engine* engine, Landscape* landscape, const char* skyTexture,
                         const char* skyTopTexture) {
  using namespace scene_core_data;
  // 2. The landscape stays with its owner; the Scene only refers to it.
  landscape_ = landscape;
  if (landscape_ != nullptr) {
    // 4.1
    const Ref<Weather> weather(&landscape_->GetWeather());
    weather->SetOvercast(0.0f, 0.0f, 0.0f);
    weather->SetFog(0.0f, 0.0f, 0.0f);
    // Overcast and fog start at zero, but the wind starts at a small non-zero value.
    weather->SetWind(kStartWind);
    RefreshProgress(landscape_);
    // 4.3 Once per Scene.
    if (Model(CoreModel::CraterShell) == nullptr) LoadCoreModels();
  } else {
    LoadSkyColors(engine, skyTexture, skyTopTexture);
  }
  RefreshProgress(landscape_);
}

// Fills the model slots from the configuration. A missing entry leaves its slot null, apart from
// the gizmo, which has a default, so each later step has to accept a null model. LoadCoreData
// takes a filled CraterShell slot as the sign that this has already run.
void Scene::LoadCoreModels() {
  using namespace scene_core_data;
  const ParamEntryPtr coreData = GlobalConfig().FindEntry("CfgCoreData");
  // Returns the Ref itself, not the model, so it can be assigned to or filled by LoadSpriteShape.
  const auto slot = [this](CoreModel which) -> Ref<LODShape>& {
    return models_[static_cast<size_t>(which)];
  };
  slot(CoreModel::CraterShell) = LoadNamed(coreData, "craterShell", kDecalLoadFlags, true);
  slot(CoreModel::CraterBullet) = LoadNamed(coreData, "craterBullet", kDecalLoadFlags, true);
  PrepareDecalShape(Model(CoreModel::CraterBullet));
  slot(CoreModel::SlopBlood) = LoadNamed(coreData, "slopBlood", kDecalLoadFlags, true);
  const struct {
    CoreModel which;
    const char* key;
  } cloudlets[] = {{CoreModel::CloudletBasic, "cloudletBasic"},
                   {CoreModel::CloudletFire, "cloudletFire"},
                   {CoreModel::CloudletFireD, "cloudletFireD"},
                   {CoreModel::CloudletWater, "cloudletWater"},
                   {CoreModel::CloudletMissile, "cloudletMissile"}};
  for (const auto& cloudlet : cloudlets) {
    // The cloudlets do not go through LoadNamed because LoadSpriteShape writes its result into the
    // slot. Here a value that is no text is skipped like a missing one, instead of giving the
    // empty model.
    const ParamEntryPtr entry = coreData ? coreData->FindEntry(cloudlet.key) : ParamEntryPtr();
    if (!entry || !entry->IsTextValue()) {
      LstF("CfgCoreData: no model name %s", cloudlet.key);
      continue;
    }
    LoadSpriteShape(NormalizeModelName(entry->GetValueString().CStr()).CStr(), 0,
                    slot(cloudlet.which), true, true);
  }
  // Runs over all five after loading; slots skipped above may still be null, which AddFlags
  // ignores.
  for (const auto& cloudlet : cloudlets) AddFlags(Model(cloudlet.which), kCloudletFlags);
  // These two decals are prepared only now, after the cloudlets, while CraterBullet was prepared
  // right after its load.
  PrepareDecalShape(Model(CoreModel::CraterShell));
  PrepareDecalShape(Model(CoreModel::SlopBlood));
  // "textureTIConversion" is the drawing engine's; the server's keeps none.
  RefreshProgress(landscape_);
  slot(CoreModel::CobraLight) = LoadNamed(coreData, "cobraLight", 0, true);
  slot(CoreModel::SphereLight) = LoadNamed(coreData, "sphereLight", 0, true);
  slot(CoreModel::HalfLight) = LoadNamed(coreData, "halfLight", 0, true);
  slot(CoreModel::Marker) = LoadNamed(coreData, "marker", 0, true);
  slot(CoreModel::FootStepL) = LoadNamed(coreData, "footStepL", kDecalLoadFlags, true);
  PrepareMarkModel(Model(CoreModel::FootStepL));
  slot(CoreModel::FootStepR) = LoadNamed(coreData, "footStepR", kDecalLoadFlags, true);
  PrepareMarkModel(Model(CoreModel::FootStepR));
  RefreshProgress(landscape_);
  slot(CoreModel::PaperCarModel) = LoadNamed(coreData, "paperCarModel", kPaperCarLoadFlags, true);
  const struct {
    CoreModel which;
    const char* key;
  } auxiliary[] = {{CoreModel::HalfSpaceModel, "halfSpaceModel"},
                   {CoreModel::ForceArrowModel, "forceArrowModel"},
                   {CoreModel::SphereModel, "sphereModel"},
                   {CoreModel::RectangleModel, "rectangleModel"},
                   {CoreModel::RayModel, "rayModel"},
                   {CoreModel::GunLightModel, "gunLightModel"}};
  for (const auto& model : auxiliary) {
    slot(model.which) = LoadNamed(coreData, model.key, 0, true);
    AddFlags(Model(model.which), kAuxiliaryFlags);
  }
  // Not required, so a missing key is not logged: the built-in default takes its place on the next
  // line. The flags are added afterwards and so reach whichever model was chosen.
  slot(CoreModel::GizmoModel) = LoadNamed(coreData, "gizmoModel", 0, false);
  if (Model(CoreModel::GizmoModel) == nullptr)
    slot(CoreModel::GizmoModel) = GShapeBank().New(kDefaultGizmo, 0);
  AddFlags(Model(CoreModel::GizmoModel), kAuxiliaryFlags);
  // The collision shape has no slot among the models; it is wrapped in an object that the Scene
  // keeps. Without the entry no object is made.
  if (LODShape* const collision = LoadNamed(coreData, "collisionShape", 0, true)) {
    collision->AddSpecialFlags(kAuxiliaryFlags);
    collisionShapeObject_ = new ObjectColored(collision, CreationRecord{-1, 0});
  }
  RefreshProgress(landscape_);
  const struct {
    CoreModel which;
    int32_t mode;
  } lightShapes[] = {{CoreModel::CobraLight, 0},
                     {CoreModel::SphereLight, 1},
                     {CoreModel::HalfLight, 0},
                     {CoreModel::Marker, 1}};
  // The light shapes were loaded further up without extra flags; their setup comes last and skips
  // those that are null. CobraLight and HalfLight use mode 0, SphereLight and Marker mode 1.
  for (const auto& light : lightShapes) {
    if (LODShape* const model = Model(light.which)) model->SetupLightShape(light.mode);
  }
}

void Scene::LoadSkyColors(Engine* engine, const char* skyTexture, const char* skyTopTexture) {
  // Both textures are dropped first, so a null engine or an empty name leaves null and not the
  // texture of an earlier call.
  skyTexture_ = nullptr;
  skyTopTexture_ = nullptr;
  if (engine != nullptr) {
    AbstractTextBank& bank = engine->TextBank();
    if (skyTexture != nullptr && *skyTexture != '\0') skyTexture_ = bank.Load(skyTexture);
    if (skyTopTexture != nullptr && *skyTopTexture != '\0')
      skyTopTexture_ = bank.Load(skyTopTexture);
  }
  // Both colours come from the first texture: its two ends.
  const Color sky = skyTexture_ != nullptr ? skyTexture_->AverageColor() : kWhite;
  SetSkyColors(sky, sky);
}

void Scene::SetSkyColors(const Color& sky, const Color& skyTop) {
  skyColor_ = sky;
  skyTopColor_ = skyTop;
}

// Marks a model as a decal, first as a whole and then section by section in each level. The flags
// are OR-ed into the sections, so preparing a model twice leaves them the same.
void Scene::PrepareDecalShape(LODShape* model) {
  if (model == nullptr) return;
  model->AddSpecialFlags(scene_core_data::kDecalFlags);
  // Every face of a decal is drawn as one.
  ShapeBank& bank = GShapeBank();
  for (int32_t index = 0; index < model->LevelCount(); ++index) {
    Shape* const level = model->LevelShape(index);
    if (level == nullptr) continue;
    // The level is locked while its sections are changed. Each lock is paired with the unlock
    // after the loop, so an early exit added in between would leave the level locked.
    bank.LockLevel(*level, model->LevelRef(index));
    for (ShapeSection& section : level->Sections())
      section.special |= scene_core_data::kDecalFaceFlag;
    bank.UnlockLevel(*level);
  }
  // Only type 1 is reset to 0; other animation types stay as they are.
  if (model->animationType == 1) model->animationType = 0;
}
