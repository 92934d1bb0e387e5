// Entering objects into the active view's draw list: the distance, size
// and frustum tests, the shadow's cascades, and the renewal of the
// object's entry; the level choice by distance and the switch of views.
//
// Of the objects' drawing queries only the far-draw factor and the
// always-draw distance are asked; for the others (forced level, area
// switch, fading, group refusal) every kind gives the plain object's
// answers.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "engine/engine.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "objects/object.h"
#include "scene/scene.h"
#include "src/base_world/entity.h"
#include "world/game_globals.h"
#include "world/world_frame_globals.h"

namespace scene_draw_insert {
namespace {

// Squared, as are the distances it is compared with, so the border lies at a distance of 200.
constexpr float kNearDistance2 = 40000.0f;
// 1.1025 is 1.05 squared. Capping an object's size with this makes the size test fail past the
// first view distance divided by 1.05: with 1000 set there, an object without an always-draw
// distance drops out from about 952, however large it is.
constexpr float kSizeLimit = 0.9070296f;  // 1 / 1.1025
constexpr float kFadeLow = 0.9025f;
constexpr float kFadeHigh = 1.1025f;
constexpr float kLastLevelFactor = 0.3f;
constexpr std::array<uint8_t, 7> kDitherMasks = {0x01, 0x11, 0x15, 0x55, 0x57, 0x77, 0x7F};

// Zero covers both a level outside the model and one without a shape, so callers can add up face
// counts without checking first.
int32_t LevelFaces(const LODShape& model, int32_t level) {
  if (level < 0 || level >= model.levelCount) return 0;
  const ShapeRef* const reference = model.LevelRef(level);
  return reference != nullptr ? reference->FaceCount() : 0;
}

// A camera-relative position goes through the camera's transform, so distance and clipping tests
// get world coordinates in both cases. Just the position is converted; the placement's orientation
// stays as given.
Vector3 WorldPosition(const DrawPlacement& placement, const Camera& camera) {
  return placement.cameraRelative ? TransformPoint(camera.Transform(), placement.transform.position)
                                  : placement.transform.position;
}

// The object distance of the model's kind; no model tells a kind of its
// own, so every one takes the first.
float ObjectDistance() {
  return TheGameGlobals().visibility.objectViewDistances[1];
}

// Shadows are measured from the near side of the object: its surface when
// near, blending to its centre by ten radii.
float ShadowDistance2(float d2, float r, float nearPlane) {
  // Within ten radii the distance is first taken to the surface, then from four radii on mixed
  // with the distance to the centre, so that there is no jump at ten. With r = 2, a distance of 6
  // is three radii and gives 4, so q = 16. A distance of 14 is seven radii, s = 0.5, and gives 0.5
  // * 14 + 0.5 * 12 = 13, so q = 169. At 20 the centre's distance is reached in full.
  float q = d2;
  if (d2 < (10.0f * r) * (10.0f * r)) {
    const float u = d2 > 0.0f && r > 0.0f ? std::sqrt(d2) / r : 0.0f;
    float e = std::max(u - 1.0f, 0.0f) * r;
    if (d2 > (4.0f * r) * (4.0f * r)) {
      const float s = (u - 4.0f) / 6.0f;
      e = u * r * s + (1.0f - s) * e;
    }
    q = e * e;
  }
  // With the camera inside the bounding sphere the surface distance is zero; the near plane sets
  // the lower bound instead.
  return std::max(q, nearPlane * nearPlane);
}

// kNoLevel means the entry has no shadow at all, unlike -1, which stands for a level not chosen
// yet. FinishEntry reads shadowLevel, so this has to run before it.
void ResetShadow(SortObject& entry) {
  entry.shadowLevel = SortObject::kNoLevel;
  entry.passFlags = 0;
  entry.shadowCascades = 0;
  entry.lightBits.fill(0);
}

}  // namespace
}  // namespace scene_draw_insert

