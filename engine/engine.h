#pragma once
// The older engine's drawing interface, its base state and the process's
// engine. The dedicated server draws nothing: its engine is EngineDummy
// (null_engine/), whose answers are fixed and harmless.

#include <cstdint>
#include <vector>

#include "config/readers/font_config.h"
#include "core/diagnostics.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "engine/engine_scene_properties.h"
#include "engine/fonts/font.h"
#include "engine/geometry.h"
#include "models/model_engine_link.h"

class AbstractTextBank;
class AnimationContext;
class ParamEntry;
class Shape;
struct ShapeSection;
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

// The flat-drawing records: a rectangle (x, y, width, height) in pixels, a
// line with a colour at each end, and the parameters of a textured
// rectangle. A fresh simple record maps the whole texture with the flags
// 0x8C108; the full record has the texture's four corners in the order
// top-left, top-right, bottom-left, bottom-right.
struct Rect2D {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};
// The rectangle that stands for drawing without a clip.
inline constexpr Rect2D kUnclippedRect{-1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f};

struct Line2D {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;
  uint32_t color1 = 0xFFFFFFFFu;
  uint32_t color2 = 0xFFFFFFFFu;
};

struct Draw2DParams {
  uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32_t flags = 0x8C108u;
  const Texture* texture = nullptr;
  int32_t mipLevel = 0;
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 1.0f;
  float vMax = 1.0f;
};

