/*
 * Holds the state of one placed mesh: decal lists per part, bounds, and for an animated mesh the
 * bone poses, matrices, weights and animation slots. SetAnim fills a slot, Skeleton::BumpAnim
 * later samples it into the local poses, and UpdateMatrices turns those into the matrices that
 * bone box bounds and skinned decals read. The matrices therefore lag behind the poses until
 * UpdateMatrices runs. BlendOutBones keeps the poses of the moment as the start of a cross-fade.
 */
#include "resources/meshes/mesh_instance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/zrn/module.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"

namespace zrn {
namespace mesh_instance {

constexpr float kHuge = std::numeric_limits<float>::max();

// Min lies above max, so growing it by a box gives just that box. An instance without a mesh
// answers this as its bounds, which callers must expect.
Aabb EmptyBox() { return Aabb{Vector3(kHuge, kHuge, kHuge), Vector3(-kHuge, -kHuge, -kHuge)}; }

Bounds ToBounds(const Aabb& box) {
  Bounds bounds;
  for (int i = 0; i < 3; ++i) {
    bounds.mins[i] = box.min[i];
    bounds.maxs[i] = box.max[i];
  }
  return bounds;
}

void Grow(Aabb& box, const Aabb& by) {
  for (int i = 0; i < 3; ++i) {
    box.min[i] = std::min(box.min[i], by.min[i]);
    box.max[i] = std::max(box.max[i], by.max[i]);
  }
}

Matrix4 PoseMatrix(const MeshBonePose& pose) {
  Matrix4 transform;
  transform.SetFromQuaternionAndPosition(pose.rotation, pose.position);
  return transform;
}

}  // namespace mesh_instance

// ---- the rigid instance ----------------------------------------------------------------------

const TypeInfo MeshObjectInstance::kTypeInfo{"MeshObjectInstance"};
const TypeInfo MeshObjectAnimatedInstance::kTypeInfo{"MeshObjectAnimatedInstance"};

MeshObjectInstance::MeshObjectInstance(MeshObject& mesh) : VObjectComponent(mesh) {}

MeshObjectInstance::~MeshObjectInstance() { ReleaseDecalLists(); }

MeshObject* MeshObjectInstance::Mesh() const {
  // Only meshes make these instances, so a bound instance's object is one.
  return static_cast<MeshObject*>(Object());
}

void MeshObjectInstance::SetVisible(bool on) {
  // The flag guards BeginUse, so repeated calls count one use. Without component data the flag
  // stays clear, and a later call can still begin the use.
  if (!on || IsVisible() || ComponentData() == nullptr) return;
  SetFlags(Flags() | kVisible);
  ComponentData()->BeginUse();
}

const void* MeshObjectInstance::GetRenderTexture() const {
  return widget_ != nullptr ? widget_->GetTexture() : nullptr;
}

DecalGroup* MeshObjectInstance::DecalList(uint32_t part) const {
  return part < decalListCount_ ? &decalLists_[part] : nullptr;
}

void MeshObjectInstance::MakeDecalLists(uint32_t parts) {
  // The first call fixes the number of lists. After a reload from 3 parts to 5, parts 3 and 4 have
  // none, and MeshObject::CreateDecal passes them over.
  if (decalLists_ != nullptr || parts == 0) return;
  decalLists_ = std::make_unique<DecalGroup[]>(parts);
  decalListCount_ = parts;
}

bool MeshObjectInstance::HasDecals() const {
  for (uint32_t i = 0; i < decalListCount_; ++i)
    if (decalLists_[i].Count() != 0) return true;
  return false;
}

void MeshObjectInstance::ReleaseDecalLists() {
  for (uint32_t i = 0; i < decalListCount_; ++i) MarkMeshDecalsDeleted(decalLists_[i]);
  decalLists_.reset();
  decalListCount_ = 0;
}

Bounds MeshObjectInstance::GetLocalBounds(uint32_t /*flags*/) const {
  const MeshObject* const mesh = Mesh();
  return mesh_instance::ToBounds(mesh != nullptr ? mesh->GetBoundBox() : mesh_instance::EmptyBox());
}

Bounds MeshObjectInstance::GetWorldBounds(const Matrix4& transform, uint32_t /*flags*/) const {
  const MeshObject* const mesh = Mesh();
  if (mesh == nullptr) return mesh_instance::ToBounds(mesh_instance::EmptyBox());
  const Aabb& box = mesh->GetBoundBox();
  // With this flag rotation and scale are ignored: the box is only moved.
  if ((Flags() & kBoundsFromPosition) != 0)
    return mesh_instance::ToBounds(Aabb{box.min + transform.position, box.max + transform.position});
  return mesh_instance::ToBounds(TransformAabb(transform, box));
}

// ---- the animated instance -------------------------------------------------------------------

MeshObjectAnimatedInstance::MeshObjectAnimatedInstance(MeshObject& mesh) : MeshObjectInstance(mesh) {
  // The poses start at the bind pose but the matrices at identity, so UpdateMatrices has to run
  // before they describe a mesh of several bones.
  boneCount_ = mesh.BoneCount();
  AllocateBones(boneCount_, false);
  for (uint32_t bone = 0; bone < boneCount_; ++bone) poses_[bone].pose = mesh.GetBindPose(bone);
  AllocateWeights(static_cast<uint32_t>(mesh.WeightNames().size()));
}

MeshObjectAnimatedInstance::~MeshObjectAnimatedInstance() = default;

void MeshObjectAnimatedInstance::AllocateBones(uint32_t count, bool withExtra) {
  poses_ = {};
  matrices_ = {};
  extraMatrices_ = {};
  if (count == 0) return;
  poses_.assign(count, MeshInstancePose{});
  matrices_.assign(count, kIdentityMatrix4);
  if (withExtra) extraMatrices_.assign(count, kIdentityMatrix4);
}

void MeshObjectAnimatedInstance::AllocateWeights(uint32_t count) { weights_.assign(count, 0.0f); }

// Walks the bone tree from bone 0 with its own stack, handing each bone its parent's finished
// matrix. An instance of one bone or none is left alone, and a bone the links do not reach keeps
// its former matrix.
void MeshObjectAnimatedInstance::UpdateMatrices() {
  const MeshObject* const mesh = Mesh();
  if (mesh == nullptr || boneCount_ <= 1 || mesh->BoneCount() < boneCount_ || matrices_.size() < boneCount_) return;
  struct Visit {
    int32_t bone;
    Matrix4 parent;
  };
  std::vector<Visit> pending{{0, kIdentityMatrix4}};
  // A bone is visited once; links that come back are cut.
  std::vector<bool> seen(boneCount_, false);
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    if (visit.bone < 0 || static_cast<uint32_t>(visit.bone) >= boneCount_) continue;
    const auto bone = static_cast<uint32_t>(visit.bone);
    if (seen[bone]) continue;
    seen[bone] = true;
    Matrix4& matrix = matrices_[bone];
    // A fixed bone keeps the matrix it has, yet its children are still built from it.
    if (!fixedMask.test(bone)) {
      const MeshBonePose& local = poses_[bone].pose;
      if (callback_ != nullptr && callbackMask.test(bone))
        callback_->ComputeBoneMatrix(*mesh, bone, matrix, local, visit.parent);
      else
        matrix = visit.parent * mesh_instance::PoseMatrix(local);
      if (extraMask.test(bone) && !extraMatrices_.empty()) {
        const Matrix4& extra = extraMatrices_[bone];
        // Without the full mask only the orientation is turned, and the bone stays at its joint.
        if (fullExtraMask.test(bone))
          matrix = matrix * extra;
        else
          matrix.orientation = Matrix33Multiply(matrix.orientation, extra.orientation);
      }
    }
    // The sibling shares the parent; the child hangs from this bone.
    pending.push_back({mesh->GetBoneNext(bone), visit.parent});
    // Pushed last, so the child is taken first; each entry holds its own copy of the parent
    // matrix.
    pending.push_back({mesh->GetBoneChild(bone), matrix});
  }
}

