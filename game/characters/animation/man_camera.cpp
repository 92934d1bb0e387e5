// The character's camera: its eye and camera points, the direction it
// looks, the external camera's offset by stance, shoulder and speed, the
// orientation with the moves' head bob, the weapon view, the grass it
// bends and the optics toggle. Only the camera point and direction serve
// the server (blinding, scripts); the rest feeds a camera that a dedicated
// server does not have.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "game/characters/animation/man_camera_world.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "modelanim/moves/move_pose.h"
#include "modelanim/skeletal/animation_blend.h"
#include "models/lod_shape.h"

namespace man_camera {
namespace {

// Null means that no world is installed, and CurrentManCameraWorld then answers with its plain
// one. The pointer owns nothing: whoever installs a world keeps it alive.
std::atomic<ManCameraWorld*> gInstalledCameraWorld{nullptr};

// Values of the kind argument. Kind 0 has no constant here: GetCameraTransform compares against
// the bare number, and it takes the pilot point with camera shake.
constexpr int32_t kOpticsKind = 1;
constexpr int32_t kExternalKind = 2;
constexpr int32_t kGroupKind = 3;
// Bob weights at or below this count as none, both when a setting raises a weight to full and when
// GetCameraOrientation decides whether to animate the head bone at all.
constexpr float kBobNone = 0.000001f;
// A move this fast is a transition that should not shake the view.
constexpr float kBobSkippedMoveSpeed = 1000000000.0f;
// Modes 1 to 5 can come from a move or be forced on all moves by the world's setting. The settings
// 6 and 7 leave each move its own mode.
constexpr int32_t kBobFollowsHead = 1;
constexpr int32_t kBobAlignBeginEnd = 2;
constexpr int32_t kBobAlignBegin = 3;
constexpr int32_t kBobHeading = 4;
constexpr int32_t kBobCutScene = 5;
constexpr int32_t kBobSettingFree = 6;
constexpr int32_t kBobSettingDefault = 7;
// Grass bending: the push radius, how much narrower the push is sideways,
// and how far the grass is pushed.
constexpr float kClutterPushRadius = 1.0f;
// Multiplies the sideways distance before it is compared with the push radius, so a radius of 1
// reaches only 0.5 to either side.
constexpr float kClutterSideScale = 2.0f;
constexpr float kClutterPushStrength = 5.0f;

// One animation entry of the camera's orientation: a move of a layer with
// its phase and weight.
struct CameraMoveEntry {
  // AddLayerEntries adds only resolved moves, so readers of an entry use this without a null
  // check.
  const MoveInfoManCommon* move = nullptr;
  MovePlayback playback;
  // The move's share within its layer times the layer's own weight.
  float weight = 0.0f;
  const MovesTypeBase* type = nullptr;
  // Chooses which queue, gesturesLayer or movesLayer, later animates the head for this entry.
  bool gesture = false;
};

template <class Resolve>
void AddLayerEntries(AutoArray<CameraMoveEntry>& entries, const MoveState& layer, float layerWeight,
                     const MovesTypeBase* type, bool gesture, Resolve&& resolve) {
  // Written as a negated comparison so that a NaN weight is turned away too; the same form guards
  // each move below.
  if (type == nullptr || !(layerWeight > 0.0f)) return;
  const float factor = std::clamp(layer.primaryFactor, 0.0f, 1.0f);
  const auto add = [&](const MovePlayback& playback, float weight) {
    const MoveInfoManCommon* const move = resolve(playback.move);
    if (move == nullptr || !(weight > 0.0f)) return;
    entries.Add(CameraMoveEntry{move, playback, weight * layerWeight, type, gesture});
  };
  add(layer.primary, factor);
  if (factor < 0.999999f) add(layer.secondary, 1.0f - factor);
}

// Makes a blended or scaled matrix a pure rotation again. Rotations that cancel out in a blend can
// leave an axis near zero length, which has no direction to normalise, so identity stands in.
Matrix3 Orthonormalised(Matrix3 matrix) {
  if (matrix.Direction().SquaredSize() < 1e-12f || matrix.Up().SquaredSize() < 1e-12f)
    return kIdentityMatrix3;
  matrix.SetDirectionAndUpFromSelf();
  return matrix;
}

// A plain element by element mix: a weight of 0.25 gives three quarters of a and one quarter of b.
// The result is generally no rotation, so callers must pass it, or the sum it goes into, through
// Orthonormalised.
Matrix3 Blended(const Matrix3& a, const Matrix3& b, float weightOfB) {
  Matrix3 first;
  first.Scale(a, 1.0f - weightOfB);
  Matrix3 second;
  second.Scale(b, weightOfB);
  return first + second;
}

// An aligned move bobs the head only about where its cycle carries it:
// the begin/end mode (2) takes away the head's turn drawn straight from
// the move's first phase to its last, so a looped move bobs nothing at
// either end; the begin mode (3) takes away the head's turn at the first
// phase alone. headAt gives the head bone's orientation at a phase.
template <class HeadAt>
Matrix3 HeadBobAlignment(int32_t mode, float phase, const HeadAt& headAt) {
  Matrix3 reference = headAt(0.0f);
  if (mode == kBobAlignBeginEnd) {
    reference = Orthonormalised(Blended(reference, headAt(1.0f), std::clamp(phase, 0.0f, 1.0f)));
  }
  Matrix3 inverse;
  // The transpose is the inverse only of an orthonormal matrix, which is why the blend above is
  // orthonormalised and headAt must return a clean rotation.
  inverse.SetTransposed(reference);
  return inverse;
}

// The heading of a matrix: its forward axis laid flat.
Matrix3 HeadingOf(const Matrix3& matrix) {
  Vector3 forward = matrix.Direction();
  forward.y = 0.0f;
  // A direction pointing straight up or down has no heading, and normalising it would divide by
  // zero.
  if (forward.SquaredSize() < 1e-12f) return kIdentityMatrix3;
  Matrix3 heading;
  heading.SetDirectionAndUp(forward.Normalized(), Vector3(0.0f, 1.0f, 0.0f));
  return heading;
}

// The push factor of the grass g metres from the character's centre of a
// push of radius r, and its weight.
float ClutterFalloff(float g, float r, float& push) {
  // The push rises from nothing at the centre to full at a quarter of the radius, holds to half,
  // then falls to zero at the edge. The weight stays 1 up to half the radius and then equals the
  // push. For r = 1, g = 0.1 gives push 0.4 and weight 1, while g = 0.75 gives 0.5 for both.
  if (g < 0.25f * r) {
    push = g / (0.25f * r);
    return 1.0f;
  }
  if (g < 0.5f * r) {
    push = 1.0f;
    return 1.0f;
  }
  if (g < r) {
    push = 1.0f - (g - 0.5f * r) / (r - 0.5f * r);
    return push;
  }
  push = 0.0f;
  return 0.0f;
}

}  // namespace
}  // namespace man_camera

