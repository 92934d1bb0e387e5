// The server-side answers a character gives the world: blinding by an
// explosion, its presence to the AI, the physics shapes of its moves, the
// push-out search, its unit position, its seat's view, its death fade and
// a set of small state queries.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "game/characters/simulation/man_surroundings.h"
#include "game/inventory/optics_mode_record.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "src/physics/physics_manager.h"

namespace man_simulation_queries {
namespace {

// Inside this share of the range the blinding is full whichever way the character faces: with a
// range of 50, out to a distance of 10.
constexpr float kNearShare = 0.2f;
// Half extents in x and z that differ by less than this count as round, and the move gets capsules
// instead of boxes.
constexpr float kBoxDifference = 0.01f;
// A plane record: its normal at floats 7 to 9, its distance at float 18.
constexpr int32_t kPlaneNormal = 7;
constexpr int32_t kPlaneDistance = 18;
// For unit normals this is an angle of about 100 degrees; planes facing further apart than that
// are not combined in one push-out.
constexpr float kCompatibleNormals = -0.17f;
constexpr int32_t kAimingShakeSkill = 2;

float MapOnto(float value, float from, float to) { return from + (to - from) * std::clamp(value, 0.0f, 1.0f); }

// The weather's share in how well a character is seen: fog, rain and the
// night (daylight on a server without lighting).
struct PresenceWeather {
  float fog = 0.0f;
  float rain = 0.0f;
  float night = 0.0f;
};

// Without a landscape fog and rain stay 0, while the night value is still asked of the installed
// surroundings.
PresenceWeather CurrentPresenceWeather() {
  PresenceWeather weather;
  if (const Landscape* const landscape = CurrentLandscape()) {
    const Weather& state = landscape->GetWeather();
    weather.fog = state.Fog();
    weather.rain = state.Rain();
  }
  weather.night = CurrentManSurroundings().NightValue();
  return weather;
}

}  // namespace
}  // namespace man_simulation_queries

ManType::MoveCollisionShapes::~MoveCollisionShapes() {
  // The shapes are released only through a manager that still exists; the type's cache may let go
  // of them after it is gone.
  if (zrn::PhysicsManager* const physics = zrn::GetPhysicsManager()) {
    physics->DestroyShape(shapeA);
    physics->DestroyShape(shapeB);
  }
}

float Man::BlindingFactor(float distanceSquared, float range, float cosine) {
  // The negated comparison turns away a NaN range as well as zero or a negative one.
  if (!(range > 0.0f) || distanceSquared > range * range) return 0.0f;
  const float near = man_simulation_queries::kNearShare * range;
  // Past this point near is 0.2 and far at least 0.5 of the range, so the division below never
  // meets zero. With range 50 and distance 20, looking straight at it gives (50 - 20) / 40 = 0.75,
  // looking away (25 - 20) / 15 = 0.33.
  if (!(distanceSquared > near * near)) return 1.0f;
  // Out to the whole range looking straight at it, half of it looking away.
  const float far = 0.5f * range * (1.0f + (std::clamp(cosine, -1.0f, 1.0f) + 1.0f) * 0.5f);
  const float distance = std::sqrt(distanceSquared);
  return std::clamp((far - distance) / (far - near), 0.0f, 1.0f);
}