struct Draw2DFullParams {
  uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32_t flags = 0x8C108u;
  const Texture* texture = nullptr;
  int32_t mipLevel = 0;
  float u[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

// An untextured rectangle: a colour at each corner and the flags.
struct Draw2DColorParams {
  uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32_t flags = 0;
};

struct EngineResolution {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelSize = 0;
};

// The UI area and its shape, as the engine keeps it and as a preset of the
// video options computes it.
struct UIAreaPreset {
  float aspectFactor = 1.0f;
  float baseAspect = 0.75f;
  float reserve = 1.0f;
  float left = 0.075f;
  float top = 0.075f;
  float right = 0.925f;
  float bottom = 0.925f;
  bool tripleHead = false;
};

// The UI values of the game settings the UI code reads besides the engine:
// its scale ("IGUIScale"), the screen's aspect ratio and whether the
// extended item information is shown ("useExtendetInfoType").
struct GameUISettings {
  float uiScale = 0.85f;
  float screenAspect = 4.0f / 3.0f;
  bool extendedInfo = false;
};
GameUISettings& TheGameUISettings();

// The shadow-volume draw of an instance's own object, which the objects
// that draw many copies of one level hand to the engine: (the instance's
// object, context, shape argument, level, transform, extra pointer, extra
// value, the caller's own pointer).
using InstanceShadowVolumeDraw = void (*)(const void* object, int32_t context, const void* shape,
                                          int32_t level, const Matrix4& transform,
                                          const void* extra, int32_t extraValue, void* caller);

// An on-screen message: a text at a place (-1: the message area) until its
// time, found by its id and sub id.
struct EngineMessage {
  int32_t x = -1;
  int32_t y = -1;
  int32_t color = -1;
  int32_t durationMs = 0;
  int32_t id = -1;
  int32_t subId = -1;
  int32_t timeMs = 0;
  RString text;
};

// The older engine's drawing device: everything that draws, asks for the
// screen size, changes a video option, reacts to the window or measures
// frame time goes through the process's one engine. The operations keep a
// fixed order; the base gives the defaults and keeps what does not depend
// on a device (the UI area, brightness, frame times, debug font, on-screen
// messages, the scene's colours, the font cache). Operations that take a
// draw context take -1 for the immediate one.
class Engine {
 public:
  static constexpr int32_t kImmediate = -1;
  static constexpr int32_t kFrameHistory = 64;
  static constexpr int32_t kInitialFrameMs = 70;

  Engine();
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The time the World's start-up stamped, milliseconds of the program's
  // clock.
  uint64_t StartTimeMs() const { return startTimeMs_; }
  void SetStartTimeMs(uint64_t ms) { startTimeMs_ = ms; }

  // --- frame timing and the application's state ---
  virtual void ForwardToTextBank(bool first, bool second) {}
  // The coming frame's duration in seconds; 0: not predicted.
  virtual float PredictFrameDuration() { return 0.0f; }
  virtual float MaxRecentFrameTime() const;
  virtual float AverageRefreshesPerFrame() const;
  virtual int32_t MaxRefreshesPerFrame() const;
  virtual float UnsetFloat() const { return -1.0f; }
  virtual void NotifyTimeJump(float seconds) {}
  // Every frame entry becomes ms and the frame clock restarts.
  virtual void ResetFrameTimeHistory(int32_t ms);
  virtual void OnAppActivated() {}
  virtual void OnAppDeactivated() {}
  virtual bool UseShadowVolumeInstancing() const { return false; }
  virtual int32_t MaxVertexBatch() const { return 32768; }
  virtual void SetSkyLightOverride(float factor) {}
  virtual void SetContextPassFlag(int32_t context, bool on) {}
  // Reached through the frame-functions object.
  virtual intptr_t FrameFunctionHookA(intptr_t a, intptr_t b, intptr_t c) { return 0; }
  virtual intptr_t FrameFunctionHookB(intptr_t a, intptr_t b, intptr_t c) { return 0; }
  // Objects set their colour and restore white with alpha 1 afterwards.
  virtual void SetObjectColor(int32_t context, const Color& color, float alpha, bool apply) {}
  virtual Color GetObjectColor(int32_t context) const { return kWhite; }
  virtual float GetObjectAlpha(int32_t context) const { return 1.0f; }
  // The debug font of "CfgInGameUI" >> "DebugFont", then the texture
  // bank's start-up step.
  virtual void InitDebugFont();
  // Right before the engine is deleted.
  virtual void PrepareShutdown() = 0;
  virtual void SetShoreFade(int32_t context, float first, float second) {}
  // The capability level; model types compare it with 29.
  virtual int32_t GetDeviceLevel() const = 0;
  virtual void ResetSkinning(int32_t context, int32_t a, int32_t b, int32_t c) = 0;
  virtual float GetPointDrawSize() const { return 0.0015f; }
  // Without an ocean simulation the sea is the static sea level.
  virtual bool HasOceanSimulation() const { return false; }
  virtual bool SampleOcean(const Vector3& position, float& first, float& second) { return false; }
  // False for the formats the engine cannot draw: 7, 8, 10, 21 and 30.
  virtual bool AcceptsTextureFormat(int32_t format) const;
  virtual int32_t GetMaxLights() const { return 31; }
  virtual void SetWaterLayer(int32_t context, const void* data, int32_t first, int32_t second) {}
  virtual void SetOceanParams(float seaLevel, float a, float b, float c, float d, int32_t first,
                              int32_t second, float e) {}
  // InitDraw is skipped when it answers 0.
  virtual int32_t CanInitDraw(int32_t argument) { return 1; }
  virtual bool AllowsVertexBuffers() const { return true; }
  virtual void SetR2TAmbient(const Color& ambient) {}
  virtual void PrepareSceneDraw() {}
  virtual void PrepareLightDraw() {}
  virtual void PrepareFlares() {}
  virtual void BeginOverlayDraw() {}
  virtual void BeginHeatHaze() {}
  virtual void DrawHeatHaze(const void* first, const void* second) {}
  // The scene's output colour from the brightness, the accommodation and
  // the modulate colour.
  virtual void ComputeClearColor(bool flag);
  virtual void InitDraw(bool clear, const Color& color) { ComputeClearColor(false); }
  // Ends a drawn frame: its time is recorded and the reference let go.
  virtual void FinishDraw(int32_t argument, bool wait, Ref<RefCount> reference) {
    RecordFrameTime();
  }
  // A frame without drawing.
  virtual void NoDraw() {}
  // The frame's duration in ms; the first call only stamps the clock (0).
  virtual int32_t RecordFrameTime();
  virtual void FrameFence() {}
  virtual void PrepareNextFrame() {}
  // Whether the World runs its sound step in its waiting time.
  virtual bool IsSoundSimulated() const { return false; }
  virtual void FlushProgress() {}
  virtual void FinishFrame(bool drawn) {}
  virtual bool IsReadyToDraw() const { return true; }

  // --- the window and the video options ---
  virtual void OnMinimized() = 0;
  virtual void OnRestored() = 0;
  virtual void Close() {}
  virtual void ApplyLightColors(const Color& mainLight, const Color& second) = 0;
  virtual bool ResizeWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                            int32_t pixelSize) = 0;
  virtual bool SetRefreshRate(int32_t rate) = 0;
  virtual bool SetResolution(int32_t width, int32_t height, int32_t pixelSize) = 0;
  // The graphics device's name, as the crash report prints it.
  virtual const char* GetDeviceDescription() const = 0;
  virtual void AdjustWindowSize(int32_t& width, int32_t& height) {}
  // The size after an edge drag and the one the start-up settled on.
  virtual void OnWindowResized(int32_t width, int32_t height) {}
  virtual void BeginOptionsVideo() {}
  virtual void EndOptionsVideo() {}
  virtual bool IsWindowSizeLocked() const { return false; }
  virtual void ListResolutions(std::vector<EngineResolution>& out) = 0;
  virtual void ListRefreshRates(std::vector<int32_t>& out) = 0;
  virtual void SetGamma(float gamma) = 0;
  virtual float GetGamma() const = 0;
  virtual float GetDefaultGamma() const = 0;
  virtual void SetTextureQuality(int32_t value) {}
  virtual int32_t GetTextureQuality() const { return 0; }
  virtual int32_t ChangeTextureQuality(int32_t value) { return 2; }
  virtual void SetTextureMemory(int32_t value) {}
  virtual int32_t GetTextureMemory() const { return 0; }
  virtual int32_t ChangeTextureMemory(int32_t value) { return 2; }
  virtual int32_t GetDefaultTextureMemory() const { return 1; }
  virtual int32_t GetDefaultDetailLevel() const { return 512; }
  virtual int32_t GetDetailLevelLimit() const { return 512; }
  virtual void SetPreset(int32_t value) {}
  virtual int32_t GetPresetStep() const { return 1; }
  virtual void SetHDRQuality(int32_t value) {}
  virtual void SetVSync(bool on) {}
  virtual bool GetVSync() const { return true; }
  virtual void SetFSAAQuality(int32_t value) {}
  virtual int32_t GetFSAAQuality() const { return 0; }
  virtual int32_t GetMaxFSAAQuality() const { return 0; }
  virtual void SetAlphaToCoverage(int32_t flags) {}
  virtual int32_t GetAlphaToCoverage() const { return 0; }
  virtual void SetPPAAQuality(int32_t value) {}
  virtual int32_t GetPPAAQuality() const { return 0; }
  virtual void SetAFQuality(int32_t value) {}
  virtual int32_t GetAFQuality() const { return 0; }
  virtual void SetPostprocessEffects(int32_t value) {}
  virtual int32_t GetPostprocessEffects() const { return 0; }
  // The UI settings of the settings file: brightness, UI corners, scale,
  // triple head and the extended-info flag.
  virtual void SaveUISettings(ParamEntry& file) const;
  virtual void LoadUISettings(const ParamEntry& file);
  // The UI area and scale for the screen.
  virtual bool UpdateUIArea();
  // Kept in [0.5, 1.5].
  virtual void SetBrightness(float brightness);
  virtual float GetBrightness() const { return brightness_; }
  virtual void SetBloom(float value) {}
  virtual float GetBloom() const { return 0.0f; }
  virtual void SetRotationBlur(float value) {}
  virtual float GetRotationBlur() const { return 0.0f; }
  virtual void SetFillrateControl(float value) {}
  virtual EngineResolution GetResolution() const { return {WidthBB(), HeightBB(), PixelSize()}; }
  virtual float GetGammaRange(float& lowest, float& highest) const;
  virtual void ListFillrateLevels(std::vector<float>& out) {}
  virtual float GetSceneBrightness() const { return brightness_; }
  virtual float GetDefaultBrightness() const { return 1.0f; }
  virtual float GetSceneDimFactor() const { return 0.5f; }
  virtual float GetAdaptationFloor() const { return adaptationFloor_; }
  // Kept in [0.1, 1].
  virtual void SetAdaptationFloor(float floor);
  virtual float GetAdaptation() const { return adaptation_; }
  virtual void SetAdaptation(float adaptation, float second) { adaptation_ = adaptation; }

  // --- the scene's drawing ---
  virtual void DrawDecalSection(int32_t context, const Shape& shape, int32_t begin, int32_t end,
                                uint32_t flags) {}
  virtual void DrawClippedPolygon(int32_t context, const void* vertices, const void* object,
                                  int32_t count) = 0;
  virtual void DrawSectionSW(int32_t context, const Shape& shape, int32_t begin, int32_t end) = 0;
  virtual void FlushDrawQueue() {}
  virtual void DrawCloudlet(int32_t context, const void* cloudlet) {}
  // The level for each instance in turn: its colour, its mesh and the runs
  // of like sections; white afterwards.
  virtual void DrawMeshTLInstanced(int32_t context, const Shape& shape, int32_t level,
                                   uint32_t flags, const EngineLevelDraw& draw, int32_t sortKey,
                                   const EngineInstance* instances, int32_t count, float argument,
                                   int32_t last);
  // Each instance's object draws its own shadow volume.
  virtual void DrawShadowVolumeInstanced(int32_t context, const void* shape, int32_t level,
                                         const EngineInstance* instances, int32_t count,
                                         const void* extra, int32_t extraValue,
                                         InstanceShadowVolumeDraw drawVolume, void* caller);
  virtual void BeginShadowVolume(int32_t context, float value) {}
  // Before a mesh's sections: its transform (shadow volumes pass -1 as the
  // value), its flags and the level's draw.
  virtual void BeginMesh(int32_t context, const Matrix4& transform, float value, uint32_t flags,
                         const EngineLevelDraw& draw, int32_t last) {}
  virtual uint32_t QueryBufferFlags(int32_t stream) const { return 0; }
  // True when the sections may be drawn now; bias as SetBias takes it.
  virtual bool BeginMeshSections(int32_t context, int32_t argument, const Shape& shape,
                                 int32_t level, uint32_t flags, const EngineLevelDraw& draw,
                                 int32_t bias) {
    return false;
  }
  virtual void EndMesh(int32_t context, const Shape& shape) {}
  virtual void SetShadowBufferLevel(int32_t level) {}
  virtual bool IsShadowBufferEnabled() const { return false; }
  virtual void SetShadowBufferRange(float range, int32_t settings) {}
  virtual void DrawShadowBufferCascade(float distance, int32_t index, float farValue,
                                       uint32_t first, uint32_t second) {}
  virtual void DrawShadowBufferRect(const Rect2D& rect) {}
  virtual void SkipShadowBuffer() {}
  virtual bool IsRainMapEnabled() const { return false; }
  virtual void ApplyShadowQuality(int32_t quality) {}
  virtual void SetExposureRange(float maximum, float minimum, bool flag) {}
  virtual void BeginDepthPrime(int32_t context, bool flag) {}
  virtual void EndDepthPrime(int32_t context) {}
  virtual void SetDepthBias(float bias) {}
  virtual void SetDepthRange(float minimum, float maximum) {}
  virtual void SetThermalRange(float minimum, float maximum) {}
  virtual void SetEyeAdaptationMode(int32_t mode) {}
  virtual void SetCoreData(Ref<RefCount> coreData) {}
  virtual void DrawSkinnedSection(int32_t context, const Shape& shape, int32_t begin, int32_t end) {
  }
  virtual int32_t GetPixelSizeLimit(const Vector3& position, float size) const { return 0; }
  virtual void BeginSkyDraw() {}
  virtual void DrawSkyShapes(const void* shapes) {}
  // Run with 0, 1 and 2 at the end of each drawn frame.
  virtual void FlushDeferredPass(int32_t pass) {}
  // A run of a shape's sections [begin, end) with the first one's parameters.
  virtual void DrawSection(int32_t context, const Shape& shape, int32_t begin, int32_t end,
                           const ShapeSection& parameters) {}
  virtual void DrawInstancedSprites(int32_t context, const void* instances, int32_t count,
                                    const Color& color) = 0;

  // --- flat drawing; the Scaled forms take the rectangle relative to the
  // UI area ---
  virtual void Draw2DColorScaled(const Draw2DColorParams& params, const Rect2D& rect,
                                 const Rect2D& clip);
  virtual void Draw2DTextureScaled(const Draw2DFullParams& params, const Rect2D& rect,
                                   const Rect2D& clip);
  virtual void Draw2DScaled(const Draw2DParams& params, const Rect2D& rect, const Rect2D& clip);
  virtual void Draw2DColor(const Draw2DColorParams& params, const Rect2D& rect, const Rect2D& clip);
  virtual void Draw2D(const Draw2DParams& params, const Rect2D& rect, const Rect2D& clip);
  virtual void Draw2DFull(const Draw2DFullParams& params, const Rect2D& rect,
                          const Rect2D& clip) = 0;
  // Nothing below an alpha byte of 1; answers the colour.
  virtual uint32_t DrawFadeColor(uint32_t color, float alpha, int32_t argument);
  virtual void DrawFullscreen(uint32_t color, int32_t value, int32_t argument);
  virtual void PreparePoly(const Texture* texture, uint32_t flags, int32_t count) = 0;
  virtual void PrepareLine() = 0;
  virtual void DrawPolyEdges(const EngineVertex2D* vertices, int32_t count) = 0;
  virtual void DrawPolyFilled(const EngineVertex2D* vertices, int32_t count) = 0;
  virtual void DrawPolyEdgesT(const Texture* texture, uint32_t flags,
                              const EngineVertex2D* vertices, int32_t count);
  virtual void DrawPolyFilledT(const Texture* texture, uint32_t flags,
                               const EngineVertex2D* vertices, int32_t count);
  virtual void DrawLineScaled(const Line2D& line, const Rect2D& clip);
  virtual void DrawLineOffset(const Line2D& line, const Rect2D& clip);
  virtual void DrawLineRaw(const Line2D& line, const Rect2D& clip) = 0;
  virtual void DrawLinesOffset(const Line2D* lines, int32_t count, const Rect2D& clip);
  virtual void DrawLines(const Line2D* lines, int32_t count, const Rect2D& clip);
  virtual void DrawLinesRaw(const Line2D* lines, int32_t count, const Rect2D& clip) = 0;
  virtual void DrawLineScaledPrepared(const Line2D& line, const Rect2D& clip);
  virtual void DrawLineOffsetPrepared(const Line2D& line, const Rect2D& clip);
  virtual void DrawLine(const Line2D& line, const Rect2D& clip);
  virtual void PrepareMeshSW(int32_t context, uint32_t flags) = 0;
  virtual bool BeginMeshSW(int32_t context, const Shape& shape, uint32_t flags) = 0;
  virtual void EndMeshSW(int32_t context, const Shape& shape) = 0;

  // --- textures and buffers ---
  virtual AbstractTextBank& TextBank() = 0;
  virtual void RefreshVertexBuffer(Shape& owner) {}
  virtual Ref<EngineVertexBuffer> CreateVertexBuffer(Shape& level) { return nullptr; }
  virtual void ReleaseAllVertexBuffers() {}
  virtual void ReleaseVertexBuffer(EngineVertexBuffer* buffer) {}
  virtual float GetSurfaceZBias() const = 0;
  virtual float GetSurfaceZBiasAlt() const = 0;
  virtual float GetZBiasScale() const = 0;
  virtual void GetDepthRangeOf(int32_t context, float& minimum, float& maximum) const = 0;
  // In millionths.
  virtual int32_t GetDepthBiasOf(int32_t context) const = 0;
  virtual void SetBias(int32_t context, int32_t bias) = 0;
  virtual void SetGroundFog(int32_t context, float first, float second) {}
  virtual void FlushResources() {}
  virtual int32_t QueryObjectVisibility(const void* object) { return 0; }
  virtual void SetAmbientOcclusion(int32_t value) {}
  virtual bool GetAmbientOcclusion() const { return false; }

  // --- render to texture and the scene's cameras ---
  virtual void BeginRenderToTexture() {}
  virtual void EndRenderToTexture() {}
  virtual void ResolveRenderTarget(int32_t index, int32_t argument) {}
  virtual void SetRenderTargetSize(int32_t index, int32_t first, int32_t second) {}
  virtual void SetRenderTargetView(int32_t index, float value, const void* target) {}
  // -1 for a name without a target.
  virtual int32_t FindRenderTarget(const char* name) const { return -1; }
  virtual bool ReleaseRenderTarget(int32_t id) { return false; }
  virtual bool IsRenderTargetUsed(int32_t index) const { return false; }
  virtual void SetSceneCameraParam(float value) {}
  virtual void SetSceneCameraSource(int32_t value) {}
  // Below 0: ignored by the caller.
  virtual float GetSceneCameraDistance() const { return 0.0f; }
  virtual bool IsSceneCameraThermal() const { return false; }
  virtual void SetPIPQuality(int32_t value) {}
  virtual int32_t GetPIPQuality() const { return 0; }
  // Whether views are drawn into pictures in the picture.
  virtual bool IsPipEnabled() const { return false; }
  virtual void SetSkyParam(int32_t value) {}
  virtual void SetSkyMode(int32_t mode) {}
  virtual void SetRainDensity(float density) {}
  virtual float GetShadowBufferOffset() const { return -1.0f; }
  virtual int32_t GetSceneFrameIndex() const { return -1; }
  virtual void SetSceneMode(int32_t mode) {}
  virtual void SetMaterialParam(int32_t item, float value) {}
  virtual int32_t GetMaterialParam(int32_t item, void* out) const { return 0; }
  virtual int32_t GetFrameRateLimit() const { return 0; }
  virtual void SetFrameRateLimit(int32_t limit) {}
  virtual void SetForceFeedback(int32_t channel, const float* values, int32_t count) {}

  // --- the screen ---
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t WidthBB() const { return Width(); }
  virtual int32_t HeightBB() const { return Height(); }
  // The four sizes above, read once where a result depends on all of them.
  struct ScreenSizes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthBB = 0;
    int32_t heightBB = 0;
    bool operator==(const ScreenSizes&) const = default;
  };
  ScreenSizes GetScreenSizes() const { return {Width(), Height(), WidthBB(), HeightBB()}; }
  // Bits per pixel.
  virtual int32_t PixelSize() const = 0;
  virtual int32_t RefreshRate() const = 0;
  virtual bool IsDeviceLost() const = 0;
  virtual bool IsWindowed() const = 0;
  virtual bool IsTripleHeadActive() const { return false; }
  virtual int32_t Width2D() const { return Width(); }
  virtual int32_t Left2D() const { return 0; }
  virtual int32_t Height2D() const { return Height(); }
  virtual int32_t ViewportLeft(int32_t context) const { return 0; }
  virtual int32_t ViewportWidth(int32_t context) const { return Width(); }
  virtual int32_t ViewportTop(int32_t context) const { return 0; }
  virtual int32_t ViewportHeight(int32_t context) const { return Height(); }
  virtual void SetUIOverlay(void* overlay) {}
  // The text glyph by glyph through Draw2D, at a position and within a
  // clip in pixels.
  virtual void DrawTextScaled(const PixelPoint& position, const Rect2D& clip,
                              const TextAttributes& attributes, const char* text);
  virtual void OnWindowActivated() {}
  virtual bool OnWindowDeactivated() { return true; }
  virtual void FlushTextures() {}
  virtual void ReleaseMemory(int32_t level) {}
  virtual void SetDrawContextCount(int32_t count, int32_t parameter) {}
  virtual void EndDrawContexts() {}
  virtual int32_t AcquireDrawContext(int32_t task, int32_t count, int32_t argument) { return 0; }
  virtual void SubmitDrawContext(int32_t context, int32_t task, const char* name) {}
  // While true, shapes defer the release of their data.
  virtual bool IsDrawThreadActive() const { return false; }
  virtual bool IsQueryFinished(const void* query, int32_t argument) const { return false; }
  virtual bool BeginOcclusionQuery(const void* query, bool flag) { return true; }
  virtual void EndOcclusionQuery(const void* query) {}
  virtual bool IsVideoPlaying() const { return false; }
  virtual void DrawVideoFrame(const Rect2D& rect) {}
  virtual bool IsMaximizeAllowed() const { return false; }
  virtual void SetCursorPosition(int32_t x, int32_t y) {}
  virtual void UpdateCursor(bool flag) {}
  // Whether the engine draws the UI's mouse cursor, and the drawing: the
  // texture at x, y less the hot spot, in the colour, with the shadow mode.
  // An engine that draws nothing (the server's) answers false.
  virtual bool CanDrawCursor() const { return false; }
  virtual void DrawCursor(Texture* texture, float x, float y, float hotspotX, float hotspotY,
                          uint32_t color, int32_t shadow) {}

