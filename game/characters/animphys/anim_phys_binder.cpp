/*
 * Turns sparse animation channels into bone matrices for queries and for a model's matrix slots.
 * The constructor builds the bind pose, the parent links and the map from shared bone ids to mesh
 * bones; SetPose then overwrites local transforms and marks the pose dirty. Readers of model or
 * skinning matrices call Recompute first, which does the work once per change. Local, inverse
 * bind, model and skinning matrices share one buffer, and each model's name matching is cached so
 * that filling its matrices is a plain copy.
 */
#include "game/characters/animphys/anim_phys_binder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/anim_core.h"
#include "animation/authored/anim_pose.h"

namespace gamelib {

// The quaternion is not normalized, so the axes scale with its squared length: (0, 0, 0, 2) gives
// a diagonal of 4. For (0, 0, 0.7071, 0.7071), column 0 becomes (0, 1, 0) and column 1 (-1, 0, 0),
// a quarter turn about z.
Matrix4 AnimPhysTransformOf(const Quaternion& rotation, const Vector3& translation) {
  // Each axis turned as q v q* turns it, written out: the same matrix for
  // any quaternion (a unit one or not) without six quaternion products.
  const float x = rotation.x;
  const float y = rotation.y;
  const float z = rotation.z;
  const float w = rotation.w;
  const float xx = x * x;
  const float yy = y * y;
  const float zz = z * z;
  const float ww = w * w;
  Matrix4 result;
  result.orientation.SetColumn(
      0, Vector3(ww + xx - yy - zz, 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)));
  result.orientation.SetColumn(
      1, Vector3(2.0f * (x * y - w * z), ww - xx + yy - zz, 2.0f * (y * z + w * x)));
  result.orientation.SetColumn(
      2, Vector3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), ww - xx - yy + zz));
  result.position = translation;
  return result;
}