ManCameraWorld& CurrentManCameraWorld() {
  // Built on the first call and kept until the program ends, so the returned reference has a
  // target even when nothing was ever installed.
  static ManCameraWorld plain;
  ManCameraWorld* const installed =
      man_camera::gInstalledCameraWorld.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : plain;
}

ManCameraWorld* InstallManCameraWorld(ManCameraWorld* world) {
  // The exchange publishes the new world's contents to the acquire load in CurrentManCameraWorld.
  // The previous world is handed back, not deleted, so a caller can put it back later.
  return man_camera::gInstalledCameraWorld.exchange(world, std::memory_order_acq_rel);
}

// Under a parent the eye point is worked out from the world transform; otherwise the point already
// stored in the visual state is returned.
Vector3 Man::GetCameraPoint(const ManVisualState& state) const {
  if (HierParent() != nullptr) return EyePoint(GetWorldTransform(state));
  return state.pilotPointPosition;
}

Vector3 Man::GetCameraDirection(const ManVisualState& state) const {
  return state.Transform().orientation * GetPostureForward(state);
}

// Six offsets are stored per type: rows 0 to 2 for standing still and the same three plus 3 for
// moving. The result slides between the two by speed. With bounds 2 and 6, a speed of 3 gives h =
// 0.25, so three quarters of the still offset and one quarter of the moving one.
Vector3 Man::GetExtCameraPosition(int32_t kind, float* topZoomCoef) const {
  const ManType& type = Type();
  // Written before any return, so a caller gets the coefficient for the group camera as well.
  if (topZoomCoef != nullptr) *topZoomCoef = type.extCamTopZoomCoef;
  if (kind == man_camera::kGroupKind) return type.Values().groupCameraPosition;
  int32_t row = 0;
  // Row 0 serves a lowered weapon and every character that is not the camera object. Raised, row 2
  // is for a weapon in the hands and row 1 for anything else or empty hands.
  if (CurrentEntityWorld().GetCameraObject() == this && IsWeaponRaised()) {
    const EntityAI* const held = GetEntityInHands();
    row = held != nullptr && held->IsKindOf(NetworkObjectKind::Weapon) ? 2 : 1;
  }
  const auto offsetOf = [&](const CameraPositionPair& pair) {
    return cameraLeftShoulder ? pair.counterpart : pair.position;
  };
  const Vector3 still = offsetOf(type.extCameraPositions[static_cast<size_t>(row)]);
  const Vector3 moving = offsetOf(type.extCameraPositions[static_cast<size_t>(row + 3)]);
  const float speed = ManState().Speed().Size();
  const float low = type.extCameraSpeedBoundMin;
  const float span = type.extCameraSpeedBoundMax - low;
  // Bounds that make no range switch at the lower one.
  float h = span > 0.0f ? (speed - low) / span : (speed > low ? 1.0f : 0.0f);
  // A speed that is not finite falls back to the still offset instead of spreading NaN into the
  // camera position.
  if (!std::isfinite(h)) h = 0.0f;
  if (h <= 0.0f) return still;
  if (h >= 1.0f) return moving;
  return still * (1.0f - h) + moving * h;
}

