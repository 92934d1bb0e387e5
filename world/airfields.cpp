/*
 * Answers an autopilot's questions from the airport list, checking for a bad index or an empty
 * list before the list is asked.
 */
#include "world/airfields.h"

#include <vector>

std::optional<AirfieldView> AirfieldOf(const AirportList& airports, int32_t index) {
  const std::vector<Airport>& list = airports.Airports();
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return std::nullopt;
  const Airport& airport = list[static_cast<size_t>(index)];
  return AirfieldView{airport.landingPoint, airport.landingDirection, airport.runwayEnd,
                      airport.taxiIn,       airport.taxiOff,          airport.IsShortRunway()};
}

int32_t BestAirfield(const AirportList& airports, const Vector3& position, const Vector3& heading,
                     int32_t side, bool allowShort) {
  // The list's choice answers 0 when it has nothing to offer.
  if (airports.Airports().empty()) return -1;
  return airports.ChooseAirport(position, heading, side, allowShort, -1);
}

int32_t NearestAirfieldRunway(const AirportList& airports, const Vector3& point) {
  // The list answers 0 even when it is empty, which would pass for a real airport.
  if (airports.Airports().empty()) return -1;
  int nearIndex = -1;
  // The near index, set within 200 m, is dropped: the result is the nearest runway at whatever
  // distance.
  return airports.FindNearestRunway(point, nearIndex);
}
