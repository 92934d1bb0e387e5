#pragma once
// The drawing state of the one world: the render camera, the main light,
// the registered lights, the per-frame lists, the fog, the models effects
// share and the user's view settings, which it reads at construction and
// writes back into the player profile when it goes.
//
// The World makes exactly one through the scene factory and reaches it as
// its WorldScene; lights reach it as the SceneLights. Main thread only. On
// the server nothing is drawn: every frame runs the lighting recalculation,
// the camera step and ClearFrameLists, so the frame lists stay empty between
// frames. Light lists keep their slots for the Scene's lifetime.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/math/color.h"
#include "core/ref_count.h"
#include "engine/camera.h"
#include "entities/lights/scene_lights.h"
#include "entities/scene_overlays.h"
#include "landscape/lighting_result.h"
#include "objects/object_scene.h"
#include "scene/draw_passes.h"
#include "scene/flare_curve.h"
#include "scene/land_shadow_cache.h"
#include "scene/scene_complexity.h"
#include "scene/scene_debug_shapes.h"
#include "scene/scene_draw_area.h"
#include "scene/scene_draw_entries.h"
#include "scene/scene_fog.h"
#include "scene/scene_light_selection.h"
#include "scene/scene_shadows.h"
#include "scene/scene_tree_wind.h"
#include "scene/shadow_cache.h"
#include "scene/sort_object.h"
#include "world/draw_cell_walk.h"
#include "world/sun_moon.h"
#include "world/world_scene.h"

class Engine;
class Landscape;
class LODShape;
class Object;
class ObjectColored;
class ParamFile;
class ParamClass;
class Texture;
class World;

// The models "CfgCoreData" names, in the Scene's order; one slot stays
// empty.
enum class CoreModel : int32_t {
  CobraLight,
  SphereLight,
  HalfLight,
  Marker,
  CraterShell,
  CraterBullet,
  SlopBlood,
  CloudletBasic,
  CloudletFire,
  CloudletFireD,
  CloudletWater,
  CloudletMissile,
  FootStepL,
  FootStepR,
  ForceArrowModel,
  SphereModel,
  HalfSpaceModel,
  RectangleModel,
  PaperCarModel,
  Unused,
  RayModel,
  GunLightModel,
  GizmoModel,
  Count
};

// An infrared laser beam registered for this frame; the end point and the
// behind flag are worked out when the beams are drawn.
struct IRLaser {
  const void* owner = nullptr;
  Vector3 direction;
  Vector3 origin;
  Vector3 end;
  bool behind = false;
};

// A laser beam worth drawing and its weight: farther from the camera's
// eye line weighs more.
struct IRBeam {
  const IRLaser* laser = nullptr;
  float weight = 0.0f;
};

// What the lens flares take of the World's camera: whether the shown view
// looks through optics, the object the flares' sight lines pass through
// (the camera entity seen from the inside; null: none), and the World whose
// ray test meets the camera vehicle's own view geometry (null: none).
struct FlareCameraView {
  bool optics = false;
  const Object* ignored = nullptr;
  const World* world = nullptr;
};

// A 3D text of the debug drawing: n groups texts, so that only the nearest
// of a group close together is drawn at full size.
struct DiagText {
  std::string text;
  Color colour;
  Vector3 position;
  float size = 1.0f;
  int32_t n = 0;
};

// Where the Scene's settings come from and go to: the player profile and
// the -cfg file (empty: none).
struct SceneSettingsFiles {
  std::string profile;
  std::string cfg;
};

class Scene final : public WorldScene, public SceneLights, public SceneOverlays {
 public:
  // Made with the engine's screen size and the settings of the files.
  Scene(Engine* engine, const SceneSettingsFiles& files);
  // Writes the view settings back into the profile when it reads.
  ~Scene() override;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- core data and landscape attach ---
  void LoadCoreData(Engine* engine, Landscape* landscape, const char* skyTexture,
                    const char* skyTopTexture);
  void SetSkyColors(const Color& sky, const Color& skyTop);
  void PrepareDecalShape(LODShape* model);
  LODShape* Model(CoreModel which) const { return models_[static_cast<size_t>(which)].Get(); }
  ObjectColored* CollisionShapeObject() const { return collisionShapeObject_.Get(); }
  Landscape* GetLandscape() const { return landscape_; }