// Returns how much of the head's turn a move passes on, from 0 to 1, and may replace mode with the
// world's setting. Strength 0.6 with option 0.5 gives 0.3 under setting 7, but 1 under setting 6.
// A negative strength ignores the option: -0.4 gives 0.4.
float Man::HeadBobWeight(float strength, int32_t& mode, float moveSpeed, float headBobOption,
                         int32_t setting) {
  const bool settingKeepsModes =
      setting == man_camera::kBobSettingFree || setting == man_camera::kBobSettingDefault;
  // Only settings 6 and 7 let a very fast move skip its bob; a forced mode applies to it as well.
  // Modes 1 and 5 are exempt from the skip.
  if (moveSpeed > man_camera::kBobSkippedMoveSpeed && mode != man_camera::kBobFollowsHead &&
      mode != man_camera::kBobCutScene && settingKeepsModes) {
    return 0.0f;
  }
  float weight = strength >= 0.0f ? strength * headBobOption : -strength;
  weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
  if (setting != man_camera::kBobSettingDefault && weight > man_camera::kBobNone) weight = 1.0f;
  // A forced setting overrides both the move's mode and its strength. Setting 0 therefore switches
  // the bob off for all moves.
  if (!settingKeepsModes) {
    mode = setting;
    weight = setting != 0 ? 1.0f : 0.0f;
  }
  return weight;
}

