/*
 * Turns a world object's model level into drawing-engine calls, as a lit mesh, instanced copies, a
 * shadow volume, flat screen polygons or a sprite. The mesh path runs in a fixed order: lock the
 * level's vertex data when it will be animated, animate it, fill a draw record with lighting and
 * material, bind textures and bones, draw, unbind the bones and undo the animation. Bones are
 * state left in the engine between calls, so the mesh, instanced and shadow-volume paths clear
 * them before returning. Camera, lights and drawing switches come from the current object scene,
 * while per-object facts arrive in the draw context. The remaining functions are the small
 * calculations these paths and their callers share, such as static-level tests, alpha classes and
 * wind packing.
 */
#include "objects/object_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape_ref.h"
#include "models/shape_bank_hooks.h"
#include "objects/object.h"
#include "objects/object_variants.h"
#include "objects/object_scene.h"

namespace object_drawing {

// This bit has two names here: AlphaClassOfFlags reads it as blended, DrawSimpleInstanced as a
// level that follows the ground.
constexpr uint32_t kBlended = 0x100;
constexpr uint32_t kSurfaceBound = 0x100;
constexpr uint32_t kUseObjectColor = 0x200000;
constexpr uint32_t kFogAlpha = 0x80000;
constexpr uint32_t kSkippedSections2D = 0x10400000;
constexpr uint32_t kFlatMaterialFlag = 0x800;
constexpr uint32_t kHiddenShadowSections = 0x10400020;
constexpr uint32_t kShadowVolumeFlags = 0x440;
constexpr uint32_t kShadowVolumeSecondFlags = 0x1440;
constexpr uint32_t kAmbientSprite = 200;
// The first vertex count that is refused, not the largest accepted: DrawPolygons2D draws at most
// four vertices.
constexpr int kMaxPolygon2D = 5;
constexpr int32_t kSkinnedModel = 2;
constexpr int32_t kAnimatedOnProcessor = 1;
// Bit 1 marks a level drawn as a shadow, bit 2 one split along the terrain.
constexpr uint32_t kShadowDrawn = 2;
constexpr uint32_t kSplitDrawn = 4;
constexpr uint32_t kShadowOrSplit = kShadowDrawn | kSplitDrawn;
// A level of this kind with bit 1 is a shadow laid on the ground.
constexpr uint32_t kShadowKindMask = 0xf00;
constexpr uint32_t kShadowKind = 0x100;
constexpr uint32_t kSceneAnimatesAll = 0x40;
constexpr uint32_t kNeverStatic = 0x80000;
constexpr float kStaticResolution = 1500.0f;
constexpr float kTextureNearest = 0.5f;

// The squares are averaged and no root is taken, so a uniform scale of 2 gives 4. The result is 0
// only when all three axes have no length; axes of 1, 1 and 0 still give two thirds.
float MeanSquaredScale(const Matrix4& transform) {
  const Matrix3& m = transform.orientation;
  return (m.Direction().SquaredSize() + m.Up().SquaredSize() + m.Aside().SquaredSize()) / 3.0f;
}

// The level to draw, or null for none.
Shape* DrawnLevel(const Object& object, int32_t level) {
  // A result that is not null also proves the object has a model, which lets callers use
  // GetShape() afterwards without a test of their own.
  const LODShape* const model = object.GetShape();
  if (level == kNoDrawLevel || model == nullptr || level < 0 || level >= model->levelCount) return nullptr;
  return model->LevelShape(level);
}

// Both the model's kind and the level's own bone map count: a level without the map is drawn
// without bones even in a skinned model.
bool IsSkinned(const LODShape& model, const Shape& shape) {
  return model.animationType == kSkinnedModel && !shape.subSkeletonToSkeleton.Empty();
}

// Fills just what the mesh, instanced and shadow-volume draws have in common; lighting, lights,
// material and animation stay at their defaults until the caller sets them. The record points at
// the shape, which must outlive the draw.
EngineLevelDraw LevelDraw(const Object& object, const Shape& shape, int32_t level, const Matrix4& transform) {
  EngineLevelDraw draw;
  draw.model = object.GetShape();
  draw.level = level;
  draw.shape = &shape;
  draw.transform = transform;
  draw.specialFlags = object.AdjustSpecialFlags(shape.special);
  return draw;
}

// The four bits are compared as one value, so 0x100 passes while 0x300 does not, although it has
// the same bit set.
bool IsShadowKind(uint32_t special) { return (special & kShadowKindMask) == kShadowKind; }

// Whether the level is drawn as stored, without a lock or an animated copy.
bool DrawnAsStored(const Object& object, const LODShape& model, const Shape& shape, int32_t level, uint32_t flags,
                   bool drawsDamageSpots) {
  // The shadow bit normally rules out the stored form, but a shadow laid on the ground is exempt.
  // The kind is read from the shape's own flags, the shadow bit from the flags the object
  // adjusted.
  const bool storedFlags = (flags & kShadowDrawn) == 0 || IsShadowKind(shape.special);
  return storedFlags && (CurrentObjectScene().DrawFlags() & kSceneAnimatesAll) == 0 &&
         object.IsStaticLevel(level, drawsDamageSpots) && model.animationType != kAnimatedOnProcessor;
}

// Holds the vertex data of a level that is animated for a draw in the
// model bank for the call.
class LevelDataLock {
 public:
  // A null or empty level makes the lock do nothing, and the destructor then skips the unlock too.
  // Callers pass null to say that no lock is needed.
  LevelDataLock(Shape* level, ShapeRef* reference)
      : level_(level != nullptr && level->VertexCount() > 0 ? level : nullptr) {
    if (level_ != nullptr) GetShapeBankHooks().LockLevel(*level_, reference);
  }
  // A copy would unlock the same level a second time from its own destructor.
  LevelDataLock(const LevelDataLock&) = delete;
  LevelDataLock& operator=(const LevelDataLock&) = delete;
  ~LevelDataLock() {
    if (level_ != nullptr) GetShapeBankHooks().UnlockLevel(*level_);
  }

