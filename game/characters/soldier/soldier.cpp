/*
 * Runs a soldier's simulation step and decides who steers it, and supplies the ways a soldier is
 * created. Simulate handles fire input, lets the base class move the body, then reports water
 * changes and advances the firing effects. SimulateAI picks at most one source of control before
 * the base class runs. Both begin with the same skip test, so a server's local person advances on
 * input-frame steps alone.
 */
#include "game/characters/soldier/soldier.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "game/characters/man/character_factory.h"
#include "game/characters/moves/man_move_flags.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_aim_helper.h"
#include "game/characters/soldier/soldier_control_link.h"
#include "game/inventory/clothing.h"
#include "objects/object_network.h"

namespace soldier_impl {
namespace {

// The name is looked up on the first call and the number kept, so later steps do no lookup by
// name.
int32_t WaterEnterEvent() {
  static const int32_t event = EntityEventTypeFromName("OnWaterEnter");
  return event;
}

int32_t WaterExitEvent() {
  static const int32_t event = EntityEventTypeFromName("OnWaterExit");
  return event;
}

class SoldierFactory final : public CharacterFactory {
 public:
  Object* CreateCharacter(ManType& type, bool flag, const CreationRecord& record) override {
    return CreateSoldier(type, flag, record);
  }
};

SoldierFactory gSoldierFactory;

// The type of a script "Man" made under a type that is no character type:
// the soldier needs one, so it gets an empty character type that lives as
// long as the program.
ManType& TypelessSoldierType() {
  static ManType* const type = [] {
    LstF("Man: a script object made without a character type gets an empty one");
    auto* const made = new ManType(ParamEntryPtr());
    // This reference is not given back, so soldiers coming and going cannot free the type they
    // share.
    made->AddRef();
    return made;
  }();
  return *type;
}

}  // namespace
}  // namespace soldier_impl

Soldier::Soldier(ManType& type, bool fullCreate, const CreationRecord& record)
    : Man(type, fullCreate, record), aimHelper(MakeSoldierAimHelper(*this)) {}

Soldier::~Soldier() = default;

bool Soldier::SkipsThisStep(int32_t precision) const {
  return precision != kInputFramePrecision && CurrentObjectNetwork().IsServer() && IsLocalPerson();
}

void Soldier::Simulate(float deltaT, int32_t precision) {
  if (SkipsThisStep(precision)) return;
  // The marker value has served its purpose in the skip test and becomes 0, so the base class
  // receives an ordinary precision. Swapping the two lines would make a server skip its local
  // person on input frames too.
  if (precision == kInputFramePrecision) precision = 0;
  const ProfilerScope scope("simSo", "Soldier::Simulate");
  ProcessFireInput();
  // Read before the base class moves the body; comparing it with the state afterwards sends one
  // event per crossing and none while the soldier stays in or out.
  const bool wasInWater = IsInWater();
  Man::Simulate(deltaT, precision);
  UpdateJoined();
  const bool inWater = IsInWater();
  if (inWater != wasInWater) OnEvent(inWater ? soldier_impl::WaterEnterEvent() : soldier_impl::WaterExitEvent());
  StepFireBlend(deltaT);
  SimulateFireEffects(deltaT);
}

// A shot drives the blend up at 50 per second to 2, then it falls at 10 per second to 0. With
// steps of 0.02 it goes 1, 2, 1.8, 1.6 and so on; the step that reaches 2 does not also fall.
void Soldier::StepFireBlend(float deltaT) {
  if (justFired) {
    fireBlend += 50.0f * deltaT;
    if (fireBlend >= 2.0f) {
      justFired = false;
      fireBlend = 2.0f;
    }
    return;
  }
  fireBlend = std::max(fireBlend - 10.0f * deltaT, 0.0f);
}