// Builds one bob matrix per active move, sums them by weight, and joins the sum with the aiming
// body and the look. The result is relative to the character; GetCameraTransform puts the
// character's own orientation in front.
Matrix3 Man::GetCameraOrientation(const ManVisualState& state, int32_t kind, bool useLook) const {
  const ManType& type = Type();
  const bool cameraPoint = (kind == man_camera::kExternalKind || kind == man_camera::kGroupKind) &&
                           type.cameraTargetPointIndex >= 0;
  if (!cameraPoint && type.pilotPointIndex < 0) return kIdentityMatrix3;
  AutoArray<man_camera::CameraMoveEntry> entries;
  man_camera::AddLayerEntries(
      entries, state.movesState, 1.0f, type.moveType.Get(), false,
      [this](int32_t move) -> const MoveInfoManCommon* { return ResolvedMove(move); });
  // Gestures add their weight on top of the base layer's 1, so the total may exceed 1. Only the
  // proportions matter, because the sum is orthonormalised at the end.
  if (GestureLayerActive(state)) {
    man_camera::AddLayerEntries(
        entries, state.gesturesState, state.gestureWeight, type.gestureType.Get(), true,
        [this](int32_t move) -> const MoveInfoManCommon* { return GestureMove(move); });
  }
  const ManCameraWorld& world = CurrentManCameraWorld();
  const int32_t setting = world.HeadBobModeSetting();
  const float option = world.HeadBobOption();
  const LODShape* const model = GetShape();
  const Skeleton* const skeleton = model != nullptr ? model->skeleton.Get() : nullptr;
  Matrix3 sum = kZeroMatrix3;
  bool followsHead = false;
  for (const man_camera::CameraMoveEntry& entry : entries) {
    // A copy, since HeadBobWeight may overwrite it with the forced mode. Everything below must
    // read this copy and not the move's field.
    int32_t mode = entry.move->headBobMode;
    const float weight =
        HeadBobWeight(entry.move->headBobStrength, mode, entry.move->GetSpeed(), option, setting);
    // Judged by mode alone: one such move, even with no bob weight, changes the order of the final
    // product for the whole camera.
    if (mode == man_camera::kBobFollowsHead || mode == man_camera::kBobCutScene) followsHead = true;
    // A move without bob still adds identity at its weight, which dampens the bob of the moves it
    // is blended with.
    Matrix3 matrix = kIdentityMatrix3;
    const int32_t bone =
        mode == man_camera::kBobCutScene ? type.boneHeadCutSceneIndex : type.boneHeadIndex;
    if (weight > man_camera::kBobNone && bone >= 0 && skeleton != nullptr) {
      // The head bone of this move alone, at a phase.
      const MoveQueue& layer = entry.gesture ? gesturesLayer : movesLayer;
      // Plays this move by itself at full factor, so the other moves in the blend cannot leak into
      // its bob. Only the time is replaced, which lets the alignment modes sample the first and
      // last phase.
      const auto headAt = [&](float phase) {
        MoveState alone;
        alone.primary = entry.playback;
        alone.primary.time = phase;
        alone.primaryFactor = 1.0f;
        AnimationBlendLists lists;
        layer.AddBlends(alone, lists, *entry.type, 1.0f, nullptr);
        Matrix4 head = kIdentityMatrix4;
        GetAnimatedBoneMatrix(lists, *entry.type, head, bone);
        return man_camera::Orthonormalised(head.orientation);
      };
      const float phase = entry.playback.time;
      Matrix3 bob = headAt(phase);
      // Modes other than 2, 3 and 4 keep the head's turn whole.
      if (mode == man_camera::kBobAlignBeginEnd || mode == man_camera::kBobAlignBegin) {
        bob = bob * man_camera::HeadBobAlignment(mode, phase, headAt);
      } else if (mode == man_camera::kBobHeading) {
        // The heading mode keeps only where the head faces.
        bob = man_camera::HeadingOf(bob);
      }
      matrix = man_camera::Blended(kIdentityMatrix3, bob, weight);
    }
    Matrix3 weighted;
    weighted.Scale(matrix, entry.weight);
    sum += weighted;
  }
  const Matrix3 bobbed = entries.Size() > 0 ? man_camera::Orthonormalised(sum) : kIdentityMatrix3;
  const Matrix3 look = useLook ? state.aimAdjustments.Look().orientation : kIdentityMatrix3;
  const Matrix3& body = state.aimAdjustments.AimBody().orientation;
  // The rightmost matrix acts first. When the view follows the head, the look turns inside the
  // body and head frames; otherwise the bob acts first, in the camera's own frame, and body and
  // look turn the result.
  return followsHead ? (bobbed * body) * look : (look * body) * bobbed;
}

// Tries three sources in order: the muzzle's camera for the given mode, the camera of an optics
// item in the hands, and finally the aim direction at the pilot point. The result is in the
// character's frame, so the caller must still apply the character's transform.
Matrix4 Man::GetWeaponCameraTransform(const ManVisualState& state,
                                      const WeaponModePtr& mode) const {
  Matrix4 proxy;
  if (mode.IsValid() && GetWeaponProxyTransform(state, mode, proxy)) {
    if (const MuzzleType* const muzzle = GetMuzzleType(mode)) {
      Matrix4 camera;
      camera.orientation.SetDirectionAndUp(proxy.orientation * muzzle->camera.direction,
                                           proxy.orientation.Up());
      camera.position = proxy.TransformPoint(muzzle->camera.position);
      return camera;
    }
  }
  EntityAI* const held = GetEntityInHands();
  // An optics item held by itself is wrapped in a mode pointer of its own here, so the same proxy
  // lookup serves it.
  if (held != nullptr && held->IsKindOf(NetworkObjectKind::ItemOptics) &&
      GetWeaponProxyTransform(state, WeaponModePtr(held, 0, 0), proxy)) {
    const auto* const type = dynamic_cast<const ItemOpticsType*>(held->GetAIType());
    if (type != nullptr) {
      const OpticsModeRecord& optics = type->OpticsInfo();
      const Vector3 direction =
          optics.cameraDir.SquaredSize() > 0.0f ? optics.cameraDir : Vector3(0.0f, -1.0f, 0.0f);
      Matrix4 camera;
      camera.orientation.SetDirectionAndUp(proxy.orientation * direction, proxy.orientation.Up());
      camera.position = proxy.TransformPoint(optics.cameraPos);
      return camera;
    }
  }
  const ManType& type = Type();
  const LODShape* const model = GetShape();
  Matrix4 camera;
  camera.orientation = state.aimAdjustments.AimBody().orientation * state.aimAdjustments.Aim().orientation;
  // Without a memory level or pilot point the camera sits at the character's origin but still
  // faces along the aim.
  camera.position = model != nullptr && model->memoryLevel >= 0 && type.pilotPointIndex >= 0
                        ? AnimatePointIn(state, model->memoryLevel, type.pilotPointIndex)
                        : Vector3();
  return camera;
}