 private:
  Shape* level_;
};

// The first match wins, so when one level serves several purposes the geometry components are
// taken before the view and fire ones. Other levels have none.
const ConvexComponents* LevelComponents(const LODShape& model, int32_t level) {
  if (level == model.geometryLevel) return model.geometryComponents.Get();
  if (level == model.viewGeometryLevel) return model.viewComponents.Get();
  if (level == model.fireGeometryLevel) return model.fireComponents.Get();
  return nullptr;
}

// The context must know the shape and its components before the object animates it. Whoever calls
// this has to call Deanimate for the same level after drawing.
void AnimateLevel(AnimationContext& animation, Object& object, const LODShape& model, const Shape& shape, int32_t level,
                  bool copy, const ObjectDrawContext& context) {
  animation.InitConvexComponents(shape, LevelComponents(model, level), copy);
  object.Animate(animation, level, context.shadowPass, context.parent);
}

// The camera, the lighting, the lights and the colour of a level's draw.
void Light(EngineLevelDraw& draw, const Object& object, const ObjectScene& scene, const EngineLighting& lighting,
           AutoArray<EngineLight>& lights) {
  Matrix4 worldToCamera;
  // Without a camera the world transform stands in, as if the camera sat at the origin unturned.
  draw.modelToCamera = scene.WorldToCamera(worldToCamera) ? worldToCamera * draw.transform : draw.transform;
  draw.lighting = lighting;
  Color own;
  // An override replaces the colour alone; the rest of the scene's lighting stays.
  if (object.GetLightColorOverride(own)) {
    draw.lighting.color = own;
    draw.lighting.colorOverridden = true;
  }
  scene.CollectLights(object, draw.transform, lights);
  // The record borrows the array's storage. The caller therefore owns the array and must neither
  // change nor release it until the engine has drawn.
  draw.lights = lights.Data();
  draw.lightCount = lights.Size();
  draw.color = (draw.specialFlags & kUseObjectColor) != 0 ? object.GetColor() : scene.CurrentColor();
}

// The parent's material values, scaled by its light factors unless the
// scene switched them off.
void Material(EngineMaterialParams& params, const Object& parent, const ObjectScene& scene) {
  // This has to come before the scaling, because Object::GetDrawParams resets the whole block.
  parent.GetDrawParams(params);
  if (!scene.AppliesLightFactors()) return;
  const std::array<float, 3> factors = parent.GetLightFactors();
  // The factors apply to values 1 to 3, leaving 0, 4 and 5 alone: values 10, 4, 4, 4 with factors
  // 0.5, 1, 2 become 10, 2, 4, 8.
  for (int i = 0; i < 3; ++i) params.values[i + 1] *= factors[i];
}

// The buffer is made on the first draw and stays with the shape. When none can be made the pointer
// remains null, so the next draw tries again.
void EnsureVertexBuffer(Shape& shape) {
  if (shape.VertexBuffer() != nullptr) return;
  if (const Ref<EngineVertexBuffer> buffer = GetModelEngineLink().MakeVertexBuffer(shape, 0))
    shape.SetVertexBuffer(buffer.Get());
}

// The spots, then the level once more over them in the record's lighting.
void DrawSpots(Engine& engine, const Object& object, const EngineLevelDraw& levelDraw, const EngineLighting& lighting,
               int32_t shown) {
  // The damage record is used without a null test: the caller comes here only with a count above
  // 0, which CountDamageSpotsToDraw gives only for an existing record.
  const AutoArray<DamageSpot>& spots = object.DamageState()->spots;
  AutoArray<EngineDamageSpot> drawn;
  // Spots are stored oldest first, so the tail holds the newest: with 10 held and 4 shown, indices
  // 6 to 9 are drawn. Asking for more than are held starts at 0.
  for (int32_t i = std::max(0, spots.Size() - shown); i < spots.Size(); ++i)
    drawn.Add(EngineDamageSpot{spots[i].position, spots[i].inverseRadius2});
  engine.DrawDamageSpots(drawn.Data(), drawn.Size(), object.GetDamageSpotColor());
  EngineLevelDraw over = levelDraw;
  // This is the context's lighting, not the one in the first record, so an object's colour
  // override does not reach this second layer.
  over.lighting = lighting;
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
    // Without a camera the proxies are counted as if seen from distance 0.
    const float squaredDistance = CurrentObjectScene().CameraPosition(camera)
                                      ? (GetVisualState().Position() - camera).SquaredSize()
                                      : 0.0f;
    count += CountProxyPrimitives(level, squaredDistance, depth);
  }
  return count;
}

