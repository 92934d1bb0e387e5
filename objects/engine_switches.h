#pragma once
// The engine parameters that switch objects and entities to newer paths:
// "newchar" (the newer character, which also keeps a model's physics
// geometry with its static body) and "physDoors" (doors simulated as
// physics objects). The game layer installs the answer; until then both
// are off and the stand-in says so once in the report log.

class EngineSwitches {
 public:
  virtual ~EngineSwitches() = default;
  virtual bool UseNewChar() const;
  virtual bool UsePhysDoors() const;
  // "oldheli": helicopters integrate their motion themselves instead of
  // handing it to their rigid bodies. Off in the stand-in.
  virtual bool UseOldHeli() const { return false; }
};

// The installed answer, or the stand-in; never null.
EngineSwitches& CurrentEngineSwitches();
// Installing null goes back to the stand-in.
void InstallEngineSwitches(EngineSwitches* switches);
