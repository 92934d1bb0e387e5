#pragma once
// The scene side of the world: the scene with its lights and sky, the
// animation system's per-frame work, and the hooks of the newer
// engine that the frame calls. The drawing and engine layers install their
// own; the stand-in has no scene and no engine, so nothing is drawn, and
// answers the view settings' defaults.

#include <cstdint>
#include <memory>

#include "banks/streams/load_save_error.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "world/frame_draw_pass.h"

// The scene's settings the view distance is made of, metres.
struct SceneViewSettings {
  float userViewDistance = 900.0f;
  float userTerrainGrid = 12.5f;
  float defaultVisibility = 900.0f;
  float defaultTerrainGrid = 12.5f;
  // Negative: derived from the view distance.
  float preferredObjectViewDistance = -1.0f;
  float shadowDistance = 250.0f;
  // The distance the fog allows; the stand-in has no fog limit.
  float fogDistance = 1.0e10f;
};

class DrawWalkScene;
class EngineSceneProperties;
class Landscape;
class Entity;
class ParamArchive;
class ParamEntry;
struct GridRect;
struct InventoryActionsRequest;

namespace zrn {
class Instance;
}  // namespace zrn

// What the scene camera's projection is made from.
struct CameraPerspective {
  float nearClip = 0.07f;
  float farClip = 1250.0f;
  float fovHorizontal = 0.7f;
  float fovVertical = 0.7f;
  float fogDistance = 0.0f;
};