// The result points into the levels array and is good only until that array changes. With
// duplicate entries the first one wins.
const ObjectPassBones::Level* ObjectPassBones::Find(int32_t level) const {
  for (const Level& entry : levels) {
    if (entry.level == level) return &entry;
  }
  return nullptr;
}

void DrawObjectLevel(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::Draw");
  const LODShape* const model = object.GetShape();
  if (level == kNoDrawLevel || model == nullptr) return;
  if (object_drawing::MeanSquaredScale(context.transform) == 0.0f) return;
  // An object without a parent is its own parent, so the skeleton test below passes for it and the
  // material comes from itself.
  Object& parent = context.parent != nullptr ? *context.parent : object;
  const LODShape* const parentModel = parent.GetShape();
  // Skeletons are compared by identity, not by content. A parent without a model is not compared
  // at all.
  if (parentModel != nullptr && parentModel->skeleton.Get() != model->skeleton.Get()) {
    ErrF("Error: Skeletons of this and the parent object not matching");
    return;
  }
  if (level < 0 || level >= model->levelCount) return;
  // Held for the call: a level read on demand is read now.
  const ShapeRefLock touched(model->LevelRef(level));
  Shape* const shape = touched.GetShape();
  if (shape == nullptr) return;
  ObjectScene& scene = CurrentObjectScene();
  // Stricter than IsSkinned: the level must also pass the static test, otherwise it is drawn
  // without bones.
  const bool skinned = model->animationType == object_drawing::kSkinnedModel && ModelLevelMayBeStatic(*model, level) &&
                       !shape->subSkeletonToSkeleton.Empty();
  const uint32_t flags = object.AdjustSpecialFlags(shape->special);
  // Counted before the choice below because spots make a level non-static: one that will receive
  // them is locked and animated rather than drawn as stored.
  const int32_t spots = context.secondPass || !scene.DrawsDamageSpots()
                            ? 0
                            : CountDamageSpotsToDraw(engine, object, context.distance, context.shadowPass);
  const bool asStored = object_drawing::DrawnAsStored(object, *model, *shape, level, flags, spots > 0);
  // Destructors run in reverse order, so the vertex data is unlocked before the reference above
  // lets go of the level, and after Deanimate has run.
  const object_drawing::LevelDataLock lock(asStored ? nullptr : shape, model->LevelRef(level));
  AnimationContext animation;
  object_drawing::AnimateLevel(animation, object, *model, *shape, level, !asStored, context);

  AutoArray<EngineLight> lights;
  EngineLevelDraw draw = object_drawing::LevelDraw(object, *shape, level, context.transform);
  draw.animation = &animation;
  draw.secondPass = context.secondPass;
  object_drawing::Light(draw, object, scene, context.lighting, lights);
  object_drawing::Material(draw.material, parent, scene);
  const bool splitShadow = object_drawing::IsShadowKind(shape->special) && (flags & object_drawing::kShadowDrawn) != 0;
  if (!splitShadow) {
    object_drawing::EnsureVertexBuffer(*shape);
    PrepareLevelTextures(object, level, context.distance * context.distance);
    // Bones must be bound before the draw, and they stay bound for the damage-spot layer that
    // follows.
    SetPassBones(engine, object, skinned, level, context);
    {
      const ProfilerScope levelScope("cuDrw", "Shape::Draw");
      engine.DrawLevel(draw);
    }
    if (spots > 0) object_drawing::DrawSpots(engine, object, draw, context.lighting, spots);
  } else if (!context.shadowPass) {
    // A shadow laid on the ground follows the terrain under the object.
    engine.SetBones(0, nullptr, 0);
    // When the terrain yields no split nothing is drawn, and the object is not noted in the shadow
    // cache.
    if (const Shape* const split = scene.SplitAlongTerrain(object, level, flags)) {
      object.NoteInShadowCache();
      draw.shape = split;
      // The shadow bit is exchanged for the split bit, so flags 0x102 become 0x104.
      draw.specialFlags = (flags & ~object_drawing::kShadowDrawn) | object_drawing::kSplitDrawn;
      engine.DrawLevel(draw);
    }
  }
  // The engine holds no bones past the level they were bound for.
  engine.SetBones(0, nullptr, 0);
  // Reached even when a ground shadow was skipped, since the level was animated above in every
  // case that gets this far.
  object.Deanimate(level, context.shadowPass);
}