BumpAnimSlot* MeshObjectAnimatedInstance::GetAnimSlot(uint32_t index) {
  if (index >= kBumpAnimSlotCount) return nullptr;
  if (!slots_[index]) slots_[index] = std::make_unique<BumpAnimSlot>();
  return slots_[index].get();
}

// Starts a clip on a slot from time 0, also when the same animation is already there. A null
// animation empties the slot and leaves its key hints as they were. Event names are resolved to
// ids for the entity, in the order of the definition.
void MeshObjectAnimatedInstance::SetAnim(uint32_t index, const ResourceObject* animation,
                                         std::shared_ptr<const BumpAnimEventDefinition> events, float blendTime,
                                         const BoneMask& mask, float speed, uint32_t flags, Entity* entity) {
  BumpAnimSlot* const slot = GetAnimSlot(index);
  if (slot == nullptr) return;
  slot->eventIds.clear();
  if (slot->animation_.Get() != animation) {
    slot->animation_ = CountedRef<ResourceObject>::Share(const_cast<ResourceObject*>(animation));
    slot->clip_ = animation != nullptr ? GetAnimationLink().ClipView(animation) : nullptr;
  }
  slot->time = 0;
  slot->blendTime = blendTime;
  slot->events = std::move(events);
  slot->boneMask = mask;
  slot->flags = flags;
  if (animation != nullptr) {
    slot->speed = speed;
    slot->keyCache.assign(boneCount_, AnimationKeyHint{0xFFFF, 0xFFFF});
  }
  if (slot->events != nullptr) {
    // A definition's speed wins over the argument: with 30 passed and 15 defined, the slot runs at
    // 15 unless kKeepSpeed is set.
    if (slot->events->speed > 0 && (flags & BumpAnimSlot::kKeepSpeed) == 0) slot->speed = slot->events->speed;
    const size_t count = std::min<size_t>(slot->events->names.size(), BumpAnimSlot::kMaxEvents);
    // An id still at -1 after resolving is skipped by FireEvents.
    slot->eventIds.assign(count, -1);
    std::vector<std::string_view> names(slot->events->names.begin(),
                                        slot->events->names.begin() + static_cast<std::ptrdiff_t>(count));
    GetAnimationLink().ResolveEvents(entity, names, slot->eventIds);
  }
}

