#pragma once
// The configuration type of the player characters: a human type that runs
// the game's "VornPlayerTypeCreate" script function once it is read, keeps
// a camera table for the camera stack, and makes player characters.

#include <cstdint>
#include <map>
#include <memory>

#include "game/characters/human/human_type.h"
#include "game/characters/player/vorn_player_camera_creators.h"
#include "game/characters/player/vorn_player_camera_profile.h"
#include "objects/native_script_face.h"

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
  static constexpr uint32_t kScriptTag = 0x56505459;  // "VPTY"
  // The configuration class, inside the type's "VornPlayer" class, whose
  // classes are the native cameras' profiles, each naming its "cameraId".
  static constexpr const char* kCameraProfilesClass = "CameraProfiles";

  explicit VornPlayerType(const ParamEntryPtr& entry);

  size_t GetMemorySize() const override { return sizeof(VornPlayerType); }

  // A player character of the scripts' class for this configuration class
  // (derived from "VornPlayer"), else one made directly.
  Object* CreateObject(bool flag, const CreationRecord& record) override;

  // The camera classes the scripts register by camera id; empty when the
  // type is made.
  const VornPlayerCameraCreators& CameraCreators() const { return cameraCreators_; }
  VornPlayerCameraCreators& CameraCreators() { return cameraCreators_; }

  // The profile of a native camera of that id, read from the type's
  // configuration the first time it is asked for (the first-person kind,
  // or the third-person one with its distances and shoulders); null, said
  // once, when the configuration has no such profile or it does not load.
  enum class CameraKind { kFirstPerson, kThirdPerson };
  const VornPlayerCameraProfile* CameraProfile(int32_t id, CameraKind kind) const;
  // The class of a type's configuration entry that holds the profile of
  // the camera id; null when none names it.
  static ParamEntryPtr CameraProfileClass(const ParamEntryPtr& typeEntry, int32_t id);

  // The type as the scripts see it ("VornPlayerType"); null while the
  // scripts bind no such class. A script's reference reads null once the
  // type is gone.
  zrn::Instance* ScriptInstance() { return scriptFace_.Attached() ? &scriptFace_ : nullptr; }
  // The type behind its script instance; null for any other instance.
  static VornPlayerType* FromScript(zrn::Instance* instance) {
    return NativeScriptFace::OwnerOf<VornPlayerType>(instance, kScriptTag);
  }

 private:
  VornPlayerCameraCreators cameraCreators_;
  struct LoadedProfile {
    CameraKind kind = CameraKind::kFirstPerson;
    std::unique_ptr<VornPlayerCameraProfile> profile;  // null: it did not load
  };
  // Filled as the cameras first ask; a profile stays as long as the type.
  mutable std::map<int32_t, LoadedProfile> cameraProfiles_;
  // Last: scripts lose the type before any of it goes.
  NativeScriptFace scriptFace_{kScriptTag, this};
};
