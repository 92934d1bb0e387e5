// The helicopter's pilot layer: the collective from the wanted height (with
// the terrain guard ahead and the landing below 10 m once the rotor is to
// stop) or from the wanted climb, the dive and bank toward the wanted
// speed, the tail rotor toward the wanted heading, and what becomes of the
// rotor's wishes without a live pilot, on the ground and in a spin.

#include "vehicles/aircraft/helicopter_auto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "core/strings/enum_name_table.h"
#include "entities/person.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"

namespace helicopter_auto {
namespace {

// Marks a step made from a player's input. Simulate swaps it for 0 before handing the importance
// on.
constexpr int32_t kInputStepImportance = 5;

// The last entry, with its empty name, ends the loop in GetDebugText; new states go before it.
const EnumName kStateNames[] = {
    {HelicopterAuto::kFar, RString("FAR")},     {HelicopterAuto::kBrake, RString("BRAKE")},
    {HelicopterAuto::kNear, RString("NEAR")},   {HelicopterAuto::kAlign, RString("ALIGN")},
    {HelicopterAuto::kReached, RString("REACHED")}, {-1, RString()},
};

// The lower dive limit (negated) over the forward speed's share of the
// top speed.
float DiveTable(float ratio) {
  // Linear between the points: ratio 0.565 lies halfway from 0.33 to 0.8 and gives 0.245. Steer
  // negates the result, so the nose may drop fully at a standstill but only by 0.13 at top speed.
  constexpr float kX[] = {0.0f, 0.33f, 0.8f, 1.0f};
  constexpr float kY[] = {1.0f, 0.3f, 0.19f, 0.13f};
  // Written negated so that backward flight and a NaN ratio both take the first value.
  if (!(ratio > kX[0])) return kY[0];
  for (int i = 1; i < 4; ++i) {
    if (ratio <= kX[i]) return kY[i - 1] + (kY[i] - kY[i - 1]) * (ratio - kX[i - 1]) / (kX[i] - kX[i - 1]);
  }
  return kY[3];
}

// Adds one second of turning in a straight line and scales back to unit length. This is an
// approximation that stays below a quarter turn: a spin of 1 rad/s square to the axis gives 45
// degrees, not 57.
Vector3 Turned(const Vector3& axis, const Vector3& spin) {
  const Vector3 moved = axis + spin.Cross(axis);
  const float size = moved.Size();
  return size > 1e-6f ? moved * (1.0f / size) : axis;
}

float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// x moved toward t by the fraction f.
float Blend(float x, float t, float f) { return x + (t - x) * f; }

}  // namespace
}  // namespace helicopter_auto

const EnumName* HelicopterAuto::StateNames() { return helicopter_auto::kStateNames; }

HelicopterAuto::HelicopterAuto(HelicopterType* type, bool flag) : Helicopter(type, flag) {
  AttachToNativeClass("Helicopter");
}

// Sets wishes and actual values together, so the rotor and collective start settled and need not
// run up from rest. It does not move the helicopter; the caller gets the height back.
float HelicopterAuto::StartInFlight() {
  HelicopterVisualState& visual = HeliState();
  engineOff = false;
  rotorSpeedWanted = 1.0f;
  visual.rotorSpeed = 1.0f;
  mainRotorWanted = 0.7f;
  visual.mainRotor = 0.7f;
  pilotHeight = defPilotHeight;
  SetLandContact(false);
  SetObjectContact(false);
  visual.gearsUp = 1.0f;
  pilotGear = false;
  WakeUp();
  return defPilotHeight;
}

float StartHelicopterFlight(Object& entity) {
  // Once per made vehicle, not per step.
  auto* const helicopter = dynamic_cast<HelicopterAuto*>(&entity);
  return helicopter != nullptr ? helicopter->StartInFlight() : 0.0f;
}

// A height that is no finite number leaves the old default. The current pilotHeight does not
// change.
void HelicopterAuto::SetDefPilotHeight(float height) {
  if (std::isfinite(height)) defPilotHeight = height;
}

void HelicopterAuto::LeaveVehicle(Person& unit, const Vector3& offset) {
  if (PlaneOrHeli::HeightAboveSurface() > kParachuteHeight) {
    LeaveWithParachute(unit, offset);
    return;
  }
  Transport::LeaveVehicle(unit, offset);
}

