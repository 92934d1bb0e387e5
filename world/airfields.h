#pragma once
// The World's airports as an airplane's autopilot asks for them: one
// airport's landing point, direction, runway end and taxi paths by its
// index, the best to land on, and the one whose runway is nearest; none
// (-1) for an index outside the list or an empty list.

#include <cstdint>
#include <optional>

#include "core/math/vector3.h"
#include "vehicles/vehicle_world.h"
#include "world/airports.h"

// The view's taxi paths refer to the airport's own, valid while the list
// is not loaded again.
std::optional<AirfieldView> AirfieldOf(const AirportList& airports, int32_t index);
int32_t BestAirfield(const AirportList& airports, const Vector3& position, const Vector3& heading,
                     int32_t side, bool allowShort);
int32_t NearestAirfieldRunway(const AirportList& airports, const Vector3& point);
