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

class IGetOutTransport {
 public:
  virtual ~IGetOutTransport() = default;
  virtual const Object* Driver() const = 0;
  virtual int32_t CargoSeatCount() const = 0;
  virtual const Object* CargoSeat(int32_t index) const = 0;
  // The keys of the turret's type the person occupies; null for none.
  virtual const TurretGetOutKeys* TurretOf(const Object& person) const = 0;
  virtual const TransportGetOutKeys& TypeKeys() const = 0;
};