// The limits are squares of 20, 200, 350 and 1200. Between 20 and 350 the squared factors are
// blended linearly over the squared distance, not the distance: with a near factor of 1 and a mid
// factor of 2, d2 = 20200 is halfway from 400 to 40000 and gives 1 + 0.5 * 3 = 2.5.
float Scene::LodDistanceFactor(float d2) const {
  const float n2 = lodNearFactor_ * lodNearFactor_;
  const float m2 = lodMidFactor_ * lodMidFactor_;
  const float f2 = lodFarFactor_ * lodFarFactor_;
  if (d2 > 1440000.0f) return std::max(lodFarFactor_, 5.0f);
  if (d2 > 122500.0f) return f2;
  if (d2 > 40000.0f) return m2 + (d2 - 40000.0f) / 82500.0f * (f2 - m2);
  if (d2 >= 400.0f) return n2 + (d2 - 400.0f) / 39600.0f * (m2 - n2);
  return n2;
}

// The face budget is the projected area times lodFactor_, and the second limit leaves room above
// it: an area of 1000 with a factor of 0.5 gives 500 and 950. Callers must tell two refusals
// apart: kNoLevel means nothing to draw, while -1 is also the answer for a level that is not
// loaded.
int32_t Scene::SelectShapeLevel(LODShape& model, float distance2, float scale) {
  const float area =
      model.ProjectedArea(camera_.InvTop() * camera_.InvLeft() * screenArea_, distance2, scale);
  const float budget = area * lodFactor_;
  const int32_t count = model.ResolutionLevelCount();
  const int32_t level = PickLevelByFaces(model, area, budget, budget * 1.5f + 200.0f, 0, count);
  if (level == SortObject::kNoLevel) return SortObject::kNoLevel;
  // A model without resolution levels has nothing that could be chosen later, so its negative
  // answer becomes kNoLevel.
  if (level < 0) return count <= 0 ? SortObject::kNoLevel : level;
  return model.CheckLevelLoaded(level, true) ? level : -1;
}

// Each view's list rests in its own slot while another view is active, and the active view's slot
// stays empty. An index outside 0 to 3 changes nothing.
bool Scene::SetActiveDrawList(int32_t index) {
  if (index < 0 || index > 3) return false;
  if (index != drawListIndex_) {
    // Going from view 0 to view 2, the first swap parks list 0 in slot 0 and the second fetches
    // list 2, leaving in slot 2 whatever slot 0 held before. In the other order the lists would
    // end up under the wrong views.
    drawObjectsStored_[static_cast<size_t>(drawListIndex_)].swap(drawObjects_);
    drawObjects_.swap(drawObjectsStored_[static_cast<size_t>(index)]);
    drawObjectsStored_[static_cast<size_t>(index)].clear();
  }
  drawListIndex_ = index;
  return true;
}

void Scene::SubmitEngineVisuals(Object& object, const DrawPlacement& placement) {
  if (engineVisuals_ == nullptr) return;
  // Measured once from the placement; the whole hierarchy is submitted with this one distance,
  // whatever the children's own positions.
  const float distance = std::sqrt(
      (scene_draw_insert::WorldPosition(placement, camera_) - camera_.Position()).SquaredSize());
  // Depth first over the hierarchy, without recursion: a deep hierarchy is
  // outside input.
  std::vector<zrn::Entity*> pending{&object};
  while (!pending.empty()) {
    zrn::Entity* const entity = pending.back();
    pending.pop_back();
    const auto* const asObject = dynamic_cast<const Object*>(entity);
    // An object with a shape is left to the draw list, so its visual is not submitted here as
    // well. Its children are still visited.
    if ((asObject == nullptr || !asObject->HasShape()) && entity->GetVisualObject() != nullptr)
      engineVisuals_->Submit(*entity->GetVisualObject(), *entity, distance);
    const size_t at = pending.size();
    for (zrn::Entity* child = entity->FirstChild(); child != nullptr; child = child->NextSibling())
      pending.push_back(child);
    // The stack hands out its last element first. Children A, B, C are turned into C, B, A, so A
    // and everything below it comes before B.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
  }
}

void Scene::AddObjectToDraw(Object& object, int8_t level, uint8_t clipMask, bool castShadows) {
  AddObjectToDrawAt(object, level, clipMask, {object.GetVisualState().Transform(), false},
                    castShadows);
}

float Scene::InsertionDistance2(const Object& object, const LODShape& model,
                                const Vector3& p) const {
  (void)object;
  (void)model;
  // The plain object measures from its origin (no bounding-centre switch).
  return (p - camera_.Position()).SquaredSize();
}

