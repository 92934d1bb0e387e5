/*
 * Ties the scene's settings, camera, lights and draw lists to the rest of the process. The
 * constructor reads the settings and then publishes the scene through process-wide pointers; the
 * destructor writes the settings back and withdraws it. In between, the camera's values and the
 * stored screen area decide which objects are large or near enough. For a frame, the record from
 * MakeDrawPasses goes through PrepareLandscapeFrame and then DrawSceneObjects, which also drops
 * the light selection that PrepareSceneLights made.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/identity.h"
#include "app/settings_file.h"
#include "app/startup_data.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object.h"
#include "objects/object_variants.h"
#include "static_objects/road.h"
#include "static_objects/static_object_creation.h"
#include "textures/texture.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace scene_detail {
namespace {

// Not an owner. Each scene remembers the pointer it found here and puts it back when it ends, so
// nested scenes have to end in reverse order of their making.
Scene* processScene = nullptr;

// 0.95 squared: an object counts as large on screen a little before it is.
constexpr float kLargeOnScreen = 0.9025f;
constexpr float kObjectRangeMeasure = 8000.0f;
// Where the World's construction has no latitude.
constexpr float kDefaultLatitude = -0.69813174f;

// The distance weight of level choice at a squared distance: the near
// factor's square close by, the middle one's at 200 m, the far one's at
// 350 m, the far factor itself (at least 5) from 1200 m.
float LodDistanceFactor(float distance2, float nearFactor, float midFactor, float farFactor) {
  const float distance = std::sqrt(std::max(distance2, 0.0f));
  const float nearWeight = nearFactor * nearFactor;
  const float midWeight = midFactor * midFactor;
  const float farWeight = farFactor * farFactor;
  const float farthest = std::max(farFactor, 5.0f);
  // Linear in the distance itself, not in its square. With a near factor of 1 and a middle one of
  // 2, the weights are 1 and 4, and 110 m gives 1 + 3 * 90 / 180 = 2.5.
  const auto blend = [distance](float from, float to, float start, float end) {
    return from + (to - from) * (distance - start) / (end - start);
  };
  // Each limit belongs to the next band, whose blend starts at the value the band before it ended
  // on, so the weight has no jump at 20, 200, 350 or 1200 m.
  if (distance < 20.0f) return nearWeight;
  if (distance < 200.0f) return blend(nearWeight, midWeight, 20.0f, 200.0f);
  if (distance < 350.0f) return blend(midWeight, farWeight, 200.0f, 350.0f);
  if (distance < 1200.0f) return blend(farWeight, farthest, 350.0f, 1200.0f);
  return farthest;
}

}  // namespace
}  // namespace scene_detail

Scene::Scene(Engine* engine, const SceneSettingsFiles& files)
    : engine_(engine),
      files_(files),
      fogVisibility_(TheGameGlobals().visibility.wantedViewDistance) {
  using namespace scene_detail;
  // 1. and 2. The camera with its defaults; the lists empty; the fog tables.
  fogTable2_.Build(0.0f, 1.0f, 255.0f);
  // 4. The screen as the engine has it now; refreshed only by drawn frames.
  if (engine_ != nullptr) {
    screenWidth_ = static_cast<float>(engine_->Width());
    screenHeight_ = static_cast<float>(engine_->Height());
    screenArea_ = static_cast<float>(engine_->Width() * engine_->Height());
  }
  // 7.
  engineProperties_ = std::make_unique<EngineProperties>(*this);
  // 8. The user's settings, then the fog they give.
  ParamFile profile;
  // An empty path skips the parse. A file that is absent or does not read is passed on as null, so
  // the settings are loaded without it instead of from a half-read table.
  const bool hasProfile =
      !files_.profile.empty() && ParseUserProfile(files_.profile, profile) == ProfileState::Loaded;
  ParamFile cfg;
  const bool hasCfg = !files_.cfg.empty() && ParseCfgFile(cfg, files_.cfg) == LSOK;
  LoadDefaultSettings(hasProfile ? &profile : nullptr, hasCfg ? &cfg : nullptr);
  UpdateFog();
  // Published: the process's scene, and the one lights register with.
  previousLights_ = InstallSceneLights(this);
  // The install calls hand back what they replaced, which the destructor needs to restore it.
  previousOverlays_ = InstallSceneOverlays(this);
  InstallObjectScene(&objectShadowReach_);
  zrn::InstallDebugShapeSink(&TheSceneDebugShapes());
  previousScene_ = processScene;
  processScene = this;
}

Scene::~Scene() {
  using namespace scene_detail;
  // 1.
  ClearDrawObjects();
  // 2. A profile that does not read is never replaced.
  if (!files_.profile.empty()) {
    // This parse is a test only: its result is dropped, and SaveSettings writes into the file that
    // UpdateCfgFile hands it.
    ParamFile profile;
    if (ParseUserProfile(files_.profile, profile) == ProfileState::Loaded) {
      const LSError saved =
          UpdateCfgFile(files_.profile, [this](ParamFile& file) { SaveSettings(file); });
      // A failed write is logged and the teardown goes on.
      if (saved != LSOK)
        LstF("Scene: the view settings could not be written to %s", files_.profile.c_str());
    }
  }
  ClearLights();
  // 3. and 4. The landscape stays with its owner.
  if (&TheSceneLights() == this) InstallSceneLights(previousLights_);
  // A global is changed only while it still points at this scene's part, so one installed later by
  // another scene keeps its place.
  if (&TheSceneOverlays() == this) InstallSceneOverlays(previousOverlays_);
  // No earlier value was kept for this one or for the debug shape sink, so both go to null.
  if (&CurrentObjectScene() == &objectShadowReach_) InstallObjectScene(nullptr);
  if (&zrn::InstalledDebugShapeSink() == &TheSceneDebugShapes())
    zrn::InstallDebugShapeSink(nullptr);
  if (processScene == this) processScene = previousScene_;
  landscape_ = nullptr;
  collisionShapeObject_ = nullptr;
  for (auto model = models_.rbegin(); model != models_.rend(); ++model) *model = nullptr;
}

void Scene::ClearDrawObjects() {
  for (DrawEntryList& stored : drawObjectsStored_) stored.clear();
  drawObjects_.clear();
  frameProxyObjects_.clear();
}

void Scene::ClearFrameLists() {
  ClearDrawObjects();
  diagnosticObjects_.clear();
  diagTexts_.clear();
  diagTextsFullReported_ = false;
  irLasers_.clear();
  diagnosticObjectsFullReported_ = false;
}

bool Scene::IsDrawListed(const Object& object) const {
  // Compares addresses, not contents, and walks the lists entry by entry, so the cost grows with
  // the number of drawn objects.
  const auto holds = [&object](const DrawEntryList& list) {
    return std::any_of(list.begin(), list.end(), [&object](const Ref<SortObject>& entry) {
      return entry->object.Get() == &object;
    });
  };
  return holds(drawObjects_) ||
         std::any_of(drawObjectsStored_.begin(), drawObjectsStored_.end(), holds);
}

bool Scene::IsLargeOnScreen(float distance2, float size) const {
  // The distance stays on the other side of the comparison, so an object at the camera needs no
  // division by zero. At 10 m with a near factor of 1, the projected size must reach 0.9025 * 100
  // * 1 = 90.25.
  const float projected = size * camera_.InvLeft() * camera_.InvTop() * screenArea_;
  return projected >= scene_detail::kLargeOnScreen * distance2 *
                          scene_detail::LodDistanceFactor(distance2, lodNearFactor_, lodMidFactor_,
                                                          lodFarFactor_);
}

bool Scene::IsInObjectRange(const Object& object, const Vector3& position) const {
  const float distance2 = (position - camera_.Position()).SquaredSize();
  const std::array<float, 4>& ranges = TheGameGlobals().visibility.objectViewDistances;
  // Objects of other kinds use the first range; primary ones use the second when they have a type
  // and the third when they have none.
  float range = ranges[0];
  if (object.GetObjectKind() == ObjectKind::Primary)
    range = object.GetType() != nullptr ? ranges[1] : ranges[2];
  // Compared as squares, which spares a root and rejects far objects before their visible size is
  // asked for.
  if (distance2 > range * range) return false;
  const float s = camera_.InvLeft() * camera_.InvTop() * screenArea_;
  const float a = object.VisibleSize(object.GetVisualState());
  // The cap at 2 * s also covers a distance of zero, where the quotient could not be formed. With
  // s = 2000000 and a = 50, an object at 100 m measures 10000 and is in range; at 120 m it
  // measures about 6944 and is not.
  const float measure = a >= 2.0f * distance2 ? 2.0f * s : a * s / distance2;
  return measure > scene_detail::kObjectRangeMeasure;
}

void Scene::OnCameraSwitch() {
  ResetFlareCurves();
  ClearDrawObjects();
}

void Scene::PrepareSceneLights(float) {
  SelectFlareLights();
  SelectActiveLights();
  SelectLightsIntoGrid(false);
}

std::unique_ptr<FrameDrawPassRecord> Scene::MakeDrawPasses() {
  return std::make_unique<DrawPasses>();
}

void Scene::PrepareLandscapeFrame(FrameDrawPassRecord& passes) {
  // A record of another type fails the cast and is left alone.
  if (auto* const lists = dynamic_cast<DrawPasses*>(&passes))
    DrawPreparation(*lists, frameTime_, 0);
}

void Scene::DrawSceneObjects(bool, FrameDrawPassRecord* passes) {
  DrawDiagTexts();
  DrawFlares(frameTime_);
  ClearLightSelection();
  // The record may be null here, which the cast passes through as null; the flares and texts above
  // are drawn either way.
  if (auto* const lists = dynamic_cast<DrawPasses*>(passes)) ClearPasses(*lists, true);
}

void Scene::SetLightingTable(const ParamEntry* lighting) {
  // Starts from the defaults, so a null table leaves exactly those and nothing from an earlier
  // table.
  mainLight_.SetDefaults();
  if (lighting != nullptr) mainLight_.LoadConfig(*lighting);
}

void Scene::UpdateSunMoon() {
  const World* const world = GetWorld();
  const float latitude = world != nullptr ? world->Latitude() : scene_detail::kDefaultLatitude;
  const Clock& date = TheGameGlobals().dateClock;
  mainLight_.CalculateDirections(latitude, date.Year(), date.TimeInYear(), date.TimeOfDay());
}

bool Scene::SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& sunOrMoon) {
  sunDirection = mainLight_.SunDirection();
  moonDirection = mainLight_.MoonDirection();
  sunOrMoon = mainLight_.SunOrMoon();
  return true;
}

bool Scene::MainLight(Vector3& direction, float& intensity) {
  direction = mainLight_.MainLightDirection();
  // The sun counts as full strength from 0.5 upwards; below that the moon's own intensity is
  // given.
  intensity = mainLight_.SunOrMoon() >= 0.5f ? 1.0f : mainLight_.MoonIntensity();
  return true;
}

float Scene::AutomaticEyeAccommodation(const Vector3& view) {
  // No near camera tests the sun's visibility on the server: it counts as
  // seen.
  return mainLight_.EyeAccommodation(view, 1.0f, lightingMultiplier_, SunMoon::SunVisibility{});
}

SceneViewSettings Scene::ViewSettings() {
  SceneViewSettings settings;
  settings.userViewDistance = viewDistance_;
  settings.userTerrainGrid = terrainGrid_;
  settings.defaultVisibility = defaultVisibility_;
  settings.defaultTerrainGrid = defaultTerrainGrid_;
  settings.preferredObjectViewDistance = preferredObjectViewDistance_;
  settings.shadowDistance = shadowZDistance_;
  settings.fogDistance = fogVisibilityApplied_;
  return settings;
}

bool Scene::CameraTransform(Matrix4& transform) {
  // Without a position the caller's matrix is left untouched.
  if (!camera_.HasPosition()) return false;
  transform = camera_.Transform();
  return true;
}

void Scene::SetCameraTransform(const Matrix4& transform, const Vector3& velocity) {
  camera_.SetTransform(transform);
  camera_.SetSpeed(velocity);
}

void Scene::SetCameraPerspective(const CameraPerspective& perspective) {
  // The far clip fills three of the arguments; the fog distance is passed separately as the last.
  camera_.SetPerspective(perspective.nearClip, perspective.farClip, perspective.fovHorizontal,
                         perspective.fovVertical, perspective.farClip, perspective.farClip,
                         perspective.fogDistance);
  camera_.Adjust(engine_);
}

void Scene::LoadCoreData(Landscape* landscape, const char* skyTexture,
                         const char* skyTextureReflected) {
  LoadCoreData(engine_, landscape, skyTexture, skyTextureReflected);
}

// Null before the first scene is made and again once the outermost one has ended.
Scene* GScene() {
  return scene_detail::processScene;
}

SceneSettingsFiles ProcessSceneSettingsFiles() {
  return {UserProfilePath(), SettingsFilePath()};
}

namespace scene_detail {
namespace {

// The World's own Scene, which is the process's while it lives and takes
// the lights in its place.
class PublishedScene final {
 public:
  // The constructor publishes the scene, so GScene() already answers it when the settings are
  // logged. The caller owns the result, and destroying it withdraws the scene again.
  static std::unique_ptr<WorldScene> Make() {
    auto scene = std::make_unique<Scene>(GetDrawingEngine(), ProcessSceneSettingsFiles());
    // What the admin's settings came to.
    LstF(
        "Scene: view distance %g m, terrain grid %g m, scene complexity %g, shadow distance %g m, "
        "shading %d, "
        "shadows %d",
        scene->ViewDistance(), scene->TerrainGrid(), scene->SceneComplexity(),
        scene->ShadowZDistance(), scene->ShadingQuality(), scene->ShadowQuality());
    return scene;
  }
};

}  // namespace
}  // namespace scene_detail

void InstallSceneFactory() {
  InstallWorldSceneFactory(&scene_detail::PublishedScene::Make);
}

// Works on process-wide caches and touches no Scene, so it does not depend on one being alive.
void ReleaseSceneCaches() {
  TheRoadTypes().Clear();
  ClearStaticObjectClassCaches();
  GShapeBank().ClearCaches();
}
