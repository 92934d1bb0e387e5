#include "vehicles/aircraft/aircraft_flight_start.h"

#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/helicopter_auto.h"

float StartAircraftFlight(Object& entity) {
  if (const float height = StartAirplaneFlight(entity); height != 0.0f) return height;
  return StartHelicopterFlight(entity);
}