  // --- lighting ---
  void RecalculateLighting(float cloudShadowWeight);
  float MainLightShadowStrength() const;
  const SunMoon& MainLightState() const { return mainLight_; }
  const LightingResult& Lighting() const { return lighting_; }
  const Color& SkyColor() const { return skyColor_; }
  const Color& SkyTopColor() const { return skyTopColor_; }
  const Color& LightColor() const { return lightColor_; }
  const Color& LightTopColor() const { return lightTopColor_; }
  const Color& ConstantColor() const { return constantColor_; }
  // The cloud blend the last recalculation lit with.
  float CloudBlend() const { return cloudBlend_; }

  // --- settings ---
  // The profile's values, each missing one from the -cfg file (either may
  // be null).
  void LoadDefaultSettings(const ParamFile* profile, const ParamFile* cfg = nullptr);
  void SaveSettings(ParamClass& profile) const;
  float SetViewDistance(float distance);
  void SetPreferredObjectViewDistance(float distance, bool refresh);
  float GetPreferredObjectViewDistance() const { return preferredObjectViewDistance_; }
  void SetTerrainGrid(float grid);
  void SetShadingQuality(float quality);
  void SetShadowQuality(int32_t quality);
  float SetShadowZDistance(float distance);
  void SetSceneComplexity(float complexity);
  void ComputeLodFactors(float complexity);
  void SetDefaultSettings();
  void ApplyQualityPreset(int32_t score);
  float MinTerrainGrid() const;
  float EffectDetailRatio() const;

  float ViewDistance() const { return viewDistance_; }
  float TerrainGrid() const { return terrainGrid_; }
  float SceneComplexity() const { return sceneComplexity_; }
  int32_t ShadingQuality() const { return shadingQuality_; }
  int32_t ShadowQuality() const { return shadowQuality_; }
  float ShadowZDistance() const { return shadowZDistance_; }
  float DefaultVisibility() const { return defaultVisibility_; }
  float DefaultTerrainGrid() const { return defaultTerrainGrid_; }
  float DefaultObjectViewDistance() const { return defaultObjectViewDistance_; }
  float HazeDefaultDistance() const { return hazeDefaultDistance_; }
  float LodNearFactor() const { return lodNearFactor_; }
  float LodMidFactor() const { return lodMidFactor_; }
  float LodFarFactor() const { return lodFarFactor_; }

  // --- fog ---
  void SetFogVisibility(float visibility, float toApply);
  void UpdateFog();
  bool IsCameraUnderSeaSurface() const;
  float FogVisibility() const { return fogVisibility_; }
  float FogVisibilityApplied() const { return fogVisibilityApplied_; }
  float FogMaxRange() const { return fogMaxRange_; }
  float FogStart() const { return fogStart_; }
  float FogCoef() const { return fogCoef_; }
  const FogTable& GetFogTable() const { return fogTable_; }
  const FogTable& GetFogTable2() const { return fogTable2_; }
  EngineProperties& GetSceneEngineProperties() { return *engineProperties_; }