// Past the object distance just objects with a positive far-draw factor remain, up to the current
// view distance. Such a factor also skips the size test, and then fadeA and fadeT are not written,
// so a caller that reads them must initialise them.
bool Scene::PassesDistanceAndSize(const Object& object, const LODShape& model, float d2,
                                  float farFactor, float* fadeA, float* fadeT) const {
  const VisibilitySettings& visibility = TheGameGlobals().visibility;
  const float objectDistance = scene_draw_insert::ObjectDistance();
  if (d2 > objectDistance * objectDistance) {
    const float v = visibility.currentViewDistance;
    if (d2 > v * v || !(farFactor > 0.0f)) return false;
  }
  if (farFactor > 0.0f) return true;
  const float pixels = camera_.InvTop() * camera_.InvLeft() * screenArea_;
  const float k = LodDistanceFactor(d2);
  // The size is weighed against the squared distance times the level factor; no square root is
  // needed, since the area an object covers shrinks with the square of its distance.
  float a = model.boundingSphere * object.VisibleSize(object.GetVisualState()) * pixels;
  const float o = visibility.objectViewDistances[0];
  a = std::min(a, o * o * k * scene_draw_insert::kSizeLimit);
  const float t = k * d2;
  if (fadeA != nullptr) *fadeA = a;
  if (fadeT != nullptr) *fadeT = t;
  const float always = object.GetAlwaysDrawDistance();
  // Being too small is not enough: the object must also lie beyond its always-draw distance.
  return !(a < t && d2 > always * always);
}

// With link, an object has one entry per view and gets it back as it stands; model and r go into a
// new entry alone. Without link a new entry is made on each call, and the object does not learn of
// it.
SortObject& Scene::EntryFor(Object& object, LODShape* model, float r, bool link) {
  SortObject* entry = link ? object.DrawEntry(drawListIndex_) : nullptr;
  if (entry != nullptr) return *entry;
  // The entry is allocated by itself, so the returned reference stays good when the list grows.
  drawObjects_.emplace_back(new SortObject);
  SortObject& made = *drawObjects_.back();
  made.SetObject(&object);
  made.shape = model;
  made.radius = r;
  if (const SortObject* const found = FindObjectDrawEntry(object, drawListIndex_)) {
    made.levelA = found->levelA;
    made.levelB = found->levelB;
    made.reserved = found->reserved;
  }
  made.passIndex = 0;
  made.passSlot = -1;
  made.level = -1;
  // The previous frame's number keeps a new entry from passing for one already entered this frame.
  // The cast wraps, so frame 0 gives 255.
  made.drawFrame = static_cast<uint8_t>(drawFrame_ - 1);
  if (link) made.LinkFromObject(drawListIndex_);
  return made;
}

// Callers set level and shadowLevel first, because both decide here whether an area is needed.
void Scene::FinishEntry(SortObject& entry, const Object& object, const LODShape& model,
                        const DrawPlacement& placement, const Vector3& p, float q, float scale) {
  entry.transform = placement.transform;
  entry.transformInCameraSpace = placement.cameraRelative;
  entry.hasProxies = object.HasProxies();
  entry.distance2 = q;
  // Camera space already has the depth in z; a world position is projected onto the viewing
  // direction instead. This is depth along the view, not the distance.
  entry.depth = placement.cameraRelative
                    ? placement.transform.position.z
                    : (p - camera_.Position()).Dot(camera_.Orientation().Direction());
  if (entry.level == SortObject::kNoLevel && entry.shadowLevel == SortObject::kNoLevel) {
    entry.area = 0.0f;
  } else {
    const float view = camera_.InvTop() * camera_.InvLeft() * screenArea_;
    entry.area = object.GetDrawAreaFactor() * model.ProjectedArea(view, q, scale);
    const int32_t count = model.ResolutionLevelCount();
    if (entry.level < 0 && count > 0) {
      // A level still open is settled here when the area is too small for the last levels. With
      // 100 faces in the last and 300 in the one before, the mean is 200: an area of 600 gives 180
      // and takes the last level, an area of 700 gives 210 and leaves the choice open.
      float faces = static_cast<float>(scene_draw_insert::LevelFaces(model, count - 1));
      if (count >= 2)
        faces =
            0.5f * (faces + static_cast<float>(scene_draw_insert::LevelFaces(model, count - 2)));
      if (entry.area * scene_draw_insert::kLastLevelFactor < faces)
        entry.level = static_cast<int8_t>(count - 1);
    }
  }
  // This stamp is what the insertions compare to see whether an object was already entered this
  // frame.
  entry.drawFrame = drawFrame_;
  entry.frameID = static_cast<int32_t>(TheWorldFrameGlobals().frameCounter);
}

