/*
 * Ties shared visual objects to the components that show them, through counted sets of resolved
 * materials. An object keeps a table of material sets and an intrusive list of its components;
 * SetComponentData looks up an equal set in that table or adds one, then selects it and folds the
 * material flags into the component's render flags. Two counts run side by side: references keep a
 * material set alive, while uses follow the visible components and tell the materials when they
 * are needed. A component holds a reference to its object, so the object and its list head outlive
 * the component. Reload tells the components before the old content goes and again after the new
 * content is in.
 */
#include "resources/vobject.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/math/matrix4.h"
#include "resources/resource_names.h"
#include "src/base_world/light.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/system/engine_log.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"

namespace zrn {
namespace vobject_parts {

constexpr float kHuge = std::numeric_limits<float>::max();

// Inverted on purpose of growing: min starts at the largest float and max at the smallest, so the
// first point added becomes both corners. With x = 5, min(kHuge, 5) and max(-kHuge, 5) both give
// 5.
Aabb EmptyBox() { return Aabb{Vector3(kHuge, kHuge, kHuge), Vector3(-kHuge, -kHuge, -kHuge)}; }

Bounds ToBounds(const Aabb& box) {
  Bounds bounds;
  bounds.mins[0] = box.min.x;
  bounds.mins[1] = box.min.y;
  bounds.mins[2] = box.min.z;
  bounds.maxs[0] = box.max.x;
  bounds.maxs[1] = box.max.y;
  bounds.maxs[2] = box.max.z;
  return bounds;
}

Aabb ToAabb(const Bounds& bounds) {
  return Aabb{Vector3(bounds.mins[0], bounds.mins[1], bounds.mins[2]),
              Vector3(bounds.maxs[0], bounds.maxs[1], bounds.maxs[2])};
}

}  // namespace vobject_parts

// ---- material assignments --------------------------------------------------------

bool SameMaterialName(const ResourceName& a, const ResourceName& b) {
  // Equal pointers cover two null names, which count as the same; a null name and a set one
  // differ.
  if (a.Get() == b.Get()) return true;
  return !a.IsNull() && !b.IsNull() && a.Id() == b.Id();
}

// The request flags are part of the key: the same name with flags 0 and 1 takes two entries. New
// entries go to the end, so indices handed out earlier keep their meaning.
int32_t MaterialAssignList::FindOrAdd(const ResourceName& name, uint32_t requestFlags) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].requestFlags == requestFlags && SameMaterialName(entries_[i].name, name))
      return static_cast<int32_t>(i);
  entries_.push_back(MaterialAssignment{name, requestFlags});
  return static_cast<int32_t>(entries_.size() - 1);
}

// Changes names in place and keeps flags and positions. It does not merge: replacing a by b in {a,
// 0}, {b, 0} leaves two equal entries, of which FindOrAdd then returns the first.
bool MaterialAssignList::Replace(const ResourceName& from, const ResourceName& to) {
  bool replaced = false;
  for (MaterialAssignment& entry : entries_) {
    if (!SameMaterialName(entry.name, from)) continue;
    entry.name = to;
    replaced = true;
  }
  return replaced;
}

// Order matters: the same assignments in another order are a different list, because positions are
// material indices.
bool MaterialAssignList::operator==(const MaterialAssignList& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].requestFlags != other.entries_[i].requestFlags) return false;
    if (!SameMaterialName(entries_[i].name, other.entries_[i].name)) return false;
  }
  return true;
}

// ---- component data ------------------------------------------------------------------

