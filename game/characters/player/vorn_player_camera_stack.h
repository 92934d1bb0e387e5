#pragma once
// The active cameras of a player character, oldest first: a newly pushed
// camera blends in over the ones below it for its blend time, and those
// are released once it has fully blended in. The top one is the current
// camera.

#include <array>
#include <cstdint>
#include <memory>

#include "game/characters/player/vorn_player_camera.h"

class VornPlayer;

// Turns a camera id into a camera for a player character; the script host
// installs its answer. The stand-in makes none.
class VornPlayerCameraFactory {
 public:
  virtual ~VornPlayerCameraFactory() = default;
  virtual std::unique_ptr<VornPlayerCamera> MakeCamera(VornPlayer& player, int32_t id) { return nullptr; }
};

VornPlayerCameraFactory& CurrentVornPlayerCameraFactory();
// Null goes back to the stand-in.
void InstallVornPlayerCameraFactory(VornPlayerCameraFactory* factory);

class VornPlayerCameraStack {
 public:
  static constexpr int32_t kCapacity = 4;

  // A blend time not above 0 (or not a number) releases every camera
  // first; a full stack releases its oldest. Null pushes nothing and keeps
  // the stack as it is. The camera's OnActivate sees the previous top.
  void Push(std::unique_ptr<VornPlayerCamera> camera, float blendTime,
            const VornPlayerCamera::SCameraResult& current);
  // Expires the cameras below a fully blended one and fills the result
  // from the remaining ones; without a camera the result's transform
  // becomes the character's own camera transform.
  void Update(float dt, VornPlayerCamera::SCameraResult& result, const Matrix4& ownCameraTransform);
  void Clear();

  // Null when the stack is empty.
  VornPlayerCamera* Current() const { return count_ == 0 ? nullptr : entries_[count_ - 1].camera.get(); }
  int32_t Count() const { return count_; }
  // Oldest first.
  const VornPlayerCamera* At(int32_t index) const { return entries_[index].camera.get(); }
  float RemainingAt(int32_t index) const { return entries_[index].remaining; }

 private:
  struct Entry {
    std::unique_ptr<VornPlayerCamera> camera;
    float blendTime = 0.0f;
    float remaining = 0.0f;
  };

  std::array<Entry, kCapacity> entries_{};
  int32_t count_ = 0;
};
