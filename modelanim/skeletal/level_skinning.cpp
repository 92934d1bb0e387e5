/*
 * Prepares vertex weights, bends points and bone matrices by a partial transform, and hands an
 * animation's matrices to the target that skins a level. Weights are stored as pairs of an entry
 * byte and a weight byte, and the entry leads to a skeleton bone through the level's bone list.
 * TransformPointPartially expects weights that already sum to 255, since it does not rescale them.
 * BlendBoneTransforms applies the same kind of factors to whole matrices.
 */
#include "modelanim/skeletal/level_skinning.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "modelanim/skeletal/animation_rt.h"

namespace {

// A pair with this entry belongs to no bone and takes no part of a transform.
constexpr uint8_t kNoEntry = 255;

// The nearest integer, a tie going to the even one, whatever the rounding
// mode in effect.
float NearestEvenWeight(float value) {
  const float lower = std::floor(value);
  const float fraction = value - lower;
  if (fraction > 0.5f) return lower + 1.0f;
  if (fraction < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

}  // namespace

// Weights of 100, 50 and 50 sum to 200, so the scale is 1.275; the last two become 64 each and the
// first takes the remaining 127.
void NormalizeVertexWeights(VertexBoneWeights& weights) {
  const int32_t count = weights.count;
  if (count == 0) return;
  if (count == 1) {
    weights.pairs[1] = 255;
    return;
  }
  const int32_t used = std::min(count, 4);
  int32_t sum = 0;
  for (int32_t i = 0; i < used; ++i) sum += weights.pairs[2 * i + 1];
  // A negative count adds nothing to the sum and ends here too, with the bytes unchanged.
  if (count < 0 || sum == 0) {
    ErrF("Sum zero");
    return;
  }
  if (sum == 255) return;
  const float scale = 255.0f / static_cast<float>(sum);
  int32_t others = 0;
  // The first weight is left out because it absorbs the rounding error. With weights 0, 1 and 1
  // the scale is 127.5 and both others round to 128, 256 in total.
  for (int32_t i = 1; i < used; ++i) {
    const float scaled = NearestEvenWeight(static_cast<float>(weights.pairs[2 * i + 1]) * scale);
    const int32_t weight = std::clamp(static_cast<int32_t>(scaled), 0, 255);
    weights.pairs[2 * i + 1] = static_cast<uint8_t>(weight);
    others += weight;
  }
  // Rounding may carry the others past 255 when the first weighs nothing;
  // wrapping would give the first almost the whole weight on top.
  weights.pairs[1] = static_cast<uint8_t>(std::clamp(255 - others, 0, 255));
}

Vector3 TransformPointPartially(const Vector3& point, const AnimatedModelView& shape, int32_t level,
                                const Matrix4& transform, const AutoArray<BoneFactor>& factors, int32_t vertex) {
  if (vertex < 0) return point;
  const VertexBoneWeights* const weights = shape.PointWeights(level, vertex);
  if (weights == nullptr || weights->count <= 0) return point;
  const SkeletalLevelBones* const bones = shape.LevelBones(level);
  const Vector3 moved = transform.TransformPoint(point);
  Vector3 result;
  for (int32_t i = 0; i < std::min(weights->count, 4); ++i) {
    const uint8_t entry = weights->pairs[2 * i];
    const float w = static_cast<float>(weights->pairs[2 * i + 1]) * (1.0f / 255.0f);
    // Without level bones, or for a pair without an entry, the bone is -1 and the pair keeps the
    // point where it was.
    const int32_t bone = bones != nullptr && entry != kNoEntry ? bones->SkeletonBoneOfEntry(entry) : -1;
    // The first factor listed for a bone wins. The test for a bone of at least 0 stops a factor
    // listed under -1 from matching pairs that have no bone.
    const auto factor = std::find_if(factors.begin(), factors.end(),
                                     [bone](const BoneFactor& f) { return bone >= 0 && f.first == bone; });
    if (factor != factors.end()) {
      // A factor of 0.5 on a pair with full weight puts the point midway between its old and moved
      // places.
      result += moved * (factor->second * w) + point * ((1.0f - factor->second) * w);
    } else {
      result += point * w;
    }
  }
  return result;
}

void BlendBoneTransforms(const AnimatedModelView& shape, int32_t level, AutoArray<Matrix4>& matrices,
                         const Matrix4& transform, const AutoArray<BoneFactor>& factors) {
  const Skeleton* const skeleton = shape.GetSkeleton();
  const SkeletalLevelBones* const bones = shape.LevelBones(level);
  // Without a skeleton the count is 0, so each factor is reported and skipped.
  const int32_t boneCount = skeleton != nullptr ? skeleton->BoneCount() : 0;
  for (const BoneFactor& factor : factors) {
    if (factor.first < 0 || factor.first >= boneCount) {
      LstF("Bad skeleton referenced in %s", shape.ModelName().CStr());
      continue;
    }
    const AutoArray<int32_t>* const entries = bones != nullptr ? bones->EntriesOfBone(factor.first) : nullptr;
    if (entries == nullptr || entries->Empty()) continue;
    const int32_t first = (*entries)[0];
    if (first < 0 || first >= matrices.Size()) continue;
    // Copied by value, because the loop at the end overwrites this entry. A bone listed twice
    // starts the second time from the already blended matrix.
    const Matrix4 m = matrices[first];
    Matrix4 blended = transform * m;
    // Exactly 0.99 still blends, and so does a NaN factor, since it fails the comparison.
    if (!(factor.second > 0.99f)) {
      Matrix4 kept;
      kept.Scale(m, 1.0f - factor.second);
      Matrix4 moved;
      moved.Scale(blended, factor.second);
      blended = moved + kept;
    }
    for (const int32_t entry : *entries) {
      if (entry >= 0 && entry < matrices.Size()) matrices[entry] = blended;
    }
  }
}

void AnimationRT::ApplySkinning(SkinTarget& context, const AnimatedModelView& shape, int32_t level,
                                float time) const {
  if (phaseCount_ < 1) return;
  const SkeletalLevelBones* const bones = shape.LevelBones(level);
  if (bones == nullptr) return;
  const Skeleton* const skeleton = shape.GetSkeleton();
  if (skeleton == nullptr) {
    LstF("Error: Skeleton not available in model %s", shape.ModelName().CStr());
    return;
  }
  AutoArray<Matrix4> matrices;
  matrices.Reserve(128, 128);
  PrepareMatrices(matrices, time, 1.0f, *bones, *skeleton);
  // The target expects a matrix for each bone-list entry, so a short set is reported and then
  // filled up with identities, which leave their vertices in place.
  if (matrices.Size() < bones->BoneListSize()) {
    ErrF("We shouldn't reach this point");
    while (matrices.Size() < bones->BoneListSize()) matrices.Add(kIdentityMatrix4);
  }
  // The matrices are local to this call, so the target must use or copy them before it returns.
  context.SkinLevel(level, matrices.Data(), matrices.Size());
}