  // --- what the World, the landscape and the objects reach beside these:
  // an engine that draws nothing keeps the defaults (no level drawn, no
  // damage spot kept, no post effect or render target made) ---
  virtual bool IsWaterAnimated() const = 0;
  virtual bool UsesPolarWaveMap() const = 0;
  // Forgets a texture about to die; false when it still holds it.
  virtual bool ForgetTexture(const Texture& texture) = 0;
  // The World's temperature table, t[k][j][i] with i running fastest.
  virtual void SetTemperatureTable(const float* table, int32_t kCount, int32_t jCount,
                                   int32_t iCount) = 0;
  virtual void DrawLevel(const EngineLevelDraw& draw) {}
  // The screen's aspect pair; an engine that draws nothing has 4:3.
  virtual void AspectPair(float& first, float& second) const {
    first = 4.0f;
    second = 3.0f;
  }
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
  virtual int32_t CreatePostEffect(int32_t type, int32_t priority) { return -1; }
  virtual void DestroyPostEffect(int32_t handle) {}
  virtual void SetPostEffectParameters(int32_t handle, const float* values, int32_t count) {}
  virtual void EnablePostEffect(int32_t handle, bool on) {}
  virtual bool SupportsRenderTargets() const { return false; }
  // Whether the targets were lost (the device reset) since the last ask.
  virtual bool RenderTargetsLost() { return false; }
  // A target for the render target's name; -1 when none can be made.
  virtual int32_t CreateRenderTarget(const char* name) { return -1; }
  virtual bool IsRenderTargetValid(int32_t id) const { return false; }
  virtual bool IsRenderTargetReady(int32_t id) const { return false; }
  virtual void SetRenderTargetParameters(int32_t id, const float* values, int32_t count) {}
  virtual void FinishRenderTarget(int32_t visionMode, float deltaT, int32_t id) {}
  // The eye adaptation measured on the last picture (of the target, or of
  // the main view); below 0 when nothing was measured.
  virtual float MeasuredEyeAccom(bool perTarget, int32_t id, bool vision) { return -1.0f; }
  virtual void SetEyeAccom(float eyeAccom, bool thermal, bool custom) {}

