#include "objects/object_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"
#include "objects/object.h"
#include "objects/object_scene.h"

namespace object_drawing {

constexpr uint32_t kBlended = 0x100;
constexpr uint32_t kSurfaceBound = 0x100;
constexpr uint32_t kUseObjectColor = 0x200000;
constexpr uint32_t kFogAlpha = 0x80000;
constexpr uint32_t kSkippedSections2D = 0x10400000;
constexpr uint32_t kHiddenShadowSections = 0x10400020;
constexpr uint32_t kShadowVolumeFlags = 0x440;
constexpr uint32_t kShadowVolumeSecondFlags = 0x1440;
constexpr uint32_t kAmbientSprite = 200;
constexpr int kMaxPolygon2D = 5;
constexpr int32_t kSkinnedModel = 2;
constexpr int32_t kAnimatedOnProcessor = 1;
// Bit 1 marks a level drawn as a shadow, bit 2 one split along the terrain.
constexpr uint32_t kShadowDrawn = 2;
constexpr uint32_t kShadowOrSplit = 6;
constexpr uint32_t kNeverStatic = 0x80000;
constexpr float kStaticResolution = 1500.0f;
constexpr float kTextureNearest = 0.5f;

float MeanSquaredScale(const Matrix4& transform) {
  const Matrix3& m = transform.orientation;
  return (m.Direction().SquaredSize() + m.Up().SquaredSize() + m.Aside().SquaredSize()) / 3.0f;
}

// The level to draw, or null for none.
const Shape* DrawnLevel(const Object& object, int32_t level) {
  const LODShape* const model = object.GetShape();
  if (level == kNoDrawLevel || model == nullptr || level < 0 || level >= model->levelCount) return nullptr;
  return model->LevelShape(level);
}

bool IsSkinned(const LODShape& model, const Shape& shape) {
  return model.animationType == kSkinnedModel && !shape.subSkeletonToSkeleton.Empty();
}

EngineLevelDraw LevelDraw(const Object& object, const Shape& shape, int32_t level, const Matrix4& transform) {
  EngineLevelDraw draw;
  draw.model = object.GetShape();
  draw.level = level;
  draw.transform = transform;
  draw.specialFlags = object.AdjustSpecialFlags(shape.special);
  return draw;
}

void DrawSpots(Engine& engine, const Object& object, const EngineLevelDraw& levelDraw, float distance) {
  const int32_t shown = CountDamageSpotsToDraw(engine, object, distance, false);
  if (shown <= 0) return;
  const AutoArray<DamageSpot>& spots = object.DamageState()->spots;
  AutoArray<EngineDamageSpot> drawn;
  for (int32_t i = std::max(0, spots.Size() - shown); i < spots.Size(); ++i)
    drawn.Add(EngineDamageSpot{spots[i].position, spots[i].inverseRadius2});
  engine.DrawDamageSpots(drawn.Data(), drawn.Size(), object.GetDamageSpotColor());
  EngineLevelDraw over = levelDraw;
  over.damageSpots = drawn.Size();
  engine.DrawLevel(over);
}

float CentreHeight(const Object& object) {
  const LODShape* const model = object.GetShape();
  return model != nullptr ? model->boundingCenter.y : 0.0f;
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

const ObjectPassBones::Level* ObjectPassBones::Find(int32_t level) const {
  for (const Level& entry : levels) {
    if (entry.level == level) return &entry;
  }
  return nullptr;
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
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (level < 0 || level >= model->levelCount) return;
  EngineLevelDraw draw;
  draw.model = model;
  draw.level = level;
  draw.transform = context.transform;
  draw.specialFlags = object.AdjustSpecialFlags(shape != nullptr ? shape->special : 0);
  draw.secondPass = context.secondPass;
  SetPassBones(engine, object, shape != nullptr && object_drawing::IsSkinned(*model, *shape), level, context);
  engine.DrawLevel(draw);
  if (!context.secondPass && !context.shadowPass) object_drawing::DrawSpots(engine, object, draw, context.distance);
  // The engine holds no bones past the level they were bound for.
  engine.SetBones(0, nullptr, 0);
}

void DrawWindObjectLevel(Engine& engine, const Object& object, int32_t level, const ObjectDrawContext& context) {
  if (context.shadowPass) return DrawObjectLevel(engine, object, level, context);
  ObjectDrawContext packed = context;
  packed.transform = PackWindTransform(context.transform, object_drawing::CentreHeight(object));
  DrawObjectLevel(engine, object, level, packed);
}

void SetPassBones(Engine& engine, const Object& object, bool skinned, int32_t level, const ObjectDrawContext& context) {
  if (!skinned) {
    engine.SetBones(0, nullptr, 0);
    return;
  }
  const Object& owner = context.parent != nullptr ? *context.parent : object;
  const ObjectPassBones* record = owner.PassBones(context.pass);
  if (record == nullptr) record = context.parentBones;
  const ObjectPassBones::Level* const kept = record != nullptr ? record->Find(level) : nullptr;
  if (kept != nullptr && kept->frame == context.frame) {
    if (kept->matrices.Size() == 0) {
      engine.SetBones(0, nullptr, 0);
    } else {
      engine.SetBones(4, kept->matrices.Data(), kept->matrices.Size());
    }
    return;
  }
  AutoArray<Matrix4> matrices;
  const LODShape* const model = object.GetShape();
  if (model != nullptr && owner.AnimateBones(matrices, *model, level) && matrices.Size() > 0) {
    engine.SetBones(4, matrices.Data(), matrices.Size());
  } else {
    engine.SetBones(0, nullptr, 0);
  }
}

int32_t InstancedSortKey(uint32_t specialFlags) {
  if ((specialFlags & 6u) != 0) return 16;
  return static_cast<int32_t>((specialFlags >> 26) & 3u) * 5;
}

void DrawSimpleInstanced(Engine& engine, const Object& object, int32_t level, const EngineInstance* instances,
                         int32_t count, const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::DrawSimpleInstanced");
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr || shape->VertexCount() == 0 || instances == nullptr || count <= 0) return;
  EngineLevelDraw draw = object_drawing::LevelDraw(object, *shape, level, kIdentityMatrix4);
  draw.secondPass = context.secondPass;
  engine.SetBones(0, nullptr, 0);
  if ((draw.specialFlags & object_drawing::kSurfaceBound) != 0) {
    // Each piece follows the ground under its own placement.
    draw.specialFlags = (draw.specialFlags & ~2u) | 4u;
    for (int32_t i = 0; i < count; ++i) {
      const ProfilerScope instance("inst-road", "inst-road");
      engine.SetInstancePlacement(&instances[i]);
      draw.transform = instances[i].transform;
      engine.DrawLevel(draw);
    }
    engine.SetInstancePlacement(nullptr);
  } else {
    engine.DrawMeshTLInstanced(draw, instances, count, InstancedSortKey(draw.specialFlags));
  }
  engine.SetBones(0, nullptr, 0);
}

void DrawWindSimpleInstanced(Engine& engine, const Object& object, int32_t level, const EngineInstance* instances,
                             int32_t count, const ObjectDrawContext& context) {
  if (context.shadowPass || !(context.distance > kWindInstancedDistance) || instances == nullptr || count <= 0)
    return DrawSimpleInstanced(engine, object, level, instances, count, context);
  const float centreHeight = object_drawing::CentreHeight(object);
  AutoArray<EngineInstance> packed;
  packed.Realloc(count);
  for (int32_t i = 0; i < count; ++i) {
    EngineInstance instance = instances[i];
    instance.transform = PackWindTransform(instance.transform, centreHeight);
    packed.Add(instance);
  }
  DrawSimpleInstanced(engine, object, level, packed.Data(), packed.Size(), context);
}

void DrawShadowVolume(Engine& engine, const Object& object, int32_t level, const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::DrawShadowVolume");
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr || shape->VertexCount() == 0 || shape->Sections().Size() == 0) return;
  const LODShape& model = *object.GetShape();
  SetPassBones(engine, object, object_drawing::IsSkinned(model, *shape), level, context);
  EngineLevelDraw draw = object_drawing::LevelDraw(object, *shape, level, context.transform);
  if (engine.BeginShadowVolume(draw)) {
    const auto drawSections = [&](uint32_t added) {
      const PolygonStore::Sections& sections = shape->Sections();
      for (int32_t i = 0; i < sections.Size(); ++i) {
        if ((sections[i].special & object_drawing::kHiddenShadowSections) != 0) continue;
        engine.DrawShadowVolumeSection(i, sections[i].special + added);
      }
    };
    drawSections(object_drawing::kShadowVolumeFlags);
    if (!engine.ShadowVolumeInOnePass()) drawSections(object_drawing::kShadowVolumeSecondFlags);
    engine.EndShadowVolume();
  }
  engine.SetBones(0, nullptr, 0);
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
           texture != nullptr ? texture->GetName().CStr() : "<NULL>");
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

