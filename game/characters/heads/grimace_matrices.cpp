// The grimaces as bone matrices: an animation at the face's phase, the lip
// sync's blend of two visemes, eyes that follow the look with their lids
// and pupils, and weighted mixes of earlier grimaces; and the face's pose
// from the current grimace and the one it blends to.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/profiler/profiler.h"
#include "game/characters/heads/head_state.h"
#include "game/characters/heads/head_type.h"
#include "modelanim/skeletal/animation_blend.h"

namespace {

// The roles of GrimacePoseInput::bones.
enum BoneRole : int32_t {
  // RoleOf scans from kLeftEye to kRightPupil, so the eye roles must stay one unbroken run in the
  // order of GrimacePoseInput::bones.
  kHead,
  kLeftEye,
  kRightEye,
  kLeftEyelidUp,
  kRightEyelidUp,
  kLeftEyelidDown,
  kRightEyelidDown,
  kLeftPupil,
  kRightPupil,
};

// Above this a weight counts as 1 and the mix is skipped.
constexpr float kWholeWeight = 0.999f;
// Compared with a squared sine: a look within about 0.18 degrees of straight ahead needs no
// limiting.
constexpr float kDeviationSquared = 0.00001f;

// Blends the matrices element by element, so a mix of two rotations is not itself an exact
// rotation. At 0.25 the result is 0.75 a + 0.25 b.
Matrix4 Mix(const Matrix4& a, const Matrix4& b, float towardB) {
  Matrix4 mixed;
  mixed.Scale(a, 1.0f - towardB);
  mixed.AddScaled(b, towardB);
  return mixed;
}

// The orientation about a point: T(point) * orientation * T(-point).
Matrix4 About(const Vector3& point, const Matrix3& orientation) {
  Matrix4 about;
  about.orientation = orientation;
  about.position = point - orientation * point;
  return about;
}

// Tiny, infinite and NaN lengths all fail the test and give the fallback, which keeps bad input
// out of the bone matrices.
Vector3 Normalized(const Vector3& v, const Vector3& otherwise) {
  const float size = v.Size();
  return size > 1e-6f && std::isfinite(size) ? v * (1.0f / size) : otherwise;
}

}  // namespace

// One bone's grimace matrices, each grimace asked at most once: a compound
// grimace may name the same earlier grimace through many paths.
class GrimaceBoneEvaluation {
 public:
  // Keeps references to the type and the input, and sizes its tables once, so neither may go away
  // nor the grimaces be reloaded while it is in use.
  GrimaceBoneEvaluation(const HeadType& type, const GrimacePoseInput& input)
      : type_(type), input_(input), known_(type.grimaces_.size(), kUnknown), matrices_(type.grimaces_.size()) {}

  // Results hold for one bone only, so they are forgotten here. The old matrices may stay, since
  // they are read only after known_ says kMoves.
  void StartBone(int32_t bone) {
    bone_ = bone;
    std::fill(known_.begin(), known_.end(), kUnknown);
  }

  // False means the grimace leaves this bone alone, and out is then untouched. Compound grimaces
  // call back into this; the recursion ends because HeadType::ReadCompound lets an item name only
  // grimaces with a lower index.
  bool Get(int32_t grimace, Matrix4& out) {
    if (grimace < 0 || grimace >= static_cast<int32_t>(known_.size())) return false;
    const auto index = static_cast<size_t>(grimace);
    if (known_[index] == kUnknown) {
      Matrix4 matrix = kIdentityMatrix4;
      known_[index] = Evaluate(type_.grimaces_[index], matrix) ? kMoves : kStill;
      matrices_[index] = matrix;
    }
    if (known_[index] != kMoves) return false;
    out = matrices_[index];
    return true;
  }

 private:
  enum Known : int8_t { kUnknown, kMoves, kStill };

  bool Evaluate(const Grimace& grimace, Matrix4& out) {
    switch (grimace.kind) {
      case GrimaceKind::Animation:
        // A grimace without a clip still counts as moving, with the identity: mixed into a
        // compound it pulls the bone back towards rest.
        out = grimace.clip ? grimace.clip->GetBoneMatrix(input_.head->GrimacePhase(), bone_) : kIdentityMatrix4;
        return true;
      case GrimaceKind::Lipsync:
        return Lipsync(grimace, out);
      case GrimaceKind::Eyes:
        return Eyes(grimace.eyes, out);
      case GrimaceKind::Compound:
        return Compound(grimace, out);
    }
    return false;
  }

