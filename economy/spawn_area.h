#pragma once
// A fresh spawn area of the economy: the defaults an infected zone starts
// from before its spawner sizes it (50 m across a quarter of that inside,
// 150 m of outer ring, 20 s of respawn delay, 100 m of spawn distance, no
// index or category), and a random starting direction for the walk of its
// spawn points.

#include "core/math/vector3.h"
#include "economy/infected_zone.h"

using WRSpawnArea = InfectedZone;

// The area reset to the defaults around the centre, its angle the unit
// value's share of a full turn (a value in [0, 1) gives [0, 360)).
WRSpawnArea& InitSpawnArea(WRSpawnArea& area, const Vector3& centre, float unitRandom);