uint32_t PackSpriteColor(const Color& color) {
  const auto byte = [](float value) {
    const float scaled = value * 255.0f;
    return static_cast<uint32_t>((scaled >= 0.0f ? std::min(scaled, 255.0f) : 0.0f) + 0.5f);
  };
  return byte(color.a) << 24 | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
}

void DrawAsSprite(Engine& engine, const Object& object, int32_t level, const SpriteView& view) {
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr || shape->Sections().Size() == 0) return;
  const Vector3 position = view.worldToCamera.TransformPoint(object.GetVisualState().Position());
  if (!(position.z >= 10.0f * view.nearDistance)) return;
  const float size = object.GetVisualState().Scale() / position.z;
  const float halfWidth = size * view.projectionX;
  const float halfHeight = size * view.projectionY;
  if (!(halfWidth * halfHeight >= 0.5f)) return;
  const uint32_t flags = object.AdjustSpecialFlags(shape->special);
  Color color = ((flags >> 20) & 0xffu) == object_drawing::kAmbientSprite ? view.ambient : view.lighting;
  if ((flags & object_drawing::kUseObjectColor) != 0) {
    const Color& own = object.GetColor();
    color = Color(color.r * own.r, color.g * own.g, color.b * own.b, color.a * own.a);
  }
  const float fogged = (1.0f - view.fog / 255.0f) * color.a;
  color.a = (flags & object_drawing::kFogAlpha) != 0 ? fogged : 1.0f - fogged;
  engine.DrawSprite(position, halfWidth, halfHeight, PackSpriteColor(color), shape->Sections()[0].texture.Get());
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
  if ((flags & object_drawing::kShadowOrSplit) != 0) return 1;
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