  // --- the base state ---
  // The UI area in pixels of the drawing surface (rint, ties to even).
  int32_t UILeft() const;
  int32_t UITop() const;
  int32_t UIWidth() const;
  int32_t UIHeight() const;
  // Rectangles relative to the UI area into pixels: both corners scaled
  // (w, h read as the second corner) or moved; position and size scaled;
  // position moved.
  Rect2D UICornersScaled(const Rect2D& source) const;
  Rect2D UICornersOffset(const Rect2D& source) const;
  Rect2D UIRectScaled(const Rect2D& source) const;
  Rect2D UIRectOffset(const Rect2D& source) const;
  PixelPoint UIPointScaled(const PixelPoint& source) const;
  const UIAreaPreset& UIArea() const { return uiArea_; }
  bool TripleHead() const { return uiArea_.tripleHead; }
  // The mean and the largest of the newest n frame durations (n at most
  // 64); 0 for n <= 0.
  float AverageOfLastFrames(int32_t n) const;
  int32_t MaxOfLastFrames(int32_t n) const;
  int32_t LastFrameDuration() const { return lastFrameMs_; }
  // Called every frame before the camera: white modulation, the
  // accommodation and the scene's colour.
  void SetAccommodation(bool flag, float accommodation, bool second);
  // The main light dimmed for the night (by the main light's night value)
  // and the second light, handed on to ApplyLightColors.
  void SetLightColors(const Color& color, const Color& second, float nightValue);
  const Color& MainLightColor() const { return mainLightColor_; }
  const Color& SecondLightColor() const { return secondLightColor_; }
  const Color& SceneOutputColor() const { return sceneOutputColor_; }
  // What the scene's light colours are scaled by (white unless set).
  const Color& ModulateColor() const { return modulateColor_; }
  void SetDisplayAspect(int32_t numerator, int32_t denominator);
  // The UI area of a video options preset for the screen's aspect and
  // triple-head choice, and that preset made the engine's.
  void ComputeUIAreaPreset(UIAreaPreset& preset, float screenAspect, bool tripleHead) const;
  void ApplyUIAreaPreset(UIAreaPreset preset);
  // The scene's properties the engine reads (null: the defaults).
  void SetSceneProperties(EngineSceneProperties* properties);
  EngineSceneProperties& SceneProperties() const { return *sceneProperties_; }
  // The texture bank's bias at 1.3 times its base and its factor.
  void ResetTextureBias();

