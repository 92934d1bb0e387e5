/*
 * Turns the proxy definitions of one model level into placed objects and records describing them.
 * CreateProxyObjects drives the work: it locks the level, makes an object for a definition through
 * the proxy's class or else the installed static-object maker, places it and stores a record, with
 * a second one where the item sits at a slot point. Making an object can lead back into
 * CreateProxyObjects for another model, so a per-thread depth count bounds the recursion. The
 * class switch and the maker are process-wide atomics, and the maker has to be installed before
 * proxies without a class can yield objects.
 */
#include "entities/proxy_objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/diagnostics.h"
#include "entities/entity_type.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "models/shape_occluder.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"

namespace proxy_objects {
namespace {

// Relaxed access is enough for this switch, since no other data is published through it.
std::atomic<bool> gProxyClasses{true};
// Stored with release and loaded with acquire, so a thread that sees the maker also sees what was
// written before it was installed.
std::atomic<ProxyStaticObjectMaker> gStaticObjectMaker{nullptr};

// A slot point within this (squared) of the item takes a record of its own.
constexpr float kSlotReach2 = 0.04f;

// The level's vertices, locked while the holder lives.
class LockedLevel {
 public:
  // A null level leaves both flags false: Get() then returns null and the destructor unlocks
  // nothing.
  explicit LockedLevel(Shape* level) : level_(level) {
    if (level_ == nullptr) return;
    locked_ = level_->LockGeometry();
    loaded_ = level_->IsGeometryLoaded() || level_->LoadGeometry(nullptr);
  }
  ~LockedLevel() {
    if (locked_) level_->UnlockGeometry();
  }
  // A copy would unlock the same level a second time.
  LockedLevel(const LockedLevel&) = delete;
  LockedLevel& operator=(const LockedLevel&) = delete;
  Shape* Get() const { return loaded_ ? level_ : nullptr; }

 private:
  Shape* level_;
  bool locked_ = false;
  bool loaded_ = false;
};

// The proxy's model name with the model bank's default extension.
std::string ProxyModelFile(const RString& name) {
  std::string file = name.CStr() != nullptr ? name.CStr() : "";
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  // A dot counts as an extension only after the last separator: "a.b\box" becomes "a.b\box.p3d",
  // while "a\box.p3d" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".p3d";
  return file;
}

// An object of the proxy's class, or its model as a static object.
Ref<Object> MakeProxyObject(const ProxyObject& proxy, VehicleTypeBank* bank) {
  // A class that yields no object is not an error here; control falls through to the static maker.
  if (ProxyClassesEnabled()) {
    if (Object* const made = NewProxyObject(ProxyClassName(proxy.name.CStr()).c_str(), bank)) return Ref<Object>(made);
  }
  const ProxyStaticObjectMaker maker = gStaticObjectMaker.load(std::memory_order_acquire);
  if (maker == nullptr) return {};
  // A model the bank cannot read has no level.
  const Ref<LODShape> shape(GShapeBank().New(ProxyModelFile(proxy.name).c_str(), 0));
  return shape != nullptr && shape->levelCount > 0 ? maker(shape.Get()) : Ref<Object>();
}

// Placed where the proxy says, told it was made, and left to its owner's
// damage.
void PrepareProxyObject(Object& object, const Matrix4& transform) {
  // Only the position is adjusted. With an unrotated proxy at (1, 0, 0) and a bounding centre of
  // (0, 0.5, 0) the object lands at (1, 0.5, 0).
  Matrix4 placed = transform;
  // The model is kept about its bounding centre: the centre goes where
  // the proxy's origin maps it.
  if (const LODShape* const shape = object.GetShape()) placed.position = transform.TransformPoint(shape->boundingCenter);
  object.SetTransform(placed);
  // Sent after SetTransform, so a handler already finds the object in its place.
  if ((object.EffectiveEventMask() & zrn::EntityEvents::kInit) != 0) {
    object.SendEvent(&object, zrn::EntityEvents::kInit, 0);
  }
  object.MakeIndestructible();
}

// Without an object the record keeps the proxy's name, id and selection
// only.
ProxyObjectTyped ProxyRecordOf(const Ref<ProxyObject>& proxy, const Ref<Object>& object, int32_t slot) {
  ProxyObjectTyped record;
  record.definition = proxy;
  record.name = proxy->name;
  record.id = proxy->id;
  record.selection = proxy->selection;
  if (object == nullptr) return record;
  record.object = object;
  record.slot = slot;
  // An object whose type is not an EntityType keeps the record's defaults: kind 0, first slot -1
  // and slot count 0.
  if (const auto* const type = dynamic_cast<const EntityType*>(object->GetType())) {
    record.kind = type->VariantCode();
    record.typeSlotCount = type->GetInventorySlotCount();
    record.typeSlot = record.typeSlotCount > 0 ? type->GetInventorySlot(0) : -1;
  }
  // Has to be read after PrepareProxyObject, or the record would hold the transform from before
  // the placing.
  record.transform = object->GetVisualState().Transform();
  record.bone = proxy->bone;
  record.extraIndex = proxy->section;
  return record;
}

// How deep proxies' objects are being made on this thread.
class ProxyNesting {
 public:
  // The count rises before TooDeep() is asked, so depths 1 to 16 pass and the 17th is refused. The
  // destructor lowers it on each way out, the refusal included.
  ProxyNesting() { ++depth_; }
  ~ProxyNesting() { --depth_; }
  ProxyNesting(const ProxyNesting&) = delete;
  ProxyNesting& operator=(const ProxyNesting&) = delete;
  bool TooDeep() const { return depth_ > ProxyRecords::kMaxNesting; }

