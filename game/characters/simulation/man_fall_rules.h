#pragma once
// The rules a falling or walking character is measured by: the damage of an
// impact with the ground or water, the free-fall clock, and the speed factor
// that makes the walk animation match the wanted speed.

#include <cstdint>

#include "core/math/vector3.h"

// Damage amounts of one ground contact; 0 below their thresholds.
struct GroundImpactDamage {
  float vertical = 0.0f;  // (h - 7) x 0.3 x 3 x armor for an impact speed h of 7 m/s or more
  float sliding = 0.0f;   // (t - 10) x 0.15 x 3 x armor for a sliding speed t of 10 m/s or more
};

// The impact of a speed on ground of that normal.
GroundImpactDamage GroundImpactOf(const Vector3& speed, const Vector3& groundNormal, float armor);
// (v - 20) x 0.1 x 3 x armor for a speed of 20 m/s or more into water.
float WaterImpactOf(const Vector3& speed, float armor);

// The free-fall clock after a step of dt: a character that touches the
// ground within 0.6 s of the fall's start has landed, and both the clock and
// its mark go back to 0. True when it landed.
bool AdvanceFreeFallClock(float& freeFallTime, float& freeFallMark, bool touchingGround, float dt);

// The fastest wanted speed: 7.2 m/s rested, 4.9 m/s fully tired.
float MaxWantedSpeed(float tired);
// The primary layer's speed factor: the wanted speed (limited by tiredness)
// over the move's forward and sideways speeds, raised to minFactor and then
// lowered to maxFactor; 1 for a move without speed.
float MoveSpeedFactor(float walkWanted, float sideWanted, float tired, float forward, float side, float minFactor,
                      float maxFactor);
// Whether a direct-control speed range is too wide to trust (a bound above
// 100 in size).
bool SpeedRangeIsBad(float forwardLo, float forwardHi, float sideLo, float sideHi);

// The damage one step of deltaT in water of that depth does to a character
// without a head axis: 0.05 x deltaT x min(2 x (depth - c), 2), with c
// 1.2 m standing and 0.6 m lying; 0 at or below c.
float DrowningDamageOf(float waterDepth, bool lying, float deltaT);

// The part of gravity a falling body feels in a step: all of it, or, when
// the push-out lifted it by pushUp after it fell by fallen, fallen /
// (pushUp + fallen) within [0, 1] (0 when that sum is about 0).
float GravityFractionOf(float pushUp, float fallen);
