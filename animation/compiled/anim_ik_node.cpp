/*
 * Loads IK chains and the node that names one, and poses two-bone limbs when the node's pose
 * command is applied. Apply maps the skeleton's bones onto the pose, builds a solver tree whose
 * nodes point straight at pose entries, and collects end effectors with their target positions.
 * The solver then takes the effectors in order and writes new local rotations through those
 * pointers. Bones outside the pose point at the evaluation instead and are marked fixed, so the
 * solver only reads them. The instance itself adds just the command and an identity root motion.
 */
#include "animation/compiled/anim_ik_node.h"

#include <array>
#include <cmath>
#include <cstring>

#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_quat.h"
#include "core/math/matrix4.h"
#include "src/physics/limb_ik.h"

namespace zrn {
namespace anim_ik {

// The bone names of a chain entry and its offset.
constexpr size_t kSmallestChainEntry = 2 * sizeof(uint32_t) + 3 * sizeof(float);

struct ModelTransform {
  Quaternion rotation;
  Vector3 position;
};

Vector3 PositionOf(const AnimPoseEntry& entry) {
  return {entry.position[0], entry.position[1], entry.position[2]};
}

Vector3 RotateVector(const Quaternion& q, const Vector3& v) {
  const float in[3] = {v.x, v.y, v.z};
  float out[3];
  anim_quat::Rotate(q, in, out);
  return {out[0], out[1], out[2]};
}

// The model-space transform of a solver node: its entry under its
// parents'. Chains longer than the node count (a cycle) stop there.
ModelTransform ModelOf(const IKSolver::Node& node, size_t limit) {
  ModelTransform model{anim_quat::FromArray(node.transform->rotation), PositionOf(*node.transform)};
  size_t steps = 0;
  for (const IKSolver::Node* parent = node.parent; parent != nullptr && steps < limit; parent = parent->parent, ++steps) {
    const Quaternion parentRotation = anim_quat::FromArray(parent->transform->rotation);
    // Turn by the parent first, then shift by it. A parent at (1, 0, 0) whose rotation takes x
    // onto y puts a child entry of (2, 0, 0) at (1, 2, 0).
    model.position = RotateVector(parentRotation, model.position) + PositionOf(*parent->transform);
    model.rotation = anim_quat::Multiply(parentRotation, model.rotation);
  }
  return model;
}

// The rotation taking direction a onto direction b along the shorter arc.
Quaternion Arc(const Vector3& a, const Vector3& b) {
  const float la = a.Size();
  const float lb = b.Size();
  // The negated comparisons also catch NaN lengths, which would otherwise spread into the
  // rotation.
  if (!(la > 0.0f) || !(lb > 0.0f)) return {};
  const Vector3 u = a * (1.0f / la);
  const Vector3 v = b * (1.0f / lb);
  const float cosine = u.Dot(v);
  // Close to opposite directions, 1 + cosine and the cross product both approach zero, and the
  // normalisation below would divide by almost nothing.
  if (cosine < -0.999999f) {
    // Opposite: half a turn about any axis across u.
    Vector3 axis = std::fabs(u.x) < 0.9f ? Vector3{1.0f, 0.0f, 0.0f}.Cross(u) : Vector3{0.0f, 1.0f, 0.0f}.Cross(u);
    axis = axis * (1.0f / axis.Size());
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const Vector3 axis = u.Cross(v);
  // The cross product has length sin(angle) and w is 1 + cos(angle), which is the half-angle
  // quaternion up to a common factor. At 90 degrees the axis has length 1 and w is 1; dividing by
  // the square root of 2 gives 0.7071 for both, the sine and cosine of 45 degrees.
  Quaternion q{axis.x, axis.y, axis.z, 1.0f + cosine};
  const float norm = std::sqrt(q.Dot(q));
  return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

Matrix4 At(const Vector3& position) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.position = position;
  return matrix;
}

// Puts the end effector's parent (lower) and grandparent (upper) so that
// it reaches the target: the two-bone limb solution gives the new middle
// joint, and each bone is turned along the shorter arc onto its new
// direction.
bool SolveTwoBones(IKSolver::Node& upper, IKSolver::Node& lower, const IKSolver::Node& end, const Vector3& target,
                   size_t limit) {
  const ModelTransform upperModel = ModelOf(upper, limit);
  const ModelTransform lowerModel = ModelOf(lower, limit);
  const Vector3 endPosition = ModelOf(end, limit).position;
  const Vector3 shoulder = upperModel.position;
  const Vector3 elbow = lowerModel.position;
  IKLimb limb;
  limb.upperLength = (elbow - shoulder).Size();
  limb.lowerLength = (endPosition - elbow).Size();
  // A bone without length has no direction to turn. Nothing has been written yet, so the pose
  // stays as it was and Solve counts the effector as unsolved.
  if (!(limb.upperLength > 0.0f) || !(limb.lowerLength > 0.0f)) return false;
  limb.elbowOffset = elbow - shoulder;
  const Vector3 along = endPosition - shoulder;
  // The bend side of a straight limb: any direction across it.
  limb.bendAxis = std::fabs(along.y) < 0.9f * along.Size() ? Vector3{0.0f, 1.0f, 0.0f}.Cross(along)
                                                          : Vector3{1.0f, 0.0f, 0.0f}.Cross(along);
  limb.splitIndex = 0;
  std::array<Matrix4, 3> chain = {At(shoulder), At(elbow), At(endPosition)};
  if (!SolveTwoBoneIK(limb, chain, At(shoulder), At(target), 1.0f)) return false;
  // Only the joint's position is taken from the limb solution. The matrices went in without the
  // bones' rotations, so these are rebuilt below from the change in direction.
  const Vector3 newElbow = chain[1].position;

  const Quaternion upperTurn = Arc(elbow - shoulder, newElbow - shoulder);
  const Quaternion upperRotation = anim_quat::Multiply(upperTurn, upperModel.rotation);
  // Where the end is once the upper bone turned, then the lower bone's turn
  // onto the target.
  const Vector3 carriedEnd = newElbow + RotateVector(upperTurn, endPosition - elbow);
  // The turns are in model space and therefore multiply from the left. The lower bone first
  // follows the upper bone's turn, and only then gets its own arc onto the target.
  const Quaternion lowerTurned = anim_quat::Multiply(upperTurn, lowerModel.rotation);
  const Quaternion lowerRotation = anim_quat::Multiply(Arc(carriedEnd - newElbow, target - newElbow), lowerTurned);

  // Pose entries hold rotations relative to the parent, so the parent's model rotation is taken
  // off through its conjugate, which is the inverse for unit quaternions. The lower bone must use
  // the new upper rotation, not the one read at the start.
  const Quaternion upperParent = upper.parent != nullptr ? ModelOf(*upper.parent, limit).rotation : Quaternion();
  anim_quat::ToArray(anim_quat::Multiply(anim_quat::Conjugate(upperParent), upperRotation), upper.transform->rotation);
  anim_quat::ToArray(anim_quat::Multiply(anim_quat::Conjugate(upperRotation), lowerRotation), lower.transform->rotation);
  return true;
}

}  // namespace anim_ik

bool AnimIKChain::Load(AnimBlockReader& reader, uint32_t version, const AnimationSystem* bones) {
  if (version < 42) return false;
  uint32_t count = 0;
  // An entry takes at least 20 bytes, two length fields and three floats, so 100 remaining bytes
  // allow at most 5 entries. The check comes before the resize so that a damaged count can't cause
  // a huge allocation.
  if (!reader.ReadValue(solverMode) || !reader.ReadValue(count) ||
      count > reader.Remaining() / anim_ik::kSmallestChainEntry)
    return false;
  entries.resize(count);
  for (AnimIKChainEntry& entry : entries) {
    std::string_view endName;
    std::string_view targetName;
    if (!reader.ReadString(endName) || !reader.ReadString(targetName) || !reader.Read(entry.offset, sizeof entry.offset))
      return false;
    for (const float c : entry.offset)
      if (!std::isfinite(c)) return false;
    entry.endEffector = bones != nullptr ? bones->FindBoneIndex(endName) : -1;
    entry.target = bones != nullptr ? bones->FindBoneIndex(targetName) : -1;
  }
  return true;
}

// Links the child at the end of the sibling list. The child's own sibling link is cleared, so
// appending a node that is already in a list would cut off the siblings behind it.
void IKAppendChild(IKSolver::Node& parent, IKSolver::Node& child) {
  child.parent = &parent;
  child.nextSibling = nullptr;
  IKSolver::Node** link = &parent.firstChild;
  while (*link != nullptr) link = &(*link)->nextSibling;
  *link = &child;
}

int32_t IKSolver::Solve(const Tree* tree, std::span<Node* const> endEffectors, std::span<const float> targets,
                        int32_t& unsolved) const {
  unsolved = 0;
  // Targets are packed as three floats per end effector, in the same order as the effectors. On
  // this early return `unsolved` is 0, so a caller can't tell the failure from that count alone.
  if (endEffectors.empty() || tree == nullptr || targets.size() < endEffectors.size() * 3) return -1;
  // No chain is longer than the tree is deep; a bound for the parent walks.
  const size_t limit = 1024;
  for (size_t i = 0; i < endEffectors.size(); ++i) {
    Node& end = *endEffectors[i];
    Node* const lower = end.parent;
    Node* const upper = lower != nullptr ? lower->parent : nullptr;
    // The bone above the pair must be fixed or absent. With a third posed bone above them the
    // chain counts as longer and is left alone.
    const bool twoBones = lower != nullptr && upper != nullptr && !lower->fixed && !upper->fixed &&
                          (upper->parent == nullptr || upper->parent->fixed);
    const Vector3 target{targets[i * 3], targets[i * 3 + 1], targets[i * 3 + 2]};
    // Effectors are solved one after the other on the same entries, so a later one sees the
    // rotations written for an earlier one and overwrites them where they share bones.
    if (!twoBones || !anim_ik::SolveTwoBones(*upper, *lower, end, target, limit)) ++unsolved;
  }
  return 0;
}

bool AnimIKTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimNodeTemplate::Load(reader, context)) return false;
  systemName_ = std::string(context.systemName);
  int32_t index = -1;
  if (!reader.ReadValue(index)) return false;
  chain = nullptr;
  // Without a chain table in the context any index is accepted and the chain stays null, which
  // turns Apply into a no-op. With a table, only -1 or a valid index loads.
  if (index == -1 || context.ikChains == nullptr) return index == -1 || context.ikChains == nullptr;
  if (index < 0 || static_cast<size_t>(index) >= context.ikChains->size()) return false;
  // This points into the context's vector, which must neither reallocate nor go away while the
  // template is in use.
  chain = &(*context.ikChains)[static_cast<size_t>(index)];
  return true;
}

