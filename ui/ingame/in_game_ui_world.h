#pragma once
// What the in-game UI's menu, HUD step and drawing read of the process
// around them: the player's input, the network's role, the session's
// difficulty, the camera effect, the ground and sea heights and the texts.
//
// The stand-in is a process without a player: no input fires, it is the
// authoritative side with no connection to lose, every difficulty flag is
// off at index 0, no ground lies under the camera and texts are their ids.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "world/camera_state.h"

class Action;
class ActionQueries;
class AIBrain;
class Object;
class Person;
class Target;
class Texture;

// A task of the unit's list with a destination.
struct HudTask {
  Vector3 destination;
  RString text;
  int32_t state = 0;
};

// How an entity's cursor is drawn for its person: texture (none: the
// default), colour, alpha factor, style, and the pieces of the texture
// (six floats each: left, top, right, bottom, x shift, y shift).
struct HudCursorLook {
  const Texture* texture = nullptr;
  PackedColor color;
  float alphaFactor = 1.0f;
  int32_t style = 0;
  std::vector<float> components;
};

// The weapon cursor of the current weapon mode: where it aims, and its
// look when the entity describes one.
struct HudWeaponCursor {
  Vector3 aimPoint;
  std::optional<HudCursorLook> look;
};

class InGameUIWorld {
 public:
  virtual ~InGameUIWorld() = default;
  // The player's input queries; the stand-in's answer nothing.
  virtual ActionQueries& Input() const;
  // Whether either Control key is held now.
  virtual bool ControlHeld() const { return false; }
  // A game client (never the dedicated server) and an authoritative
  // process (a network server or one without a network client).
  virtual bool IsGameClient() const { return false; }
  virtual bool IsAuthoritative() const { return true; }
  virtual bool ConnectionLost() const { return false; }
  // The network client's action message to the server.
  virtual void SendAction(const Action& action, AIBrain& unit) const {}
  // What the network client reports for an object whose connection was lost.
  virtual int32_t ConnectionLostValue(const Object* object) const { return 0; }
  virtual bool CameraEffectRunning() const { return false; }
  // The entity the player controls.
  virtual const Object* PlayerEntity() const { return nullptr; }
  // The ground or sea height under a point, and the ground's alone; none
  // without a landscape.
  virtual std::optional<float> SurfaceHeight(float x, float z) const { return std::nullopt; }
  // The free group camera's distance and pivot of the entity the camera
  // is on; none for an entity without a third-person camera.
  struct CameraPivot {
    float distance = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
  };
  virtual std::optional<CameraPivot> GroupCameraPivot(const Object& cameraOn) const {
    return std::nullopt;
  }
  // How far the controlled entity has charged a throw, 0 to 1.
  virtual float ThrowCharge(const Object& controlled) const { return 0.0f; }
  // What the HUD draws of the unit and the entity it controls; the
  // stand-in knows no tasks, mark, weapon or cursor look.
  virtual std::vector<HudTask> Tasks(const AIBrain& unit) const { return {}; }
  virtual std::optional<HudTask> CurrentTask(const AIBrain& unit) const { return std::nullopt; }
  virtual std::optional<Vector3> CustomMark(const AIBrain& unit) const { return std::nullopt; }
  // The current weapon mode's cursor when one is shown for the camera type.
  virtual std::optional<HudWeaponCursor> WeaponCursor(const AIBrain& unit,
                                                      WorldCameraType cameraType) const {
    return std::nullopt;
  }
  // Whether the current weapon can aim for the camera type.
  virtual bool WeaponCanAim(const AIBrain& unit, WorldCameraType cameraType) const { return false; }
  virtual std::optional<HudCursorLook> CursorLook(const AIBrain& unit) const {
    return std::nullopt;
  }
  virtual float CursorSizeFactor(const AIBrain& unit) const { return 1.0f; }
  virtual float AimingSpread(const AIBrain& unit) const { return 0.0f; }
  // The entity's direction indicator (zero for most entities).
  virtual Vector3 DirectionIndicator(const AIBrain& unit, WorldCameraType cameraType) const {
    return Vector3(0.0f, 0.0f, 0.0f);
  }
  // Whether the unit's side counts the side as friendly or as an enemy.
  virtual bool IsFriendly(const AIBrain& unit, int32_t side) const { return false; }
  virtual bool IsEnemy(const AIBrain& unit, int32_t side) const { return false; }
  // Whether the target's information may be shown at all (its type is not
  // a static one) and its name.
  virtual bool ShowsTargetInfo(const Target& target) const { return true; }
  virtual RString TargetName(const Target& target) const { return RString(); }
  // The side of the target's object type, when the object passes its own
  // side test.
  virtual std::optional<int32_t> ObjectSide(const Target& target) const { return std::nullopt; }
  // A distance as the controlled entity's type writes it for the player.
  virtual RString FormatDistance(const AIBrain& unit, float metres) const;
  // The vehicle's hit-part damage (0 to 1) and, in camera space, its hull,
  // gun and observer directions.
  virtual float PartDamage(const Object& vehicle, int32_t part) const { return 0.0f; }
  virtual bool DifficultyFlag(const char* name) const { return false; }
  virtual int32_t DifficultyIndex() const { return 0; }
  // The mission header's "disableCrosshair".
  virtual bool CrosshairDisabled() const { return false; }
  // The localized text of an id.
  virtual RString Localize(const char* id) const { return RString(id); }
};
const InGameUIWorld& TheInGameUIWorld();
// Null goes back to the stand-in; the previous one is returned.
const InGameUIWorld* InstallInGameUIWorld(const InGameUIWorld* world);