  // --- the draw lists (scene_draw_insert.cpp, scene_draw_preparation.cpp) ---
  using DrawEntryList = std::vector<Ref<SortObject>>;
  // Views 0 to 3 each keep their own list; the active one is filled.
  bool SetActiveDrawList(int32_t index);
  int32_t DrawListIndex() const { return drawListIndex_; }
  uint8_t DrawFrameCount() const { return drawFrame_; }
  // The distance weight of level choice at the squared distance.
  float LodDistanceFactor(float distance2) const;
  // The level to draw the model at; 127 none, -1 not loaded yet.
  int32_t SelectShapeLevel(LODShape& model, float distance2, float scale);
  // The object's entry of the active view made or renewed, unless it is
  // too far, too small or clipped with no shadow in view. Level -1 leaves
  // the choice to the complexity budget, 127 draws the shadow only.
  void AddObjectToDraw(Object& object, int8_t level, uint8_t clipMask, bool castShadows);
  void AddObjectToDrawAt(Object& object, int8_t level, uint8_t clipMask,
                         const DrawPlacement& placement, bool castShadows);
  // A run of like objects: one instanced entry of the first when nothing
  // is to be clipped, else each on its own.
  void AddObjectGroupToDraw(const DrawObjectGroup& group, uint8_t clipMask, uint8_t passOn);
  // A proxy part of the owner at the owner's squared distance; its entry
  // is not linked from the proxy, which lives for one frame.
  void AddProxyToDraw(Object& proxy, Object* owner, int8_t level, uint8_t insertResult,
                      uint8_t clipMask, float distance2, const DrawPlacement& placement,
                      Object* root);
  // The newer engine's visual components of the object and its children.
  void SubmitEngineVisuals(Object& object, const DrawPlacement& placement);
  void SetEngineVisualQueue(EngineVisualQueue* queue) { engineVisuals_ = queue; }
  // The object the camera is on: its shadow falls into every cascade.
  void SetCameraObject(const Object* object) { cameraObject_ = object; }
  // A smoke or dust particle, when it shows at least a pixel.
  void AddCloudletToDraw(Entity* cloudlet);
  // The entry standing for the object in the view: that of its run's
  // first object in its cell; null outside any cell.
  SortObject* FindObjectDrawEntry(const Object& object, int32_t view) const;
  void DrawObjectNow(Object& object);
  // At once, or queued for the next preparation.
  void DrawDiagnosticObject(Object& object, bool atOnce);
  void ClearPasses(DrawPasses& passes, bool alsoProxies);
  // The frame's pass lists from the active draw list: stale entries
  // dropped, the faces kept within the budget, the levels chosen per bin.
  void DrawPreparation(DrawPasses& passes, float time, uint8_t passKind);
  const DrawEntryList& DrawObjects() const { return drawObjects_; }
  const std::vector<Ref<Object>>& FrameProxyObjects() const { return frameProxyObjects_; }
  void AddFrameProxyObject(Object& object) { frameProxyObjects_.emplace_back(&object); }

  // --- frame lists and queries ---
  void ClearDrawObjects();
  // A frame that drew nothing: the draw lists, diagnostics and IR lasers.
  void ClearFrameLists() override;
  // Queued for one frame of drawing; refused beyond 100000.
  void AddDiagnosticObject(Object& object);
  // An object entered in the active view's draw list for this frame,
  // without the distance and frustum tests (the scene's own shapes).
  void AddDrawObject(Object& object);
  bool IsDrawListed(const Object& object) const;
  size_t DiagnosticObjectCount() const { return diagnosticObjects_.size(); }

  // --- infrared lasers and diagnostic texts (scene_overlays.cpp) ---
  void SetIRLaser(const void* owner, bool on, const Vector3& origin,
                  const Vector3& direction) override;
  // Turns the nearest beams into ray objects, only while the scene is seen
  // in infrared, which it never is here: the beams are dropped each frame.
  void DrawIRRays();
  // The beams within 223 m that show in front of the camera, the 16 with
  // the largest weights, heaviest first.
  std::vector<IRBeam> IRBeamsToDraw();
  // A ray object of the ray model entered in the draw list for one frame.
  void AddIRRayObject(const Vector3& origin, const Vector3& direction, float length,
                      float intensity);
  const std::vector<IRLaser>& IRLasers() const { return irLasers_; }
  // Kept when finite and within min(range, 2 n, the view distance) of the
  // camera; at most 100000 a frame.
  void AddDiagText(std::string text, const Vector3& position, int32_t n, float size,
                   const Color& colour, float range);
  // Draws the frame's texts, at most 100 independent ones, and empties the list.
  void DrawDiagTexts();
  const std::vector<DiagText>& DiagTexts() const { return diagTexts_; }
  // --- the visible terrain area (scene_draw_area.cpp) ---
  // The camera's frustum out to the distance on the grid of that cell size.
  void CalculateGridRect(CellBounds& rect, float distance, float cellSize) const;
  // Its grown footprint in rows of cell spans; see CameraDrawArea.
  bool CalculateDrawArea(float distance, float cellSize, int32_t cellCount, bool clamp,
                         CellSpanList& spans, CellBounds& rect) const;