void Scene::AddObjectToDrawAt(Object& object, int8_t level, uint8_t clipMask,
                              const DrawPlacement& placement, bool castShadows) {
  using namespace scene_draw_insert;
  // 1.
  SubmitEngineVisuals(object, placement);
  // The visuals are submitted before this test, so an object without a shape can still show its
  // own visual and its children's.
  LODShape* const model = object.GetShape();
  if (model == nullptr) return;
  // 2. to 5.
  const Vector3 p = WorldPosition(placement, camera_);
  const float d2 = InsertionDistance2(object, *model, p);
  const float farFactor = object.GetFarDrawFactor();
  if (!PassesDistanceAndSize(object, *model, d2, farFactor, nullptr, nullptr)) return;
  const float scale = object.GetVisualState().Scale();
  const float r = model->boundingSphere * scale;
  // 6.
  SortObject* const existing = object.DrawEntry(drawListIndex_);
  // Just objects with a far-draw factor keep their first entry of the frame; for others a second
  // insertion overwrites the entry.
  if (existing != nullptr && existing->drawFrame == drawFrame_ && farFactor > 0.0f) return;
  // 7. and 8.
  bool noShadow = !castShadows;
  std::array<uint8_t, 48> lightBits{};
  uint8_t cascades = 0;
  bool clipped = false;
  uint32_t mask = clipMask;
  if (&object == cameraObject_) {
    // 9. The camera's own object always casts into every cascade.
    if (!noShadow) {
      // Sets the bits of cascades 0 to 3 together with bit 7. This object also skips the clip
      // test, so its clip mask is stored as it came in.
      cascades = 0x8F;
      lightBits.fill(0xFF);
    }
  } else {
    // 10.
    if ((mask & 63) != 0) {
      ObjectBox box;
      const float clipRadius = object.ClippingInfo(object.GetVisualState(), box, 0);
      // The clip test needs the placement's orientation but a world position, which a
      // camera-relative placement does not have.
      Matrix4 absolute = placement.transform;
      absolute.position = p;
      uint32_t crossing = mask & 63;
      clipped = camera_.IsClipped(p, clipRadius, absolute, CameraBox{box[0], box[1]}, crossing);
      // The test may clear bits in crossing, and the entry keeps just those left: 63 going in and
      // 4 coming out leaves 4.
      mask &= crossing;
      // A clipped object that casts goes on, since its shadow may still fall into view.
      if (clipped && noShadow) return;
    }
    // 11.
    if (!noShadow && !ModelShadowCasting().NoShadow(*model)) {
      const float s = TheGameGlobals().visibility.shadowDistance;
      if (!IsShadowCulled(s, p, d2, r)) {
        cascades = 1;
        lightBits.fill(0xFF);
        if (engine_ != nullptr && engine_->IsShadowBufferEnabled()) {
          // Each further cascade reaches a third as far. With a shadow distance of 270 the reaches
          // are 90, 30 and 10; an object culled at 30 but not at 90 gets bits 0 and 1. The first
          // failure ends the loop, so the bits have no gaps.
          float reach = s;
          for (uint8_t bit = 1; bit <= 3; ++bit) {
            reach /= 3.0f;
            if (IsShadowCulled(reach, p, d2, r)) break;
            cascades = static_cast<uint8_t>(cascades | (1u << bit));
          }
        }
      } else if (clipped) {
        // Neither the object nor its shadow can be seen, so no entry is made.
        return;
      } else {
        noShadow = true;
      }
    }
  }
  // 12.
  SortObject& entry = EntryFor(object, model, r, true);
  // 13.
  entry.instanceData = nullptr;
  entry.instanceBegin = 0;
  entry.instanceEnd = 1;
  entry.lodScale = 1.0f;
  // A clipped object gets here for its shadow, so the object itself must have no level.
  entry.level = clipped ? SortObject::kNoLevel : level;
  entry.SetParent(nullptr);
  entry.SetOwner(nullptr);
  entry.drawLevel = -1;
  // 14.
  const float q = ShadowDistance2(d2, r, camera_.Near());
  // 15.
  const float pixels = camera_.InvTop() * camera_.InvLeft() * screenArea_;
  // The shadow has its own size test, on the shadow distance: with a factor of 1 and q = 100, the
  // size times the pixels must reach 400 or the shadow is dropped.
  if (noShadow ||
      object.VisibleSize(object.GetVisualState()) * pixels < LodDistanceFactor(q) * 4.0f * q) {
    ResetShadow(entry);
  } else {
    entry.passFlags = 0;
    entry.shadowLevel = -1;
    entry.shadowCascades = cascades;
    entry.lightBits = lightBits;
  }
  // 16. to 18.
  entry.nearCamera = q < kNearDistance2;
  // Runs after the levels and the shadow are settled, as it derives the area from them.
  FinishEntry(entry, object, *model, placement, p, q, scale);
  entry.clipMask = static_cast<uint8_t>(mask);
}

