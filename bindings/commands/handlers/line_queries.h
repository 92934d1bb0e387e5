#pragma once
// Lines of sight and the ground at a place: whether a segment meets an
// object (the ground and the sea cut it first, within 1000 m), what it
// hits first, which bones of one model a line crosses, whether it meets
// the terrain; the terrain's height, normal and surface, water, the
// walkable surface above sea level, roads and the world's elevation
// offset. They only read the Landscape.

#include "exprscript/game_state.h"

// The longest stretch of a line query that the ground test covers.
inline constexpr float kMaxLineGroundTest = 1000.0f;
// How many surfaces surfaceTypeASL probes downwards at most.
inline constexpr int kMaxSurfaceProbes = 50;

GameValue LineIntersects(GameState* state, const GameValue& operand);
GameValue LineIntersectsWith(GameState* state, const GameValue& operand);
GameValue LineHit(GameState* state, const GameValue& operand);
GameValue ObjectIntersect(GameState* state, const GameValue& objectAndLevel, const GameValue& segment);
GameValue TerrainIntersect(GameState* state, const GameValue& operand);
GameValue TerrainIntersectASL(GameState* state, const GameValue& operand);
GameValue TerrainHeightASL(GameState* state, const GameValue& operand);
GameValue TerrainSurfaceNormal(GameState* state, const GameValue& operand);
GameValue TerrainSurfaceType(GameState* state, const GameValue& operand);
GameValue SurfaceIsWater(GameState* state, const GameValue& operand);
GameValue SurfaceHeightASL(GameState* state, const GameValue& operand);
GameValue SurfaceTypeASL(GameState* state, const GameValue& operand);
GameValue RoadWayNormalASL(GameState* state, const GameValue& operand);
GameValue IsOnRoad(GameState* state, const GameValue& operand);
GameValue ElevationOffset(GameState* state);
