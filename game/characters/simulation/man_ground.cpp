// What a character stands on after every movement step: terrain, an
// object's roadway or water; how deep it is in water and whether it swims;
// the surface under its feet; the tilt of its legs on a slope; and the
// footstep noise of a step.

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/ai_noise.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "src/physics/physics_character_ctrl.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace man_ground {
namespace {

// A living character steps down at most this far in one test (plus the
// distance it moves forward).
constexpr float kStepDown = -0.5f;
// The probes raise the contact query so that ground somewhat below the feet is reported too; the
// callers subtract them again to get the true lift.
constexpr float kProbe = 0.5f;
constexpr float kSwimmingProbe = 1.0f;
constexpr float kPlaceProbe = 0.05f;
// Start and stop lie apart so that a character at 1 deep does not flicker: it keeps standing if it
// stood and keeps swimming if it swam.
constexpr float kSwimStart = 1.4f;
constexpr float kSwimStop = 0.7f;
// The same gap for characters moved by a controller, measured from the sea down to the terrain
// instead of on the body.
constexpr float kControllerSwimStart = 1.6f;
constexpr float kControllerSwimKeep = 1.4f;
constexpr float kLegsGradientLimit = 0.5f;
constexpr float kOnLandEpsilon = 1e-5f;
constexpr uint8_t kRightFoot = 1;
constexpr float kFootprintOnLand = 0.5f;
constexpr float kFootprintAboveTerrain = 0.2f;
// The landscape's water surface is the configuration's "Water" class.
const RString kWaterSurfaceName("water");

// The contacts of one query; the ground test runs for every character
// every step, so the list keeps its memory between tests.
std::vector<GroundTouch>& ScratchTouches() {
  // One list per thread, emptied on each call: a second call wipes the contacts of the first, so a
  // caller must be done with them before anything asks again.
  thread_local std::vector<GroundTouch> touches;
  touches.clear();
  return touches;
}

// The contacts of the character's contact geometry; a character without
// one (no model) touches by its origin: the walkable surface under it and
// the sea where the terrain lies below it.
void QueryContacts(ObjectLandscape& landscape, const Man& man, const ManVisualState& state, float above,
                   std::vector<GroundTouch>& touches) {
  // Each depth made here includes the distance above. With ground 0.1 under the origin and above
  // at 0.5 the depth is 0.4, and taking 0.5 off again gives a lift of -0.1.
  const LODShape* const shape = man.GetShape();
  if (shape != nullptr && (shape->geometryLevel >= 0 || shape->landContactLevel >= 0)) {
    landscape.CharacterGroundCollision(touches, man, state, above);
    return;
  }
  const Vector3 at = state.Position();
  GroundTouch ground;
  const float height = landscape.RoadSurfaceY(at.x, at.z, &ground.slopeX, &ground.slopeZ, &ground.surface, 0, &man);
  const float sea = landscape.SeaLevel();
  // The sea touches only where the terrain lies below it and the raised level is over the origin;
  // the ground beneath may be reported as well.
  if (height < sea && sea + above - at.y > 0.0f) {
    GroundTouch water;
    water.water = true;
    water.position = Vector3(at.x, sea, at.z);
    water.depth = sea + above - at.y;
    touches.push_back(water);
  }
  ground.depth = height + above - at.y;
  ground.position = at;
  if (ground.depth > 0.0f) touches.push_back(ground);
}

const SurfaceInfo* SurfaceOf(const Texture* texture) {
  return texture != nullptr ? texture->Surface() : nullptr;
}

float VisibleFor(const SurfaceInfo& surface, int32_t bodyPosition) {
  switch (bodyPosition) {
    case 1:
      return surface.visibleKneel;
    case 2:
      return surface.visibleProne;
    case 3:
      return surface.visibleDown;
    default:
      return surface.visibleStand;
  }
}

// The entry name is preferred; the plain name stands in when it is empty.
const RString& SurfaceNameOf(const SurfaceInfo& surface) {
  return surface.entryName.IsEmpty() ? surface.name : surface.entryName;
}

// Every character names its surface every step, mostly the one it named
// last: the shared text's count is touched only when the name changes.
void KeepSurfaceName(RString& kept, const RString& name) {
  // Compares the shared block, not the letters: an equal text held in another block is still
  // assigned.
  if (!kept.SharesBlockWith(name)) kept = name;
}

bool IsLyingUpDegree(int32_t upDegree) {
  // The range test relies on the lying degrees standing next to each other in the enumeration; a
  // degree put between them would count as lying.
  return upDegree >= static_cast<int32_t>(UpDegree::BinocLying) &&
         upDegree <= static_cast<int32_t>(UpDegree::HandGunLying);
}

float Approach(float current, float wanted, float limit) {
  // The limit must not be negative, or the clamp's bounds would be reversed. From 0 toward 1 with
  // a limit of 0.02 the result is 0.02, and the target is not overshot.
  return current + std::clamp(wanted - current, -limit, limit);
}

}  // namespace
}  // namespace man_ground

