#include "objects/object_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_scene.h"

namespace object_drawing {

constexpr uint32_t kBlended = 0x100;
constexpr uint32_t kUseObjectColor = 0x200000;
constexpr uint32_t kSkippedSections2D = 0x10400000;
constexpr int kMaxPolygon2D = 5;

float MeanSquaredScale(const Matrix4& transform) {
  const Matrix3& m = transform.orientation;
  return (m.Direction().SquaredSize() + m.Up().SquaredSize() + m.Aside().SquaredSize()) / 3.0f;
}

}  // namespace object_drawing

int32_t Object::CountNestedDrawPrimitives(int32_t level, int32_t depth) const {
  const LODShape* const model = GetShape();
  if (level == kNoDrawLevel || model == nullptr || level < 0 || level >= model->levelCount) return 0;
  const Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return 0;
  int32_t count = shape->FaceCount();
  if (HasProxiesInLevel(level)) {
    Vector3 camera;
    const float squaredDistance = CurrentObjectScene().CameraPosition(camera)
                                      ? (GetVisualState().Position() - camera).SquaredSize()
                                      : 0.0f;
    count += CountProxyPrimitives(level, squaredDistance, depth);
  }
  return count;
}

void DrawObjectLevel(Engine& engine, const Object& object, int32_t level, const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::Draw");
  const LODShape* const model = object.GetShape();
  if (level == kNoDrawLevel || model == nullptr) return;
  if (object_drawing::MeanSquaredScale(context.transform) == 0.0f) return;
  const Object& parent = context.parent != nullptr ? *context.parent : object;
  const LODShape* const parentModel = parent.GetShape();
  if (parentModel != nullptr && parentModel->skeleton.Get() != model->skeleton.Get()) {
    ErrF("Error: Skeletons of this and the parent object not matching");
    return;
  }
  if (level < 0 || level >= model->levelCount) return;
  const Shape* const shape = model->LevelShape(level);
  EngineLevelDraw draw;
  draw.model = model;
  draw.level = level;
  draw.transform = context.transform;
  draw.specialFlags = object.AdjustSpecialFlags(shape != nullptr ? shape->special : 0);
  draw.secondPass = context.secondPass;
  // The engine holds no bones past the level they were bound for.
  engine.SetBones(0, 0);
  engine.DrawLevel(draw);
  engine.SetBones(0, 0);
}

void DrawPolygons2D(Engine& engine, const char* modelName, const AutoArray<ExportedPolygon>& polygons) {
  if (polygons.Size() == 0) return;
  float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const ExportedPolygon& polygon : polygons) {
    for (int i = 0; i < std::min(polygon.vertexCount, ExportedPolygon::kMaxVertices); ++i) {
      minX = std::min(minX, polygon.vertices[i].position.x);
      maxX = std::max(maxX, polygon.vertices[i].position.x);
      minY = std::min(minY, polygon.vertices[i].position.y);
      maxY = std::max(maxY, polygon.vertices[i].position.y);
    }
  }
  const float width = maxX - minX;
  const float height = maxY - minY;
  const float centreX = (minX + maxX) * 0.5f;
  const float centreY = (minY + maxY) * 0.5f;
  const float scaleX = width > 0 ? 1.02f / width * 5.0f * 1.3333334f : 0.0f;
  const float scaleY = height > 0 ? 1.02f / height * 5.0f : 0.0f;
  const float viewWidth = static_cast<float>(engine.Width());
  const float viewHeight = static_cast<float>(engine.Height());
  for (const ExportedPolygon& polygon : polygons) {
    if ((polygon.properties.special & object_drawing::kSkippedSections2D) != 0) continue;
    if (polygon.vertexCount >= object_drawing::kMaxPolygon2D) {
      const Texture* const texture = polygon.properties.texture.Get();
      LstF("Bad poly in 2D object %s - %s", modelName != nullptr ? modelName : "<NULL>",
           texture != nullptr ? "texture" : "<NULL>");
      ErrF("Bad poly in 2D object");
      continue;
    }
    EngineVertex2D vertices[object_drawing::kMaxPolygon2D];
    for (int i = 0; i < polygon.vertexCount; ++i) {
      const ExportedPolygon::Vertex& from = polygon.vertices[i];
      vertices[i].x = ((from.position.x - centreX) * scaleX + 0.5f) * viewWidth;
      vertices[i].y = ((centreY - from.position.y) * scaleY + 0.5f) * viewHeight;
      vertices[i].z = 0.5f;
      vertices[i].u = from.uv0.u;
      vertices[i].v = from.uv0.v;
    }
    const uint32_t flags = (polygon.properties.special & 0xe000u) + 0x80108u;
    engine.DrawPolygon2D(vertices, polygon.vertexCount, polygon.properties.texture.Get(), flags);
  }
}

