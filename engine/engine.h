#pragma once
// The drawing engine as the World, the textures and the start-up reach it.
// The dedicated server draws nothing: its engine is EngineDummy
// (null_engine/), whose answers are fixed and harmless. What the base
// itself keeps (its start time) is here; every other operation is the
// implementation's.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class AbstractTextBank;
class AnimationContext;
class Shape;
class TexMaterial;
class Texture;

// A light the scene found shining on an object.
struct EngineLight {
  Vector3 position;
  Color color;
  float range = 0.0f;
};

// The lighting an object is drawn in: the scene's light colour, or the
// object's own when it supplies one (then flagged).
struct EngineLighting {
  Color color;
  bool colorOverridden = false;
};

// The material values an object hands the engine with a level: the six
// values its model keeps for the drawing side, the second to fourth
// scaled by the object's light factors, then a word left clear.
struct EngineMaterialParams {
  float values[6] = {};
  uint32_t reserved = 0;
};

// One level of a model as an object asks it drawn.
struct EngineLevelDraw {
  const void* model = nullptr;
  int32_t level = 0;
  // The level as drawn: the model's own, or a copy of it split along the
  // terrain; its animated positions, when animated, in the context.
  const Shape* shape = nullptr;
  const AnimationContext* animation = nullptr;
  Matrix4 transform = kIdentityMatrix4;
  Matrix4 modelToCamera = kIdentityMatrix4;
  Color color;
  EngineLighting lighting;
  const EngineLight* lights = nullptr;
  int32_t lightCount = 0;
  EngineMaterialParams material;
  // For a shadow volume: what the scene made of the ground below the
  // object's box.
  float shadowGroundDistance = 0.0f;
  uint32_t specialFlags = 0;
  bool secondPass = false;
  // Drawn once more over its damage spots: their count; 0 for the level's
  // own draw.
  int32_t damageSpots = 0;
};

// One copy of a simple level drawn with others in one call.
struct EngineInstance {
  Matrix4 transform = kIdentityMatrix4;
  Color color;
  float fade = 1.0f;
  EngineLighting lighting;
  // The world object the copy stands for (null: the one drawn).
  const void* object = nullptr;
};

// A damage spot as the engine draws it: where, and its inverse squared radius.
struct EngineDamageSpot {
  Vector3 position;
  float inverseRadius2 = 0.0f;
};

// A light's flare as a lit object hands it to the engine: a quad in world
// space about its centre along two axes, its texture, the flare group's
// two values and its caller's, and four fixed parameters.
struct EngineFlare {
  const char* texture = nullptr;
  Vector3 centre;
  Vector3 axisU, axisV;
  float groupValues[2] = {0.0f, 0.0f};
  float callerValue = 0.0f;
  float fixed[4] = {1.0f, 1000000.0f, 0.0f, 0.0f};
};

// A vertex of a polygon drawn flat on the screen, in pixels at a depth.
struct EngineVertex2D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

class Engine {
 public:
  Engine() = default;
  virtual ~Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The time the start-up stamped, milliseconds of the program's clock.
  uint64_t StartTimeMs() const { return startTimeMs_; }
  void SetStartTimeMs(uint64_t ms) { startTimeMs_ = ms; }

  virtual AbstractTextBank& TextBank() = 0;
  // The graphics device's name, as the crash report prints it.
  virtual const char* GraphicsDeviceName() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Bits per pixel.
  virtual int32_t PixelSize() const = 0;
  // The screen size the start-up settled on.
  virtual void SetScreenSize(int32_t width, int32_t height) = 0;
  // The depth range the projection maps to.
  virtual void DepthRange(float& nearest, float& farthest) const = 0;
  virtual bool IsWaterAnimated() const = 0;
  virtual bool UsesPolarWaveMap() const = 0;
  // Forgets a texture about to die; false when it still holds it.
  virtual bool ForgetTexture(const Texture& texture) = 0;
  // The World's temperature table, t[k][j][i] with i running fastest.
  virtual void SetTemperatureTable(const float* table, int32_t kCount, int32_t jCount,
                                   int32_t iCount) = 0;
  // The two closing operations of a mission that allows saving, and the
  // release of the engine's resources and world data at shutdown.
  virtual void FinishMission() = 0;
  virtual void FlushMission() = 0;
  virtual void ReleaseResources() = 0;
  virtual void ReleaseWorldData() = 0;
  // The drawing capability level; the server's engine draws nothing: 0.
  virtual int32_t CapabilityLevel() const { return 0; }
  // The two queries the frame functions forward; an engine that draws
  // nothing knows no answer.
  virtual void* ForwardedQuery1(void* argument) { return nullptr; }
  virtual void* ForwardedQuery2(void* argument) { return nullptr; }

