// The animated instance's record: its masks, matrices, weights, slots and
// the enabled-slot mask. Records come from saves and, for scripted
// entities, from the network, so a record is read whole into a staging
// copy and applied only once every field passed its checks.

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "resources/meshes/mesh_instance.h"
#include "resources/resource_manager.h"
#include "src/system/serialize_adapters.h"

namespace zrn {
namespace mesh_instance_record {

// Integer division: the shared bone count has to be a multiple of 32, or the bits past the last
// whole word would go unwritten.
constexpr uint32_t kMaskWords = kSharedBoneCount / 32;

// Word 0 holds bones 0 … 31, lowest bit first, so bone 35 is bit 3 of word 1. ReadMask relies on
// the same layout.
void WriteMask(SerializeOutputAdapter& out, const BoneMask& mask) {
  for (uint32_t word = 0; word < kMaskWords; ++word) {
    uint32_t bits = 0;
    for (uint32_t bit = 0; bit < 32; ++bit)
      if (mask.test(word * 32 + bit)) bits |= 1u << bit;
    out.WriteInt(static_cast<int32_t>(bits));
  }
}

// Does not check for a read error itself; the caller asks ReadError before it trusts the bits.
BoneMask ReadMask(SerializeInputAdapter& in) {
  BoneMask mask;
  for (uint32_t word = 0; word < kMaskWords; ++word) {
    const auto bits = static_cast<uint32_t>(in.ReadInt());
    for (uint32_t bit = 0; bit < 32; ++bit)
      if ((bits & (1u << bit)) != 0) mask.set(word * 32 + bit);
  }
  return mask;
}

// The three orientation columns come first and the position last, the order ReadMatrix takes them
// in.
void WriteMatrix(SerializeOutputAdapter& out, const Matrix4& matrix) {
  SerializeMatrix value;
  for (int axis = 0; axis < 3; ++axis) value[axis] = matrix.orientation.Column(axis);
  value[3] = matrix.position;
  out.WriteMatrix(value);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gives no value when a component is NaN or infinite. A failed read is a separate matter, so
// callers test ReadError as well.
std::optional<Matrix4> ReadMatrix(SerializeInputAdapter& in) {
  SerializeMatrix value;
  in.ReadMatrix(value);
  Matrix4 matrix;
  for (int axis = 0; axis < 4; ++axis)
    if (!Finite(value[axis])) return std::nullopt;
  for (int axis = 0; axis < 3; ++axis) matrix.orientation.SetColumn(axis, value[axis]);
  matrix.position = value[3];
  return matrix;
}

// Holds one slot's fields until the whole record has passed. The counted reference keeps the
// clip's resource while staged, and a refused record drops it with the vector.
struct StagedSlot {
  uint32_t index = 0;
  float blendTime = 0;
  BoneMask mask;
  CountedRef<ResourceObject> animation;
  const AnimationClipView* clip = nullptr;
  std::vector<int32_t> eventIds;
  float time = 0;
  float speed = 0;
  uint32_t flags = 0;
};

// The clip of a record's animation name, through the resource manager;
// none for the empty name, a name that does not load and any resource
// that is not a clip.
CountedRef<ResourceObject> FindAnimation(const char* name, const AnimationClipView*& clip) {
  // Cleared first, so that each early return below leaves the caller with a null clip to match the
  // empty reference.
  clip = nullptr;
  IResourceManager* const manager = CurrentResourceManager();
  if (name == nullptr || name[0] == '\0' || manager == nullptr) return {};
  // Adopt takes over the reference GetObject hands out; if the resource proves to be no clip, it
  // is dropped again on return.
  auto found = CountedRef<ResourceObject>::Adopt(manager->GetObject(std::string_view(name), 0));
  if (!found) return {};
  clip = GetAnimationLink().ClipView(found.Get());
  if (clip == nullptr) return {};
  return found;
}

}  // namespace mesh_instance_record

// Neither the bone count nor the weight count is written. The reader uses its own instance's
// counts, so the record fits only an instance with the same number of both.
void MeshObjectAnimatedInstance::SerializeInstance(SerializeOutputAdapter& out) const {
  using namespace mesh_instance_record;
  WriteMask(out, extraMask);
  WriteMask(out, fullExtraMask);
  WriteMask(out, fixedMask);
  for (uint32_t bone = 0; bone < boneCount_; ++bone) {
    // One extra matrix goes out for each bone in extraMask, identity when none are allocated,
    // because the reader decides from the mask alone whether a matrix follows here.
    if (extraMask.test(bone)) WriteMatrix(out, extraMatrices_.empty() ? kIdentityMatrix4 : extraMatrices_[bone]);
    WriteMatrix(out, matrices_[bone]);
  }
  for (const float weight : weights_) out.WriteFloat(weight);
  // Counts only the slots made so far; the loop below must skip the same null slots, or the count
  // and the entries would disagree.
  int32_t made = 0;
  for (const std::unique_ptr<BumpAnimSlot>& slot : slots_) made += slot != nullptr;
  out.WriteInt(made);
  for (uint32_t index = 0; index < kBumpAnimSlotCount; ++index) {
    const BumpAnimSlot* const slot = slots_[index].get();
    if (slot == nullptr) continue;
    out.WriteInt(static_cast<int32_t>(index));
    out.WriteFloat(slot->blendTime);
    WriteMask(out, slot->boneMask);
    const ResourceObject* const animation = slot->Animation();
    const char* const name = animation != nullptr ? animation->Name().Name() : nullptr;
    // An empty slot or an unnamed animation is written as the empty name, which FindAnimation
    // turns back into no clip.
    out.WriteString(name != nullptr ? name : "");
    out.WriteInt(static_cast<int32_t>(slot->eventIds.size()));
    for (const int32_t id : slot->eventIds) out.WriteInt(id);
    out.WriteFloat(slot->time);
    out.WriteFloat(slot->speed);
    out.WriteInt(static_cast<int32_t>(slot->flags));
  }
  out.WriteInt(static_cast<int32_t>(enabledSlots));
}

bool MeshObjectAnimatedInstance::DeserializeInstance(SerializeInputAdapter& in) {
  using namespace mesh_instance_record;
  const BoneMask extra = ReadMask(in);
  const BoneMask fullExtra = ReadMask(in);
  const BoneMask fixed = ReadMask(in);
  // The extra mask decides how many matrices follow, so a failed read must stop here.
  if (in.ReadError()) return false;
  std::vector<Matrix4> extraMatrices;
  std::vector<Matrix4> matrices(boneCount_);
  for (uint32_t bone = 0; bone < boneCount_; ++bone) {
    if (extra.test(bone)) {
      // Made at the first bone that needs it. Bones outside the mask then hold identity, and a
      // record without extra matrices leaves the vector empty.
      if (extraMatrices.empty()) extraMatrices.assign(boneCount_, kIdentityMatrix4);
      const std::optional<Matrix4> read = ReadMatrix(in);
      if (!read || in.ReadError()) return false;
      extraMatrices[bone] = *read;
    }
    const std::optional<Matrix4> read = ReadMatrix(in);
    if (!read || in.ReadError()) return false;
    matrices[bone] = *read;
  }
  // Sized by the weights the instance already has, not by anything in the record.
  std::vector<float> weights(weights_.size());
  for (float& weight : weights) {
    weight = in.ReadFloat();
    if (in.ReadError() || !std::isfinite(weight)) return false;
  }
  const int32_t slotCount = in.ReadInt();
  // Checked before the count sizes the vector below, so that a negative or huge number never
  // becomes an allocation.
  if (in.ReadError() || slotCount < 0 || slotCount > static_cast<int32_t>(kBumpAnimSlotCount)) return false;
  std::vector<StagedSlot> staged(static_cast<size_t>(slotCount));
  for (StagedSlot& slot : staged) {
    const int32_t index = in.ReadInt();
    slot.blendTime = in.ReadFloat();
    slot.mask = ReadMask(in);
    const char* const name = in.ReadString();
    if (in.ReadError() || index < 0 || index >= static_cast<int32_t>(kBumpAnimSlotCount) ||
        !std::isfinite(slot.blendTime))
      return false;
    slot.index = static_cast<uint32_t>(index);
    slot.animation = FindAnimation(name, slot.clip);
    const int32_t eventCount = in.ReadInt();
    // Without a clip the limit is 0. A clip with 3 events accepts counts 0 … 3, while a name that
    // does not load is accepted only with a count of 0; otherwise the whole record is refused.
    const int32_t clipEvents = slot.clip != nullptr ? slot.clip->EventCount() : 0;
    if (in.ReadError() || eventCount < 0 || eventCount > static_cast<int32_t>(BumpAnimSlot::kMaxEvents) ||
        eventCount > clipEvents)
      return false;
    slot.eventIds.resize(static_cast<size_t>(eventCount));
    for (int32_t& id : slot.eventIds) id = in.ReadInt();
    slot.time = in.ReadFloat();
    slot.speed = in.ReadFloat();
    slot.flags = static_cast<uint32_t>(in.ReadInt());
    if (in.ReadError() || !std::isfinite(slot.time) || !std::isfinite(slot.speed)) return false;
  }
  const auto enabled = static_cast<uint32_t>(in.ReadInt());
  if (in.ReadError()) return false;

  // No check follows from here on, so the instance changes only after the last field was read
  // without error.
  extraMask = extra;
  fullExtraMask = fullExtra;
  fixedMask = fixed;
  // A record without extra matrices leaves the instance's present ones in place.
  if (!extraMatrices.empty()) {
    extraMatrices_ = std::move(extraMatrices);
  }
  matrices_ = std::move(matrices);
  weights_ = std::move(weights);
  for (StagedSlot& read : staged) {
    // The index was checked to be below 8, so this makes or finds a slot and is not null. If two
    // entries name the same index, the later one wins.
    BumpAnimSlot* const slot = GetAnimSlot(read.index);
    slot->blendTime = read.blendTime;
    slot->boneMask = read.mask;
    // Reference and clip pointer change together: the slot must hold the resource that its clip
    // view came from.
    slot->animation_ = std::move(read.animation);
    slot->clip_ = read.clip;
    slot->eventIds = std::move(read.eventIds);
    // The hints kept so far belong to the former clip, so each bone gets a fresh entry.
    slot->keyCache.assign(boneCount_, AnimationKeyHint{0xFFFF, 0xFFFF});
    slot->time = read.time;
    slot->speed = read.speed;
    slot->flags = read.flags;
  }
  enabledSlots = enabled;
  return true;
}

// The component's record must come first, since Deserialize reads the two in this order.
void MeshObjectAnimatedInstance::Serialize(SerializeOutputAdapter& out) const {
  VObjectComponent::Serialize(out);
  SerializeInstance(out);
}

// When the component's record fails, the instance's part is not read at all.
bool MeshObjectAnimatedInstance::Deserialize(SerializeInputAdapter& in) {
  return VObjectComponent::Deserialize(in) && DeserializeInstance(in);
}

}  // namespace zrn