bool Man::AreLegsUsable() const { return GetHitPointDamage(Type().hitLegsIndex) < 0.9f; }

Matrix4 Man::LegsTransformOf(const Matrix3& orientation, float gradientX, float gradientZ, float onLand) {
  Matrix4 legs;
  SetLegsTransform(legs, orientation, gradientX, gradientZ, onLand);
  return legs;
}

// Builds the frame that fits the legs to the slope: a shear at onLand 0, a turn onto the ground's
// normal at 1, a weighted mix between. Only the orientation and the two gradients shape it, and
// its position is zero.
void Man::SetLegsTransform(Matrix4& legs, const Matrix3& orientation, float gradientX,
                           float gradientZ, float onLand) {
  // The limit is applied to the world gradients before they are turned into the model's axes, so
  // very steep ground tilts the legs no more than a gradient of 0.5 on each axis.
  const float gx = std::clamp(gradientX, -man_ground::kLegsGradientLimit, man_ground::kLegsGradientLimit);
  const float gz = std::clamp(gradientZ, -man_ground::kLegsGradientLimit, man_ground::kLegsGradientLimit);
  // The ground's height change along the model's own x and z axes.
  const Vector3 slope = orientation.Transform(Vector3(gx, 0.0f, gz));
  const float a = slope.x;
  const float c = slope.z;
  legs.position = Vector3();
  Matrix3& out = legs.orientation;
  // Written as a negation so that a NaN factor also takes the plain shear.
  if (!(onLand > man_ground::kOnLandEpsilon)) {
    // The shear alone: the identity with the slope in the up row.
    out(0, 0) = 1.0f;
    // The shear raises each point by the slope under it: with a = 0.2 a foot 0.3 out along x goes
    // up by 0.06, and its x and z stay.
    out(1, 0) = a;
    out(2, 0) = 0.0f;
    out(0, 1) = 0.0f;
    out(1, 1) = 1.0f;
    out(2, 1) = 0.0f;
    out(0, 2) = 0.0f;
    out(1, 2) = c;
    out(2, 2) = 1.0f;
    return;
  }
  // The legs stand up along the ground's normal (-a, 1, -c), facing +z as
  // far as the slope lets them: every character runs this each step, so
  // the frame is written out (x = (1, a, 0) / m, y = (-a, 1, -c) / n,
  // z = (-ac, c, 1 + a^2) / (m n), with m = |(1, a)| and n = |(-a, 1, -c)|),
  // blended with the shear by the on-land factor.
  const float m = std::sqrt(1.0f + a * a);
  // For a = 0 and c = 0.5, m is 1 and n about 1.118, which gives an up of (0, 0.894, -0.447) and a
  // forward of (0, 0.447, 0.894).
  const float n = std::sqrt(1.0f + a * a + c * c);
  const float invM = 1.0f / m;
  const float invN = 1.0f / n;
  const float invMN = invM * invN;
  const float keep = 1.0f - onLand;
  // The elements are blended one by one and not normalised afterwards. With c = 0.5, a = 0 and
  // onLand 0.5 the up part of z is 0.5 * 0.447 + 0.5 * 0.5, about 0.474.
  out(0, 0) = onLand * invM + keep * 1.0f;
  out(1, 0) = onLand * (a * invM) + keep * a;
  out(2, 0) = onLand * 0.0f + keep * 0.0f;
  out(0, 1) = onLand * (-a * invN) + keep * 0.0f;
  out(1, 1) = onLand * invN + keep * 1.0f;
  out(2, 1) = onLand * (-c * invN) + keep * 0.0f;
  out(0, 2) = onLand * (-a * c * invMN) + keep * 0.0f;
  out(1, 2) = onLand * (c * invMN) + keep * c;
  out(2, 2) = onLand * ((1.0f + a * a) * invMN) + keep * 1.0f;
}