void DrawLevel2D(Engine& engine, const Object& object, int32_t level) {
  const LODShape* const model = object.GetShape();
  if (model == nullptr || level < 0 || level >= model->levelCount) return;
  Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return;
  AutoArray<ExportedPolygon> polygons;
  shape->ExportPolygons(polygons, false);
  DrawPolygons2D(engine, model->name.CStr(), polygons);
}

float PackWindElement(float element, float centreHeight) {
  const float x = std::clamp(element, -1.0f, 1.0f) * 0.999f;
  const float millimetres = std::round(std::fabs(centreHeight) * 1000.0f);
  return std::copysign(millimetres + std::fabs(x), x);
}

Matrix4 PackWindTransform(const Matrix4& transform, float centreHeight) {
  Matrix4 packed = transform;
  // The y element of the direction.
  packed.orientation(1, 2) = PackWindElement(packed.orientation(1, 2), centreHeight);
  return packed;
}

void AddDamageSpot(Engine& engine, Object& object, const Vector3& position, float radius) {
  const int32_t limit = engine.DamageSpotLimit(position, radius);
  if (limit < 1 || !(radius > 0)) return;
  AutoArray<DamageSpot>& spots = object.EnsureDamageState().spots;
  while (spots.Size() >= limit) spots.Delete(0);
  spots.Add(DamageSpot{position, 1.0f / (radius * radius), static_cast<uint32_t>(GlobalGameTime.Milliseconds())});
}

int32_t CountDamageSpotsToDraw(const Engine& engine, const Object& object, float distance, bool shadowPass) {
  if (shadowPass || distance >= kDamageSpotDrawDistance) return 0;
  const ObjectDamage* const record = object.DamageState();
  if (record == nullptr || record->spots.Size() == 0) return 0;
  return engine.DamageSpotsToDraw(record->spots.Size());
}

int32_t AlphaClassOfFlags(uint32_t flags, float alpha, bool modelFlag) {
  if ((flags & 3u) != 0) return 1;
  if ((flags & object_drawing::kBlended) == 0) return 253;
  if (alpha > 0.94f) return 254;
  if (alpha > 0.81f || modelFlag) return 0;
  return 2;
}

int32_t GetAlphaClass(const Object& object, int32_t level) {
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return -1;
  if (level < 0 || level >= model->levelCount) return 255;
  const Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return 255;
  const uint32_t flags = object.AdjustSpecialFlags(shape->special);
  float alpha = static_cast<float>(shape->color >> 24) / 255.0f;
  if ((flags & object_drawing::kUseObjectColor) != 0) alpha *= object.GetColor().a;
  return AlphaClassOfFlags(flags, alpha, false);
}

float GetDrawArea(const Object& object) {
  const LODShape* const model = object.GetShape();
  const float radius = model != nullptr ? model->boundingSphere : 0.0f;
  const float size = radius * object.GetVisualState().Scale();
  return size * size * object.GetDrawAreaFactor();
}