  // --- the frame's complexity (scene_complexity.cpp) ---
  // Whether the main light casts a visible shadow (strength 12/255 or more).
  bool IsShadowLightStrong() const;
  // What the terrain costs in faces: the view distance in 50 m units,
  // squared.
  int32_t TerrainCost() const;
  // The frame's settings the bins' levels are chosen by: shadows on with a
  // strong light and a shadow quality, rain with a rain density above 0.001
  // and the engine's rain map.
  ComplexityInputs CurrentComplexityInputs() const;
  // Chooses the levels of the entries' slot bins (ChooseBinLevels) and
  // keeps the factors it used.
  void AdjustComplexity(DrawSlots& slots, SortObject* const* entries, size_t lateStart,
                        size_t count, const ModelShadowCasting& shadows);
  float LodFactor() const { return lodFactor_; }
  float LodFactorMin() const { return lodFactorMin_; }

  // --- tree wind (scene_tree_wind.cpp) ---
  // The level of the tree model is drawn this frame.
  void MarkTreeLevelUsed(LODShape& model, int32_t level);
  // Once per drawn frame: the marked models' levels sway in step and the
  // marks go; the camera is adjusted when asked, and the screen size read
  // from the engine again.
  void SynchronizeTreeWind(bool adjustCamera);
  // The world's trunk materials (null: none is a trunk).
  void SetTrunkWindMaterials(const TrunkWindMaterials* materials);
  size_t TreeWindModelCount() const { return treeWind_.size(); }

  // --- the near plane (scene_near_plane.cpp) ---
  // Pushes the camera's near plane out towards the nearest drawn thing at
  // the squared distance, as far as the ground around the camera allows,
  // never beyond 10 m; never pulls it in.
  void AdjustNearPlane(float squaredDistance);

  // --- lens flares (scene_flares.cpp) ---
  // The frame's lens flares, once the scene is drawn: the sun's, its
  // visibility averaged over the last 0.25 s, and the flare lights' at
  // night; their brightness (0 when skipped), which the weather's flare
  // brightness gives way to. The camera as the World shows it, or given.
  float DrawFlares(float deltaT);
  float DrawFlares(float deltaT, const FlareCameraView& view);
  static FlareCameraView FlareCameraViewOf(const World* world);
  // What the last drawn frame's flares came to.
  float LastFlareBrightness() const { return lastFlareBrightness_; }
  // How much of a point shows away from the screen's edges: 1 within 0.85
  // of the half-size, 0 beyond 1.1 and behind the camera; x, y take its
  // screen position.
  float ScreenEdgeFade(const Vector3& point, float& x, float& y) const;
  void ResetFlareCurves();
  // Draws one flare at the screen point: its glare sprite, and through
  // optics its lens ghosts; the flare's brightness (drawn or not).
  float DrawFlare(const Color& colour, float screenX, float screenY, bool optics, float intensity,
                  float ghostIntensity);
  const FlareCurve& SunFlareCurve() const { return flareCurve_; }
  const FlareCurve& GhostFlareCurve() const { return flareCurve2_; }

  // --- light shapes (scene_light_shapes.cpp) ---
  // A reflector's cone of the model at the position along the direction,
  // tinted by the colour with the night factor for alpha, scaled per axis,
  // in the draw list for this frame only.
  void AddLightCone(LODShape* model, const Vector3& position, const Vector3& direction,
                    const Color& colour, const Vector3& scale);
  // A lamp's halo of the model at the frame and scale, its colour and the
  // night factor quantised to bytes, turned to the camera when asked; this
  // frame only.
  void AddLightHalo(LODShape* model, const Color& colour, const Matrix4& frame, float scale,
                    bool faceCamera);