// Finds what the body touches, records contacts, gradients and surface, and with adjust set also
// moves it onto the ground. Without adjust a corpse is not turned and the height is not fitted to
// the ground, but contacts, swimming and legs are still updated.
void Man::GroundTest(ManVisualState& state, float turn, float deltaT, bool adjust) {
  static_cast<void>(turn);
  ObjectLandscape& landscape = CurrentObjectLandscape();
  // Only the server switches swimming on or off in this test; elsewhere the flag is just read.
  const bool server = CurrentObjectNetwork().IsServer();
  if (adjust && IsDeadPosture()) {
    // A corpse turns its up toward the ground's normal at 1 a second.
    float gx = 0.0f;
    float gz = 0.0f;
    landscape.RoadSurfaceYBelow(state.Position() + Vector3(0.0f, 0.5f, 0.0f), &gx, &gz, false, this);
    // Ground that rises by gx and gz along x and z has its normal along (-gx, 1, -gz).
    const Vector3 wanted = Vector3(-gx, 1.0f, -gz).Normalized();
    const Vector3 up = state.Transform().orientation.Up();
    const Vector3 turned(man_ground::Approach(up.x, wanted.x, deltaT), man_ground::Approach(up.y, wanted.y, deltaT),
                         man_ground::Approach(up.z, wanted.z, deltaT));
    // Stepping toward an opposite up can pass through the zero vector, which cannot be normalised;
    // the frame is then left alone.
    if (turned.SquaredSize() > 0.0f) {
      Matrix4 frame = state.Transform();
      frame.orientation.SetUpAndDirection(turned.Normalized(), frame.orientation.Direction());
      state.SetTransform(frame);
    }
  }

  // Contacts are found afresh each time, while the gradients keep their last values if no ground
  // is met, so the legs hold their tilt in the air.
  SetLandContact(false);
  groundObject = nullptr;
  SetWaterContact(false);
  const float forwardSpeed = state.Transform().orientation.Transform(state.Speed()).z;
  // The lift a ground contact has to exceed. Moving forward lowers it so that a fast walker stays
  // on a downhill: at 5 and a step of 0.02 it is -0.5 - 0.1 = -0.6.
  float lowest = man_ground::kStepDown - std::fabs(forwardSpeed) * deltaT;
  const float probe = swimming ? man_ground::kSwimmingProbe : man_ground::kProbe;
  std::vector<GroundTouch>& touches = man_ground::ScratchTouches();
  // Taking hideBody off the query but not off the lift below lets the body rest that much deeper:
  // with 0.2 it settles 0.2 under the surface.
  man_ground::QueryContacts(landscape, *this, state, probe - hideBody, touches);

  float floatLift = 0.0f;
  if (IsDestroyed()) {
    for (const GroundTouch& touch : touches) {
      if (!(touch.depth >= 0.0f)) continue;
      const float lift = touch.depth - probe;
      if (touch.water) {
        waterDepth = std::max(waterDepth, lift);
        SetWaterContact(true);
        continue;
      }
      SetLandContact(true);
      groundObject = const_cast<Object*>(touch.object);
      contactPoint = touch.position;
      groundGradientX = touch.slopeX;
      groundGradientZ = touch.slopeZ;
      // The greatest lift among the land contacts wins, so the corpse is raised out of the deepest
      // one.
      lowest = std::max(lowest, lift);
    }
  } else {
    waterDepth = 0.0f;
    const GroundTouch* water = nullptr;
    const GroundTouch* ground = nullptr;
    // Keeps the last contact of each kind; a living body rests on one ground contact and one water
    // contact.
    for (const GroundTouch& touch : touches) (touch.water ? water : ground) = &touch;
    if (water != nullptr) {
      // The lift keeps its sign, so a swimmer above the surface is brought down to it, while the
      // depth stops at zero.
      floatLift = water->depth - probe;
      waterDepth = std::max(0.0f, floatLift);
      SetWaterContact(true);
    }
    if (swimming) {
      // Shallow water alone does not end swimming, there must be ground as well. The body takes
      // its land contact from the next test on.
      if (waterDepth < man_ground::kSwimStop && ground != nullptr && server) swimming = false;
    } else if (ground != nullptr && ground->depth - probe > lowest) {
      SetLandContact(true);
      groundObject = const_cast<Object*>(ground->object);
      contactPoint = ground->position;
      groundGradientX = ground->slopeX;
      groundGradientZ = ground->slopeZ;
      lowest = ground->depth - probe;
      if (const SurfaceInfo* const surface = man_ground::SurfaceOf(ground->surface)) {
        surfaceAudibility = surface->audibility;
        surfaceVisibility = man_ground::VisibleFor(*surface, bodyPosition);
        man_ground::KeepSurfaceName(surfaceName, man_ground::SurfaceNameOf(*surface));
      } else {
        // Ground without surface data counts as neutral, so the factors of the previous surface do
        // not linger.
        surfaceAudibility = 1.0f;
        surfaceVisibility = 1.0f;
      }
    }
    // Comes after the ground so that water wins the name, while audibility and visibility stay
    // those of the ground waded on.
    if (water != nullptr) man_ground::KeepSurfaceName(surfaceName, man_ground::kWaterSurfaceName);
  }

  if (IsOnLand() && adjust) {
    // The lift may be negative, in which case the body is set down; the contact point moves along
    // with it.
    state.SetPosition(state.Position() + Vector3(0.0f, lowest, 0.0f));
    contactPoint.y += lowest;
  }
  if (waterDepth > man_ground::kSwimStart && AreLegsUsable() && server) swimming = true;
  // Floats only once the current move is a swimming one, so the body is not lifted while it still
  // plays a standing move.
  if (swimming && CurrentUpDegree() == static_cast<int32_t>(UpDegree::Swimming)) {
    state.SetPosition(state.Position() + Vector3(0.0f, floatLift, 0.0f));
  }
  SetLegsTransform(state.legsTransform, state.Transform().orientation, groundGradientX,
                   groundGradientZ, BlendMoveValue(state, MoveOnLand, 0.0f));
}

