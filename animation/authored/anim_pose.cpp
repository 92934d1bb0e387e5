/*
 * Interpolates, composes and blends bone transforms, and finds a bone in a sorted pose. BlendBone
 * is built on the quaternion helpers plus a linear mix for translations, and picks its formula by
 * which of the two bones are additive. No state is kept between calls, and the blends return a new
 * bone and leave their inputs alone.
 */
#include "animation/authored/anim_pose.h"

#include <cmath>

namespace zrn {

namespace {

Vector3 PoseMix(const Vector3& a, const Vector3& b, float w) { return a + (b - a) * w; }

// Just these bits are merged from two bones: OR-ing whole flags would mix the indices, 5 | 6
// giving 7.
constexpr uint32_t kPoseContentFlags = kAnimBoneHasRotation | kAnimBoneHasTranslation;

}  // namespace

const AnimBoneTransform* AnimPose::FindBone(uint32_t boneIndex) const {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = bones[i].BoneIndex();
    if (index == boneIndex) return &bones[i];
    // The ascending order lets a search for 7 among 2, 5, 9 stop at 9.
    if (index > boneIndex) break;
  }
  return nullptr;
}

Quaternion AnimSlerp(const Quaternion& x, Quaternion y, float w) {
  float cosine = x.Dot(y);
  if (cosine < 0.0f) {
    y = -y;
    cosine = -cosine;
  }
  // The sine shrinks towards 0 with the angle, so leaving here also keeps it out of the divisions
  // below.
  if (cosine >= 0.999f) return x * (1.0f - w) + y * w;
  const float angle = std::acos(std::fmin(cosine, 1.0f));
  const float sine = std::sin(angle);
  return x * (std::sin((1.0f - w) * angle) / sine) + y * (std::sin(w * angle) / sine);
}

Quaternion AnimQuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion AnimConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

Vector3 AnimRotateVector(const Quaternion& q, const Vector3& v) {
  // Expects a unit q, whose conjugate is its inverse: 90 degrees about z turns (1, 0, 0) into (0,
  // 1, 0).
  const Quaternion rotated = AnimQuaternionMultiply(AnimQuaternionMultiply(q, {v.x, v.y, v.z, 0.0f}), AnimConjugate(q));
  return {rotated.x, rotated.y, rotated.z};
}

AnimBoneTransform BlendBone(const AnimBoneTransform& x, const AnimBoneTransform& y, float w) {
  const Quaternion identity;
  AnimBoneTransform out;
  const bool xRot = x.HasRotation();
  const bool yRot = y.HasRotation();
  const bool xPos = x.HasTranslation();
  const bool yPos = y.HasTranslation();
  if (!x.Additive() && !y.Additive()) {
    out.flags = x.BoneIndex() | ((x.flags | y.flags) & kPoseContentFlags);
    // A channel that one side lacks is taken whole from the other, whatever w is.
    out.rotation = xRot && yRot ? AnimSlerp(x.rotation, y.rotation, w) : (xRot ? x.rotation : y.rotation);
    out.translation = xPos && yPos ? PoseMix(x.translation, y.translation, w) : (xPos ? x.translation : y.translation);
  } else if (!x.Additive()) {
    // The absolute side decides which channels exist; w scales the offset laid on it.
    out.flags = x.flags;
    out.rotation = xRot && yRot ? AnimQuaternionMultiply(x.rotation, AnimSlerp(identity, y.rotation, w)) : x.rotation;
    out.translation = xPos && yPos ? x.translation + y.translation * w : x.translation;
  } else if (!y.Additive()) {
    // Here x is the offset and fades out as w grows: at w = 0.25 three quarters of it remain.
    out.flags = y.flags;
    out.rotation =
        xRot && yRot ? AnimQuaternionMultiply(y.rotation, AnimSlerp(identity, x.rotation, 1.0f - w)) : y.rotation;
    out.translation = xPos && yPos ? y.translation + x.translation * (1.0f - w) : y.translation;
  } else {
    // The result stays additive, and a channel missing on one side counts as no offset, so the
    // other side's fades in or out.
    out.flags = x.BoneIndex() | kAnimBoneAdditive | ((x.flags | y.flags) & kPoseContentFlags);
    if (xRot && yRot) {
      out.rotation = AnimSlerp(x.rotation, y.rotation, w);
    } else if (yRot) {
      out.rotation = AnimSlerp(identity, y.rotation, w);
    } else if (xRot) {
      out.rotation = AnimSlerp(x.rotation, identity, w);
    }
    if (xPos && yPos) {
      out.translation = PoseMix(x.translation, y.translation, w);
    } else if (yPos) {
      out.translation = y.translation * w;
    } else if (xPos) {
      out.translation = x.translation * (1.0f - w);
    }
  }
  return out;
}

AnimBoneTransform BlendBoneWithIdentity(const AnimBoneTransform& x, float w) {
  AnimBoneTransform out;
  out.flags = x.flags;
  out.rotation = AnimSlerp(Quaternion(), x.rotation, w);
  out.translation = x.translation * w;
  return out;
}

}  // namespace zrn
