#pragma once
// The cameras a player type's creators name by camera id. A class that is
// or extends "VornPlayerCamera_Cam1st" or "VornPlayerCamera_Cam3rd" is the
// native first- or third-person camera, with the profile of that id from
// the type's configuration; any other class extending "VornPlayerCamera"
// is a script camera, whose "OnActivate", "OnUpdate" and "GetBaseAngles"
// do the camera's work.
//
// A script camera is an instance of its class, made with the character
// and its input controller as the constructor's arguments; the player's
// camera stack holds it, and a script's "delete" of it waits until the
// stack lets it go. Its methods see the camera result as an instance of
// "VornPlayerCameraResult" ("m_CameraTM", "m_fFov"), copied in before and
// out after each call.

#include <array>
#include <cstdint>
#include <memory>

#include "game/characters/player/vorn_player_camera_creators.h"
#include "game/characters/player/vorn_player_camera_stack.h"
#include "bindings/scripting/class_descriptors.h"
#include "src/script/vm/script_types.h"

namespace game {

// The native part of every script camera instance.
class PlayerCameraInstance final : public zrn::ManagedInstance {
 public:
  static constexpr uint32_t kScriptTag = 0x5650434D;  // "VPCM"

  PlayerCameraInstance() : zrn::ManagedInstance(InstanceNoClass) {}

  uint32_t NativeKindTag() const override { return kScriptTag; }
  // A script's "delete": none while a player's stack holds the camera.
  void Release() override;
  void Hold() { held_ = true; }
  // The stack's release.
  void Drop();

  static PlayerCameraInstance* FromScript(zrn::Instance* instance) {
    return instance != nullptr && instance->NativeKindTag() == kScriptTag ? static_cast<PlayerCameraInstance*>(instance)
                                                                          : nullptr;
  }

 private:
  bool held_ = false;
};

// The factory of the "VornPlayerCameraClass" descriptor, for the
// composition root to install.
const NativeInstanceFactory& PlayerCameraInstanceFactory();

// The camera result as the scripts see it: an instance of
// "VornPlayerCameraResult", made when the scripts bind that class, whose
// "m_CameraTM" and "m_fFov" take the result before a script call and give
// back what the script wrote.
class CameraResultFace {
 public:
  CameraResultFace();
  ~CameraResultFace();
  CameraResultFace(const CameraResultFace&) = delete;
  CameraResultFace& operator=(const CameraResultFace&) = delete;

  // Null when the scripts bind no such class.
  zrn::Instance* Instance() const { return face_; }
  void CopyIn(const VornPlayerCamera::SCameraResult& result) const;
  // A non-finite number the script wrote leaves the result's own.
  void CopyOut(VornPlayerCamera::SCameraResult& result) const;

 private:
  zrn::Instance* face_ = nullptr;
};

class ScriptPlayerCamera final : public VornPlayerCamera {
 public:
  // Null, nothing made, when the class makes no camera instance (it does
  // not extend the bound "VornPlayerCamera", or no script context).
  static std::unique_ptr<ScriptPlayerCamera> Make(VornPlayer& player, const VornPlayerCameraCreators::Record& record,
                                                  int32_t id);
  ~ScriptPlayerCamera() override;

  void OnActivate(const VornPlayerCamera* previous, const SCameraResult& current) override;
  void OnUpdate(float dt, SCameraResult& result) override;
  std::array<float, 3> GetBaseAngles() const override;
  zrn::Instance* ScriptInstance() override { return instance_; }

 private:
  ScriptPlayerCamera(int32_t id, const VornPlayerCameraCreators::Record& record, PlayerCameraInstance& instance);
  // The method with the result face as its last argument, the result
  // copied in before and back after; without a face the script gets null.
  void CallWithResult(int32_t method, zrn::ScriptArg first, SCameraResult& result);

  VornPlayerCameraCreators::Record record_;
  PlayerCameraInstance* instance_;
  CameraResultFace resultFace_;
};

// A camera id into a camera of the player's type's creators; none for an
// id without a class, a native camera without its profile, or a class
// that makes no camera.
class ScriptVornPlayerCameraFactory final : public VornPlayerCameraFactory {
 public:
  std::unique_ptr<VornPlayerCamera> MakeCamera(VornPlayer& player, int32_t id) override;
};

VornPlayerCameraFactory& ScriptVornPlayerCameras();

}  // namespace game