void Man::BlindByExplosion(float visibility, const ExplosionBlinding& blinding, const Vector3& position) {
  if (!(visibility > 0.0f) || !IsPlayer() || AIUnit() == nullptr) return;
  const Vector3 eye = GetNetworkPosition();
  const Vector3 toExplosion = position - eye;
  const float distanceSquared = toExplosion.SquaredSize();
  const Vector3 aim = GetAimVector(ManState());
  // One root serves both lengths. If either is zero there is no direction to compare, and the
  // cosine of 1 below counts as looking straight at the explosion.
  const float lengths = std::sqrt(aim.SquaredSize() * distanceSquared);
  const float cosine = lengths > 0.0f ? aim.Dot(toExplosion) / lengths : 1.0f;
  const float factor = BlindingFactor(distanceSquared, blinding.range, cosine) * std::min(visibility, 1.0f);
  if (!(factor > 0.0f) || blinding.script.empty()) return;
  // The script is the ammunition class's own configuration text, run as
  // any mission script is: in its own scope, with the errors reported.
  GameState& state = GlobalGameState();
  // Declared before the run that takes its address, so it is destroyed after it; the locals set
  // below need both in place.
  GameVarSpace locals(state.GetLocalVariables());
  const ReportedRun run(state, "blindingScript", &locals);
  state.VarSetLocal("this", EntityObjectValue(this), false, true);
  state.VarSetLocal("_factor", GameValue(factor), false, true);
  // Scripts take positions with the height last, hence x, z, y.
  GameArrayType where;
  where.Add(GameValue(position.x));
  where.Add(GameValue(position.z));
  where.Add(GameValue(position.y));
  state.VarSetLocal("_pos", GameValue(std::move(where)), false, true);
  state.VarSetLocal("_grenade", GameValue(blinding.ammoClass.c_str()), false, true);
  state.Execute(blinding.script.c_str(), nullptr, CurrentEntityWorld().GetMissionNamespace());
}

// Adds a heard part, from the character's own noise, to a seen part made of posture size,
// camouflage, speed, weather and night. Those factors scale the seen part only, so noise still
// gives a character away in fog or darkness.
float Man::GetPresenceInAI() const {
  const ManType& type = Type();
  const VisionPars& vision = type.vision;
  const ManVisualState& state = ManState();
  // Standing is the fallback. A body position of 1 is tested first and wins over a lying up
  // degree; the lying test relies on the enumerators from BinocLying to HandGunLying being
  // contiguous.
  float size = vision.visionSizeStand;
  const int32_t upDegree = CurrentUpDegree();
  if (bodyPosition == 1) {
    size = vision.visionSizeCrouch;
  } else if (upDegree >= static_cast<int32_t>(UpDegree::BinocLying) &&
             upDegree <= static_cast<int32_t>(UpDegree::HandGunLying)) {
    size = vision.visionSizeProne;
  }
  float presence = size * GetCamouflageFactor();
  const Vector3& speed = state.Speed();
  const float horizontal = std::sqrt(speed.x * speed.x + speed.z * speed.z);
  float k = 1.0f;
  // Testing the maximum first leaves the ramp only speeds above the minimum and up to the maximum,
  // so its divisor is positive. With limits 1 and 5 and a multiplier of 3, a speed of 3 gives 1 +
  // 2 * 2 / 4 = 2.
  if (horizontal > vision.visionSpeedMax) {
    k = vision.visionSpeedMaxMult;
  } else if (horizontal > vision.visionSpeedMin) {
    k = 1.0f + (vision.visionSpeedMaxMult - 1.0f) * (horizontal - vision.visionSpeedMin) /
                   (vision.visionSpeedMax - vision.visionSpeedMin);
  }
  presence *= k;
  const man_simulation_queries::PresenceWeather weather = man_simulation_queries::CurrentPresenceWeather();
  presence *= man_simulation_queries::MapOnto(weather.fog, vision.visionFogMinMult, vision.visionFogMaxMult) *
              man_simulation_queries::MapOnto(weather.rain, vision.visionRainMinMult, vision.visionRainMaxMult);
  const float night = man_simulation_queries::MapOnto(weather.night, vision.visionNightMinMult, vision.visionNightMaxMult);
  const float result = ownNoise * 0.01f * vision.valueMultiplyAlert + presence * night * vision.valueMultiplyVision;
  // Clamping would let a NaN through, so a result that is not finite becomes 0.
  return std::isfinite(result) ? std::clamp(result, 0.0f, 1.0f) : 0.0f;
}