  // --- on-screen messages; the base only keeps them, a drawing engine
  // draws and expires them ---
  static constexpr int32_t kMaxMessages = 256;
  // The message of (id, sub) takes the text and its time, or a new one is
  // appended; id < 0 takes the next free id. Answers the id.
  int32_t ShowMessage(int32_t id, int32_t subId, int32_t durationMs, const char* text);
  // A message at a place; answers the duration.
  int32_t ShowMessageAt(int32_t x, int32_t y, int32_t color, int32_t durationMs, const char* text);
  // The index of the message of (id, sub); -1 when none.
  int32_t FindMessage(int32_t id, int32_t subId) const;
  const std::vector<EngineMessage>& Messages() const { return messages_; }

  // --- fonts ---
  // The cached family of the description's name (A-Z compared lower-cased),
  // loaded on first use.
  Ref<Font> GetFont(const FontDescription& description);
  const Ref<Font>& DebugFont() const { return debugFont_; }
  float DebugFontSize() const { return debugFontSize_; }
  // The size the attributes draw with; scales and pixel alignment out.
  FontWithSize* SelectFontSize(const TextAttributes& attributes, bool& pixelAligned, float& scaleY,
                               float& scaleX) const;
  void DrawText(const PixelPoint& position, const TextAttributes& attributes, const char* text);
  // Position and clip relative to the UI area; nothing for an empty text.
  void DrawTextUI(const PixelPoint& position, const Rect2D& clip, const TextAttributes& attributes,
                  const char* text);
  void DrawTextUIUnclipped(const PixelPoint& position, const TextAttributes& attributes,
                           const char* text);
  VORN_PRINTF(7, 8)
  void DrawTextF(const PixelPoint& position, float size, Font* font, uint32_t color, int32_t shadow,
                 const char* format, ...);
  // The width of text[first, end) (end <= 0: to its end) as a fraction of
  // UIWidth.
  float GetTextWidth(const TextAttributes& attributes, const char* text, int32_t first = 0,
                     int32_t end = 0) const;
  VORN_PRINTF(4, 5) float GetTextWidthF(float size, Font* font, const char* format, ...) const;

