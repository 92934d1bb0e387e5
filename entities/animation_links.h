#pragma once
// What the animation of entities asks of the layers above it: the game
// clock's time of day and a person's animation graph (the engine switches
// are objects/engine_switches.h). Each has a stand-in until its layer
// installs its own: the clock stands at noon and no person has a graph;
// each stand-in says once in the report log that nothing is behind it.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"

class Entity;

// The game clock as the clock sources read it.
class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  // The time of day as a fraction of a day; it may reach 1 or more.
  virtual float TimeOfDay() const;
};
AnimationClock& CurrentAnimationClock();
void InstallAnimationClock(AnimationClock* clock);

// A person's animation graph: its current and previous bone poses, one
// per skeleton bone; false when the entity has no graph character.
class PersonAnimationGraph {
 public:
  virtual ~PersonAnimationGraph() = default;
  virtual bool GetBonePoses(const Entity& entity, AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous);
};
PersonAnimationGraph& CurrentPersonAnimationGraph();
void InstallPersonAnimationGraph(PersonAnimationGraph* graph);