  // --- light selection (scene_light_selection.h) ---
  // The secondary lights that light this frame, cut to 32.
  void SelectActiveLights();
  // The candidates that light this frame, cut to 32.
  void SelectActiveLights(std::span<LightCandidate> candidates);
  // The lights within the view distance that are on, their drawing
  // prepared (cones and halos), ordered and cut to 32: the flares' lights.
  void SelectFlareLights();
  const std::vector<Light*>& FlareLights() const { return flareLights_; }
  // The lights an object's level is drawn with: every active light, none,
  // its grid cell's, or for a moving object those reaching the sphere
  // around the point (filled into out).
  const LightIndexList& LightsForObject(const Vector3& point, const Object& object, int32_t level,
                                        LightIndexList& out) const;
  // Spreads the active lights over the grid around the camera: 500 m near,
  // else 1500 m, within the fog's range.
  void SelectLightsIntoGrid(bool near);
  // Forgets every registered light (the Scene's end).
  void ClearLights() {
    ClearLightSelection();
    lights_.Clear();
    lightsSecondary_.Clear();
  }
  void ClearLightSelection() {
    lightSelection_.Clear();
    flareLights_.clear();
  }
  // The landscape's heat haze: the active lights that make it add their spots.
  bool CollectHeatHazeLights(LightDrawing& out) const {
    return lightSelection_.CollectHeatHaze(out);
  }
  const LightSelection& LightSelectionState() const { return lightSelection_; }

  // --- shadow visibility and cascade ranges (scene_shadows.cpp) ---
  Vector3 ShadowDirection() const { return ShadowDirectionOf(mainLight_.MainLightDirection()); }
  // The larger of the shadow distance and 100 m.
  static float ShadowReach();
  // True when the shadow of the sphere (p, r) at squared distance d2 from
  // the camera cannot reach the view with the far plane at s.
  bool IsShadowCulled(float s, const Vector3& p, float d2, float r) const;
  // From a along the shadow direction to the ground within m; end takes
  // the ground point. False with a direction pointing up, without a
  // landscape or beyond m.
  bool ShadowGroundHit(const Vector3& a, Vector3& end, const Vector3& direction, float m) const;
  // Per cascade, the smallest depth along the shadow direction of the
  // shadow pass's casters (the float maximum without one).
  void ComputeCascadeCasterDepths(std::span<const ShadowCaster> shadowPass);
  // Cascade c of the shadow pass, or with c 4 the rain-map pass straight down.
  float MinCasterDepth(std::span<const ShadowCaster> casters, int32_t c) const;
  const std::array<float, 4>& LightBitDistances() const { return lightBitDistances_; }
  // How long a shadow volume of the model-space box must be to reach the
  // ground: 0 with the main light shining upwards.
  float ShadowVolumeGroundDistance(const Vector3& minimum, const Vector3& maximum,
                                   const Matrix4& transform, float length) override;