bool HelicopterAuto::EngineOn() {
  // Written negated so that a NaN fuel amount refuses the start too.
  if (!(HeliState().fuel > 0.0f)) return false;
  rotorSpeedWanted = 1.0f;
  Transport::EngineOn();
  return true;
}

// Off the ground it may still count as halted up to 5 above the surface, so a low hover can pass.
// The base class then has the last word.
bool HelicopterAuto::IsHalted() const {
  constexpr float kStepOutHeight = 5.0f;
  if (!IsOnLand()) {
    Landscape* const landscape = CurrentLandscape();
    const Vector3 at = HeliState().Position();
    const float below =
        landscape != nullptr ? landscape->RoadSurfaceYAboveWater(at, nullptr, nullptr, nullptr, 0, nullptr, this) : 0.0f;
    if (at.y - below > kStepOutHeight) return false;
  }
  return Helicopter::IsHalted();
}

std::string HelicopterAuto::GetDebugText() const {
  std::string text = DebugName().CStr();
  if (state != kNear) {
    for (const EnumName* name = StateNames(); !name->name.IsEmpty(); ++name) {
      if (name->value == state) text += std::string(" ") + name->name.CStr();
    }
  }
  char values[64];
  std::snprintf(values, sizeof(values), " pSpd=%.1f, MRW=%.2f, ", pilotSpeed.z * 3.6f, mainRotorWanted);
  return text + values;
}

