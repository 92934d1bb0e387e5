#pragma once
// The head-tracking devices the head-tracking module reads: a client that is
// created for the game window, switched on or off, and reads a pose of six
// values. Two kinds exist, the head tracker and the free-track client; a
// kind whose library is not present on this machine gives no client.
//
// The engine's head-tracking client is connected here by the factory the
// composition root installs; the stand-in answers "not present".

#include <array>
#include <memory>

class HeadPoseClient {
 public:
  virtual ~HeadPoseClient() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool IsTracking() const = 0;
  // False when no pose could be read.
  virtual bool ReadPose(std::array<float, 6>& pose) = 0;
};

class HeadPoseClients {
 public:
  virtual ~HeadPoseClients() = default;
  // Null: not present. The window is the game window's handle (null
  // without a window).
  virtual std::unique_ptr<HeadPoseClient> CreateHeadTracker(void* window) { return nullptr; }
  virtual std::unique_ptr<HeadPoseClient> CreateFreeTrack() { return nullptr; }
};

// The installed factory; the "not present" stand-in until one is installed.
HeadPoseClients& TheHeadPoseClients();
HeadPoseClients* InstallHeadPoseClients(HeadPoseClients* clients);
