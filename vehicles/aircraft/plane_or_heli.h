#pragma once
// The common base of the crewed aircraft: a crewed vehicle that knows
// where and why its autopilot is to stop, offers its pilot the light
// switch, and names the unit in control (the copilot once it took the
// controls, else the pilot). On a server the player whose request or
// replayed input is being handled stands for the local player a client
// has: his unit in control is flown by his input, every other unit by the
// autopilot.

#include <cstdint>

#include "core/math/vector3.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "vehicles/transport/transport.h"

struct EnumName;

class PlaneOrHeli : public Transport {
 public:
  const char* GetControllerClassName() const override { return "Aircraft"; }
  enum StopMode : int32_t { kStopNone = 0, kStopLand = 1, kStopGetIn = 2, kStopGetOut = 3 };

  PlaneOrHeli(TransportType* type, bool flag);

  size_t MemorySize() const override { return sizeof(PlaneOrHeli); }

  // The crewed vehicle's actions, then, for a player's pilot or copilot
  // who is aboard and not riding as cargo (and not a pilot beside whom a
  // copilot sits), "LightOff" while the pilot light is on, else "LightOn",
  // when the aircraft has lights.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;

  // The copilot's unit once it took the controls, else the pilot's; null
  // without either.
  Person* ControllerUnit() const;
  // Whether the unit in control is a player's (the one whose input the
  // server replays for it).
  bool ControlledByPlayer() const;
  // Whether a unit in control can act: alive, asleep or unconscious.
  bool HasAbleController() const;

  // The control hand-over, for a player aboard while copilots are allowed:
  // the pilot locks the controls while a copilot holds them or they are
  // unlocked, else unlocks them for a player at a copilot's seat; the
  // copilot in control gives them back; a unit at a copilot's seat takes
  // them while they are free to take (unlocked, or no player flies).
  void GetControlHandOverActions(const ActionCollector& collect, Person& unit);
  // The guided missiles left of the mode's kind (its magazine's launcher
  // offset), counting the magazines before its own whole and its own by
  // the rounds left; -1 when the mode has no magazine with ammunition or
  // the position's magazines do not hold it. Unguided rockets (control
  // range below 10) do not count.
  int32_t CountMissilesLeft(const TurretContextEx& context, const WeaponModePtr& mode) const;

  // Metres above the ground or the sea under the aircraft.
  float HeightAboveSurface() const;
  // A unit let out in flight leaves under a parachute while it can act;
  // any other leaves as from a standing vehicle.
  void LeaveWithParachute(Person& unit, const Vector3& offset);
  // Above this height over the surface a unit leaving takes a parachute.
  static constexpr float kParachuteHeight = 30.0f;

  Vector3 stopPosition{0.0f, 0.0f, 0.0f};
  int32_t stopMode = kStopNone;

 protected:
  // Offers the action of the type on this aircraft to the asking person.
  void Offer(const ActionCollector& collect, int32_t type);
};

// The count of guided missiles up to and in the current magazine, over the
// magazines in the order a position holds them: those of the current
// ammunition's launcher offset count, whole before the current one and
// by their rounds left in it; unguided rockets (control range below 10)
// and other kinds do not.
class GuidedMissileTally {
 public:
  explicit GuidedMissileTally(const AmmoType& current) : offset_(current.maverickweaponIndexOffset) {}
  // True once the current magazine was counted: the visit ends.
  bool Visit(const AmmoType* ammo, int32_t typeCount, int32_t roundsLeft, bool current);
  // -1 when the current magazine was not among those visited.
  int32_t Result() const { return reached_ ? total_ : -1; }

 private:
  int32_t offset_;
  int32_t total_ = 0;
  bool reached_ = false;
};

// The archive names of the stop modes, ended by an empty name.
const EnumName* GetStopModeNames();