// Expects a pure rotation, without scale. The branch is chosen so that the divisor s, four times
// one quaternion component, is at least 2 for such a matrix and the divisions stay accurate. The
// result can be the negative of the quaternion a matrix was made from, which is the same rotation.
Quaternion AnimPhysRotationOf(const Matrix4& transform) {
  const Matrix3& r = transform.orientation;
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  Quaternion q;
  // A quarter turn about z has trace 1, so s is 2.828 and both z and w come out as 0.7071.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25f * s};
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
    q = {0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
  } else if (r(1, 1) > r(2, 2)) {
    const float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
    q = {(r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
  } else {
    const float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
    q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s, (r(1, 0) - r(0, 1)) / s};
  }
  return q;
}

namespace {

// Reads the core's debug transform as a matrix, one axis per column. Identity when there is no
// core or it has no such transform, so callers can multiply by it unconditionally.
Matrix4 BinderRootCorrection() {
  Matrix4 correction;
  correction.SetIdentity();
  const zrn::AnimCore* const core = zrn::AnimCore::Current();
  const zrn::AnimTransform34* const root = core != nullptr ? core->GetDebugTransform() : nullptr;
  if (root == nullptr) return correction;
  for (int axis = 0; axis < 3; ++axis)
    correction.orientation.SetColumn(axis, Vector3(root->axes[axis][0], root->axes[axis][1], root->axes[axis][2]));
  correction.position = Vector3(root->position[0], root->position[1], root->position[2]);
  return correction;
}

Matrix4 BinderIdentity() {
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

Matrix4 BinderInverse(const Matrix4& transform) {
  Matrix4 inverse;
  inverse.SetInvertRotation(transform);
  return inverse;
}

}  // namespace

AnimPhysAgentAnimBinderP3D::AnimPhysAgentAnimBinderP3D(const zrn::Skeleton& mesh) : mesh_(&mesh) {
  // -1 marks a bone without a parent and an id without a bone. Both tables are filled before the
  // early return below, so on a mesh without bones every id lookup fails instead of indexing the
  // empty buffer.
  std::fill(std::begin(parent_), std::end(parent_), -1);
  std::fill(std::begin(boneMap_), std::end(boneMap_), -1);
  cache_.reserve(16);
  cacheCapacity_ = 16;
  boneCount_ = std::min(mesh.BoneCount(), kAnimPhysBinderMaxBones);
  if (boneCount_ == 0) return;
  // Everything starts as identity, so a bone the walk below never reaches keeps an identity
  // inverse bind matrix.
  transforms_.assign(4 * static_cast<size_t>(boneCount_) + 1, BinderIdentity());
  for (uint32_t i = 0; i < boneCount_; ++i) {
    const zrn::MeshBonePose& pose = mesh.GetBindPose(i);
    transforms_[LocalBase() + i] = AnimPhysTransformOf(pose.rotation, pose.position);
  }
  // Ids outside the table are ignored, though the bone still takes part in the hierarchy. When two
  // bones share an id, the one walked later wins.
  const auto mapId = [this](uint32_t bone, int32_t id) {
    if (id >= 0 && id < static_cast<int32_t>(kAnimPhysBinderMaxBones)) boneMap_[id] = static_cast<int32_t>(bone);
  };
  mapId(0, mesh.GetBoneSharedIndex(0));
  // Until the final loop inverts them, the inverse bind entries hold the bind pose in model space.
  // The correction enters at the root and reaches each walked descendant through the products
  // below.
  transforms_[InverseBindBase()] = transforms_[LocalBase()] * BinderRootCorrection();
  // Depth first from the root, with an explicit stack so that a deep or
  // malformed hierarchy cannot exhaust the call stack; a bone reached
  // twice is not walked again.
  std::vector<bool> reached(boneCount_, false);
  reached[0] = true;
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    const uint32_t a = stack.back();
    stack.pop_back();
    for (int32_t b = mesh.GetBoneChild(a); b >= 0 && static_cast<uint32_t>(b) < boneCount_;
         b = mesh.GetBoneNext(static_cast<uint32_t>(b))) {
      // Ends the whole sibling list, not just this bone; a list that loops back on itself would
      // otherwise never finish.
      if (reached[static_cast<size_t>(b)]) break;
      reached[static_cast<size_t>(b)] = true;
      const int32_t id = mesh.GetBoneSharedIndex(static_cast<uint32_t>(b));
      // A bone without a shared id is left out along with its subtree: it is not pushed, so its
      // children are not visited through it, and its parent stays -1.
      if (id < 0) continue;
      const size_t child = static_cast<size_t>(b);
      // The parent's entry is complete by now, because a bone is pushed only after its own product
      // is stored.
      transforms_[InverseBindBase() + child] = transforms_[InverseBindBase() + a] * transforms_[LocalBase() + child];
      parent_[child] = static_cast<int32_t>(a);
      mapId(static_cast<uint32_t>(b), id);
      stack.push_back(static_cast<uint32_t>(b));
    }
  }
  // Inverting has to wait until the walk is over, since children multiply by their parent's
  // uninverted matrix.
  for (uint32_t i = 0; i < boneCount_; ++i)
    transforms_[InverseBindBase() + i] = BinderInverse(transforms_[InverseBindBase() + i]);
  dirty_ = true;
}

AnimPhysAgentAnimBinderP3D::~AnimPhysAgentAnimBinderP3D() = default;

int32_t AnimPhysAgentAnimBinderP3D::MappedBone(int32_t boneId) const {
  if (boneId < 0 || boneId >= static_cast<int32_t>(kAnimPhysBinderMaxBones)) return -1;
  return boneMap_[boneId];
}

// Applies a partial pose: bones without a channel, and the missing half of a channel with only
// rotation or only translation, keep their previous values. Channels whose id maps to no bone are
// skipped.
bool AnimPhysAgentAnimBinderP3D::SetPose(std::span<const zrn::AnimBoneTransform> bones) {
  for (const zrn::AnimBoneTransform& channel : bones) {
    // The low byte of the flags carries the shared bone id.
    const int32_t b = MappedBone(static_cast<int32_t>(channel.flags & 0xFF));
    if (b < 0) continue;
    Matrix4& local = transforms_[LocalBase() + static_cast<size_t>(b)];
    if (channel.HasRotation() && channel.HasTranslation()) {
      local = AnimPhysTransformOf(channel.rotation, channel.translation);
    } else if (channel.HasRotation()) {
      local = AnimPhysTransformOf(channel.rotation, local.position);
    } else if (channel.HasTranslation()) {
      local.position = channel.translation;
    }
  }
  dirty_ = true;
  return true;
}

// Rebuilds model and skinning matrices from the local ones in a single pass over the bone indices.
// A parent must have a lower index than its children, because model[parent] is read in the same
// pass that writes it.
void AnimPhysAgentAnimBinderP3D::Recompute() {
  if (!dirty_ || boneCount_ == 0) return;
  Matrix4* const inverseBind = &transforms_[InverseBindBase()];
  const Matrix4* const local = &transforms_[LocalBase()];
  Matrix4* const model = &transforms_[ModelBase()];
  Matrix4* const skinning = &transforms_[SkinningBase()];
  model[0] = local[0];
  for (uint32_t i = 1; i < boneCount_; ++i) {
    // Skinning trails one bone behind, as model[i - 1] is final by now. With three bones the loop
    // writes skinning 0 and 1, and the line after it writes 2.
    skinning[i - 1] = model[i - 1] * inverseBind[i - 1];
    // A bone the hierarchy walk never reached has no parent and keeps its
    // local transform as its model transform.
    const int32_t parent = parent_[i];
    model[i] = parent >= 0 ? model[parent] * local[i] : local[i];
  }
  skinning[boneCount_ - 1] = model[boneCount_ - 1] * inverseBind[boneCount_ - 1];
  dirty_ = false;
}

// Takes a mesh bone index, not a shared id, and does not check it; it must be below the bone
// count.
const Matrix4& AnimPhysAgentAnimBinderP3D::ModelPose(uint32_t bone) {
  Recompute();
  return transforms_[ModelBase() + bone];
}

bool AnimPhysAgentAnimBinderP3D::GetLocalTransform(int32_t boneId, zrn::AnimBoneTransform& out) const {
  const int32_t b = MappedBone(boneId);
  if (b < 0) return false;
  // Local matrices are written directly by SetPose, so no recompute is needed before reading them.
  const Matrix4& local = transforms_[LocalBase() + static_cast<size_t>(b)];
  out.rotation = AnimPhysRotationOf(local);
  out.translation = local.position;
  out.flags = static_cast<uint32_t>(boneId) | zrn::kAnimBoneHasRotation | zrn::kAnimBoneHasTranslation;
  return true;
}

bool AnimPhysAgentAnimBinderP3D::GetModelTransform(int32_t boneId, zrn::AnimBoneTransform& out) const {
  const int32_t b = MappedBone(boneId);
  if (b < 0) return false;
  // The matrices are refreshed lazily, so even this const query may have to write them.
  const_cast<AnimPhysAgentAnimBinderP3D*>(this)->Recompute();
  const Matrix4& model = transforms_[ModelBase() + static_cast<size_t>(b)];
  out.rotation = AnimPhysRotationOf(model);
  out.translation = model.position;
  out.flags = static_cast<uint32_t>(boneId) | zrn::kAnimBoneHasRotation | zrn::kAnimBoneHasTranslation;
  return true;
}

// The transform is both input and output: the incoming matrix is the rightmost factor and is
// carried along by the bone's movement away from its bind pose. On an unmapped id it is left
// untouched.
bool AnimPhysAgentAnimBinderP3D::GetBoneTransform(int32_t boneId, Matrix4& transform) {
  const int32_t b = MappedBone(boneId);
  if (b < 0) return false;
  Recompute();
  const size_t bone = static_cast<size_t>(b);
  transform = transforms_[ModelBase() + bone] * transforms_[InverseBindBase() + bone] * BinderRootCorrection() *
              transform;
  return true;
}

// Returns the pairs of mesh bone and matrix slot for a model, building them by bone name on first
// use. A hit is returned without looking at the skeleton again, so one model pointer must stand
// for one skeleton. The reference points into cache_ and holds only until another entry is added.
const AnimPhysAgentAnimBinderP3D::ModelEntry& AnimPhysAgentAnimBinderP3D::ModelMap(
    const AnimPhysModelSkeleton& skeleton, const void* model) {
  for (const ModelEntry& entry : cache_)
    if (entry.model == model) return entry;
  ModelEntry entry{model, {}};
  size_t slots = 0;
  const int32_t bones = skeleton.BoneCount();
  // Counted first so that the pairs are allocated once; bones with 2, 0 and 1 slots reserve room
  // for 3.
  for (int32_t bone = 0; bone < bones; ++bone) slots += skeleton.MatrixSlots(bone).size();
  entry.pairs.reserve(slots);
  for (int32_t bone = 0; bone < bones; ++bone) {
    const std::span<const int32_t> boneSlots = skeleton.MatrixSlots(bone);
    if (boneSlots.empty()) continue;
    const char* const name = skeleton.BoneName(bone);
    const int32_t meshBone = name != nullptr ? mesh_->FindIndex(name) : -1;
    // A bone whose name is null, unknown to the mesh or beyond the clamped bone count still gets
    // its pairs, with -1 as the mesh bone.
    const int32_t bound = meshBone >= 0 && static_cast<uint32_t>(meshBone) < boneCount_ ? meshBone : -1;
    for (const int32_t slot : boneSlots) entry.pairs.push_back({bound, slot});
  }
  if (cache_.size() == cacheCapacity_) {
    // The capacity grows from 16 to 33, then 67, so adding models seldom moves the entries.
    cacheCapacity_ = 2 * cacheCapacity_ + 1;
    cache_.reserve(cacheCapacity_);
  }
  cache_.push_back(std::move(entry));
  return cache_.back();
}

bool AnimPhysAgentAnimBinderP3D::FillModelMatrices(std::span<Matrix4> matrices,
                                                   const AnimPhysModelSkeleton& skeleton, const void* model) {
  Recompute();
  // Held to the end of the copy, because entry refers into cache_ and another caller adding a
  // model could reallocate it.
  const std::lock_guard<std::mutex> hold(cacheLock_);
  const ModelEntry& entry = ModelMap(skeleton, model);
  const Matrix4* const skinning = transforms_.empty() ? nullptr : &transforms_[SkinningBase()];
  const Matrix4 identity = BinderIdentity();
  for (const ModelPair& pair : entry.pairs) {
    // Slots outside the caller's span are skipped, so a shorter span receives only the matrices
    // that fit.
    if (pair.slot < 0 || static_cast<size_t>(pair.slot) >= matrices.size()) continue;
    // A mesh bone of -1 reads the matrix directly before the skinning block, so the order of the
    // blocks in transforms_ decides what such a slot receives. A mesh without bones has no buffer
    // and gives identity for each slot.
    matrices[static_cast<size_t>(pair.slot)] = skinning != nullptr ? skinning[pair.meshBone] : identity;
  }
  return true;
}

}  // namespace gamelib
