#pragma once
// What a person's precise get-out asks of the transport it sits in: who
// drives it, who sits in each cargo seat, which turret a person occupies,
// and the keys of the transport's and the turret's types that name the
// action played on leaving the seat. The crewed vehicles answer it; until
// they exist nothing does, and a person plays no such action.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class Object;
class Turret;

// A turret type's keys: "gunnerGetOutAction" and "preciseGetInOut".
struct TurretGetOutKeys {
  RString gunnerGetOutAction;
  int32_t preciseGetInOut = 0;
};

// A transport type's keys: "getOutAction" and "preciseGetInOut" for the
// driver, "cargoGetOutAction" and "cargoPreciseGetInOut" by cargo seat.
struct TransportGetOutKeys {
  RString getOutAction;
  int32_t preciseGetInOut = 0;
  AutoArray<RString> cargoGetOutAction;
  AutoArray<int32_t> cargoPreciseGetInOut;
};

// The get-in keys of a transport's type: "getInAction" and
// "preciseGetInOut" for the driver and pilot, "cargoGetInAction" and
// "cargoPreciseGetInOut" by cargo seat; a turret's "gunnerGetInAction".
struct TransportGetInKeys {
  RString getInAction;
  int32_t preciseGetInOut = 0;
  AutoArray<RString> cargoGetInAction;
  AutoArray<int32_t> cargoPreciseGetInOut;
};
struct TurretGetInKeys {
  RString gunnerGetInAction;
  int32_t preciseGetInOut = 0;
};

class IGetOutTransport {
 public:
  virtual ~IGetOutTransport() = default;
  virtual const Object* Driver() const = 0;
  virtual int32_t CargoSeatCount() const = 0;
  virtual const Object* CargoSeat(int32_t index) const = 0;
  // The keys of the turret's type the person occupies; null for none.
  virtual const TurretGetOutKeys* TurretOf(const Object& person) const = 0;
  virtual const TransportGetOutKeys& TypeKeys() const = 0;

  // --- what the getting-in and getting-out activities ask; a transport
  // without seating offers no place, so getting in ends at once ---
  // Whether the transport seats persons through these requests at all.
  virtual bool OffersSeating() const { return false; }
  // Reserves (or tests) the place: position 1 driver, 2 pilot, 3 cargo,
  // 4 turret.
  virtual bool TestGetIn(const Object& person, int32_t position, const Object* turret, int32_t cargoIndex) {
    return false;
  }
  virtual const TransportGetInKeys* GetInKeys() const { return nullptr; }
  virtual const TurretGetInKeys* TurretGetInKeysOf(const Object* turret) const { return nullptr; }
  // The seat change: the person's unit now sits at the place.
  virtual void SeatPerson(Object& person, int32_t position, Object* turret, int32_t cargoIndex) {}
  // A person's get-in action of the type (1 and 2 the driver, 3 the cargo
  // seat, 4 the turret) once its rules allowed it: the transport plays
  // the get-in and seats the person; false when it seats nobody.
  virtual bool StartGetIn(Object& person, int32_t actionType, Turret* turret, int32_t cargoIndex) {
    return false;
  }
  virtual void GetInFinished(Object& person) {}
  // False while the person may not leave yet (the transport moves).
  virtual bool TestGetOut(const Object& person) const { return true; }
  virtual RString GetOutActionOf(const Object& person) const { return RString(); }
  // The person leaves its seat (ejected or not) and the transport is told.
  virtual void UnseatPerson(Object& person, bool eject) {}
  virtual void GetOutFinished(Object& person) {}
  // The move the person's crew position plays; empty for none.
  virtual RString CrewPositionMove(const Object& person) const { return RString(); }
  // A seated person's door, once he is in, is asked to close.
  virtual void CloseDoor(int32_t door) {}
};