  // --- the terrain's shadow on itself (land_shadow_cache.*) ---
  // How far coarse vertex (i, j) lies below the terrain's shadow line for
  // the light direction d; -10 where nothing shadows it or without a
  // landscape.
  float ShadowDepthAt(int32_t i, int32_t j, const Vector3& d) const;
  // Bilinear over the coarse grid at (u, v) coarse cells.
  float LandShadowDepth(float u, float v) { return land_shadow::Depth(*landShadowMapCache_, u, v); }
  // 1 lit, down to 0.2 deep in the terrain's shadow.
  float TerrainShadowFactor(const Vector3& point);
  void FillLandShadowDepths(const LandShadowRect& rect, const Vector3* points, float* depths,
                            int32_t count) {
    land_shadow::FillDepths(*landShadowMapCache_, rect, points, depths, count);
  }
  void FillLandShadowBlock(const LandShadowRect& rect, int32_t step, float* depths) {
    land_shadow::FillBlock(*landShadowMapCache_, rect, step, depths);
  }
  void TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points, float* depths,
                           int count) override {
    FillLandShadowDepths(LandShadowRect{x0, z0, x1, z1}, points, depths, count);
  }
  void UpdateLandShadowMapCache() { landShadowMapCache_->IncrementalUpdate(); }
  void RecalculateLandShadowMapCache() { landShadowMapCache_->Flush(false); }
  void FlushLandShadowMapCache(bool dropAll) { landShadowMapCache_->Flush(dropAll); }
  LandscapeShadowMapCache& LandShadowMapCache() { return *landShadowMapCache_; }

  // --- split copies for shadows and decals on the ground (shadow_cache.*) ---
  // The frame's clean-up of the split copies; the main light's shadow
  // strength.
  float StepShadowCache() {
    shadowCache_.Step();
    return MainLightShadowStrength();
  }
  // With the landscape's caches: every split copy goes, the terrain
  // shadows are worked out again.
  void FlushShadowCaches() {
    shadowCache_.Clear();
    landShadowMapCache_->Flush(false);
  }
  ShadowCache& ShadowSplits() { return shadowCache_; }
  // The ground the models see and the engine's height bias for it.
  ShadowSplitGround ShadowSplitGroundNow() const;

  // The point's screen position; false when it lies behind the camera.
  bool ProjectToScreen(const Vector3& point, float& x, float& y) const;
  bool IsLargeOnScreen(float distance2, float size) const;
  // The squared distance, the object's kind and type and its size measure
  // decide; the ranges are the game globals' object view distances.
  bool IsInObjectRange(const Object& object, const Vector3& position) const;
  void OnCameraSwitch();
  const Matrix4& GetCameraScaledTransform() const { return camera_.ScaledTransform(); }
  const Matrix3& GetCameraScaledTransformNormal() const {
    return camera_.ScaledInvTransformNormal();
  }
  Camera& GetCamera() { return camera_; }
  const Camera& GetCamera() const { return camera_; }
  float ScreenArea() const { return screenArea_; }
  const SceneLightList& Lights() const { return lights_; }
  const SceneLightList& SecondaryLights() const { return lightsSecondary_; }

  // --- the World's view of its scene ---
  void LoadCoreData(Landscape* landscape, const char* skyTexture,
                    const char* skyTextureReflected) override;
  void Reset() override { ClearFrameLists(); }
  void SetLightingTable(const ParamEntry* lighting) override;
  void Clear() override { ClearDrawObjects(); }
  void UpdateSunMoon() override;
  bool SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& sunOrMoon) override;
  void RecalculateLighting() override { RecalculateLighting(1.0f); }
  Vector3 CameraPosition() override { return camera_.Position(); }
  float CameraFovTop() override { return camera_.Top(); }
  bool MainLight(Vector3& direction, float& intensity) override;
  SceneViewSettings ViewSettings() override;
  void UpdateVisibility() override { UpdateFog(); }
  void SetWeatherFog(float distance, float visibility) override {
    SetFogVisibility(distance, visibility);
  }
  void SetPreferredObjectViewDistance(float distance) override {
    SetPreferredObjectViewDistance(distance, false);
  }
  void SetDefaultHazeDistance(float distance) override { defaultHazeDistance_ = distance; }
  float DefaultHazeDistance() override { return defaultHazeDistance_; }
  float WorldHazeDistance() const { return defaultHazeDistance_; }
  float AutomaticEyeAccommodation(const Vector3& view) override;
  bool CameraTransform(Matrix4& transform) override;
  void SetCameraTransform(const Matrix4& transform, const Vector3& velocity) override;
  void SetCameraPerspective(const CameraPerspective& perspective) override;
  float CameraFovVertical() override { return camera_.Top(); }
  void ClearDrawLists() override { ClearDrawObjects(); }
  void OnCameraSwitched() override { OnCameraSwitch(); }
  // A frame that draws (never on the server): its time kept for the
  // flares; the flare, active and grid lights chosen after the camera
  // step; the infrared beams made ray objects while the draw lists fill;
  // once the scene is drawn, the diagnostic texts, the flares and the
  // lights' selection let go.
  void PrepareSceneFrame(float deltaT) override { frameTime_ = deltaT; }
  void PrepareSceneLights(float underwaterFactor) override;
  void PrepareSceneOverlays() override { DrawIRRays(); }
  bool VisibleGridRect(float distance, GridRect& rect) override;
  DrawWalkScene* CellDrawing() override;
  void AddObjectToDraw(Entity& cloudlet) override;
  std::unique_ptr<FrameDrawPassRecord> MakeDrawPasses() override;
  void PrepareLandscapeFrame(FrameDrawPassRecord& passes) override;
  void DrawSceneObjects(bool insideView, FrameDrawPassRecord* passes) override;
  EngineSceneProperties* SceneProperties() override { return engineProperties_.get(); }

  // --- the lights' view ---
  bool HasScene() const override { return true; }
  void AddLight(Light& light) override { lights_.Add(light); }
  void AddLightSecondary(Light& light) override { lightsSecondary_.Add(light); }
  float NightFactor() const override { return mainLight_.NightFactor(); }

 private:
  // What objects drawing their shadow volumes ask of the Scene.
  class ObjectShadowReach final : public ObjectScene {
   public:
    explicit ObjectShadowReach(Scene& scene) : scene_(scene) {}
    float ShadowVolumeGroundDistance(const std::array<Vector3, 2>& box,
                                     const Matrix4& transform) const override {
      return scene_.ShadowVolumeGroundDistance(box[0], box[1], transform, 0.0f);
    }
    const Shape* SplitAlongTerrain(const Object& object, int32_t level, uint32_t flags) override {
      return scene_.shadowCache_.Split(object, level, flags, scene_.ShadowSplitGroundNow());
    }
    void ForgetSplits(const Object& object) override { scene_.shadowCache_.RemoveObject(object); }

   private:
    Scene& scene_;
  };

  // What the lights draw their visible shapes through.
  class LightShapeDrawing final : public LightDrawing {
   public:
    explicit LightShapeDrawing(Scene& scene) : scene_(scene) {}
    Vector3 CameraPosition() const override;
    // A point light's halo, turned to the camera.
    void DrawFlare(const LODShape* shape, const Matrix4& frame, const Color& color,
                   float size) override;
    void DrawCone(const LODShape* shape, const Vector3& position, const Vector3& direction,
                  const Color& color, const Vector3& params) override;

   private:
    Scene& scene_;
  };

  // What the terrain shadow cache reads of the Scene and its landscape.
  class LandShadowView final : public LandShadowWorld {
   public:
    explicit LandShadowView(const Scene& scene) : scene_(scene) {}
    bool HasLandscape() const override { return scene_.landscape_ != nullptr; }
    LandShadowGrid Grid() const override;
    bool CameraPosition(Vector3& position) const override;
    float ShadowRange() const override { return scene_.fogMaxRange_; }
    float TimeOfDay() const override;
    float ShadowDepthAt(int32_t i, int32_t j) const override {
      return scene_.ShadowDepthAt(i, j, scene_.ShadowDirection());
    }

   private:
    const Scene& scene_;
  };

  void LoadCoreModels();
  // Insertion's steps (scene_draw_insert.cpp).
  float InsertionDistance2(const Object& object, const LODShape& model, const Vector3& p) const;
  // The distance and size tests; a and t of the size test when asked.
  bool PassesDistanceAndSize(const Object& object, const LODShape& model, float d2, float farFactor,
                             float* fadeA, float* fadeT) const;
  // The object's entry of the active view, made when it has none (linked
  // from the object when asked).
  SortObject& EntryFor(Object& object, LODShape* model, float r, bool link);
  // Transform, distance, depth, area and the frame stamps.
  void FinishEntry(SortObject& entry, const Object& object, const LODShape& model,
                   const DrawPlacement& placement, const Vector3& p, float q, float scale);
  // The sun's flare (the sun part of DrawFlares), false when the sun is
  // skipped and its curves took no sample.
  bool DrawSunFlare(const FlareCameraView& view, float deltaT, float& brightness);
  // One flare light's flare faded in by the night; its brightness.
  float DrawLightFlare(const Light& light, const FlareCameraView& view, float fade);
  // Nothing of the landscape's objects, but the ignored one, on the segment.
  bool SightLineClear(const Vector3& from, const Vector3& to, const Object* ignored) const;
  void LoadSkyColors(Engine* engine, const char* skyTexture, const char* skyTopTexture);
  // The engine told the shadow quality (quality - 2 from 3 up, else 0).
  void TellEngineShadowQuality() const;

  // The tree models drawn this frame and the levels each drew.
  struct TreeWindModel {
    Ref<LODShape> model;
    uint32_t usedLevels = 0;
  };
  std::vector<TreeWindModel> treeWind_;
  const TrunkWindMaterials* trunkWind_ = nullptr;

  Engine* engine_;
  SceneSettingsFiles files_;
  SceneLights* previousLights_ = nullptr;
  Scene* previousScene_ = nullptr;
  Color constantColor_{1, 1, 1, 1};
  Color skyColor_{1, 1, 1, 1};
  Color skyTopColor_{1, 1, 1, 1};
  Color lightColor_{1, 1, 1, 1};
  Color lightTopColor_{1, 1, 1, 1};
  Ref<Texture> skyTexture_;
  Ref<Texture> skyTopTexture_;
  std::array<Ref<LODShape>, static_cast<size_t>(CoreModel::Count)> models_;
  Camera camera_;
  SunMoon mainLight_;
  LightingResult lighting_;
  float cloudBlend_ = 0.0f;
  // The sky's light the last recalculation multiplied the colours by.
  Color lightingMultiplier_{1, 1, 1, 1};
  SceneLightList lights_;
  SceneLightList lightsSecondary_;
  Ref<ObjectColored> collisionShapeObject_;
  FogTable fogTable_;
  FogTable fogTable2_;
  float fogVisibility_;
  float fogVisibilityApplied_ = 900.0f;
  float fogMaxRange_ = 0.0f;
  float fogStart_ = 0.0f;
  float fogCoef_ = 0.0f;
  float hazeDefaultDistance_ = -1.0f;
  float defaultHazeDistance_ = -1.0f;
  float lodFactor_ = 0.1f;
  float lodFactorMin_ = 0.1f;
  float sceneComplexity_ = 300000.0f;
  float lodNearFactor_ = 1.0f;
  float lodMidFactor_ = 2.0f;
  float lodFarFactor_ = 4.0f;
  int32_t shadingQuality_ = 0;
  float screenWidth_ = 0.0f;
  float screenHeight_ = 0.0f;
  float screenArea_ = 0.0f;
  // The active view's draw list and the other views', swapped in when the
  // view changes.
  DrawEntryList drawObjects_;
  int32_t drawListIndex_ = 0;
  std::array<DrawEntryList, 4> drawObjectsStored_;
  EngineVisualQueue* engineVisuals_ = nullptr;
  const Object* cameraObject_ = nullptr;
  // The scene's side of the World's walk over the visible cells.
  std::unique_ptr<DrawWalkScene> cellDrawing_;
  uint8_t drawFrame_ = 0;
  std::vector<Ref<Object>> frameProxyObjects_;
  std::vector<Ref<Object>> diagnosticObjects_;
  bool diagnosticObjectsFullReported_ = false;
  std::vector<DiagText> diagTexts_;
  bool diagTextsFullReported_ = false;
  std::vector<IRLaser> irLasers_;
  SceneOverlays* previousOverlays_ = nullptr;
  Landscape* landscape_ = nullptr;
  std::unique_ptr<EngineProperties> engineProperties_;
  int32_t shadowQuality_ = 0;
  float shadowZDistance_ = 250.0f;
  float terrainGrid_ = 12.5f;
  float viewDistance_ = 900.0f;
  float defaultVisibility_ = 900.0f;
  float defaultTerrainGrid_ = 12.5f;
  float preferredObjectViewDistance_ = 600.0f;
  float defaultObjectViewDistance_ = 600.0f;
  std::array<float, 4> lightBitDistances_{};
  LightSelection lightSelection_;
  std::vector<LightCandidate> lightCandidates_;
  std::vector<Light*> flareLights_;
  LightShapeDrawing lightShapeDrawing_{*this};
  ObjectShadowReach objectShadowReach_{*this};
  FlareCurve flareCurve_;
  FlareCurve flareCurve2_;
  float lastFlareBrightness_ = 0.0f;
  float frameTime_ = 0.0f;
  ShadowCache shadowCache_{true};
  // Last: it reads the Scene's state from its construction on.
  LandShadowView landShadowView_{*this};
  std::unique_ptr<LandscapeShadowMapCache> landShadowMapCache_ =
      std::make_unique<LandscapeShadowMapCache>(landShadowView_, true);
};

// The process's Scene while a World holds one (null otherwise).
Scene* GScene();
// The settings files of the running process: the current profile and the
// launch settings' -cfg file.
SceneSettingsFiles ProcessSceneSettingsFiles();
// Installs the factory through which every World makes its Scene with the
// process's engine and settings files.
void InstallSceneFactory();
// At the application's end, once the World is gone: the road types and the
// map objects' per-model type answers are let go, then the model bank's
// idle models, which those held, are freed.
void ReleaseSceneCaches();
