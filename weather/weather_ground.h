#pragma once
// The ground thunderbolts strike: the terrain's height at a place and the
// size of its cells. The default is the running Landscape's; without one
// the ground is level at 0 with the Landscape's first cell size.

class WeatherGround {
 public:
  virtual ~WeatherGround() = default;
  virtual float SurfaceY(float x, float z) const;
  // Metres.
  virtual float CellSize() const;
};

// The default, shared.
const WeatherGround& RunningLandscapeGround();