float HelicopterAuto::SurfaceAt(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

// Negative means too low: an object top at 50 and a height of 70 give 70 - 80 = -10. Without a
// landscape or any object the largest float comes back, which the caller's std::min then ignores.
float HelicopterAuto::ClearanceOverObjects(const Vector3& from, const Vector3& to, float height) const {
  // Objects are wanted 30 m below; the grid's range is widened by 40 m.
  constexpr float kObjectMargin = 30.0f;
  constexpr float kPathRadius = 40.0f;
  const Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return std::numeric_limits<float>::max();
  const std::optional<float> top = landscape->HighestObjectTopIn(landscape->ObjectGridRange(from, to, kPathRadius));
  return top.has_value() ? height - (*top + kObjectMargin) : std::numeric_limits<float>::max();
}

void HelicopterAuto::ResetPilotHeight() {
  const Vector3 at = HeliState().Position();
  pilotHeight = at.y - SurfaceAt(at.x, at.z);
  pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
}

// Converts the stored height so the helicopter keeps aiming at the same level: over a surface at
// 100, a wanted 150 above sea becomes 50 above ground. The early return matters, since converting
// twice would subtract the surface twice.
void HelicopterAuto::SetPilotHeightAboveSurface(bool aboveSurface) {
  if (aboveSurface == pilotHeightAboveGround) return;
  const Vector3 at = HeliState().Position();
  const float surface = SurfaceAt(at.x, at.z);
  pilotHeight += aboveSurface ? -surface : surface;
  pilotHeightAboveGround = aboveSurface;
}

void HelicopterAuto::Simulate(float deltaT, int32_t importance) {
  using namespace helicopter_auto;
  const ProfilerScope scope("simHe", "HelicopterAuto::Simulate");
  // A player's helicopter is stepped on the server by his input steps
  // only, each as long as one of them.
  stepByPlayer_ = ControlledByPlayer();
  if (stepByPlayer_ && CurrentObjectNetwork().IsServer() && importance != kInputStepImportance) return;
  if (importance == kInputStepImportance) importance = 0;
  ++inputFrame_;
  HelicopterVisualState& visual = HeliState();
  // 1. A wreck stays one.
  if (!destroyedLatched && GetDestructType() == DestructType::Wreck && IsDead() && IsOnLand()) destroyedLatched = true;
  // A latched wreck skips steering and the flight model from now on. Its rotor loses 2 a second,
  // so a full spin stops within half a second.
  if (destroyedLatched) {
    rotorSpeedWanted = 0.0f;
    visual.rotorSpeed = std::max(visual.rotorSpeed - 2.0f * deltaT, 0.0f);
    SimulateWreck(deltaT, importance);
    return;
  }
  // The order is fixed: Steer reads the speeds and acceleration taken from the body here, and
  // FlightModelStep moves the controls toward the wishes Steer leaves behind.
  ReadBodyMotion(deltaT);
  Steer(deltaT);
  FlightModelStep(deltaT, importance);
  // 14. The periods.
  if (!IsMoving()) {
    SetSimulationPrecisions(0.1f, 0.1f);
  } else if (stepByPlayer_ || state == kAlign || state == kReached) {
    SetSimulationPrecisions(0.025f, 0.05f);
  } else {
    SetSimulationPrecisions(0.05f, 0.05f);
  }
}

// Each stage feeds the next. The collective and missing height limit the dive, the dive limits the
// bank, and both become rotor wishes at the end. Dive and pitch are positive with the nose up, so
// speeding up forward asks for a negative dive.
void HelicopterAuto::Steer(float deltaT) {
  using namespace helicopter_auto;
  const HelicopterType& type = Type();
  HelicopterVisualState& visual = HeliState();
  const float vmax = type.MaxSpeedMs();
  const Matrix3 orientation = visual.Orientation();
  const Vector3 P = visual.Position();
  const Vector3 V = visual.Speed();
  const Vector3 A = visual.Acceleration();
  const Vector3 Vm = visual.ModelSpeed();
  const Vector3 w = AngularVelocity();
  const float spin = visual.rotorSpeed;
  const bool contact = IsOnLand() || HasObjectContact() || IsInWater();

  // 3. The attitude a second ahead.
  const Vector3 dirAhead = Turned(orientation.Direction(), w);
  const Vector3 asideAhead = Turned(orientation.Aside(), w);
  const float levelAhead = Horizontal(dirAhead);
  // Dividing by the level length takes the pitch out of the aside axis's rise, leaving the bank
  // alone. With the nose straight up or down there is no level part, and the bank counts as 0.
  const float bankAhead = levelAhead > 1e-6f ? asideAhead.y / levelAhead : 0.0f;
  const float pitchAhead = dirAhead.y;
  // Starts as the previous step's wish. The terrain guard may raise it, and at 1 or more the dive
  // stage brakes.
  float F = mainRotorWanted;

  // 4.
  const bool livePilot = HasAbleController();
  bool landing = false;
  float d = 0.0f;

  // 5. The collective.
  if (livePilot && pilotHeightHelper) {
    // Aims at a point about two seconds ahead, so the collective reacts before a height error has
    // built up.
    const Vector3 T = P + V * 2.0f + A * 0.4f;
    const float W = SurfaceAt(T.x, T.z);
    const float h = T.y - W;
    float H = pilotHeight;
    float m = h;
    // The clearance over the objects under the path.
    float c = std::numeric_limits<float>::max();
    if (pilotHeightAboveGround) {
      // In motion, three points are tried: at 50 m/s without acceleration they lie 40, 80 and 120
      // m ahead. The lowest height above ground counts, so rising terrain starts a climb early.
      // When slow, only the place ahead is looked at.
      if (Horizontal(V) > 5.0f) {
        Vector3 from = T;
        for (const float k : {0.8f, 1.6f, 2.4f}) {
          const Vector3 Q = P + V * k + A * (0.5f * k * k);
          c = std::min(c, ClearanceOverObjects(from, Q, Q.y));
          m = std::min(m, Q.y - SurfaceAt(Q.x, Q.z));
          from = Q;
        }
      } else {
        c = ClearanceOverObjects(T, T, T.y);
      }
      // Until h is taken off below, this is the lowest acceptable height, 5 under the wanted one
      // but at least 10. Wanted 50 and actual 30 end as 45 - 30 = 15 missing.
      d = std::max(H - 5.0f, 10.0f);
      // The guard stays off for wanted heights under 10 and once a stop is reached, since it would
      // otherwise hold the helicopter up against a landing.
      if (pilotHeight >= 10.0f && (stopMode == kStopNone || state != kReached)) {
        const LODShape* const model = GetShape();
        const float R = 0.66f * (model != nullptr ? model->boundingSphere * visual.Scale() : 0.0f);
        const float clearance = std::min(c, T.y - (W + 10.0f));
        // With R 6, h 13 and clearance 3, F becomes 0.5 plus the collective and the wanted height
        // rises to at least 6 + 13 - 3 = 16. Without a model R is 0; the second test then keeps
        // the division from running.
        if (clearance < R && R > 0.0f) {
          F = std::max((R - clearance) / R, 0.0f) + visual.mainRotor;
          H = std::max(H, R + h - clearance);
          d = std::max(d, R + h - clearance);
        }
      }
      d -= h;
    } else {
      m = T.y;
      d = 0.0f;
    }
    float k = 0.1f * (H - m);
    // Brakes a fast sink, more strictly near the ground: at a vmax of 80 the limit runs from -4.8
    // at 16 m to -20 at 32 m. Sinking at 10 when low gives -4.8 + 10 = 5.2, which raises the
    // collective.
    k = std::max(k, Interpolate(m, 0.2f * vmax, 0.4f * vmax, -0.06f * vmax, -0.25f * vmax) - V.y);
    // Counts from the actual collective, not the last wish, and asks for at most 0.25 a second
    // more or less: 0.0125 in a step of 0.05 s.
    mainRotorWanted = visual.mainRotor + std::clamp(k, -0.25f * deltaT, 0.25f * deltaT);
    if (!stepByPlayer_ && !contact) {
      const float s = (std::fabs(pilotSpeed.z) + std::fabs(Vm.z)) * 0.5f;
      // A floor that grows with the mean of wanted and actual forward speed: -1 at rest, -0.25 at
      // 0.35 vmax, 0.5 beyond 0.7 vmax. It keeps a fast helicopter without a player from dropping
      // its collective.
      const float least = s > 0.7f * vmax ? 0.5f : (vmax > 0.0f ? 1.5f * s / (0.7f * vmax) - 1.0f : -1.0f);
      mainRotorWanted = std::max(mainRotorWanted, least);
    }
    const Vector3 toStop = stopPosition - P;
    const bool stopNear = stopMode != kStopNone && toStop.x * toStop.x + toStop.z * toStop.z < 50.0f * 50.0f;
    if (rotorSpeedWanted < 0.1f || (TailRotorFailure() >= 0.7f && Horizontal(V) < 0.2f * vmax && stopNear)) {
      // The sink rate to hold, faster as the rotor slows: 2 at full spin, 6 at half. The
      // collective settles where the model's vertical speed equals -M.
      const float M = (1.0f - spin) * 8.0f + 2.0f;
      if (h >= 10.0f) {
        mainRotorWanted = std::min(visual.mainRotor - Vm.y - M, 0.0f);
      } else {
        // Low enough: the rotor is shut down and the gear lowered.
        rotorSpeedWanted = 0.0f;
        // Eases the sink from M at 10 m to 0.5 at the ground: with M 2 and h 5 it is 1.25. Both
        // branches agree at 10 m, so the sink rate does not jump there.
        const float e = h >= 0.0f ? (M - 0.5f) * 0.1f * h + 0.5f : 0.5f;
        mainRotorWanted = visual.mainRotor - Vm.y - e;
        pilotGear = true;
      }
      landing = true;
    }
    mainRotorWanted = std::clamp(mainRotorWanted, -1.0f, 2.0f);
  } else if (livePilot && pilotClimbHelper) {
    // Compares the wanted climb with the one half a second of acceleration would bring; a
    // shortfall of 3 adds 0.3 to the collective.
    const float g = 0.1f * (pilotSpeed.y - (0.5f * A.y + V.y)) + visual.mainRotor;
    const float up = orientation.Up().y;
    // Reverses the collective when inverted, since lift then points down. Between up values of 0
    // and -0.2 the sign passes smoothly from 1 through 0 at -0.1 to -1.
    const float u = up > 0.0f ? 1.0f : (up >= -0.2f ? (up + 0.2f) * 10.0f - 1.0f : -1.0f);
    mainRotorWanted = std::clamp(u * g, -1.0f, 1.0f);
  }

  // 6. The wanted velocity in the world and what is missing of it.
  Vector3 levelDirection(orientation.Direction().x, 0.0f, orientation.Direction().z);
  // A nose pointing straight up or down has no heading, and normalizing its near-zero level part
  // would fail.
  if (levelDirection.SquaredSize() < 1e-8f) levelDirection = Vector3(0.0f, 0.0f, 1.0f);
  Matrix3 level;
  level.SetDirectionAndUp(levelDirection.Normalized(), Vector3(0.0f, 1.0f, 0.0f));
  Vector3 S = level * pilotSpeed;
  const float horizontalWanted = Horizontal(S);
  if ((rotorSpeedWanted < 0.1f || landing) && horizontalWanted > 6.0f) {
    const float scale = 6.0f / horizontalWanted;
    S.x *= scale;
    S.z *= scale;
  }
  const Vector3 E = S - V;
  // Asks for a third of the missing speed and takes off a fifth of the present acceleration as
  // damping: 9 missing at an acceleration of 5 gives 3 - 1 = 2.
  const Vector3 G = E * (1.0f / 3.0f) - A * 0.2f;
  const Vector3 Elevel = level.Transform(E);
  const Vector3 Glevel = level.Transform(G);

  // 7. The dive.
  float q = 0.8f;
  if (pilotSpeedHelper && livePilot) {
    float N = 0.08f * std::fabs(Elevel.z) + 0.05f;
    float Lo = -DiveTable(vmax > 0.0f ? Vm.z / vmax : 0.0f);
    if (F >= 1.0f) {
      // As F goes from 1 to 2, the dive limits shift towards braking: nose up in forward flight,
      // nose down in backward flight, near level when slow. The allowed bank shrinks along with
      // it, to 0.2.
      const float f = std::min(F - 1.0f, 1.0f);
      if (Vm.z > 5.0f) {
        Lo = Blend(Lo, std::min(0.025f * std::fabs(Vm.z), 0.25f), f);
      } else if (Vm.z >= -5.0f) {
        Lo = Blend(Lo, -0.2f, f);
        N = Blend(N, 0.2f, f);
      } else {
        N = Blend(N, std::max(-0.025f * std::fabs(Vm.z), -0.25f), f);
      }
      q = 1.0f - 0.8f * f;
    }
    if (pilotHeightHelper) {
      const float a4 = Interpolate(Vm.z, 0.0f, 20.0f, 0.0f, std::min(0.05f * d - 0.1f, 0.7f));
      const float l = d >= 0.0f ? 0.5f : -1.0f;
      // Being too low holds the nose up, but no more than the collective, l and a4 allow. At 20
      // m/s with d 10 and collective 0.8 the least dive is min(0.2, 0.5, 0.4) = 0.2. When d is
      // negative, l is -1 and this changes nothing.
      Lo = std::max(Lo, std::min({1.5f * mainRotorWanted - 1.0f, l, a4}));
    }
    if (std::fabs(diveOverride) < 0.9f) {
      // Lo can exceed N, and N wins then. std::clamp does not allow crossed limits, so the nested
      // form is needed here and below.
      diveWanted = std::min(std::max(diveOverride, Lo), N);
    } else {
      const float r = vmax > 0.0f ? std::min(std::max(std::fabs(pilotSpeed.z) / vmax, 0.0f), 0.9f) : 0.9f;
      diveWanted = std::min(std::max(pitchAhead - 0.15f * Glevel.z * (1.0f - r), Lo), N);
    }
    if (!stepByPlayer_ && !contact && rotorSpeedWanted < 0.1f) diveWanted = std::clamp(diveWanted, -0.05f, 0.2f);
  }

  // 8-10. The bank and the tail rotor.
  const float wantedForward = std::fabs(pilotSpeed.z);
  // Weighs turning by bank against sliding sideways: 0 at rest, 1 when fast. With 10 wanted and 10
  // actual it is max(0.4, 0.8) = 0.8.
  const float mx = std::max(std::min(0.04f * wantedForward, 1.0f),
                            std::clamp(0.05f * (wantedForward + std::fabs(Vm.z) - 4.0f), 0.0f, 1.0f));
  if (pilotDirHelper && livePilot) {
    bankWanted = 0.0f;
    const float e = std::clamp(AngleDifference(pilotHeading, std::atan2(dirAhead.x, dirAhead.z)) * 4.0f, -1.0f, 1.0f);
    // Softens small heading errors and keeps the full ones: 0.5 becomes 0.3, while 1 stays 1.
    const float shaped = 0.8f * (std::fabs(e) * e - e) + e;
    // Fades the tail rotor out between 6 and 31 m/s; beyond that the heading is held by banking
    // alone.
    const float s = std::clamp(0.04f * std::max(std::fabs(Vm.z) - 6.0f, 0.0f), 0.0f, 1.0f);
    backRotorWanted = std::clamp(-2.0f * shaped * (1.0f - s), -1.0f, 1.0f);
    bankWanted = -shaped * mx;
  }
  if (pilotSpeedHelper && livePilot) {
    // The bank allowed against sideways drift shrinks with the drift itself, so it levels out as
    // the error vanishes.
    const float reach = 0.05f * std::fabs(Elevel.x);
    const float b = std::clamp(std::clamp(bankAhead - 0.05f * Glevel.x, -reach, reach), -0.5f, 0.5f);
    bankWanted = (bankWanted - b) * mx + b;
  }
  // 11.
  if (std::fabs(bankOverride) < 1.0f) bankWanted = bankOverride;
  bankWanted = std::clamp(bankWanted, -0.9f, 0.9f);
  if (pilotSpeedHelper && livePilot) {
    diveWanted = std::clamp(diveWanted, -0.7f, 0.6f);
    // A steep dive leaves less room for bank: at 0.3 the limit is 0.9 - 0.39 = 0.51, and never
    // under 0.1 before q is applied.
    const float limit =
        std::min(std::max(0.9f - 1.3f * std::max(std::fabs(diveWanted), std::fabs(pitchAhead)), 0.1f), q);
    bankWanted = std::clamp(bankWanted, -limit, limit);
  }

  // 12. The rotor's wishes.
  const auto aboard = [](const Person* person) { return person != nullptr && !person->IsDestroyed(); };
  // With nobody alive aboard, the wishes set above are overwritten and the method ends here,
  // before the spin guard.
  if (!aboard(Driver()) && !aboard(Copilot())) {
    if (IsOnLand()) {
      mainRotorWanted = 0.0f;
      backRotorWanted = 0.0f;
      cyclicForwardWanted = 0.0f;
      cyclicAsideWanted = 0.0f;
      rotorDiveWanted = 0.0f;
    } else {
      // Nobody at the controls: they drift a little off centre.
      cyclicAsideWanted = -0.1f;
      cyclicForwardWanted = 0.1f;
      backRotorWanted = -0.1f;
      mainRotorWanted = 0.1f;
    }
    return;
  }
  if (pilotSpeedHelper) {
    // Until the rotor has run up to 0.3, the stick and tail rotor stay centred and the collective
    // is fixed.
    if (spin < 0.3f) {
      mainRotorWanted = 0.3f;
      backRotorWanted = 0.0f;
      cyclicForwardWanted = 0.0f;
      cyclicAsideWanted = 0.0f;
      rotorDiveWanted = 0.0f;
    } else if (IsOnLand()) {
      rotorDiveWanted = 0.0f;
      backRotorWanted = 0.0f;
      cyclicForwardWanted = 0.0f;
      cyclicAsideWanted = 0.0f;
    } else {
      const float z = 0.0016f * 0.3f * Vm.z * Vm.z + 0.04f * 0.7f * std::fabs(Vm.z);
      // Faster flight answers more sharply: gain is 1 at rest and about 2.5 at 20 m/s.
      const float gain = (1.0f - z) * 1.0f + z * 3.0f;
      cyclicAsideWanted = (bankWanted - bankAhead) * gain;
      const float lo = std::min(type.minMainRotorDive, type.minBackRotorDive);
      const float hi = std::max(type.maxMainRotorDive, type.maxBackRotorDive);
      // The rotor disc takes what its range allows and the cyclic pitches the body for the rest: a
      // dive of -0.5 with a range of -0.2 to 0.2 leaves -0.3. Sorting the limits again keeps
      // std::clamp valid if a type lists them crossed.
      const float r = std::clamp(diveWanted, std::min(lo, hi), std::max(lo, hi));
      rotorDiveWanted = -r;
      cyclicForwardWanted = std::clamp(-16.0f * gain * (diveWanted - r - pitchAhead), -1.0f, 1.0f);
    }
  }
  // The spin guard.
  if (w.SquaredSize() >= 100.0f) {
    backRotorWanted = 0.0f;
    rotorDiveWanted = 0.0f;
    cyclicForwardWanted = 0.0f;
    cyclicAsideWanted = 0.0f;
    mainRotorWanted = 0.3f;
  }
}