void DrawWindObjectLevel(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context) {
  if (context.shadowPass) return DrawObjectLevel(engine, object, level, context);
  // The caller's context is constant, so a copy carries the packed transform; distance, lighting
  // and bones stay as given.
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
  // The parent's bones are consulted only when the owner has no record for this pass. A record
  // that merely lacks the level does not fall back to them; its bones are made anew below.
  if (record == nullptr) record = context.parentBones;
  const ObjectPassBones::Level* const kept = record != nullptr ? record->Find(level) : nullptr;
  // Matrices from another frame are stale and ignored. An empty entry of this frame is a valid
  // answer meaning no bones, and is not worked out again.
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

// Bits 26 and 27 give 0, 5, 10 or 15, for example 0x08000000 gives 10, so shadow and split levels
// at 16 have the highest key.
int32_t InstancedSortKey(uint32_t specialFlags) {
  if ((specialFlags & 6u) != 0) return 16;
  return static_cast<int32_t>((specialFlags >> 26) & 3u) * 5;
}

void DrawSimpleInstanced(Engine& engine, Object& object, int32_t level, const EngineInstance* instances, int32_t count,
                         const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::DrawSimpleInstanced");
  const LODShape* const model = object.GetShape();
  Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr || shape->VertexCount() == 0 || instances == nullptr || count <= 0) return;
  ObjectScene& scene = CurrentObjectScene();
  const uint32_t flags = object.AdjustSpecialFlags(shape->special);
  // Instanced drawing lays no damage spots, hence false.
  const bool asStored = object_drawing::DrawnAsStored(object, *model, *shape, level, flags, false);
  const object_drawing::LevelDataLock lock(asStored ? nullptr : shape, model->LevelRef(level));
  object_drawing::EnsureVertexBuffer(*shape);
  PrepareLevelTextures(object, level, context.distance * context.distance);
  // The identity is a placeholder: the placements come from the instances.
  EngineLevelDraw draw = object_drawing::LevelDraw(object, *shape, level, kIdentityMatrix4);
  draw.secondPass = context.secondPass;
  engine.SetBones(0, nullptr, 0);
  if ((flags & object_drawing::kSurfaceBound) != 0) {
    // Each piece follows the ground under its own placement.
    draw.specialFlags = (flags & ~object_drawing::kShadowDrawn) | object_drawing::kSplitDrawn;
    for (int32_t i = 0; i < count; ++i) {
      const ProfilerScope instance("inst-road", "inst-road");
      // The cast is unchecked, so an instance's object pointer must point to an Object. An
      // instance without one is treated as the shared object.
      const Object& placed =
          instances[i].object != nullptr ? *static_cast<const Object*>(instances[i].object) : object;
      AutoArray<EngineLight> lights;
      scene.CollectLights(placed, instances[i].transform, lights);
      engine.SetInstancePlacement(&instances[i]);
      const Shape* const split = scene.SplitAlongTerrain(placed, level, flags);
      // Skipping leaves this instance's placement set, which does no harm: the next instance
      // replaces it and the call after the loop clears it.
      if (split == nullptr) continue;
      placed.NoteInShadowCache();
      draw.shape = split;
      draw.transform = instances[i].transform;
      draw.lighting = instances[i].lighting;
      draw.lights = lights.Data();
      draw.lightCount = lights.Size();
      engine.DrawLevel(draw);
    }
    engine.SetInstancePlacement(nullptr);
  } else {
    // The shared record takes the first instance's lighting; the instances go to the engine with
    // their own lighting alongside.
    draw.lighting = instances[0].lighting;
    object_drawing::Material(draw.material, context.parent != nullptr ? *context.parent : object, scene);
    engine.DrawMeshTLInstanced(Engine::kImmediate, *shape, level, flags, draw,
                               InstancedSortKey(flags), instances, count, 0.0f, 0);
  }
  engine.SetBones(0, nullptr, 0);
}