// One entry stands for the whole run, and the first object speaks for all: its model, scale,
// far-draw factor and existing entry are used, with the group's transform as the place.
void Scene::AddObjectGroupToDraw(const DrawObjectGroup& group, uint8_t clipMask, uint8_t passOn) {
  using namespace scene_draw_insert;
  (void)passOn;
  if (group.objects == nullptr || group.begin >= group.end) return;
  Object* const first = group.objects[group.begin];
  if (clipMask != 0 || first == nullptr) {
    // The group path has no clip test, so a group that still needs one is split into single
    // objects, as is one whose first object is null. Null objects are passed over.
    for (int32_t i = group.begin; i < group.end; ++i)
      if (group.objects[i] != nullptr) AddObjectToDraw(*group.objects[i], -1, clipMask, false);
    return;
  }
  const DrawPlacement placement{group.transform, false};
  SubmitEngineVisuals(*first, placement);
  LODShape* const model = first->GetShape();
  if (model == nullptr) return;
  const Vector3 p = WorldPosition(placement, camera_);
  const float d2 = InsertionDistance2(*first, *model, p);
  const float farFactor = first->GetFarDrawFactor();
  float a = 0.0f;
  float t = 0.0f;
  if (!PassesDistanceAndSize(*first, *model, d2, farFactor, &a, &t)) return;
  // The plain object does not fade, so its group never dithers.
  const uint8_t fadeMask = 0xFF;
  (void)kDitherMasks;
  (void)kFadeLow;
  (void)kFadeHigh;
  SortObject* const existing = first->DrawEntry(drawListIndex_);
  if (existing != nullptr && existing->drawFrame == drawFrame_ && farFactor > 0.0f) return;
  const float scale = first->GetVisualState().Scale();
  const float r = model->boundingSphere * scale;
  SortObject& entry = EntryFor(*first, model, r, true);
  entry.instanceData = group.objects;
  entry.instanceBegin = group.begin;
  entry.instanceEnd = group.end;
  entry.lodScale = 1.0f;
  entry.level = -1;
  entry.fadeMask = fadeMask;
  entry.SetParent(nullptr);
  entry.SetOwner(nullptr);
  entry.drawLevel = -1;
  const float q = ShadowDistance2(d2, r, camera_.Near());
  scene_draw_insert::ResetShadow(entry);
  entry.nearCamera = q < kNearDistance2;
  FinishEntry(entry, *first, *model, placement, p, q, scale);
  entry.clipMask = 0;
}