int32_t VObjectComponentData::Release() {
  // The count is copied to a local because the object may be gone by the time it is returned.
  const int32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

VObjectComponentData::~VObjectComponentData() {
  if (uses_ > 0)
    for (const CountedRef<MaterialHandle>& material : materials_) material->ReleaseUse();
  // Blanks the table slot so that the owner keeps no dangling pointer. The slot is cleared only if
  // it still holds this object; data detached by ReleaseComponentData has no owner and skips this.
  if (owner_ != nullptr && index_ >= 0 && static_cast<size_t>(index_) < owner_->componentData_.size() &&
      owner_->componentData_[static_cast<size_t>(index_)] == this)
    owner_->componentData_[static_cast<size_t>(index_)] = nullptr;
}

// Builds materials_ parallel to assignments_, so index i means the same in both. It does not
// adjust uses, so it belongs before the first BeginUse, as in SetComponentData. A missing material
// gets a placeholder and the result is still true.
bool VObjectComponentData::ResolveMaterials(const char* objectName) {
  const MaterialLink& link = GetMaterialLink();
  materials_.clear();
  materials_.reserve(assignments_.Count());
  for (size_t i = 0; i < assignments_.Count(); ++i) {
    const MaterialAssignment& entry = assignments_[i];
    const char* const name = entry.name.Name() != nullptr ? entry.name.Name() : "";
    CountedRef<MaterialHandle> material = link.FindMaterial(name, entry.requestFlags);
    if (!material) {
      // The error is logged when this call made the placeholder; a miss that finds one already
      // made is just counted, which keeps repeated misses out of the log.
      bool made = false;
      material = link.PlaceholderMaterial(name, entry.requestFlags, made);
      if (made)
        EngineLog(kLogError, kMaterialLogChannel, "Object %s cannot find material %s",
                  objectName != nullptr ? objectName : "", name);
      else
        CountUnloggedMaterialMiss();
    }
    materials_.push_back(std::move(material));
  }
  return true;
}

// Materials are acquired on the step from 0 to 1 only. Two visible components sharing this data
// bring uses_ to 2, yet each material holds one use from it, given back when EndUse reaches 0.
int32_t VObjectComponentData::BeginUse() {
  if (uses_ == 0)
    for (const CountedRef<MaterialHandle>& material : materials_)
      if (material) material->AcquireUse();
  return ++uses_;
}

int32_t VObjectComponentData::EndUse() {
  // An unmatched call stays at 0 instead of wrapping the count.
  if (uses_ == 0) return 0;
  if (--uses_ == 0)
    for (const CountedRef<MaterialHandle>& material : materials_)
      if (material) material->ReleaseUse();
  return uses_;
}

// ---- VObject -------------------------------------------------------------------------

const TypeInfo VObject::kTypeInfo{"VObject"};

VObject::VObject() : box_(vobject_parts::EmptyBox()) {}

VObject::~VObject() { ReleaseComponentData(); }

void VObject::Reset() {
  box_ = Aabb{};
  lodReferenceSize_ = 0;
  boundingRadius_ = 0;
  extraSize_ = 0;
  renderOrder_ = kNoRenderOrder;
}

// A null stream means the file named by the object itself. On failure the old content is already
// gone and the components have had OnObjectUnloading without a matching OnObjectLoaded. Both loops
// read next_ after the callback, so a callback must not destroy its component.
bool VObject::Reload(CInputStream* stream) {
  for (VObjectComponent* component = components_; component != nullptr; component = component->next_)
    component->OnObjectUnloading();
  Unload();
  Reset();
  bool loaded = false;
  if (stream != nullptr) {
    loaded = LoadFromStream(*stream);
  } else {
    CFileInputStream file(Name().Name() != nullptr ? Name().Name() : "");
    loaded = file.IsOpen() && LoadFromStream(file);
  }
  if (!loaded) return false;
  for (VObjectComponent* component = components_; component != nullptr; component = component->next_)
    component->OnObjectLoaded();
  return true;
}

// The table takes its own reference; the caller keeps the one it had. The first empty slot is
// reused, so existing indices stay put: {A, null, C} takes the new data at 1, {A, C} at 2.
int32_t VObject::AddComponentData(VObjectComponentData& data) {
  data.AddRef();
  data.owner_ = this;
  size_t index = 0;
  while (index < componentData_.size() && componentData_[index] != nullptr) ++index;
  if (index == componentData_.size())
    componentData_.push_back(&data);
  else
    componentData_[index] = &data;
  data.index_ = static_cast<int32_t>(index);
  return data.index_;
}

void VObject::ReleaseComponentData() {
  std::vector<VObjectComponentData*> entries;
  // The table is emptied before any Release, so destructors that run from here find no entries in
  // it.
  entries.swap(componentData_);
  for (VObjectComponentData* const data : entries) {
    if (data == nullptr) continue;
    // The components that still use it keep it, outside any table.
    data->owner_ = nullptr;
    data->index_ = -1;
    data->Release();
  }
}

// Names and component lists stay with their objects. Whole tables change sides, so each index_
// remains right and just owner_ must be set again, since the data's destructor uses it to find its
// slot. Components keep the data they had selected.
void VObject::SwapVisualFields(VObject& other) {
  std::swap(box_, other.box_);
  std::swap(lodReferenceSize_, other.lodReferenceSize_);
  std::swap(boundingRadius_, other.boundingRadius_);
  std::swap(extraSize_, other.extraSize_);
  std::swap(renderOrder_, other.renderOrder_);
  std::swap(levelCount_, other.levelCount_);
  std::swap(firstLoaded_, other.firstLoaded_);
  std::swap(lastLoaded_, other.lastLoaded_);
  componentData_.swap(other.componentData_);
  for (VObjectComponentData* const data : componentData_)
    if (data != nullptr) data->owner_ = this;
  for (VObjectComponentData* const data : other.componentData_)
    if (data != nullptr) data->owner_ = &other;
}

// Null stands for both an index past the end and an empty slot.
VObjectComponentData* VObject::ComponentData(size_t index) const {
  return index < componentData_.size() ? componentData_[index] : nullptr;
}

int32_t VObject::FindComponentData(const MaterialAssignList& assignments) const {
  for (size_t i = 0; i < componentData_.size(); ++i)
    if (componentData_[i] != nullptr && componentData_[i]->Assignments() == assignments)
      return static_cast<int32_t>(i);
  return -1;
}

// Entry 0 serves as the default set, here and in MaterialCount. The pointer refers into that entry
// and is good only while the entry lives.
const MaterialAssignList* VObject::GetDefaultAssignments() const {
  const VObjectComponentData* const first = ComponentData(0);
  return first != nullptr ? &first->Assignments() : nullptr;
}

uint32_t VObject::MaterialCount() const {
  const VObjectComponentData* const first = ComponentData(0);
  return first != nullptr ? static_cast<uint32_t>(first->Materials().size()) : 0;
}

const MaterialHandle* VObject::GetComponentMaterial(uint32_t data, uint32_t index) const {
  const VObjectComponentData* const entry = ComponentData(data);
  if (entry == nullptr || index >= entry->Materials().size()) return nullptr;
  return entry->Materials()[index].Get();
}

std::unique_ptr<VObjectComponent> VObject::CreateComponent(Entity& /*entity*/, const char* /*options*/) {
  return std::make_unique<VObjectComponent>(*this);
}

std::unique_ptr<VisualObject> VObject::CreateVisualObject(Entity& entity, const char* options) {
  return CreateComponent(entity, options);
}

// The base object has no animation: it reports no movement and returns 1. A non-null moves must
// have room for two rows of three floats.
int32_t VObject::UpdateAnim(VObjectComponent& /*component*/, float /*amount*/, float (*moves)[3]) {
  if (moves != nullptr)
    for (int i = 0; i < 2; ++i) moves[i][0] = moves[i][1] = moves[i][2] = 0;
  return 1;
}

// ---- VObjectComponent ------------------------------------------------------------------

const TypeInfo VObjectComponent::kTypeInfo{"VObjectComponent"};

VObjectComponent::VObjectComponent(VObject& object) : object_(CountedRef<VObject>::Share(&object)) {
  // Inserts at the front. back_ holds the address of whichever pointer leads to this component,
  // the list head or the previous next_, so the destructor unlinks either case with the same
  // assignment.
  next_ = object.components_;
  if (next_ != nullptr) next_->back_ = &next_;
  object.components_ = this;
  back_ = &object.components_;
}

VObjectComponent::~VObjectComponent() {
  ReleaseLights(0);
  if (data_ != nullptr) {
    // The use is given back before the reference, because Release may delete the data.
    if (IsVisible()) data_->EndUse();
    data_->Release();
    data_ = nullptr;
  }
  if (back_ != nullptr) *back_ = next_;
  if (next_ != nullptr) next_->back_ = back_;
}

// A negative index, an empty slot or one past the end selects nothing. An unchanged choice
// refreshes just the index and leaves both counts alone.
void VObjectComponent::SelectComponentData(int32_t index) {
  VObjectComponentData* const chosen = index >= 0 && object_ ? object_->ComponentData(static_cast<size_t>(index)) : nullptr;
  if (chosen == data_) {
    dataIndex_ = chosen != nullptr ? static_cast<uint16_t>(index) : kNoComponentData;
    return;
  }
  // The new data is taken before the old is let go, so a material in both sets does not lose its
  // last use in between and get acquired again.
  if (chosen != nullptr) {
    chosen->AddRef();
    if (IsVisible()) chosen->BeginUse();
  }
  if (data_ != nullptr) {
    if (IsVisible()) data_->EndUse();
    data_->Release();
  }
  data_ = chosen;
  dataIndex_ = chosen != nullptr ? static_cast<uint16_t>(index) : kNoComponentData;
}

int32_t VObjectComponent::SetComponentData(const MaterialAssignList& assignments) {
  if (!object_) return -1;
  int32_t index = object_->FindComponentData(assignments);
  // The index alone is not enough: after a reload or swap the same slot can hold other data, so
  // the pointer is compared too.
  if (index >= 0 && index == static_cast<int32_t>(dataIndex_) && object_->ComponentData(static_cast<size_t>(index)) == data_)
    return index;
  if (index < 0) {
    auto* const made = new VObjectComponentData();
    made->Assignments().Assign(assignments);
    made->ResolveMaterials(object_->Name().Name());
    index = object_->AddComponentData(*made);
    // Drops the creator's reference; the table's reference keeps the data alive for the selection
    // below.
    made->Release();
  }
  SelectComponentData(index);
  UpdateRenderFlags();
  return index;
}

void VObjectComponent::UpdateRenderFlags() {
  struct RenderBit {
    uint32_t material;
    uint32_t render;
  };
  static constexpr RenderBit kFromFlags[] = {{0x1, 0x80000},       {0x2, 0x100000},
                                             {0x400, 0x200000},    {0x200000, 0x2000000},
                                             {0x800000, 0x1000000}};
  static constexpr RenderBit kFromExtraFlags[] = {{0x40, 0x400000}, {0x10, 0x800000}};
  // Old bits are cleared first, since the loop can only add. The result is the union over all
  // materials: one with flags 0x1 and another with 0x400 give 0x80000 | 0x200000 = 0x280000.
  flags_ &= ~kMaterialRenderBits;
  if (!object_ || data_ == nullptr) return;
  const std::span<const CountedRef<MaterialHandle>> materials = data_->Materials();
  // MaterialCount comes from entry 0 and may differ from the selected set's size, so the smaller
  // bounds the loop.
  const size_t count = std::min<size_t>(object_->MaterialCount(), materials.size());
  for (size_t i = 0; i < count; ++i) {
    const MaterialHandle* const material = materials[i].Get();
    if (material == nullptr) continue;
    for (const RenderBit& bit : kFromFlags)
      if ((material->Flags() & bit.material) != 0) flags_ |= bit.render;
    for (const RenderBit& bit : kFromExtraFlags)
      if ((material->ExtraFlags() & bit.material) != 0) flags_ |= bit.render;
  }
}

int32_t VObjectComponent::Animate(float amount, int32_t /*flags*/, float (*moves)[3]) {
  if (!object_) {
    if (moves != nullptr)
      for (int i = 0; i < 2; ++i) moves[i][0] = moves[i][1] = moves[i][2] = 0;
    return 0;
  }
  return object_->UpdateAnim(*this, amount, moves);
}

Bounds VObjectComponent::LocalBounds() const {
  return vobject_parts::ToBounds(object_ ? object_->Box() : vobject_parts::EmptyBox());
}

Bounds VObjectComponent::WorldBounds(const Matrix4& transform) const {
  if (!object_) return vobject_parts::ToBounds(vobject_parts::EmptyBox());
  return vobject_parts::ToBounds(TransformAabb(transform, object_->Box()));
}

// Takes the world box back into local space, which can give a larger box than LocalBounds, as each
// step encloses a turned box. A cube of ±1 turned 45 degrees about z spans ±1.41 in x and y, and
// ±2 once turned back.
Bounds VObjectComponent::GetLocalBounds(const Matrix4& transform) const {
  if (!object_) return vobject_parts::ToBounds(vobject_parts::EmptyBox());
  Matrix4 inverse;
  inverse.SetInvertRotation(transform);
  return vobject_parts::ToBounds(TransformAabb(inverse, vobject_parts::ToAabb(WorldBounds(transform))));
}

const char* VObjectComponent::ResourceName() const {
  const char* const name = object_ ? object_->Name().Name() : nullptr;
  return name != nullptr ? name : "";
}

void VObjectComponent::SetVisible(bool visible) {
  // Repeated calls must stop here: each visible component accounts for exactly one use of its
  // data.
  if (visible == IsVisible()) return;
  if (visible) {
    flags_ |= kVisible;
    if (data_ != nullptr) data_->BeginUse();
  } else {
    flags_ &= ~kVisible;
    if (data_ != nullptr) data_->EndUse();
  }
}

void VObjectComponent::Serialize(SerializeOutputAdapter& out) const {
  out.WriteByte(settingA_);
  out.WriteByte(settingB_);
  out.WriteInt(static_cast<int32_t>(cameraMask_));
  out.WriteInt(static_cast<int32_t>(flags_));
}

// Reads in the order Serialize writes. Everything goes to locals first, so a failed read leaves
// the component unchanged.
bool VObjectComponent::Deserialize(SerializeInputAdapter& in) {
  const uint8_t settingA = in.ReadByte();
  const uint8_t settingB = in.ReadByte();
  const auto cameraMask = static_cast<uint32_t>(in.ReadInt());
  const auto flags = static_cast<uint32_t>(in.ReadInt());
  if (in.ReadError()) return false;
  settingA_ = settingA;
  settingB_ = settingB;
  cameraMask_ = cameraMask;
  // The use count follows the visible bit, so the bit goes through SetVisible.
  flags_ = (flags & ~kVisible) | (flags_ & kVisible);
  SetVisible((flags & kVisible) != 0);
  return true;
}

// The unique_ptr deletes each link at the end of its pass, after it has left both lists it is on:
// the component's and the light's. A nonzero mark also requests a refresh; the destructor passes
// 0.
void VObjectComponent::ReleaseLights(uint32_t mark) {
  while (lightLinks_ != nullptr) {
    const std::unique_ptr<LightLink> link(lightLinks_);
    link->UnlinkFromComponent();
    if (link->backOfLight != nullptr) *link->backOfLight = link->nextOfLight;
    if (link->nextOfLight != nullptr) link->nextOfLight->backOfLight = link->backOfLight;
  }
  if (mark != 0) flags_ |= kRefreshLights;
}

// ---- particle effect loads ------------------------------------------------------------

LoadParticleEffectVObject::LoadParticleEffectVObject(VObject& target,
                                                     std::unique_ptr<LoadParticleEffectResource> job)
    : LoadVObjectResource(target), target_(CountedRef<VObject>::Share(&target)), job_(std::move(job)) {}

// The reference in target_ ends here, so the object stays alive as long as its load does.
LoadParticleEffectVObject::~LoadParticleEffectVObject() = default;

// Without a job the load fails, Finish does nothing and DataSize is 0.
bool LoadParticleEffectVObject::DoLoad() { return job_ != nullptr && job_->DoLoad(); }

void LoadParticleEffectVObject::Finish() {
  if (job_ != nullptr) job_->Finish();
}

uint32_t LoadParticleEffectVObject::DataSize() const { return job_ != nullptr ? job_->DataSize() : 0; }

}  // namespace zrn
