#pragma once
// What the animation of entities asks of the layers above it: the matrix
// of a model animation at a phase, the game clock's time of day and a
// person's animation graph (the engine switches are objects/
// engine_switches.h). Each has a stand-in until its layer installs its
// own: the matrix is the identity, the clock stands at noon and no person
// has a graph; each stand-in says once in the report log that nothing is
// behind it.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"

class AnimationContext;
struct AnimationRecord;
class Shape;
class Entity;
class LODShape;

// The animation classes: an animation's matrix for one level at a phase.
class AnimationMatrices {
 public:
  virtual ~AnimationMatrices() = default;
  virtual Matrix4 Matrix(const AnimationRecord& animation, const LODShape& model, int32_t level, float phase);
  // Skins the level's points in the context by the matrices, one per entry
  // of the level's bone map.
  virtual void ApplySkinning(AnimationContext& context, const Shape& level, const AutoArray<Matrix4>& matrices);
};
AnimationMatrices& CurrentAnimationMatrices();
// Installing null goes back to the stand-in.
void InstallAnimationMatrices(AnimationMatrices* matrices);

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