// Puts a character onto the ground in one go, without the limits of a movement step. It raises the
// body out of the ground but does not pull it down to ground below, and without ground contact the
// legs get the identity.
void Man::PlaceOnGround(ManVisualState& state) {
  const bool server = CurrentObjectNetwork().IsServer();
  std::vector<GroundTouch>& touches = man_ground::ScratchTouches();
  man_ground::QueryContacts(CurrentObjectLandscape(), *this, state, man_ground::kPlaceProbe, touches);
  waterDepth = 0.0f;
  // Unlike in the ground test the old slope is dropped here, since the new place has nothing to do
  // with the last one.
  groundGradientX = 0.0f;
  groundGradientZ = 0.0f;
  SetLandContact(false);
  SetWaterContact(false);
  const GroundTouch* best = nullptr;
  float floatLift = 0.0f;
  for (const GroundTouch& touch : touches) {
    const float lift = touch.depth - man_ground::kPlaceProbe;
    // The lift is counted without the probe, so ground even slightly under the origin is passed
    // over here.
    if (!(lift >= 0.0f)) continue;
    if (touch.water) {
      waterDepth = std::max(waterDepth, lift);
      SetWaterContact(true);
      floatLift = touch.depth;
      continue;
    }
    SetLandContact(true);
    // The deepest contact is the highest ground; between equal ones the later is taken.
    if (best == nullptr || touch.depth >= best->depth) best = &touch;
  }
  if (best != nullptr) {
    const float lift = best->depth - man_ground::kPlaceProbe;
    groundGradientX = best->slopeX;
    groundGradientZ = best->slopeZ;
    contactPoint = best->position;
    if (const SurfaceInfo* const surface = man_ground::SurfaceOf(best->surface)) {
      man_ground::KeepSurfaceName(surfaceName, man_ground::SurfaceNameOf(*surface));
    }
    state.SetPosition(state.Position() + Vector3(0.0f, lift, 0.0f));
    contactPoint.y += lift;
    SetLegsTransform(state.legsTransform, state.Transform().orientation, groundGradientX,
                     groundGradientZ, BlendMoveValue(state, MoveOnLand, 0.0f));
  } else {
    state.legsTransform = kIdentityMatrix4;
  }
  if (waterDepth > man_ground::kSwimStart && AreLegsUsable() && server) swimming = true;
  if (swimming && CurrentUpDegree() == static_cast<int32_t>(UpDegree::Swimming)) {
    state.SetPosition(state.Position() + Vector3(0.0f, floatLift, 0.0f));
  }
}