 private:
  static thread_local int32_t depth_;
};
thread_local int32_t ProxyNesting::depth_ = 0;

// The nearest of the item's slots whose point the owner's model has,
// within reach of the item's position; -1 for none.
int32_t SlotAtItem(const LODShape& owner, const Object& item) {
  const auto* const type = dynamic_cast<const EntityType*>(item.GetType());
  // With fewer than two slots there is no choice to make, so the item gets no slot record.
  if (type == nullptr || type->GetInventorySlotCount() < 2) return -1;
  const Vector3 at = item.GetVisualState().Transform().position;
  int32_t best = -1;
  float nearest = 0;
  for (int32_t i = 0; i < type->GetInventorySlotCount(); ++i) {
    const int32_t slot = type->GetInventorySlot(i);
    const char* const name = CurrentInventorySlots().SlotName(slot);
    if (name == nullptr || name[0] == 0) continue;
    const SpecialLevelPoint point = FindNamedSelectionInSpecialLevels(owner, name);
    if (!point.found) continue;
    const Shape* const level = owner.LevelShape(point.level);
    if (level == nullptr || !level->HasData() || point.point >= level->Data()->positions.Size()) continue;
    const float distance = (level->Data()->positions[point.point] - at).SquaredSize();
    // The first usable slot is taken at whatever distance; the reach is tested only at the end. Of
    // two equally near slots the earlier in the type's list wins.
    if (best < 0 || distance < nearest) {
      best = slot;
      nearest = distance;
    }
  }
  // The reach is 0.2 as a plain distance. Points 0.3 and 0.1 away give squares 0.09 and 0.01, so
  // the second is chosen and accepted; a lone point 0.25 away gives 0.0625 and is rejected.
  return best >= 0 && nearest < kSlotReach2 ? best : -1;
}

// The model's average half extent, compared by its square.
float ModelSize(const Object* object) {
  const LODShape* const shape = object != nullptr ? object->GetShape() : nullptr;
  // Below any square, so records without an object or model sort behind all the others.
  if (shape == nullptr) return -1;
  const Vector3 extent = shape->minMax[1] - shape->minMax[0];
  // Dividing the summed full extents by 6 averages three axes and halves them: a 2 by 4 by 6 box
  // gives 2, returned as 4.
  const float size = (extent.x + extent.y + extent.z) / 6;
  return size * size;
}

// Flags records whose placed bounding box fits whole inside a single occluder; two occluders that
// cover it only together do not count. Records with a bone are skipped, and flagged ones stay in
// the list.
void MarkHidden(const LODShape& owner, std::vector<ProxyObjectTyped>& records) {
  if (owner.proxyOccluders.Empty()) return;
  for (ProxyObjectTyped& record : records) {
    if (record.bone != -1 || record.object == nullptr || record.object->GetShape() == nullptr) continue;
    const LODShape& shape = *record.object->GetShape();
    const Matrix4 transform = record.object->GetVisualState().Transform();
    // Starts inverted, so the first corner replaces both limits on each axis.
    Vector3 low(1e10f, 1e10f, 1e10f);
    Vector3 high(-1e10f, -1e10f, -1e10f);
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of the corner number pick the low or high side per axis: corner 5 is high
      // x, low y, high z. All eight are needed, because after a rotation any of them can be the
      // outermost.
      const Vector3 local((corner & 1) != 0 ? shape.minMax[1].x : shape.minMax[0].x,
                          (corner & 2) != 0 ? shape.minMax[1].y : shape.minMax[0].y,
                          (corner & 4) != 0 ? shape.minMax[1].z : shape.minMax[0].z);
      const Vector3 placed = transform.TransformPoint(local);
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], placed[axis]);
        high[axis] = std::max(high[axis], placed[axis]);
      }
    }
    for (const Ref<ShapeOccluder>& occluder : owner.proxyOccluders) {
      if (occluder == nullptr || occluder->Type() != 1) continue;
      bool inside = true;
      for (int axis = 0; axis < 3 && inside; ++axis) {
        inside = low[axis] >= occluder->min[axis] && high[axis] <= occluder->max[axis];
      }
      if (inside) {
        record.hidden = true;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace proxy_objects

bool ProxyClassesEnabled() { return proxy_objects::gProxyClasses.load(std::memory_order_relaxed); }
void SetProxyClassesEnabled(bool on) { proxy_objects::gProxyClasses.store(on, std::memory_order_relaxed); }

void InstallProxyStaticObjectMaker(ProxyStaticObjectMaker maker) {
  proxy_objects::gStaticObjectMaker.store(maker, std::memory_order_release);
}

void ProxyRecords::Init(const LODShape* model) {
  // Without a model the existing lists are left alone rather than emptied.
  if (model == nullptr) return;
  levels_.clear();
  // A negative count would become a huge size in the cast, hence the clamp to 0.
  levels_.resize(static_cast<size_t>(std::max<int32_t>(model->levelCount, 0)));
}

void ProxyRecords::ClearAll() {
  // Empties the lists but keeps their number, so LevelCount() does not change.
  for (std::vector<ProxyObjectTyped>& level : levels_) level.clear();
}

void ProxyRecords::ClearLevel(int32_t level) {
  if (level >= 0 && level < LevelCount()) levels_[static_cast<size_t>(level)].clear();
}

int32_t ProxyRecords::Count(int32_t level) const {
  return level >= 0 && level < LevelCount() ? static_cast<int32_t>(levels_[static_cast<size_t>(level)].size()) : 0;
}

const ProxyObjectTyped& ProxyRecords::Get(int32_t level, int32_t index) const {
  // Unchecked: the caller keeps level below LevelCount() and index below Count(level).
  return levels_[static_cast<size_t>(level)][static_cast<size_t>(index)];
}

std::vector<ProxyObjectTyped>& ProxyRecords::Level(int32_t level) {
  // Growing can move the lists, so a reference returned earlier is good only until the next
  // growth. The level must not be negative.
  if (level >= LevelCount()) levels_.resize(static_cast<size_t>(level) + 1);
  return levels_[static_cast<size_t>(level)];
}

std::string ProxyClassName(const char* proxyModel) {
  const char* const name = proxyModel != nullptr ? proxyModel : "";
  // The extension, if there is one, stays: "a\b.p3d" gives "Proxyb.p3d".
  const char* const slash = std::strrchr(name, '\\');
  return std::string("Proxy") + (slash != nullptr ? slash + 1 : name);
}

SpecialLevelPoint FindNamedSelectionInSpecialLevels(const LODShape& model, const char* name) {
  for (const int32_t level : {static_cast<int32_t>(model.memoryLevel), static_cast<int32_t>(model.geometryLevel),
                              static_cast<int32_t>(model.fireGeometryLevel),
                              static_cast<int32_t>(model.landContactLevel),
                              static_cast<int32_t>(model.hitpointsLevel)}) {
    // A negative index means the model lacks that special level.
    if (level < 0) continue;
    const Shape* const shape = model.LevelShape(level);
    if (shape == nullptr || shape->FindNamedSel(name) < 0) continue;
    const int32_t point = shape->PointIndex(name);
    // A selection that exists but has no point does not end the search; the next level is tried.
    if (point >= 0) return SpecialLevelPoint{point, level, true};
  }
  return {};
}

bool CreateProxyObjects(ProxyRecords& records, LODShape& model, int32_t level, bool sort, VehicleTypeBank* bank) {
  using namespace proxy_objects;
  if (level < 0 || level >= model.levelCount) return false;
  const ProxyNesting nesting;
  if (nesting.TooDeep()) {
    LstF("%s: proxies nested deeper than %d, level %d makes none", model.name.CStr(), ProxyRecords::kMaxNesting,
         level);
    records.ClearLevel(level);
    return false;
  }
  // Held until the function returns, because the loop reads the level's proxy list throughout.
  const LockedLevel locked(model.LevelShape(level));
  Shape* const shape = locked.Get();
  if (shape == nullptr) return false;
  std::vector<ProxyObjectTyped>& list = records.Level(level);
  list.clear();
  const int32_t definitions = shape->proxies.Size();
  const int32_t kept = std::min(definitions, ProxyRecords::kMaxPerLevel);
  if (definitions > kept) {
    LstF("%s: level %d has %d proxies, those past %d are not made", model.name.CStr(), level, definitions, kept);
  }
  // Record i belongs to definition i until the sort, and a null definition leaves a default record
  // in its place. Slot records follow behind: with three definitions and one slot match the extra
  // record has index 3.
  list.resize(static_cast<size_t>(kept));
  for (int32_t i = 0; i < kept; ++i) {
    // A counted reference of its own keeps the definition alive while other models load.
    const Ref<ProxyObject> proxy = shape->proxies[i];
    if (proxy == nullptr) continue;
    // Making an object can load other models and make their proxies: the
    // record is filled apart and stored after.
    const Ref<Object> object = MakeProxyObject(*proxy, bank);
    if (object == nullptr) {
      LstF("Cannot create proxy object %s", proxy->name.CStr());
      list[static_cast<size_t>(i)] = ProxyRecordOf(proxy, nullptr, -1);
      continue;
    }
    PrepareProxyObject(*object, proxy->transform);
    list[static_cast<size_t>(i)] = ProxyRecordOf(proxy, object, -1);
    const int32_t slot = SlotAtItem(model, *object);
    // Slot records count towards the limit too, so a list already holding 4096 gets none.
    if (slot < 0 || static_cast<int32_t>(list.size()) >= ProxyRecords::kMaxPerLevel) continue;
    // The slot record needs a separate object, and only the proxy's class may supply it; there is
    // no static fallback.
    const Ref<Object> second(NewProxyObject(ProxyClassName(proxy->name.CStr()).c_str(), bank));
    if (second == nullptr) continue;
    PrepareProxyObject(*second, proxy->transform);
    list.push_back(ProxyRecordOf(proxy, second, slot));
  }
  if (sort) {
    MarkHidden(model, list);
    // Models of equal size are grouped by address, which puts records sharing a model side by
    // side. std::less is used because plain < on unrelated pointers has no guaranteed order. The
    // stable sort keeps records of one model in their earlier order.
    std::stable_sort(list.begin(), list.end(), [](const ProxyObjectTyped& a, const ProxyObjectTyped& b) {
      const float sizeA = ModelSize(a.object.Get());
      const float sizeB = ModelSize(b.object.Get());
      if (sizeA != sizeB) return sizeA > sizeB;
      const LODShape* const modelA = a.object != nullptr ? a.object->GetShape() : nullptr;
      const LODShape* const modelB = b.object != nullptr ? b.object->GetShape() : nullptr;
      return std::less<const LODShape*>()(modelA, modelB);
    });
  }
  return true;
}