std::unique_ptr<AnimNodeInstance> AnimIKTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimIKInstance>(*this, AnimNewInstanceSeed());
}

void AnimIKTemplate::Apply(const AnimPoseSkeleton& skeleton, std::span<AnimPoseEntry> evaluation,
                           std::span<const int32_t> bones, std::span<AnimPoseEntry> pose) const {
  if (chain == nullptr || chain->entries.empty()) return;
  // Skeletons hold at most one bone per global index; the tree and the
  // targets stay on the stack, as every command of a program does.
  const size_t count = std::min({skeleton.bones.size(), skeleton.parents.size(), evaluation.size(),
                                 static_cast<size_t>(kAnimGlobalBoneCount)});
  // Both tables are indexed by global bone: one gives the position in the skeleton, the other the
  // position in the pose, and -1 means absent. If a global bone occurs twice, the later position
  // wins.
  std::array<int16_t, kAnimGlobalBoneCount> skeletonOf;
  std::array<int16_t, kAnimGlobalBoneCount> poseOf;
  skeletonOf.fill(-1);
  poseOf.fill(-1);
  const auto known = [](int32_t global) { return global >= 0 && global < kAnimGlobalBoneCount; };
  for (size_t i = 0; i < count; ++i)
    if (known(skeleton.bones[i])) skeletonOf[static_cast<size_t>(skeleton.bones[i])] = static_cast<int16_t>(i);
  const size_t posed = std::min(bones.size(), pose.size());
  for (size_t j = 0; j < posed; ++j)
    if (known(bones[j])) poseOf[static_cast<size_t>(bones[j])] = static_cast<int16_t>(j);

  std::array<IKSolver::Node, kAnimGlobalBoneCount> nodes{};
  IKSolver::Tree tree;
  for (size_t i = 0; i < count; ++i) {
    const int32_t global = skeleton.bones[i];
    const int16_t entry = known(global) ? poseOf[static_cast<size_t>(global)] : int16_t{-1};
    if (entry >= 0) {
      AnimPoseEntry& posedEntry = pose[static_cast<size_t>(entry)];
      const AnimPoseEntry& evaluated = evaluation[i];
      // A posed bone takes its offset from the evaluation but starts with no rotation, so the
      // solver bends the limb from this reset state. memmove stays defined even if the two spans
      // overlap.
      std::memmove(posedEntry.position, evaluated.position, sizeof posedEntry.position);
      posedEntry.rotation[0] = posedEntry.rotation[1] = posedEntry.rotation[2] = 0.0f;
      posedEntry.rotation[3] = 1.0f;
      nodes[i].transform = &posedEntry;
    } else {
      nodes[i].transform = &evaluation[i];
      nodes[i].fixed = true;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const int32_t parent = skeleton.parents[i];
    // A parent outside the skeleton, or the bone itself, makes a root.
    if (parent >= 0 && static_cast<size_t>(parent) < count && static_cast<size_t>(parent) != i) {
      IKAppendChild(nodes[static_cast<size_t>(parent)], nodes[i]);
    } else {
      tree.root = &nodes[i];
    }
  }

  std::array<IKSolver::Node*, kAnimGlobalBoneCount> ends{};
  std::array<float, 3 * kAnimGlobalBoneCount> targets{};
  size_t endCount = 0;
  for (const AnimIKChainEntry& entry : chain->entries) {
    if (endCount == ends.size()) break;
    // Entries whose effector or target is missing from this skeleton are passed over. They do not
    // count as unsolved and cause no warning.
    if (!known(entry.endEffector) || skeletonOf[static_cast<size_t>(entry.endEffector)] < 0) continue;
    if (!known(entry.target) || skeletonOf[static_cast<size_t>(entry.target)] < 0) continue;
    IKSolver::Node& end = nodes[static_cast<size_t>(skeletonOf[static_cast<size_t>(entry.endEffector)])];
    end.endEffector = true;
    // The target bone's model-space position in the evaluation's pose.
    auto at = static_cast<size_t>(skeletonOf[static_cast<size_t>(entry.target)]);
    // The walk reads the evaluation rather than the solver nodes, because posed nodes have just
    // lost their rotations and would put the target elsewhere.
    Vector3 position = anim_ik::PositionOf(evaluation[at]);
    size_t steps = 0;
    // The step cap ends the walk if the parent indices form a cycle.
    for (int32_t parent = skeleton.parents[at]; parent >= 0 && static_cast<size_t>(parent) < count && steps < count;
         parent = skeleton.parents[static_cast<size_t>(parent)], ++steps) {
      const AnimPoseEntry& above = evaluation[static_cast<size_t>(parent)];
      position = anim_ik::RotateVector(anim_quat::FromArray(above.rotation), position) + anim_ik::PositionOf(above);
    }
    // The offset is added along the model's axes; it does not turn with the target bone.
    targets[endCount * 3] = position.x + entry.offset[0];
    targets[endCount * 3 + 1] = position.y + entry.offset[1];
    targets[endCount * 3 + 2] = position.z + entry.offset[2];
    ends[endCount++] = &end;
  }
  const IKSolver solver(chain->solverMode);
  int32_t unsolved = 0;
  solver.Solve(&tree, std::span<IKSolver::Node* const>(ends.data(), endCount),
               std::span<const float>(targets.data(), endCount * 3), unsolved);
  // The exchange runs only after a failure, and just the first caller gets false from it, so the
  // template logs once even when several instances or threads apply it.
  if (unsolved > 0 && !reported_.exchange(true))
    AnimLog(kAnimLogWarning, "IK node %llu of animation graph %s: only chains of two posed bones are solved",
            static_cast<unsigned long long>(nodeId), systemName_.c_str());
}

// The command is given the template's address, not a copy, so the template must stay alive until
// the written commands have run.
void AnimIKInstance::WritePoseCommands(AnimBlockWriter& writer) const { WritePoseIK(writer, &ik_); }

void AnimIKInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  rotation[0] = rotation[1] = rotation[2] = 0.0f;
  rotation[3] = 1.0f;
  translation[0] = translation[1] = translation[2] = 0.0f;
}

}  // namespace zrn