class WorldScene {
 public:
  virtual ~WorldScene() = default;
  // The scene's core data with the sky textures (lower-cased names), on the
  // landscape the World loaded (null: the World's construction, which
  // loads only the sky).
  virtual void LoadCoreData(Landscape* landscape, const char* skyTexture,
                            const char* skyTextureReflected) {}
  // What the drawing engine reads of the scene (null: the engine's own
  // defaults).
  virtual EngineSceneProperties* SceneProperties() { return nullptr; }
  // The scene's per-frame draw lists and light lists emptied.
  virtual void Reset() {}
  // The world class's "Lighting" class (null: none) as the lighting table.
  virtual void SetLightingTable(const ParamEntry* lighting) {}
  // The scene and the landscape's content cleared.
  virtual void Clear() {}
  // The sun and moon directions computed for the current date.
  virtual void UpdateSunMoon() {}
  // The directions of the sun's and the moon's light and the sun-to-moon
  // transition (the lighting follows the moon below 0.5); false without
  // a sun and moon state, as in the stand-in.
  virtual bool SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& sunOrMoon) {
    return false;
  }
  // The stand-in takes the landscape's cloud cover along the main light
  // from the camera when the landscape was marked for a lighting update,
  // and keeps it for the passes after.
  virtual void RecalculateLighting();
  // Where the scene is seen from; the stand-in has no camera and sees from
  // the origin.
  virtual Vector3 CameraPosition() { return {}; }
  // The scene camera's vertical field-of-view value (the tangent of half
  // its vertical angle); the stand-in's is a camera's usual 0.75.
  virtual float CameraFovTop() { return 0.75f; }
  // The light records back at their start values, and the shadow cache
  // dropped.
  virtual void ResetLightRecords() {}
  virtual void ResetShadowCache(int32_t level) {}
  // The main light's direction and intensity factor; false without a light.
  virtual bool MainLight(Vector3& direction, float& intensity) { return false; }

  // The view settings, and the visibility update: the current view
  // distance of the game globals becomes the wanted one, at most the fog
  // distance plus 20 m.
  virtual SceneViewSettings ViewSettings();
  virtual void UpdateVisibility();
  // The weather's fog distance and visibility, metres, for the fog a
  // drawing scene draws; a scene that draws nothing has no use for them.
  virtual void SetWeatherFog(float distance, float visibility) {}
  // The terrain shadow depths the landscape's meshes read (see
  // LandscapeWorld); all lit without a scene.
  virtual void TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points,
                                   float* depths, int count) {
    for (int i = 0; i < count; ++i) depths[i] = -10.0f;
  }
  virtual void SetPreferredObjectViewDistance(float distance);
  // The haze distance the scene falls back on; the stand-in keeps it.
  virtual void SetDefaultHazeDistance(float distance) { defaultHazeDistance_ = distance; }
  virtual float DefaultHazeDistance() { return defaultHazeDistance_; }
  // The animation system's end of frame.
  virtual void EndAnimationFrame() {}

  // The newer engine: whether it exists, its input update of every device,
  // the start of its simulation frame, and the notice that the World is
  // cleaned up.
  virtual bool HasEngine() { return false; }
  virtual void UpdateEngineInput() {}
  virtual void StartEngineSimulation(bool simulating, float deltaT) {}
  // The end of the engine's simulation frame (the particle frame finished
  // when `finishParticles`).
  virtual void EndEngineSimulation(bool finishParticles) {}

  // The drawing of a process that draws; a process that does not draw
  // never reaches it. Before the scene camera: the engine's frame begun,
  // the render-target views and the eye's adaptation handed over.
  virtual void PrepareSceneFrame(float deltaT) {}
  // After the scene camera: the fog for the underwater factor and the
  // lights sorted into their grid.
  virtual void PrepareSceneLights(float underwaterFactor) {}
  // The draw lists' preparation: the trees' wind, the scene's detail level
  // (below 1: no shadows) and far distance, the object-grid cells visible
  // within a distance (false: none), the side of the scene that takes the
  // objects of those cells as the World's walk over them chooses them
  // (null: none, as on the server), and one object added as it is.
  virtual void SynchronizeTreeWind() {}
  virtual float DetailLevel() { return 1.0f; }
  virtual float FarDistance() { return 1250.0f; }
  virtual bool VisibleGridRect(float distance, GridRect& rect) { return false; }
  virtual DrawWalkScene* CellDrawing() { return nullptr; }
  virtual void AddObjectToDraw(Entity& entity) {}
  // The effects layer's cloudlets fade themselves; the stand-in keeps them.
  virtual void FadeCloudlet(Entity& cloudlet, float factor) {}
  // The frame's overlays that enter the draw lists (the infrared beams),
  // after the trees' wind.
  virtual void PrepareSceneOverlays() {}
  // After the draw lists: the landscape's frame, depth priming and shadow
  // buffer, filling the pass's lists.
  virtual void PrepareLandscapeFrame(FrameDrawPassRecord& passes) {}
  // The record of pass lists the World keeps for its drawn frames (null:
  // the scene fills none).
  virtual std::unique_ptr<FrameDrawPassRecord> MakeDrawPasses() { return nullptr; }
  // The frame drawn: the terrain with the pass's lists (null: none), the
  // scene's objects and their flares (the shown view is from the inside
  // or through the optics).
  virtual void DrawSceneObjects(bool insideView, FrameDrawPassRecord* passes) {}
  // The screen covered in an ARGB colour.
  virtual void CoverScreen(uint32_t color) {}
  // The user interface: the in-game interface (none: nothing of it is
  // drawn) with the camera's view through the camera entity's type, or
  // the effect's view while a camera effect runs, and the chat list.
  virtual bool HasInGameUI() { return false; }
  virtual void DrawInGameUI(int32_t shownCameraType, bool effectView) {}
  virtual void DrawChatList() {}
  // The eye's adaptation the engine draws with; `custom` fixes it.
  virtual void SetEyeAccommodation(float value, bool custom) {}
  // The camera's automatic eye adaptation looking along the view, from the
  // scene's sun and moon; the stand-in has none and answers 1.
  virtual float AutomaticEyeAccommodation(const Vector3& view) { return 1.0f; }
  // The scene camera: its transform (false: there is none), the transform
  // and velocity it takes, its perspective, and the draw lists started
  // again after a jump. The stand-in has no camera.
  virtual bool CameraTransform(Matrix4& transform) { return false; }
  virtual void SetCameraTransform(const Matrix4& transform, const Vector3& velocity) {}
  virtual void SetCameraPerspective(const CameraPerspective& perspective) {}
  virtual float CameraFovVertical() { return 0.0f; }
  virtual void ClearDrawLists() {}
  // The camera moved to another entity: per-camera lists are dropped.
  virtual void OnCameraSwitched() {}
  // The frame's draw lists emptied when nothing is drawn.
  virtual void ClearFrameLists() {}
  // The drawing engine's own entries of a World save, both ways and on
  // both load passes; the stand-in (the server's engine draws nothing)
  // writes nothing and answers 0.
  virtual LSError SerializeDrawingState(ParamArchive& archive) { return LSOK; }

  // The World's events, posted to the engine object when it exists (the
  // stand-in too: the events are the game's, not the scene's).
  virtual void PostWorldCleanUp();
  // The chat channel changed (the channel's number).
  virtual void PostChatChannelEvent(int32_t channel);
  // The inventory actions offered to the request's character, with the
  // script array of actions (null: none).
  virtual void PostInventoryActionsEvent(const InventoryActionsRequest& request, zrn::Instance* actions);
  // The cloud cover the last lighting recalculation took.
  float CloudCover() const { return cloudCover_; }

 private:
  SceneViewSettings settings_;
  float cloudCover_ = 0.0f;
  float defaultHazeDistance_ = 0.0f;
};

// The installed scene; never null.
WorldScene& TheWorldScene();
// Installs one (null: the stand-in again) and returns the previous. The
// World publishes the scene it made this way while it lives.
WorldScene* InstallWorldScene(WorldScene* scene);

// What makes a World's own scene; without one a World keeps to the
// installed scene.
using WorldSceneFactory = std::unique_ptr<WorldScene> (*)();
// Installs the factory (null: none) and returns the previous one.
WorldSceneFactory InstallWorldSceneFactory(WorldSceneFactory factory);
// A new scene from the installed factory; null without one.
std::unique_ptr<WorldScene> MakeWorldScene();
