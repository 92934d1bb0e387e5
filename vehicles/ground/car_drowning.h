#pragma once
// The car's engine under water and the crash sound of a step, as rules of
// their own: how long the engine point has been under water, when that
// damages the engine, and which crash sound the step's collision values
// choose.

#include <cstdint>

// The engine's damage of one step under water; none unless `due`.
struct EngineDrowningDamage {
  bool due = false;
  float amount = 0.0f;
  // The damage's range over the car's bounding radius.
  float rangeFactor = 0.0f;
};

// One step of the engine point `depth` metres under water: the seconds
// under water (a negative count starts again at deltaT) grow, and past 5 s
// they are reset to 0 on every machine, with the damage of that time on
// the server. `engineHeight` is the hit-points level's top over the engine
// point (1 without that level): the damage reaches further the deeper the
// engine sits within it.
EngineDrowningDamage CountEngineUnderWater(float& drownLevel, float depth, float deltaT, bool server,
                                           float engineHeight);

// A step without a water count: a count of 0 or more falls by deltaT;
// one below 0 stays.
void DecayEngineUnderWater(float& drownLevel, float deltaT);

// The crash sound of a step's collision values: kind 0 none, 1 land, 2
// water, 3 object, refined to 4 trees, 5 buildings, 6 vehicles.
struct CrashSoundChoice {
  // Below the loudness of a crash: nothing chosen, the kind and volume 0.
  bool sounds = false;
  int32_t kind = 0;
  float volume = 0.0f;
};
// `impulse` the land, object and water impulses; `materials` the counts of
// trees, buildings and vehicles touched (their whole parts are read).
CrashSoundChoice ChooseCarCrashSound(const float (&impulse)[3], const float (&materials)[3]);
