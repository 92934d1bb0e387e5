#pragma once
// The economy's table of players with their positions and the records that
// keep spawns away from them. Not built yet: its operations say once that
// nothing is behind them.

class Entity;

class EconomyTracker {
 public:
  // An object the counting pass hands over instead of walking it.
  void TallyObject(Entity& entity, float time);
  void Tick(float dt);
  // The start and the end of an estimate pass.
  void ResetForEstimate();
  void FinishEstimate();
};