  // --- what objects draw through; an engine that draws nothing keeps the
  // defaults: no level drawn, no damage spot kept ---
  virtual void DrawLevel(const EngineLevelDraw& draw) {}
  // The interface area as fractions of the screen, which the interface's
  // safe zone is computed from, the screen's aspect pair and whether the
  // picture spans three screens; an engine that draws nothing gives the
  // whole screen to the interface at 4:3 on one screen.
  struct InterfaceArea {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
  };
  virtual InterfaceArea UIArea() const { return {}; }
  virtual void AspectPair(float& first, float& second) const {
    first = 4.0f;
    second = 3.0f;
  }
  virtual bool ThreeScreens() const { return false; }
  // Whether views are drawn into pictures in the picture.
  virtual bool IsPipEnabled() const { return false; }
  // How much wider than 4:3 pictures are drawn in x on this screen: 1 for
  // a 4:3 screen of square pixels.
  virtual float AspectCorrection() const { return 1.0f; }
  virtual void DrawPolygon2D(const EngineVertex2D* vertices, int32_t count, const Texture* texture,
                             uint32_t flags) {}
  // Whether polygons of the material are drawn flat with flag 0x800.
  virtual bool FlatPolygonFlag(const TexMaterial* material) const { return false; }
  // Bones for the next level: mode 4 with the matrices, 0 for none.
  virtual void SetBones(int32_t mode, const Matrix4* matrices, int32_t count) {}
  // How many damage spots an object may keep for a spot at the place.
  virtual int32_t DamageSpotLimit(const Vector3& position, float radius) const { return 0; }
  // How many of an object's spots the next draw shows.
  virtual int32_t DamageSpotsToDraw(int32_t spotCount) const { return 0; }
  virtual void DrawDamageSpots(const EngineDamageSpot* spots, int32_t count, const Color& color) {}
  // One level at many placements in one call, in the sort key's order.
  virtual void DrawMeshTLInstanced(const EngineLevelDraw& draw, const EngineInstance* instances, int32_t count,
                                   int32_t sortKey) {}
  // The placement of the single instance drawn next; null ends it.
  virtual void SetInstancePlacement(const EngineInstance* instance) {}
  // A level's shadow volume: false when the engine casts none for it; then
  // its sections by index and flags, and its end.
  virtual bool BeginShadowVolume(const EngineLevelDraw& draw) { return false; }
  virtual void DrawShadowVolumeSection(int32_t section, uint32_t flags) {}
  virtual bool ShadowVolumeInOnePass() const { return true; }
  virtual void EndShadowVolume() {}
  // A screen-aligned sprite at a camera-space position, with half sizes on
  // the screen and its colour as alpha, red, green, blue bytes.
  virtual void DrawSprite(const Vector3& cameraPosition, float halfWidth, float halfHeight, uint32_t argb,
                          const Texture* texture) {}
  virtual void DrawFlare(const EngineFlare& flare) {}

  // --- the older post-process effects; an engine that draws nothing
  // creates none (-1) ---
  virtual int32_t CreatePostEffect(int32_t type, int32_t priority) { return -1; }
  virtual void DestroyPostEffect(int32_t handle) {}
  virtual void SetPostEffectParameters(int32_t handle, const float* values, int32_t count) {}
  virtual void EnablePostEffect(int32_t handle, bool on) {}

  // --- render targets of picture-in-picture views; an engine that draws
  // nothing has none ---
  virtual bool SupportsRenderTargets() const { return false; }
  // Whether the targets were lost (the device reset) since the last ask.
  virtual bool RenderTargetsLost() { return false; }
  // A target for the render target's name; -1 when none can be made.
  virtual int32_t CreateRenderTarget(const char* name) { return -1; }
  virtual bool IsRenderTargetValid(int32_t id) const { return false; }
  virtual bool IsRenderTargetReady(int32_t id) const { return false; }
  virtual void ReleaseRenderTarget(int32_t id) {}
  virtual void SetRenderTargetParameters(int32_t id, const float* values, int32_t count) {}
  virtual void FinishRenderTarget(int32_t visionMode, float deltaT, int32_t id) {}
  // The eye adaptation measured on the last picture (of the target, or of
  // the main view); below 0 when nothing was measured.
  virtual float MeasuredEyeAccom(bool perTarget, int32_t id, bool vision) { return -1.0f; }
  virtual void SetEyeAccom(float eyeAccom, bool thermal, bool custom) {}

 private:
  uint64_t startTimeMs_ = 0;
};

// The process's drawing engine; null until the start-up makes it.
Engine* GetDrawingEngine();
// Makes an engine the process's (null: none) and returns the previous one.
Engine* InstallDrawingEngine(Engine* engine);