void Soldier::SimulateAI(float deltaT, int32_t precision) {
  if (SkipsThisStep(precision)) return;
  if (precision == kInputFramePrecision) precision = 0;
  const ProfilerScope scope("siUSo", "Soldier::SimulateAI");
  SoldierControlLink& control = CurrentSoldierControl();
  // The order of the tests matters: a dead soldier gets no pilot, nor does one on a ladder,
  // whoever controls it. A local soldier that is neither the player's nor an AI unit's is left
  // unsteered, but the base class still runs.
  if (IsDead()) {
    if (moveWanted >= 0) PlayMoveQueued(MoveRequest(moveWanted), precision == 0 || precision == 1);
  } else if (ladderBuilding.Get() != nullptr) {
    // Climbing is steered by the ladder input, which the ladder layer runs.
  } else if (IsLocalPerson()) {
    if (CurrentEntityWorld().GetRealPlayer() == this && control.IsPlayerSuspended()) {
      control.SuspendedPilot(*this, deltaT, precision);
    } else {
      control.InputPilot(*this, deltaT, precision);
    }
  } else if (!IsLocal()) {
    control.ProxyPilot(*this, deltaT, precision);
  } else if (control.HasAIUnit(*this)) {
    control.AIPilot(*this, deltaT, precision);
  }
  Man::SimulateAI(deltaT, precision);
}

// Only the z part of the force counts. An acceleration of 5 gives strength 0.5 and one of 25 is
// capped at 1, each then scaled by the aim precision.
void Soldier::OnImpulse(const Vector3& force, const Vector3&) {
  float strength = std::fabs(GetInvMass() * force.z) * 0.1f;
  // Written as a negated comparison so that a NaN strength is turned away as well.
  if (!(strength > kImpulseRecoilThreshold)) return;
  strength = std::min(strength, 1.0f);
  StartNamedRecoil("impulse", GetAimPrecision() * strength);
}

void Soldier::StartNamedRecoil(const char* name, float strength) {
  StartRecoil(name, strength, Vector3(1.0f, 1.0f, 1.0f));
}

bool Soldier::UnitInVehicle() const {
  return CurrentSoldierAIUnit().SitsInVehicle(*this);
}

float Soldier::GetAimPrecision() const { return BlendMoveMember(ManState(), &MoveInfoMan::aimPrecision, 0.5f); }

float Soldier::GetCamShakeFire() const { return BlendMoveMember(ManState(), &MoveInfoMan::camShakeFire, 1.0f); }

// The prone name needs both a precision under 0.4 and a land blend above 0.5: 0.3 with 0.6 gives
// prone, 0.3 with 0.5 standing. The result refers to one of the arguments, which must outlive it.
const RString& Soldier::GetRecoilName(const RString& standing, const RString& prone) const {
  const bool loose = GetAimPrecision() < 0.4f;
  return loose && BlendMoveValue(ManState(), &MoveOnLand, 0.0f) > 0.5f ? prone : standing;
}

void Soldier::SetRecoilOffset(float x, float y, float z) {
  recoilRateX = 20.0f * x;
  recoilRateY = 20.0f * y;
  recoilOffsetZ = z;
}

float Soldier::GetStepNoiseFactor() const { return WearerStepNoiseFactor(*this); }

float Soldier::GetVisibilityFactor() const { return WearerVisibilityFactor(*this); }

Object* CreateSoldier(ManType& type, bool fullCreate, const CreationRecord& record) {
  return new Soldier(type, fullCreate, record);
}

// The caller provides storage large enough and aligned for a Soldier. A null type, or one that is
// no character type, fails the cast and the shared empty type is used.
zrn::Instance* ConstructSoldierInPlace(void* memory, const EntityType* type, bool fullCreate,
                                       const CreationRecord& record) {
  auto* const manType = dynamic_cast<ManType*>(const_cast<EntityType*>(type));
  ManType& used = manType != nullptr ? *manType : soldier_impl::TypelessSoldierType();
  return new (memory) Soldier(used, fullCreate, record);
}

CharacterFactory* InstallSoldierFactory() { return InstallCharacterFactory(&soldier_impl::gSoldierFactory); }

// Switches the light and the laser off but does not turn either on. Death puts out both, whatever
// the weapon mode says.
void Soldier::UpdateJoined() {
  const bool dead = IsDead();
  const WeaponModePtr mode = GetUsableWeaponMode();
  // Lighting the weapon needs the carried light, which the lights layer
  // supplies; going out does not.
  if (dead || !IsWeaponLightOn(mode)) lightSource = nullptr;
  if (dead || !IsIRLaserOn(mode)) irEnable = false;
}

void Soldier::ResetZoom() { CurrentSoldierControl().ControlZoom(*this, 0.0f, true); }

void Soldier::OnInteract() {
  if (!animGraphInstance) return;
  CallByName("OnInteract");
}
