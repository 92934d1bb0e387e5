/*
 * Lets model code ask about terrain, camera, fog and apparent size without holding a scene. The
 * adapters look up GScene() on each question, so they follow a change of scene and fall back to
 * neutral answers when there is none. InstallSceneModelViews registers the surface, camera and
 * general level-choice adapters, while the variant for drawn frames is handed out by
 * DrawnFrameLevelChoice. The adapters are constant objects with static storage, so pointers to
 * them stay valid while the program runs.
 */
#include "scene/scene_model_views.h"

#include <cfloat>

#include "engine/camera.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/surface_heights.h"
#include "scene/scene.h"

namespace {

// Null both without a scene and for a scene without a landscape, so callers need a single check.
Landscape* CurrentLandscape() {
  Scene* scene = GScene();
  return scene != nullptr ? scene->GetLandscape() : nullptr;
}

// Ground queries answered by the current landscape. Without one the ground is flat at height 0,
// and the grid size is still a usable constant.
class SceneSurfaceHeights final : public SurfaceHeights {
 public:
  float TerrainGrid() const override {
    const Landscape* land = CurrentLandscape();
    return land != nullptr ? land->GetScenery()._terrainGrid : Landscape::kInitialLandGrid;
  }
  float HeightOnGrid(float x, float z, int level) const override {
    const Landscape* land = CurrentLandscape();
    return land != nullptr ? land->LevelHeightAt(x, z, level) : 0.0f;
  }
  float SurfaceY(float x, float z) const override {
    const Landscape* land = CurrentLandscape();
    return land != nullptr ? land->SurfaceY(x, z) : 0.0f;
  }
  float RoadSurfaceWithoutWater(const Vector3& position) const override {
    Landscape* land = CurrentLandscape();
    // The position's own height is passed along as a separate argument. Without a landscape the
    // answer is the lowest finite float, which no real height falls below, so it cannot pass for a
    // surface at 0.
    return land != nullptr ? land->RoadSurfaceYwoutWater(position, position.y, 0) : -FLT_MAX;
  }
};

// Gives model code the camera, light and fog of the current scene.
class SceneCameraView final : public SceneView {
 public:
  // On false nothing has been written to out, so the caller must check the result before reading
  // it. On true the values are a snapshot that does not follow later camera or light changes.
  bool Values(SceneViewValues& out) const override {
    const Scene* scene = GScene();
    if (scene == nullptr) return false;
    const Camera& camera = scene->GetCamera();
    out.nearZ = camera.Near();
    out.farZ = camera.Far();
    out.tanHalfWidth = camera.Left();
    out.tanHalfHeight = camera.Top();
    out.screenProjection = camera.ScreenProjection();
    out.scaledTransform = camera.ScaledTransform();
    out.scaledInvTransform = camera.ScaledInvTransform();
    out.scaledInvTransformNormal = camera.ScaledInvTransformNormal();
    out.constantColor = scene->ConstantColor();
    const SunMoon& light = scene->MainLightState();
    out.lightDiffuse = light.DiffuseColor();
    out.lightAmbient = light.AmbientColor();
    out.lightDirection = light.MainLightDirection();
    return true;
  }
  float PixelAreaFactor() const override {
    const Scene* scene = GScene();
    return scene != nullptr ? scene->GetCamera().PixelAreaFactor() : 1.0f;
  }
  // Takes the squared distance, as the fog table does, which spares callers a square root: for 50
  // m pass 2500. Without a scene the answer is 0, which is clear.
  uint8_t FogAt(float distance2) const override {
    const Scene* scene = GScene();
    return scene != nullptr ? scene->GetFogTable().Lookup(distance2) : 0;
  }
};

// How large the current camera makes a model appear; no area without a
// scene.
class SceneLevelChoice final : public LevelChoiceLinks {
 public:
  float ViewArea() const override {
    const Scene* scene = GScene();
    if (scene == nullptr) return 0.0f;
    const Camera& camera = scene->GetCamera();
    // Narrowing the view raises the inverse tangents and with them the area: inverses of 1 and 2
    // on a screen area of 2,000,000 give 4,000,000, so models count as larger when zoomed in.
    return camera.InvLeft() * camera.InvTop() * scene->ScreenArea();
  }
};

// The same where frames are drawn: the model's own buffer and texture
// answers.
class DrawnLevelChoice final : public LevelChoiceLinks {
 public:
  // Delegates so that both level choices measure size by the same formula and cannot drift apart.
  float ViewArea() const override { return viewArea_.ViewArea(); }
  bool DrawsLevels() const override { return true; }
  bool MayHaveVertexBuffer(const LODShape& model, int32_t level) const override {
    const Shape* const shape = model.LevelShape(level);
    // A level without a shape has no vertex buffer; the null test must come first because the
    // shape is dereferenced next.
    return shape != nullptr && model.LevelMayHaveVBuffer(*shape, level);
  }
  bool MakeTexturesReady(Shape& level) const override { return level.MakeTexturesReady(); }
  bool TexturesLeft(const Shape& level, float distance, float& loaded) const override {
    // Starts at fully loaded, so that value stands if the preload call leaves it unwritten. True
    // means textures are still outstanding at this distance.
    loaded = 1.0f;
    return level.PreloadTexturesLeft(distance, nullptr, false, &loaded) > 0;
  }

 private:
  SceneLevelChoice viewArea_;
};

const SceneLevelChoice gSceneLevelChoice;
const DrawnLevelChoice gDrawnLevelChoice;
const SceneSurfaceHeights gSceneSurfaceHeights;
const SceneCameraView gSceneCameraView;

}  // namespace

// This variant is not the one installed below, so drawing code has to ask for it here and pass it
// on explicitly.
const LevelChoiceLinks& DrawnFrameLevelChoice() {
  return gDrawnLevelChoice;
}

// May run before a scene exists, since the adapters look for one only when asked. Until it has
// run, model code is not connected to these answers.
void InstallSceneModelViews() {
  InstallSurfaceHeights(&gSceneSurfaceHeights);
  InstallSceneView(&gSceneCameraView);
  InstallLevelChoiceLinks(&gSceneLevelChoice);
}