// Refreshes the surface values for a given position without moving the body. While the controller
// is falling nothing changes, so the last surface stays in force.
void Man::UpdateSurface(const Vector3& position) {
  if (characterController != nullptr && characterController->IsFalling()) return;
  std::vector<GroundTouch>& touches = man_ground::ScratchTouches();
  ObjectLandscape& landscape = CurrentObjectLandscape();
  man_ground::QueryContacts(landscape, *this, ManState(), man_ground::kPlaceProbe, touches);
  // Any water contact decides at once, before the ground is looked at, and leaves the contact
  // point as it was.
  for (const GroundTouch& touch : touches) {
    if (!touch.water) continue;
    // The water surface has the default surface's values.
    const SurfaceInfo water;
    surfaceAudibility = water.audibility;
    surfaceVisibility = man_ground::VisibleFor(water, bodyPosition);
    man_ground::KeepSurfaceName(surfaceName, man_ground::kWaterSurfaceName);
    return;
  }
  const Texture* texture = nullptr;
  landscape.RoadSurfaceY(position.x, position.z, nullptr, nullptr, &texture, 0, this);
  // If the texture has no surface data the values found earlier are kept.
  if (const SurfaceInfo* const surface = man_ground::SurfaceOf(texture)) {
    surfaceAudibility = surface->audibility;
    surfaceVisibility = man_ground::VisibleFor(*surface, bodyPosition);
    man_ground::KeepSurfaceName(surfaceName, man_ground::SurfaceNameOf(*surface));
  }
  contactPoint = position;
}

// Swimming for a character with a controller: the depth of the sea over the terrain starts and
// ends it, and the controller is told of each change.
void Man::SwimStep(float deltaT) {
  static_cast<void>(deltaT);
  if (characterController == nullptr) return;
  ObjectLandscape& landscape = CurrentObjectLandscape();
  const Vector3 at = ManState().Position();
  // Keeps the level finite when it is minus infinity, so that the depth can still be calculated.
  const float sea = std::max(landscape.SeaLevel(), -1e9f);
  const float depth = sea - landscape.SurfaceY(at.x, at.z);
  SetWaterContact(waterDepth > 0.0f);
  if (!swimming) {
    if (depth > man_ground::kControllerSwimStart && AreLegsUsable()) {
      swimming = true;
      characterController->SetSwimming(true);
    }
    return;
  }
  // At a depth of 1.5 a swimmer goes on swimming, although a standing character would not start.
  // The negation ends swimming on a NaN depth too.
  if (!(depth >= man_ground::kControllerSwimKeep)) {
    swimming = false;
    characterController->SetSwimming(false);
    return;
  }
  // The head's axis point rides on the sea's surface.
  Vector3 head;
  GetHeadAxisPosition(ManState(), head);
  // Only the rotation is applied, which gives the head's height over the origin. With 1.2 and the
  // sea at 0 the origin goes to -1.2.
  const float headHeight = ManState().Transform().TransformDirection(head).y;
  characterController->SetPosition(Vector3(at.x, sea - headHeight, at.z));
}

void Man::SlopeSpeedStep() {
  if (characterController != nullptr && characterController->IsFalling()) return;
  ManVisualState& state = ManState();
  Vector3 speed = state.Speed();
  // Lays the speed into the plane of the ground: 4 along z on a gradient of 0.25 gives 1 upward.
  // Any vertical speed from before is replaced.
  speed.y = speed.z * groundGradientZ + speed.x * groundGradientX;
  state.SetSpeed(speed);
  // The limit is on the square, so a speed of 0.1 or more counts as moving.
  if (speed.SquaredSize() >= 0.01f) lastMoveTime = CurrentEntityWorld().GetGameTime();
  state.SetAcceleration(Vector3());
  ClearAngularMotion();
}