 protected:
  // The millisecond clock the frame times are measured on.
  virtual int32_t ClockMs() const;

 private:
  // What measuring a text with the last attributes found, kept while the
  // font, the size, the screen and the UI area stay as they were.
  struct TextMeasure {
    const Font* font = nullptr;
    uint64_t fontRevision = 0;
    float size = 0.0f;
    bool fixedWidth = false;
    ScreenSizes screen;
    uint64_t uiRevision = 0;
    const FontWithSize* chosen = nullptr;
    uint64_t chosenRevision = 0;
    float scaleX = 1.0f;
    float letter = 0.0f;
    float space = 0.0f;
    float fixedAdvance = 0.0f;
    int32_t uiWidth = 0;
  };

  // The measure of the attributes on this screen; null when nothing can be
  // measured (no size, no UI width).
  const TextMeasure* MeasureOf(const TextAttributes& attributes) const;
  // MeasureOf when the last measure does not hold.
  const TextMeasure* Remeasure(const TextAttributes& attributes, const ScreenSizes& screen) const;
  void ShiftFrameHistory(int32_t duration);

  uint64_t startTimeMs_ = 0;
  int32_t nextMessageId_ = 0;
  int32_t displayAspect_[2] = {1, 1};
  Color mainLightColor_;
  Color secondLightColor_;
  Color sceneOutputColor_;
  float brightness_ = 1.0f;
  float sceneFactor_ = 1.0f;
  Color modulateColor_;
  float accommodation_ = 1.0f;
  bool accommodationFlag_ = false;
  UIAreaPreset uiArea_;
  uint64_t uiRevision_ = 1;
  mutable TextMeasure lastMeasure_;
  uint32_t defaultColor_ = 0xFF000000u;
  float debugTextSize_ = 0.021f;
  Ref<Font> debugFont_;
  std::vector<EngineMessage> messages_;
  EngineSceneProperties* sceneProperties_ = &DefaultEngineSceneProperties();
  std::vector<Ref<Font>> fonts_;
  Ref<Font> secondDebugFont_;
  float debugFontSize_ = 0.021f;
  int32_t frameStartMs_ = 0;
  int32_t lastFrameMs_ = kInitialFrameMs;
  int32_t creationTimeMs_ = 0;
  // Oldest first.
  int32_t frameDurations_[kFrameHistory];
  int32_t frameCounters_[kFrameHistory] = {};
  int32_t windowOffset_[2] = {0, 0};
  float adaptationFloor_ = 1.0f;
  float adaptation_ = 1.0f;
};

// The process's drawing engine; null until the start-up makes it.
Engine* GetDrawingEngine();
// Makes an engine the process's (null: none) and returns the previous one.
Engine* InstallDrawingEngine(Engine* engine);