// Unlike a plain object, a proxy takes its distance from the caller and uses it unchanged for the
// tests and the entry, without the shadow distance.
void Scene::AddProxyToDraw(Object& proxy, Object* owner, int8_t level, uint8_t insertResult,
                           uint8_t clipMask, float distance2, const DrawPlacement& placement,
                           Object* root) {
  using namespace scene_draw_insert;
  SubmitEngineVisuals(proxy, placement);
  LODShape* const model = proxy.GetShape();
  if (model == nullptr) return;
  const Vector3 p = WorldPosition(placement, camera_);
  const float d2 = distance2;
  const float farFactor = proxy.GetFarDrawFactor();
  if (!PassesDistanceAndSize(proxy, *model, d2, farFactor, nullptr, nullptr)) return;
  // The scale is read from the placement, as the length of its direction axis, and not from the
  // proxy's own visual state.
  const float scale = placement.transform.orientation.Direction().Size();
  const float r = model->boundingSphere * scale;
  // The shadow follows the owner's entry.
  const SortObject* const ownerEntry =
      owner != nullptr ? owner->DrawEntry(drawListIndex_) : nullptr;
  // The owner has to be entered in this view before its proxies; without an entry there is no
  // shadow to follow, and a clipped proxy is dropped.
  const bool ownerLit = ownerEntry != nullptr &&
                        (ownerEntry->shadowCascades != 0 ||
                         std::any_of(ownerEntry->lightBits.begin(), ownerEntry->lightBits.end(),
                                     [](uint8_t bits) { return bits != 0; }));
  const bool noShadow = !ownerLit;
  bool clipped = false;
  uint32_t mask = clipMask;
  if ((mask & 63) != 0) {
    ObjectBox box;
    const float clipRadius = proxy.ClippingInfo(proxy.GetVisualState(), box, 0);
    Matrix4 absolute = placement.transform;
    absolute.position = p;
    uint32_t crossing = mask & 63;
    clipped = camera_.IsClipped(p, clipRadius, absolute, CameraBox{box[0], box[1]}, crossing);
    mask &= crossing;
    if (clipped && noShadow) return;
  }
  SortObject* entry = proxy.DrawEntry(drawListIndex_);
  if (entry != nullptr) {
    // A proxy lives for one frame: an entry of its own means it was
    // entered as a plain object too.
    const char* name = entry->object != nullptr ? entry->object->GetDebugName() : nullptr;
    LstF("isProxy && sObj: invalid object in scene: object=%s",
         name != nullptr && *name != 0 ? name : "n/a");
  } else {
    // Not linked to the proxy, so the same proxy can be entered again in this frame and get an
    // entry for each placement.
    entry = &EntryFor(proxy, model, r, false);
  }
  entry->instanceData = nullptr;
  entry->instanceBegin = 0;
  entry->instanceEnd = 1;
  entry->lodScale = 1.0f;
  entry->level = clipped ? SortObject::kNoLevel : level;
  entry->drawLevel = clipped ? SortObject::kNoLevel : level;
  entry->passFlags = 0;
  entry->lightBits.fill(0);
  entry->shadowCascades = ownerEntry != nullptr ? ownerEntry->shadowCascades : 0;
  if (&proxy == cameraObject_) {
    entry->shadowCascades = 0x8F;
    entry->lightBits.fill(0xFF);
  }
  entry->shadowLevel = noShadow ? SortObject::kNoLevel : -1;
  entry->nearCamera = d2 < kNearDistance2 || farFactor > 0.0f;
  FinishEntry(*entry, proxy, *model, placement, p, d2, scale);
  entry->clipMask = static_cast<uint8_t>(mask);
  entry->SetParent(root);
  // The cast gives null for an owner of another kind as well as for none, so the entry names an
  // owner just when it is an EntityAI.
  entry->SetOwner(dynamic_cast<EntityAI*>(owner));
  entry->insertResult = static_cast<int8_t>(insertResult);
}

// Enters the object without distance, size or clip tests. A missing model is accepted with a
// radius of zero, which is why the fields are filled here and not by FinishEntry, which needs a
// model.
void Scene::AddDrawObject(Object& object) {
  LODShape* const model = object.GetShape();
  const float scale = object.GetVisualState().Scale();
  const DrawPlacement placement{object.GetVisualState().Transform(), false};
  SortObject& entry =
      EntryFor(object, model, model != nullptr ? model->boundingSphere * scale : 0.0f, true);
  entry.level = -1;
  entry.drawLevel = -1;
  entry.lodScale = 1.0f;
  entry.hasProxies = object.HasProxies();
  scene_draw_insert::ResetShadow(entry);
  const Vector3 p = placement.transform.position;
  // Without a camera position the distance counts as zero, which marks the entry as near.
  const float d2 = camera_.HasPosition() ? (p - camera_.Position()).SquaredSize() : 0.0f;
  entry.nearCamera = d2 < scene_draw_insert::kNearDistance2;
  entry.transform = placement.transform;
  entry.transformInCameraSpace = false;
  entry.distance2 = d2;
  entry.area = 0.0f;
  entry.drawFrame = drawFrame_;
  entry.frameID = static_cast<int32_t>(TheWorldFrameGlobals().frameCounter);
  // No clip test was made, so all six clip bits stay set.
  entry.clipMask = 63;
}