// Turns a pending step into one noise and, where possible, one footprint. The surface's audibility
// must be up to date, as it scales the loudness.
void Man::StepNoiseAndMarks() {
  if (stepPending == 0) return;
  const ManType& type = Type();
  const AINoiseParams* params = &type.noiseStepStand;
  if (bodyPosition == 1) {
    params = &type.noiseStepCrouch;
  } else if (bodyPosition == 2 || man_ground::IsLyingUpDegree(CurrentUpDegree())) {
    params = &type.noiseStepProne;
  }
  TheAINoiseSink().AddNoise(this, ManState().Position(), *params, GetStepLoudness() * surfaceAudibility);
  LeaveFootprint(stepPending == man_ground::kRightFoot);
  // Cleared last because the footprint still needs to know which foot it was; without this the
  // step would sound again on the next call.
  stepPending = 0;
}

void Man::EmitStepNoise() { StepNoiseAndMarks(); }

bool Man::LeaveFootprint(bool rightFoot) {
  const ManVisualState& state = ManState();
  ManSurroundings& surroundings = CurrentManSurroundings();
  // Only for a camera near by: the dedicated server has none.
  if (!surroundings.SeesFootprints(state.Position())) return false;
  // A character lying on the ground leaves none.
  if (!(BlendMoveValue(state, MoveOnLand, 0.0f) < man_ground::kFootprintOnLand)) return false;
  // A negative index means that the model has no such point, and no print is made.
  const int32_t point = rightFoot ? Type().stepRPointIndex : Type().stepLPointIndex;
  const LODShape* const model = GetShape();
  if (point < 0 || model == nullptr || model->memoryLevel < 0) return false;
  // The foot point is animated in the model first and then placed in the world by the body's
  // frame.
  const Vector3 foot = state.Transform().TransformPoint(AnimatePointIn(state, model->memoryLevel, point));
  ObjectLandscape& landscape = CurrentObjectLandscape();
  const Texture* texture = nullptr;
  const float surface = landscape.RoadSurfaceY(foot.x, foot.z, nullptr, nullptr, &texture, 0, this);
  const SurfaceInfo* const info = man_ground::SurfaceOf(texture);
  // A road surface more than 0.2 above the terrain, such as a bridge or a floor, takes no print. A
  // texture without surface data does not rule one out.
  if ((info != nullptr && info->isWater) || surface - landscape.SurfaceY(foot.x, foot.z) > man_ground::kFootprintAboveTerrain) {
    return false;
  }
  FootprintMark mark;
  mark.model = rightFoot ? "footStepR" : "footStepL";
  mark.position = Vector3(foot.x, surface, foot.z);
  // The print points where the body faces, not where the foot does, and lies level even on a
  // slope.
  mark.orientation.SetDirectionAndUp(state.Orientation().Direction(), Vector3(0.0f, 1.0f, 0.0f));
  return surroundings.LeaveFootprint(mark);
}

// Keeps the slope along the body's own axes, so it has to be redone when the body turns as well as
// when it moves.
void Man::RefreshGroundSlope() {
  const Vector3 at = ManState().Position() + Vector3(0.0f, 0.5f, 0.0f);
  float gx = 0.0f;
  float gz = 0.0f;
  const Texture* texture = nullptr;
  ObjectLandscape& landscape = CurrentObjectLandscape();
  landscape.RoadSurfaceYBelow(at, &gx, &gz, false, this);
  landscape.RoadSurfaceY(at.x, at.z, nullptr, nullptr, &texture, 0, this);
  const SurfaceInfo* const surface = man_ground::SurfaceOf(texture);
  groundSurfaceFlag = surface != nullptr && surface->isStairs;
  const Matrix3& orientation = ManState().Transform().orientation;
  const Vector3 forward = orientation.Direction();
  const Vector3 side = orientation.Aside();
  // Projects the world gradient on the facing: with gz = 0.3 a body facing +z gets 0.3 uphill, and
  // one facing -z gets -0.3.
  slopeGradientForward = gx * forward.x + gz * forward.z;
  slopeGradientSide = gx * side.x + gz * side.z;
}