// Shapes are built on the first request for a move and then shared by all characters of the type;
// -1 stands for the current primary move. The cache keeps ownership of the returned pointer.
// Without physics nothing is stored, so a later call can still build them.
const ManType::MoveCollisionShapes* Man::GetMoveCollisionShapes(int32_t move) const {
  zrn::PhysicsManager* const physics = zrn::GetPhysicsManager();
  if (physics == nullptr) return nullptr;
  const int32_t index = move == -1 ? ManState().movesState.primary.move : move;
  ManType& type = const_cast<ManType&>(Type());
  auto found = type.collisionExtentsCache.find(index);
  if (found != type.collisionExtentsCache.end()) return found->second.get();
  float bounds[6];
  GetMoveBounds(bounds, index);
  std::unique_ptr<ManType::MoveCollisionShapes> shapes = MakeMoveCollisionShapes(
      *physics, Vector3(bounds[0], bounds[1], bounds[2]), Vector3(bounds[3], bounds[4], bounds[5]));
  return type.collisionExtentsCache.emplace(index, std::move(shapes)).first->second.get();
}

std::unique_ptr<ManType::MoveCollisionShapes> Man::MakeMoveCollisionShapes(zrn::PhysicsManager& physics, Vector3 low,
                                                                           Vector3 high) {
  // Lifts a box that reaches below zero without changing its height: -0.2 to 1.6 becomes 0 to 1.8.
  // The top must move first, as it needs the old low.y.
  if (low.y < 0.0f) {
    high.y -= low.y;
    low.y = 0.0f;
  }
  const float hx = (high.x - low.x) * 0.5f;
  const float hy = (high.y - low.y) * 0.5f;
  const float hz = (high.z - low.z) * 0.5f;
  auto shapes = std::make_unique<ManType::MoveCollisionShapes>();
  shapes->base = low.y;
  if (std::fabs(hx - hz) >= man_simulation_queries::kBoxDifference) {
    shapes->shapeA = physics.CreateBoxShape(Vector3(2.0f * hx, 2.0f * hy, 2.0f * hz));
    shapes->shapeB = physics.CreateBoxShape(Vector3(2.0f * hx, 2.0f * hy + 0.5f * shapes->base, 2.0f * hz));
  } else {
    shapes->capsules = true;
    // The radius is taken off the half height to leave room for the rounded end: hx 0.3 and hy 0.9
    // give 0.6, and 0.6 + 0.3 reaches 0.9 again.
    shapes->shapeA = physics.CreateCapsuleShape(hx, Vector3(0.0f, hy - hx, 0.0f));
    shapes->shapeB = physics.CreateCapsuleShape(hx, Vector3(0.0f, 0.5f * shapes->base + hy - hx, 0.0f));
  }
  return shapes;
}

// Depth-first search that picks one plane from each range and keeps the shortest resulting offset.
// Callers start at depth 1 with bestLength set to the longest push they accept; if no combination
// beats it, out and bestLength stay as they were.
void Man::FindPushOut(const AutoArray<std::pair<int32_t, int32_t>>& ranges,
                      const AutoArray<std::array<float, 22>>& planes, const Vector3& start, int32_t depth,
                      AutoArray<Vector3>& normals, Vector3& out, float& bestLength) {
  if (depth < 1 || depth > ranges.Size()) return;
  const auto [first, last] = ranges[depth - 1];
  // Ranges are half open, and clamped so that a bad index can't read outside the planes.
  for (int32_t i = std::max(first, 0); i < std::min(last, planes.Size()); ++i) {
    const std::array<float, 22>& plane = planes[i];
    const float distance = plane[man_simulation_queries::kPlaneDistance];
    if (distance == 0.0f) continue;
    const Vector3 normal(plane[man_simulation_queries::kPlaneNormal], plane[man_simulation_queries::kPlaneNormal + 1],
                         plane[man_simulation_queries::kPlaneNormal + 2]);
    bool compatible = true;
    // Only the entries of shallower depths belong to the current choice; later ones may be left
    // over from a branch already searched.
    for (int32_t d = 0; d < depth - 1 && d < normals.Size(); ++d) {
      if (normals[d].Dot(normal) < man_simulation_queries::kCompatibleNormals) compatible = false;
    }
    if (!compatible) continue;
    Vector3 p = start;
    // The point moves only if it falls short of the plane, and just onto it: normal (1, 0, 0),
    // distance 0.3 and x at 0.1 add 0.2. This needs a unit normal.
    const float gap = distance - start.Dot(normal);
    if (gap > 0.0f) p = p + normal * gap;
    const float length = p.Size();
    // Cuts off a branch already as long as the best, before it goes deeper; on a tie the earlier
    // find stays.
    if (!(length < bestLength)) continue;
    if (ranges.Size() == depth) {
      out = p;
      bestLength = length;
      continue;
    }
    while (normals.Size() < depth) normals.Add(Vector3());
    // The list is shared by all depths, so this slot must be set before the deeper call reads it.
    normals[depth - 1] = normal;
    FindPushOut(ranges, planes, p, depth + 1, normals, out, bestLength);
  }
}