void DrawWindSimpleInstanced(Engine& engine, Object& object, int32_t level, const EngineInstance* instances,
                             int32_t count, const ObjectDrawContext& context) {
  // Written as a negation so that a distance that is not a number also takes the plain path. At
  // exactly the limit nothing is packed.
  if (context.shadowPass || !(context.distance > kWindInstancedDistance) || instances == nullptr || count <= 0)
    return DrawSimpleInstanced(engine, object, level, instances, count, context);
  const float centreHeight = object_drawing::CentreHeight(object);
  AutoArray<EngineInstance> packed;
  packed.Realloc(count);
  for (int32_t i = 0; i < count; ++i) {
    // The input is constant, so copies are packed; they live until the draw call below returns.
    EngineInstance instance = instances[i];
    instance.transform = PackWindTransform(instance.transform, centreHeight);
    packed.Add(instance);
  }
  DrawSimpleInstanced(engine, object, level, packed.Data(), packed.Size(), context);
}

void DrawShadowVolume(Engine& engine, Object& object, int32_t level, const ObjectDrawContext& context) {
  const ProfilerScope scope("obDrw", "Object::DrawShadowVolume");
  const LODShape* const model = object.GetShape();
  Shape* const shape = object_drawing::DrawnLevel(object, level);
  // No vertex buffer is made here, unlike in DrawObjectLevel: a level that has none yet casts no
  // volume.
  if (shape == nullptr || shape->VertexBuffer() == nullptr || shape->Sections().Size() == 0) return;
  const bool copy = model->animationType == object_drawing::kAnimatedOnProcessor;
  const object_drawing::LevelDataLock lock(copy ? shape : nullptr, model->LevelRef(level));
  AnimationContext animation;
  object_drawing::AnimateLevel(animation, object, *model, *shape, level, copy, context);
  SetPassBones(engine, object, object_drawing::IsSkinned(*model, *shape), level, context);
  Object& parent = context.parent != nullptr ? *context.parent : object;
  ObjectBox box;
  // The box is the parent's, so a proxy's ground distance is worked out from the bounds of the
  // whole object it belongs to.
  parent.ClippingInfo(parent.GetVisualState(), box, 1);
  EngineLevelDraw draw = object_drawing::LevelDraw(object, *shape, level, context.transform);
  draw.animation = &animation;
  draw.shadowGroundDistance = CurrentObjectScene().ShadowVolumeGroundDistance(box, context.transform);
  // The end call belongs to a successful begin and is skipped with it, while the bones and the
  // animation below are undone either way.
  if (engine.BeginShadowVolume(draw)) {
    const auto drawSections = [&](uint32_t added) {
      const PolygonStore::Sections& sections = shape->Sections();
      for (int32_t i = 0; i < sections.Size(); ++i) {
        if ((sections[i].special & object_drawing::kHiddenShadowSections) != 0) continue;
        // The index counts hidden sections too, so it remains the section's place in the shape. A
        // section with flags 0 is sent with 0x440, then with 0x1440 if a second pass is needed.
        engine.DrawShadowVolumeSection(i, sections[i].special + added);
      }
    };
    drawSections(object_drawing::kShadowVolumeFlags);
    if (!engine.ShadowVolumeInOnePass()) drawSections(object_drawing::kShadowVolumeSecondFlags);
    engine.EndShadowVolume();
  }
  engine.SetBones(0, nullptr, 0);
  object.Deanimate(level, context.shadowPass);
}

