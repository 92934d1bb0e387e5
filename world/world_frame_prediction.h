#pragma once
// The frame-duration predictor as the world frame uses it: at the start of
// every frame it is reset with the duration the frame is expected to take.
// The model layer installs the predictor; the stand-in predicts nothing.

class WorldFramePrediction {
 public:
  virtual ~WorldFramePrediction() = default;
  virtual void Reset(float expectedSeconds);
  // Seconds since the last reset, and the seconds charged to it since.
  virtual float Elapsed() { return 0.0f; }
  virtual float SpentTotal() { return 0.0f; }
};

// The installed predictor; never null.
WorldFramePrediction& TheWorldFramePrediction();
// Installs one (null: the stand-in again) and returns the previous.
WorldFramePrediction* InstallWorldFramePrediction(WorldFramePrediction* prediction);