  // A grimace whose viseme list was rejected at load has no clips and fails the size test, so it
  // leaves the bones still.
  bool Lipsync(const Grimace& grimace, Matrix4& out) const {
    if (grimace.visemeClips.size() != static_cast<size_t>(Grimace::kVisemeCount)) return false;
    int32_t a = 0;
    int32_t b = 0;
    const float x = input_.head->GetVisemeBlend(a, b);
    const auto clip = [&](int32_t viseme) -> const AnimationRT& {
      return *grimace.visemeClips[static_cast<size_t>(std::clamp(viseme, 0, Grimace::kVisemeCount - 1))];
    };
    if (x > kWholeWeight) {
      out = clip(a).GetBoneMatrix(0.0f, bone_);
    } else {
      // The blend is the share of the first viseme, and falls as speech moves on to the second: at
      // 0.25 the pose is 0.75 of b and 0.25 of a.
      out = Mix(clip(b).GetBoneMatrix(0.0f, bone_), clip(a).GetBoneMatrix(0.0f, bone_), x);
    }
    return true;
  }

  int32_t RoleOf(int32_t bone) const {
    for (int32_t role = kLeftEye; role <= kRightPupil; ++role) {
      if (input_.bones[static_cast<size_t>(role)] == bone) return role;
    }
    return -1;
  }

