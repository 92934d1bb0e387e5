#pragma once
// The head-tracking module's pose clients made of the engine's head-tracking
// client. Only the free-track kind has an engine client; the head tracker has
// no library on this platform and stays not present.
//
// A client whose library the finder does not find is not present either, so
// the module reads no pose on a machine without a tracker.

#include <memory>

#include "input/head_pose_client.h"

class HeadTrackerLibraryFinder;

class EngineHeadPoseClients final : public HeadPoseClients {
 public:
  // The finder outlives the factory and every client it makes.
  explicit EngineHeadPoseClients(HeadTrackerLibraryFinder& finder);
  std::unique_ptr<HeadPoseClient> CreateFreeTrack() override;

 private:
  HeadTrackerLibraryFinder& finder_;
};