// Copies the current pose of each bone in the mask as the one to fade from. BumpAnim runs down the
// blend of the pose and leaves that of the fade, so their ratio is the part still to go.
void MeshObjectAnimatedInstance::BlendOutBones(const BoneMask& sharedMask, float time) {
  const MeshObject* const mesh = Mesh();
  if (mesh == nullptr) return;
  for (uint32_t bone = 0; bone < boneCount_; ++bone) {
    const int32_t shared = mesh->GetBoneSharedIndex(bone);
    if (shared < 0 || static_cast<uint32_t>(shared) >= kSharedBoneCount || !sharedMask.test(static_cast<size_t>(shared)))
      continue;
    if (time != 0) {
      // Made only when empty, so fades already running on other bones go on.
      if (fadePoses_.empty()) fadePoses_.assign(boneCount_, MeshInstancePose{});
      fadePoses_[bone].pose = poses_[bone].pose;
      fadePoses_[bone].blend = time;
      poses_[bone].blend = time;
    } else {
      poses_[bone].blend = 0;
    }
  }
}

void MeshObjectAnimatedInstance::SetAnimTime(Entity* entity, uint32_t index, float time) {
  // Looks at the slot directly, since GetAnimSlot would make one.
  BumpAnimSlot* const slot = index < kBumpAnimSlotCount ? slots_[index].get() : nullptr;
  if (slot == nullptr || slot->Clip() == nullptr || !std::isfinite(time)) return;
  const float clamped = std::clamp(time, 0.0f, static_cast<float>(std::max(slot->LastFrame(), 0)));
  if (clamped == slot->time) return;
  slot->time = clamped;
  if (slot->boneMask.any() && entity != nullptr) entity->MarkDirty(EntityFlags::kVisualDirty);
}

bool MeshObjectAnimatedInstance::BoneBoxBounds(Aabb& out) const {
  const MeshObject* const mesh = Mesh();
  const MeshLOD* const level = mesh != nullptr ? mesh->Level(0) : nullptr;
  if (level == nullptr || level->boneBoxes.empty()) return false;
  bool taken = false;
  for (const MeshBoneBox& box : level->boneBoxes) {
    if (box.material == -1 || box.bone >= matrices_.size()) continue;
    const Aabb placed = TransformAabb(matrices_[box.bone], box.box);
    // The result is written only when a box is taken, so a false answer leaves it untouched.
    if (!taken) {
      out = placed;
      taken = true;
    } else {
      mesh_instance::Grow(out, placed);
    }
  }
  return taken;
}

Bounds MeshObjectAnimatedInstance::GetLocalBounds(uint32_t flags) const {
  Aabb boxes;
  if ((flags & kBoundsFromBoneBoxes) != 0 && BoneBoxBounds(boxes)) return mesh_instance::ToBounds(boxes);
  return MeshObjectInstance::GetLocalBounds(flags);
}

Bounds MeshObjectAnimatedInstance::GetWorldBounds(const Matrix4& transform, uint32_t flags) const {
  Aabb boxes;
  const MeshObject* const mesh = Mesh();
  // Here the mesh box is joined with the bone boxes, while the local bounds take the bone boxes
  // alone; kBoundsFromPosition has no effect on this path.
  if (mesh != nullptr && (flags & kBoundsFromBoneBoxes) != 0 && BoneBoxBounds(boxes)) {
    Aabb grown = mesh->GetBoundBox();
    mesh_instance::Grow(grown, boxes);
    return mesh_instance::ToBounds(TransformAabb(transform, grown));
  }
  return MeshObjectInstance::GetWorldBounds(transform, flags);
}

// Frames count from 0, so a clip of 31 frames answers 30. A clip of no frames answers -1 like a
// missing one, hence the max with 0 where the result is used.
int32_t BumpAnimSlot::LastFrame() const { return clip_ != nullptr ? clip_->FrameCount() - 1 : -1; }

// ---- making instances ------------------------------------------------------------------------

std::unique_ptr<MeshObjectInstance> MakeMeshInstance(MeshObject& mesh) {
  // Weights alone are enough for the animated kind, even without bones.
  if (mesh.BoneCount() > 0 || !mesh.WeightNames().empty()) return std::make_unique<MeshObjectAnimatedInstance>(mesh);
  return std::make_unique<MeshObjectInstance>(mesh);
}

const ItemFactory& MeshInstanceFactory() { return ComponentFactoryT<MeshObjectInstance>::Instance(); }

}  // namespace zrn
