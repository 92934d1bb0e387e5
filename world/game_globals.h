#pragma once
// The process-wide game state kept beside the World: the names of the world
// and the mission in play, the two in-game clocks, the AI's feature level
// and the visibility settings the scene and the view distance share. It
// lives for the whole process and outlasts every World; it is read and
// written on the main thread only.

#include <array>
#include <cstdint>

#include "core/strings/rstring.h"
#include "network/messages/game_clocks.h"
#include "world/clock.h"

// The near distance its reciprocal is taken of is at least this.
inline constexpr float kSmallestNearDistance = 0.000001f;

struct VisibilitySettings {
  // The view distance asked for and the one in force, metres.
  float wantedViewDistance = 900.0f;
  float currentViewDistance = 900.0f;
  // Object view distances by kind of object, metres.
  std::array<float, 4> objectViewDistances{600.0f, 600.0f, 600.0f, 600.0f};
  float nearObjectDistance = 500.0f;
  float nearDistance = 250.0f;
  float inverseNearDistance = 1.0f / 250.0f;
  // How far shadows are drawn, metres (1 to 2,000), and its reciprocal.
  float shadowDistance = 100.0f;
  float inverseShadowDistance = 1.0f / 100.0f;

  // What a world switch puts back: 900 m of view, 600 m for objects, 250 m
  // of near distance.
  void ResetForWorldSwitch();
};

struct GameGlobals {
  // The "CfgWorlds" class of the world in play; empty before the first.
  RString worldName;
  // The name of the mission in play.
  RString missionName;
  // The mission's file as it was opened, which a saved game keeps.
  RString filenameReal;
  // The clock saved with the World.
  Clock clock;
  // The clock that answers the date, drives the sky and the sun and moon,
  // and whose advance decides when those are recomputed.
  Clock dateClock;
  int32_t aiFeatures = 0;
  // The side of the player's unit (4: none), set when a saved game loads.
  int32_t playerSide = 4;
  // Set by scripts: the ambient life makes no creatures while it holds.
  bool environmentDisabled = false;
  // A debug switch: every ambient-life budget ten times as large.
  bool abundantLife = false;
  VisibilitySettings visibility;

  // Both clocks as the ServerTime message carries them.
  GameClocks ClockRecords() const;
};

GameGlobals& TheGameGlobals();
