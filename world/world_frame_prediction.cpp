#include "world/world_frame_prediction.h"

#include "world/missing_step.h"

namespace {

WorldFramePrediction* installedPrediction = nullptr;

MissingStepNotice resetNotice("Reset the frame-duration predictor");

}  // namespace

void WorldFramePrediction::Reset(float) {
  resetNotice.Report();
}

WorldFramePrediction& TheWorldFramePrediction() {
  static WorldFramePrediction standIn;
  return installedPrediction != nullptr ? *installedPrediction : standIn;
}

WorldFramePrediction* InstallWorldFramePrediction(WorldFramePrediction* prediction) {
  WorldFramePrediction* const previous = installedPrediction;
  // Only the pointer is stored and nothing is deleted here, so the predictor must outlive its
  // installation.
  installedPrediction = prediction;
  return previous;
}
