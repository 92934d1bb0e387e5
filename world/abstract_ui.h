#pragma once
// The head-up display as the World, the scripts' commands and the network
// handlers reach it: the HUD step and drawing, the cursor's answers, hints,
// the peripheral cues and the action lists a server sends.
//
// The UI layer's in-game UI implements every operation. The answers here
// are a process's without a HUD (nothing drawn, no cursor object, no
// textures, straight ahead), so a World made without the UI layer still
// holds a UI that answers. The operations keep their fixed order.

#include <cstdint>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "world/camera_state.h"

class Camera;
class Object;
class Target;
class Texture;
struct UIAction;

class AbstractUI {
 public:
  virtual ~AbstractUI() = default;

  bool IsCursorShown() const { return cursorShown_; }
  virtual bool DrawHUD(const Camera& camera, WorldCameraType cameraType) { return false; }
  virtual void DrawHUDPost() {}
  virtual void SimulateHUD(const Camera& camera, WorldCameraType cameraType, float deltaT) {}
  virtual void DrawAimCursor(const Camera& camera, WorldCameraType cameraType) {}
  virtual void SimulateHUDNoUnit(const Camera& camera, Object* object, WorldCameraType cameraType,
                                 float deltaT) {}
  virtual void DrawCameraEffectHUD(const Camera& camera, WorldCameraType cameraType) {}
  virtual bool GetInterfaceFlag() const { return false; }
  virtual void Init() {}
  virtual void ClearTextLines() {}
  virtual void ResetTargets() {}
  // The object is going away: a link to it is dropped.
  virtual void ForgetObject(Object* object) {}
  virtual void ClearFirstTextLines() {}
  virtual void PreloadVehicleImages() {}
  virtual Target* GetCursorObject() const { return nullptr; }
  virtual Object* GetCursorTarget() const { return nullptr; }
  virtual Object* GetCursorHitObject() const { return nullptr; }
  virtual Vector3 GetCursorPosition() const { return Vector3(0.0f, 0.0f, 0.0f); }
  virtual int32_t GetCursorComponent() const { return -1; }
  virtual RString GetCursorSurface() const { return RString(); }
  virtual bool IsCrewHudShown() const { return false; }
  virtual bool IsInputBlocked() const { return false; }
  // The hint is an opaque reference: only whether one is given counts.
  virtual void ShowHint(const void* hint, bool playSound) {}
  virtual void ShowTaskHint(const RString& text, bool playSound) {}
  virtual void ShowMessage(const RString& text) {}
  virtual Vector3 GetCursorDirection() const { return Vector3(0.0f, 0.0f, 1.0f); }
  virtual Vector3 GetCameraDirection() const { return Vector3(0.0f, 0.0f, 1.0f); }
  virtual void ResetCamera() {}
  virtual void CamGroupActions(float deltaT) {}
  virtual void SetCursorDirection(const Vector3& direction) {}
  virtual const Texture* GetCueTexture() const { return nullptr; }
  virtual PackedColor GetCueColor() const { return PackedColor(0u); }
  virtual PackedColor GetCueEnemyColor() const { return PackedColor(0u); }
  virtual PackedColor GetCueFriendlyColor() const { return PackedColor(0u); }
  virtual const Texture* GetBloodTexture() const { return nullptr; }
  virtual PackedColor GetBloodColor() const { return PackedColor(0u); }
  virtual int32_t GetCueShadow() const { return 0; }
  virtual const Texture* GetHitZonesTexture() const { return nullptr; }
  virtual int32_t GetHitZonesShadow() const { return 0; }
  virtual bool IsXboxStyle() const { return false; }
  // The server's two action lists of this client: its own and its target's.
  virtual void SetActionLists(const std::vector<UIAction>& mine,
                              const std::vector<UIAction>& target) {}

  // The connection-lost subject, the compass markers and the vehicle
  // status, switched together.
  void ShowHud(bool shown) {
    hudSubjectIsControlled_ = shown;
    compassMarkers_ = shown;
    vehicleStatus_ = shown;
  }
  // Also shows or hides the widget manager's cursor.
  void ShowCursor(bool shown);

  bool HudSubjectIsControlled() const { return hudSubjectIsControlled_; }
  bool CompassMarkersShown() const { return compassMarkers_; }
  bool VehicleStatusShown() const { return vehicleStatus_; }
  bool ActionsEnabled() const { return actionsEnabled_; }

 protected:
  void SetActionsEnabled(bool enabled) { actionsEnabled_ = enabled; }

 private:
  bool hudSubjectIsControlled_ = false;
  bool compassMarkers_ = false;
  bool vehicleStatus_ = false;
  bool cursorShown_ = false;
  bool actionsEnabled_ = false;
};

// Where the cursor switch goes besides the UI: the widget manager's cursor.
// The stand-in keeps nothing (no widget manager in this process).
class UICursorSink {
 public:
  virtual ~UICursorSink() = default;
  virtual void ShowCursor(bool shown) {}
};
// Null goes back to the stand-in; the previous sink is returned.
UICursorSink* InstallUICursorSink(UICursorSink* sink);
