/*
 * Tries the airplane, helicopter and parachute starters in turn; the first nonzero height ends the
 * search, and the parachute's answer stands as it is.
 */
#include "vehicles/aircraft/aircraft_flight_start.h"

#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/parachute.h"

float StartAircraftFlight(Object& entity) {
  if (const float height = StartAirplaneFlight(entity); height != 0.0f) return height;
  if (const float height = StartHelicopterFlight(entity); height != 0.0f) return height;
  return StartParachuteFlight(entity);
}