// A command outranks a script, and a script the FSM, whose value is returned even when it is Auto.
int32_t Man::GetUnitPosition() const {
  constexpr int32_t kAuto = static_cast<int32_t>(UnitPosition::Auto);
  if (unitPosCommanded != kAuto) return unitPosCommanded;
  if (unitPosScripted != kAuto) return unitPosScripted;
  return unitPosFSM;
}

float Man::GetDeathFade() const {
  // A death time of 0 means none was recorded, so there is no fade.
  if (!IsDestroyed() || deathTime.Milliseconds() == 0) return 0.0f;
  const float seconds =
      static_cast<float>(CurrentEntityWorld().GetGameTime().Milliseconds() - deathTime.Milliseconds()) * 0.001f;
  if (seconds >= 2.0f) return 1.0f;
  // Rises over two seconds, 0.25 after half a second; a clock still behind the death time gives 0.
  return seconds > 0.0f ? seconds * 0.5f : 0.0f;
}

// The blended value is doubled, but the radius never drops below 2, which is also the answer when
// the blend yields its fallback of 0.
float Man::GetBoundingRadius(const ManVisualState& state) const {
  const float b = BlendMoveValue(state, MoveBoundingSphere, 0.0f);
  return b > 1.0f ? 2.0f * b : 2.0f;
}

bool Man::CanBeActive() const { return collisionsDisabled == 0 && !IsDestroyed(); }

float Man::GetBreathShakeFactor() const {
  // 1 over the unit's "AimingShake" ability: 1 for a player's unit, 5
  // without a unit.
  const float s = AIUnit() != nullptr && IsPlayer() ? 1.0f : GetInvAbility(man_simulation_queries::kAimingShakeSkill);
  // A full reserve gives 1 and an empty one 2.5; holding the breath fully takes 0.75 off either,
  // before ability and imprecision scale it.
  return ((1.0f - breathReserve) * 1.5f + (1.0f - 0.75f * holdBreath)) * s * GetAimImprecision();
}

float Man::GetHeadActivity() const { return head.speaking ? 1.0f : 0.0f; }

void Man::GetLookRotations(int32_t& x, int32_t& y) const {
  static_assert(sizeof(float) == sizeof(int32_t));
  // Copies the bits of the floats without converting them, so 1.0f arrives as 0x3F800000; the
  // receiver must reinterpret them the same way.
  std::memcpy(&x, &lookXRotWanted, sizeof x);
  std::memcpy(&y, &lookYRotWanted, sizeof y);
}

const SoundPars* Man::PickEquipmentSound(const char* side, const char* sound) const {
  return Type().Sounds().GetGearSound(Type().Sounds().Equipment(), side, sound);
}

const SoundPars* Man::PickGearSound(const char* slot, const char* sound) const {
  return Type().Sounds().GetGearSound(Type().Sounds().Gear(), slot, sound);
}

// Flag 1 is answered by the optics' flare setting when there is an optics model. Without one, and
// for other flags, any nonzero value is true.
bool Man::HasOpticsFlag(int32_t flag) const {
  if (flag == 1) {
    if (const OpticsModeRecord* const optics = GetOpticsModel()) return optics->opticsFlare;
  }
  return flag != 0;
}