// Returns the camera in the frame of the visual state's transform. Shake is applied to kinds 0 and
// 1 only, and last, so that it acts on the finished transform.
Matrix4 Man::GetCameraTransform(int32_t kind) const {
  const ManVisualState& state = ManState();
  const Matrix4& frame = state.Transform();
  const ManCameraWorld& world = CurrentManCameraWorld();
  if (kind == man_camera::kOpticsKind) {
    Matrix4 camera = frame * GetWeaponCameraTransform(state, Weapons().CurrentWeapon());
    world.ApplyCameraShake(camera);
    return camera;
  }
  const ManType& type = Type();
  const bool cameraKind = kind == man_camera::kExternalKind || kind == man_camera::kGroupKind;
  // External and group cameras fall back to the pilot point when the type has no target point,
  // matching the check in GetCameraOrientation.
  const int32_t point = cameraKind && type.cameraTargetPointIndex >= 0 ? type.cameraTargetPointIndex
                                                                       : type.pilotPointIndex;
  const LODShape* const model = GetShape();
  if (point < 0 || model == nullptr || model->memoryLevel < 0) return kIdentityMatrix4;
  Matrix4 camera;
  camera.position = frame.TransformPoint(AnimatePoint(model->memoryLevel, point));
  camera.orientation = frame.orientation * GetCameraOrientation(state, kind, true);
  if (kind == 0) world.ApplyCameraShake(camera);
  return camera;
}

// Returns the weight of the push and gives its horizontal direction and size in x and z. Grass of
// radius 0.25 lying 1 straight ahead has its edge at 0.75, which gives push 0.5 and so a shift of
// 2.5 when fully on land. The same grass straight to the side counts as 1.5 away and is not
// pushed.
float Man::GetClutterPush(float& x, float& z, const Vector3& position, float radius) const {
  // Cleared first, so every early return leaves no push behind.
  x = z = 0.0f;
  const ManVisualState& state = ManState();
  Vector3 rel = position - state.aimPointPosition;
  const float distance = rel.Size();
  if (!std::isfinite(distance) || !std::isfinite(radius)) return 0.0f;
  if (distance > radius) {
    if (distance > man_camera::kClutterPushRadius + radius) return 0.0f;
    // Shortens the offset to the grass's near edge. Grass that already covers the aim point gets a
    // zero offset, hence weight 1 but no shift.
    rel = rel * ((distance - radius) / distance);
  } else {
    rel = Vector3();
  }
  const Matrix3& orientation = state.Transform().orientation;
  const float a = rel.Dot(orientation.Direction());
  const float b = man_camera::kClutterSideScale * rel.Dot(orientation.Aside());
  const float g2 = a * a + b * b;
  if (g2 > man_camera::kClutterPushRadius * man_camera::kClutterPushRadius) return 0.0f;
  // The moves' blended land value scales the shift but not the returned weight.
  const float onLand = BlendMoveValue(state, MoveOnLand, 0.0f);
  Vector3 flat(rel.x, 0.0f, rel.z);
  const float flatSize = flat.Size();
  // Grass directly above or below has no horizontal direction, so it gets none instead of a
  // division by zero.
  flat = flatSize > 0.0f ? flat * (1.0f / flatSize) : Vector3();
  float push = 0.0f;
  const float weight =
      man_camera::ClutterFalloff(std::sqrt(g2), man_camera::kClutterPushRadius, push);
  x = flat.x * onLand * man_camera::kClutterPushStrength * push;
  z = flat.z * onLand * man_camera::kClutterPushStrength * push;
  return weight;
}

void Man::ApplyOpticsToggle() {
  if (inputPersonView) CurrentManCameraWorld().ToggleOptics(*this);
}

// The target kind comes before the source kind in the parameters. Changes between kinds 0 and 1
// run at 4.5 unless there is an optics model; 0 to 2, for example, runs at 3.
float Man::CameraTypeTransitionSpeed(const Entity*, int32_t to, int32_t from) const {
  const bool insideKinds = (from == 0 || from == 1) && (to == 0 || to == 1);
  return insideKinds && GetOpticsModel() == nullptr ? 4.5f : 3.0f;
}