void DrawPolygons2D(Engine& engine, const char* modelName, const AutoArray<ExportedPolygon>& polygons) {
  if (polygons.Size() == 0) return;
  // Inverted infinite bounds let the first vertex set both ends. Polygons skipped later still
  // count here, so they affect the centring and scale of the drawn ones.
  float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const ExportedPolygon& polygon : polygons) {
    // A polygon may report more vertices than it stores, so the loop stops at the storage limit.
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
  // A flat extent gets scale 0, which avoids dividing by zero and puts its vertices on the centre
  // line. Otherwise the extent cancels out: a height of 2 gives 2.55, so the bounds span 5.1 view
  // heights whatever the model's size.
  const float scaleX = width > 0 ? 1.02f / width * 5.0f * 1.3333334f * engine.AspectCorrection() : 0.0f;
  const float scaleY = height > 0 ? 1.02f / height * 5.0f : 0.0f;
  const float viewWidth = static_cast<float>(engine.Width());
  const float viewHeight = static_cast<float>(engine.Height());
  for (const ExportedPolygon& polygon : polygons) {
    if ((polygon.properties.special & object_drawing::kSkippedSections2D) != 0) continue;
    // This must come before the copy into the fixed array below.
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
      // The difference is reversed from x because screen rows grow downwards; the centre of the
      // bounds lands at half the view height.
      vertices[i].y = ((centreY - from.position.y) * scaleY + 0.5f) * viewHeight;
      vertices[i].z = 0.5f;
      vertices[i].u = from.uv0.u;
      vertices[i].v = from.uv0.v;
    }
    // Bits 13 to 15 come from the polygon. The added constant has none of them, so the sum cannot
    // carry.
    uint32_t flags = (polygon.properties.special & 0xe000u) + 0x80108u;
    if (engine.FlatPolygonFlag(polygon.properties.material.Get())) flags |= object_drawing::kFlatMaterialFlag;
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

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 and then 128. Negative values
// and values that are not numbers give 0, larger ones 255; opaque red is 0xffff0000.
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
  // The negated test also turns away points behind the camera and values that are not numbers, so
  // with a positive near distance the division below is by a positive depth.
  if (!(position.z >= 10.0f * view.nearDistance)) return;
  const float size = object.GetVisualState().Scale() / position.z;
  const float halfWidth = size * view.projectionX;
  const float halfHeight = size * view.projectionY;
  // The product of the half sizes is tested, so a thin sprite can pass: 4 by 0.2 gives 0.8.
  if (!(halfWidth * halfHeight >= 0.5f)) return;
  const uint32_t flags = object.AdjustSpecialFlags(shape->special);
  // Bits 20 to 27 are read as one number. Its value 200 has bit 21 clear, and that is the
  // object-colour flag, so an ambient sprite is never tinted by the object below.
  Color color = ((flags >> 20) & 0xffu) == object_drawing::kAmbientSprite ? view.ambient : view.lighting;
  if ((flags & object_drawing::kUseObjectColor) != 0) {
    const Color& own = object.GetColor();
    color = Color(color.r * own.r, color.g * own.g, color.b * own.b, color.a * own.a);
  }
  const float fogged = (1.0f - view.fog / 255.0f) * color.a;
  // With alpha 1 and fog 51 the fogged value is 0.8. A level with the flag keeps that 0.8, one
  // without it gets the complement, 0.2.
  color.a = (flags & object_drawing::kFogAlpha) != 0 ? fogged : 1.0f - fogged;
  engine.DrawSprite(position, halfWidth, halfHeight, PackSpriteColor(color), shape->Sections()[0].texture.Get());
}

// The factor 0.999 keeps the fraction below 1 so that it cannot spill into the millimetres. An
// element of -0.5 with a centre at 1.25 gives -1250.4995. The sign is the element's; the height's
// own sign is lost. Both parts share one float, so a greater height leaves the element less
// precise.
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
  // Tested before the damage state is created, so a refused spot leaves no empty record behind. It
  // also keeps a radius of zero out of the division below.
  if (limit < 1 || !(radius > 0)) return;
  AutoArray<DamageSpot>& spots = object.EnsureDamageState().spots;
  while (spots.Size() >= limit) spots.Delete(0);
  // The inverse square is what the engine's spot record takes: radius 2 is stored as 0.25.
  // Appending keeps the newest last, as DrawSpots expects.
  spots.Add(DamageSpot{position, 1.0f / (radius * radius), static_cast<uint32_t>(GlobalGameTime.Milliseconds())});
}