bool ModelLevelMayBeStatic(const LODShape& model, int32_t level) {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return false;
  if ((shape->special & object_drawing::kNeverStatic) != 0) return false;
  if ((shape->special & object_drawing::kShadowDrawn) != 0 && model.animationType == object_drawing::kAnimatedOnProcessor)
    return false;
  if (model.resolutions[level] <= object_drawing::kStaticResolution) return true;
  const int32_t first = model.firstShadowVolumeLevel;
  return first < 0 || level < first || level >= first + model.shadowVolumeLevelCount;
}

bool Object::IsStaticLevel(int32_t level, bool drawsDamageSpots) const {
  const LODShape* const model = GetShape();
  if (model == nullptr || drawsDamageSpots || GetLevelAnimationKind(level) != 0) return false;
  return ModelLevelMayBeStatic(*model, level);
}

float TextureDistance2(float squaredDistance, float levelRadius, bool preloaded) {
  const float nearest = preloaded ? 0.0f : object_drawing::kTextureNearest;
  const float root = squaredDistance > 0.0f ? std::sqrt(squaredDistance) : 0.0f;
  const float distance = std::max(root - levelRadius, nearest);
  return distance * distance;
}

void PrepareLevelTextures(const Object& object, int32_t level, float squaredDistance) {
  const LODShape* const model = object.GetShape();
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr) return;
  const bool preloaded = GetShapeBankHooks().IsLevelPreloaded(*model, level);
  shape->PrepareTextures(TextureDistance2(squaredDistance, shape->SphereRadius(), preloaded),
                         object.AdjustSpecialFlags(shape->special));
}
