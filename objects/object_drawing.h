#pragma once
// How the scene draws a world object through the drawing engine: one level
// of its model (with its bones and damage spots), many copies of a simple
// level in one call, a level's shadow volume, a level flat on the screen
// or as one sprite, the wind packing of a draw transform, and the damage
// spots an engine that draws keeps for it. On the server the engine is the
// dummy one: nothing is drawn and no spot kept.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "engine/engine.h"
#include "models/shape.h"

class Object;

// The level index that means "no level".
inline constexpr int32_t kNoDrawLevel = 127;
// From this distance no damage spot is drawn.
inline constexpr float kDamageSpotDrawDistance = 1600.0f;
// Wind-bent instances are packed only farther than this.
inline constexpr float kWindInstancedDistance = 400.0f;

// Bone matrices made for the levels of one drawing pass, each with the
// frame it was made in; the scene keeps them for an object and its
// proxies.
struct ObjectPassBones {
  struct Level {
    int32_t level = 0;
    int64_t frame = -1;
    AutoArray<Matrix4> matrices;
  };
  AutoArray<Level> levels;
  const Level* Find(int32_t level) const;
};

struct ObjectDrawContext {
  Object* parent = nullptr;  // for proxies and attached objects
  // The parent's bones, for an object whose parent keeps no record of its own.
  const ObjectPassBones* parentBones = nullptr;
  Matrix4 transform = kIdentityMatrix4;
  bool shadowPass = false;
  bool secondPass = false;
  int32_t pass = 0;
  // The scene's frame counter, which dates bone matrices.
  int64_t frame = 0;
  // From the scene's camera to the object.
  float distance = 0.0f;
  // The object's lighting, as the scene worked it out.
  EngineLighting lighting;
};

// Draws one level of the object's model: nothing for level 127, a draw
// transform of no scale or a model whose skeleton is not the parent's
// ("Error: Skeletons of this and the parent object not matching"). A
// first pass near enough draws the damage spots over it and the level once
// more.
void DrawObjectLevel(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context);
// The wind-bent form: outside a shadow pass the transform is packed first.
void DrawWindObjectLevel(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context);

// The bones of a skinned level for the engine: those the pass record holds
// for this frame, else the owner's bones made now; none for a level that
// is not skinned.
void SetPassBones(Engine& engine, const Object& object, bool skinned, int32_t level, const ObjectDrawContext& context);

// Draws a level at many placements: a surface-bound level (0x100) one
// instance at a time, any other in one instanced call whose sort key is 16
// for flags with bit 1 or 2, else bits 26 and 27 times 5.
void DrawSimpleInstanced(Engine& engine, Object& object, int32_t level, const EngineInstance* instances,
                         int32_t count, const ObjectDrawContext& context);
// The wind-bent form: far instances (past 400 m) outside a shadow pass are
// packed first.
void DrawWindSimpleInstanced(Engine& engine, Object& object, int32_t level, const EngineInstance* instances,
                             int32_t count, const ObjectDrawContext& context);
int32_t InstancedSortKey(uint32_t specialFlags);

// The level's shadow volume: every section not hidden (0x10400020) with its
// flags plus 0x440, and unless the engine makes it in one pass, again with
// its flags plus 0x1440.
void DrawShadowVolume(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context);

// Draws polygons flat into the screen; polygons of 5 or more vertices are
// reported ("Bad poly in 2D object %s - %s") and skipped.
void DrawPolygons2D(Engine& engine, const char* modelName, const AutoArray<ExportedPolygon>& polygons);
void DrawLevel2D(Engine& engine, const Object& object, int32_t level);

// What the scene knows of its camera and light for a sprite.
struct SpriteView {
  Matrix4 worldToCamera = kIdentityMatrix4;
  float nearDistance = 0.1f;
  // The projection's factors for x and y.
  float projectionX = 1.0f;
  float projectionY = 1.0f;
  Color lighting;  // the scene's lighting at the object
  Color ambient;   // the engine's ambient colour
  float fog = 0.0f;  // 0..255 for the object's distance
};
// Draws the level as one screen-aligned sprite of the object's scale; not
// nearer than 10 near distances, nor smaller than half a pixel square.
void DrawAsSprite(Engine& engine, const Object& object, int32_t level, const SpriteView& view);
// The sprite's colour: alpha, red, green, blue bytes, each clamped.
uint32_t PackSpriteColor(const Color& color);

// The wind form of a transform element: the integer part carries the
// model's centre height in millimetres, the fraction 0.999 x the element.
float PackWindElement(float element, float centreHeight);
Matrix4 PackWindTransform(const Matrix4& transform, float centreHeight);

// Records a spot when the engine keeps any, dropping the oldest past its limit.
void AddDamageSpot(Engine& engine, Object& object, const Vector3& position, float radius);
int32_t CountDamageSpotsToDraw(const Engine& engine, const Object& object, float distance, bool shadowPass);

// The sort class of a level's alpha: -1 without a model, 255 without the
// level, 1 for flag bits 1 or 2, 253 for opaque levels, and for blended
// ones (0x100) 254 above 0.94, 0 above 0.81 (or for a model forced not
// alpha), else 2.
int32_t GetAlphaClass(const Object& object, int32_t level);
int32_t AlphaClassOfFlags(uint32_t flags, float alpha, bool modelFlag);

// The model bank's test of whether a level may be drawn as stored: not
// with flag 0x80000, nor with bit 1 in a model animated on the processor;
// a level of resolution up to 1500 may, any other unless it is one of the
// model's shadow-volume levels.
bool ModelLevelMayBeStatic(const LODShape& model, int32_t level);

// The squared distance a level's textures are prepared for: the distance
// less the level's radius, at least 0.5 m (0 for a level the bank read
// ahead).
float TextureDistance2(float squaredDistance, float levelRadius, bool preloaded);
void PrepareLevelTextures(const Object& object, int32_t level, float squaredDistance);

// (radius x scale)^2 x the object's draw-area factor.
float GetDrawArea(const Object& object);