int32_t CountDamageSpotsToDraw(const Engine& engine, const Object& object, float distance, bool shadowPass) {
  if (shadowPass || distance >= kDamageSpotDrawDistance) return 0;
  const ObjectDamage* const record = object.DamageState();
  // An object never hit may have no record; the 0 returned here is what keeps DrawSpots from being
  // called for it.
  if (record == nullptr || record->spots.Size() == 0) return 0;
  return engine.DamageSpotsToDraw(record->spots.Size());
}

// The order of the tests matters: shadow or split wins over blending, and a high alpha wins over
// the model's flag. Alpha 0.95 gives 254 even for a forced model, 0.9 gives 0, and 0.5 gives 2
// unless forced.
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
  // The top byte of the colour is its alpha: 0xf0 gives about 0.941, class 254 when blended. An
  // object alpha of 0.9 lowers it to about 0.847, class 0.
  float alpha = static_cast<float>(shape->color >> 24) / 255.0f;
  if ((flags & object_drawing::kUseObjectColor) != 0) alpha *= object.GetColor().a;
  return AlphaClassOfFlags(flags, alpha, model->forceNotAlpha);
}

float GetDrawArea(const Object& object) {
  const LODShape* const model = object.GetShape();
  const float radius = model != nullptr ? model->boundingSphere : 0.0f;
  const float size = radius * object.GetVisualState().Scale();
  return size * size * object.GetDrawAreaFactor();
}

// The level must lie within the model, as it also indexes the resolutions. The shape's own flags
// are read, not the object's adjusted ones.
bool ModelLevelMayBeStatic(const LODShape& model, int32_t level) {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return false;
  if ((shape->special & object_drawing::kNeverStatic) != 0) return false;
  if ((shape->special & object_drawing::kShadowDrawn) != 0 && model.animationType == object_drawing::kAnimatedOnProcessor)
    return false;
  if (model.resolutions[level] <= object_drawing::kStaticResolution) return true;
  // A negative first level means the model has no shadow volumes. With first 4 and count 2, levels
  // 4 and 5 are refused while 3 and 6 pass.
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
  // Clamped before squaring, or a camera inside the level's sphere would yield a large positive
  // result. Squared distance 100 with radius 4 gives 36; squared distance 4 gives 0.25, or 0 when
  // preloaded.
  const float distance = std::max(root - levelRadius, nearest);
  return distance * distance;
}

void PrepareLevelTextures(const Object& object, int32_t level, float squaredDistance) {
  const LODShape* const model = object.GetShape();
  const Shape* const shape = object_drawing::DrawnLevel(object, level);
  if (shape == nullptr) return;
  const bool preloaded = GetShapeBankHooks().IsLevelPreloaded(*model, level);
  shape->PrepareTextures(TextureDistance2(squaredDistance, shape->SphereRadius(), preloaded),
                         nullptr, object.AdjustSpecialFlags(shape->special), false);
}

void Object::Draw(Engine& engine, int32_t level, const ObjectDrawContext& context) {
  DrawObjectLevel(engine, *this, level, context);
}

void Object::DrawInstances(Engine& engine, int32_t level, const EngineInstance* instances, int32_t count,
                           const ObjectDrawContext& context) {
  DrawSimpleInstanced(engine, *this, level, instances, count, context);
}

void ObjectWindAnim::Draw(Engine& engine, int32_t level, const ObjectDrawContext& context) {
  DrawWindObjectLevel(engine, *this, level, context);
}

void ObjectWindAnim::DrawInstances(Engine& engine, int32_t level, const EngineInstance* instances, int32_t count,
                                   const ObjectDrawContext& context) {
  DrawWindSimpleInstanced(engine, *this, level, instances, count, context);
}

void Object::GetDrawParams(EngineMaterialParams& params) const {
  // Reset first, so an object without a model reports default values instead of whatever the
  // caller's block held.
  params = EngineMaterialParams{};
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  for (int i = 0; i < 6; ++i) params.values[i] = model->materialValues[i];
}
