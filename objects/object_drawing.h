#pragma once
// How the scene draws a world object through the drawing engine: one level
// of its model, a level flat on the screen, the wind packing of a draw
// transform, and the damage spots an engine that draws keeps for it. On the
// server the engine is the dummy one: nothing is drawn and no spot kept.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "models/shape.h"

class Engine;
class Object;

// The level index that means "no level".
inline constexpr int32_t kNoDrawLevel = 127;
// From this distance no damage spot is drawn.
inline constexpr float kDamageSpotDrawDistance = 1600.0f;

struct ObjectDrawContext {
  const Object* parent = nullptr;  // for proxies and attached objects
  Matrix4 transform = kIdentityMatrix4;
  bool shadowPass = false;
  bool secondPass = false;
};

// Draws one level of the object's model: nothing for level 127, a draw
// transform of no scale or a model whose skeleton is not the parent's
// ("Error: Skeletons of this and the parent object not matching").
void DrawObjectLevel(Engine& engine, const Object& object, int32_t level, const ObjectDrawContext& context);

// Draws polygons flat into the screen; polygons of 5 or more vertices are
// reported ("Bad poly in 2D object %s - %s") and skipped.
void DrawPolygons2D(Engine& engine, const char* modelName, const AutoArray<ExportedPolygon>& polygons);
void DrawLevel2D(Engine& engine, const Object& object, int32_t level);

// The wind form of a transform element: the integer part carries the
// model's centre height in millimetres, the fraction 0.999 x the element.
float PackWindElement(float element, float centreHeight);
Matrix4 PackWindTransform(const Matrix4& transform, float centreHeight);

// Records a spot when the engine keeps any, dropping the oldest past its limit.
void AddDamageSpot(Engine& engine, Object& object, const Vector3& position, float radius);
int32_t CountDamageSpotsToDraw(const Engine& engine, const Object& object, float distance, bool shadowPass);

// The sort class of a level's alpha: -1 without a model, 255 without the
// level, 1 for flags 1 or 2, 253 for opaque levels, and for blended ones
// (0x100) 254 above 0.94, 0 above 0.81 (or with the model's flag), else 2.
int32_t GetAlphaClass(const Object& object, int32_t level);
int32_t AlphaClassOfFlags(uint32_t flags, float alpha, bool modelFlag);

// (radius x scale)^2 x the object's draw-area factor.
float GetDrawArea(const Object& object);