  // The look and the up vector in the head's frame.
  Vector3 HeadLook() const {
    // The transpose stands in for the inverse, which holds for a rotation; normalizing afterwards
    // removes any even scale left in the result.
    Matrix3 toHead;
    toHead.SetTransposed(input_.headFrame.orientation);
    return Normalized(toHead * input_.lookDirection, Vector3(0.0f, 0.0f, 1.0f));
  }
  Vector3 HeadUp() const {
    Matrix3 toHead;
    toHead.SetTransposed(input_.headFrame.orientation);
    return Normalized(toHead * Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  }

  Matrix4 EyeTurn(const Vector3& centre) const {
    Matrix3 turn;
    turn.SetDirectionAndUp(HeadLook(), HeadUp());
    return About(centre, turn);
  }

  bool Eyes(const EyeLimits& limits, Matrix4& out) const {
    const int32_t role = RoleOf(bone_);
    if (role < 0) return false;
    const bool left = role == kLeftEye || role == kLeftEyelidUp || role == kLeftEyelidDown || role == kLeftPupil;
    const Vector3& eyeCentre = left ? type_.leftEyeCenter : type_.rightEyeCenter;
    switch (role) {
      case kLeftEye:
      case kRightEye:
        out = EyeTurn(eyeCentre);
        return true;
      case kLeftPupil:
      case kRightPupil: {
        const float light = std::isfinite(input_.light) ? std::max(input_.light, 0.0f) : 1.0f;
        // The pupil bone shrinks in the dark: light 0.0004 gives 0.02 * 30 = 0.6. From about
        // 0.0011 upwards it keeps full size, and it never goes below 0.2.
        const float scale = std::clamp(std::sqrt(light) * 30.0f, 0.2f, 1.0f);
        Matrix3 uniform;
        uniform.SetScale(scale, scale, scale);
        // The right factor acts first: the pupil is scaled about its own centre, then carried
        // round with the eye.
        out = EyeTurn(eyeCentre) * About(left ? type_.leftPupilCenter : type_.rightPupilCenter, uniform);
        return true;
      }
      default:
        break;
    }
    const bool upper = role == kLeftEyelidUp || role == kRightEyelidUp;
    // Lets one formula serve both lids: the lower lid measures the look downwards and turns the
    // other way.
    const float sign = upper ? 1.0f : -1.0f;
    const float start = upper ? limits.eyelidUpStartAngle : limits.eyelidDownStartAngle;
    const float maxAngle = upper ? limits.eyelidUpMaxAngle : limits.eyelidDownMaxAngle;
    Vector3 look = HeadLook();
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    if (forward.Cross(look).SquaredSize() > kDeviationSquared) {
      const float angle = std::acos(std::clamp(forward.Dot(look), -1.0f, 1.0f));
      if (angle > limits.eyeMaxAngle) {
        const Vector3 aside = Normalized(look - forward * forward.Dot(look), Vector3(0.0f, 1.0f, 0.0f));
        // Brings a look outside the cone back to its edge, keeping the side it leans to, so the
        // lids don't follow further than the eye's limit.
        look = forward * std::cos(limits.eyeMaxAngle) + aside * std::sin(limits.eyeMaxAngle);
      }
    }
    const float closure = input_.head->BlinkClosure();
    // Opening angle of the lid. With look.y 0.5, start 0.1 and a blink half closed, the upper lid
    // gets (0.524 + 0.1) * 0.75 = 0.468 radians, then the cap of maxAngle. The lower lid gets
    // -0.524 + 0.1, which is raised to 0. A full blink brings both to 0.
    float h = std::asin(std::clamp(sign * look.y, -1.0f, 1.0f)) + start;
    h = std::max(h, 0.0f) * (1.0f - closure * closure);
    Matrix3 turn;
    turn.SetRotationX(-sign * std::min(maxAngle, h));
    out = About(eyeCentre, turn);
    return true;
  }

  // Items apply in order, each over the result so far: A at weight 1 followed by B at 0.3 gives
  // 0.7 A + 0.3 B, while the reverse order gives plain A.
  bool Compound(const Grimace& grimace, Matrix4& out) {
    out = kIdentityMatrix4;
    bool moves = false;
    for (const CompoundGrimaceItem& item : grimace.items) {
      const float weight = item.WeightOf(bone_);
      // Written as a negation so that a NaN weight is skipped too.
      if (!(weight > 0.0f)) continue;
      Matrix4 part;
      const bool partMoves = Get(item.grimace, part);
      if (weight > kWholeWeight) {
        if (partMoves) out = part;
        moves = partMoves;
      } else if (partMoves) {
        out = Mix(out, part, weight);
        moves = true;
      }
    }
    return moves;
  }

  const HeadType& type_;
  const GrimacePoseInput& input_;
  int32_t bone_ = -1;
  std::vector<Known> known_;
  std::vector<Matrix4> matrices_;
};

// For a single query. It allocates fresh tables on each call, so a whole skeleton is better served
// by PrepareGrimaceMatrices, which reuses one evaluation.
bool HeadType::GetBoneMatrix(int32_t grimace, int32_t bone, const GrimacePoseInput& input, Matrix4& out) const {
  if (input.head == nullptr) return false;
  GrimaceBoneEvaluation evaluation(*this, input);
  evaluation.StartBone(bone);
  return evaluation.Get(grimace, out);
}

void HeadType::PrepareGrimaceMatrices(AutoArray<Matrix4>& matrices, const SkeletalLevelBones& bones,
                                      const GrimacePoseInput& input, int32_t target, int32_t current,
                                      float blend) const {
  ProfilerScope scope("headGM", "HeadType::PrepareGrimaceMatrices");
  if (input.head == nullptr) return;
  GrimaceBoneEvaluation evaluation(*this, input);
  const int32_t slots = std::min(matrices.Size(), bones.BoneListSize());
  for (int32_t slot = 0; slot < slots; ++slot) {
    const int32_t bone = bones.SkeletonBoneOfEntry(slot);
    if (bone < 0) continue;
    evaluation.StartBone(bone);
    Matrix4 currentMatrix = kIdentityMatrix4;
    Matrix4 targetMatrix = kIdentityMatrix4;
    if (blend >= 0.001f && target != current) {
      if (blend > kWholeWeight) {
        // Multiplied on the right, so the grimace acts in the bone's rest space before the pose
        // already in the slot.
        if (evaluation.Get(target, targetMatrix)) matrices[slot] = matrices[slot] * targetMatrix;
        continue;
      }
      // A side that doesn't move the bone stays at the identity, so the bone eases in or out: at
      // blend 0.25 with a still current grimace it gets 0.75 identity + 0.25 target.
      const bool targetMoves = evaluation.Get(target, targetMatrix);
      const bool currentMoves = evaluation.Get(current, currentMatrix);
      if (!targetMoves && !currentMoves) continue;
      matrices[slot] = matrices[slot] * Mix(currentMatrix, targetMatrix, blend);
    } else if (evaluation.Get(current, currentMatrix)) {
      matrices[slot] = matrices[slot] * currentMatrix;
    }
  }
}
