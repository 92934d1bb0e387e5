#pragma once
// The configuration type of the player characters: a human type that runs
// the game's "VornPlayerTypeCreate" script function once it is read, keeps
// a camera table for the camera stack, and makes player characters.

#include <array>
#include <cstdint>

#include "game/characters/human/human_type.h"

class VornPlayerType;

// What the type asks of the scripts when it is made; the script host
// installs its answer. The stand-in has no such function.
class VornPlayerTypeScripts {
 public:
  virtual ~VornPlayerTypeScripts() = default;
  // Calls "VornPlayerTypeCreate" of the current module with the type;
  // false when the module has no such function.
  virtual bool CallTypeCreate(VornPlayerType& type) { return false; }
};

VornPlayerTypeScripts& CurrentVornPlayerTypeScripts();
// Null goes back to the stand-in.
void InstallVornPlayerTypeScripts(VornPlayerTypeScripts* scripts);

class VornPlayerType : public HumanType {
 public:
  // The camera creators the scripts register; the camera stack reads the
  // ids, and an entry of id -1 holds nothing.
  static constexpr int32_t kCameraSlots = 64;
  static constexpr int32_t kNoCamera = -1;

  explicit VornPlayerType(const ParamEntryPtr& entry);

  size_t GetMemorySize() const override { return sizeof(VornPlayerType); }

  // A player character of the scripts' class for this configuration class
  // (derived from "VornPlayer"), else one made directly.
  Object* CreateObject(bool flag, const CreationRecord& record) override;

  const std::array<int32_t, kCameraSlots>& CameraTable() const { return cameraTable_; }
  std::array<int32_t, kCameraSlots>& CameraTable() { return cameraTable_; }

 private:
  std::array<int32_t, kCameraSlots> cameraTable_{};
};
