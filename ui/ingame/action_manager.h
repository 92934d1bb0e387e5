#pragma once
// The gatherer of the action menu: which actions a unit is offered now (its
// own, of its vehicle, person and the item in its hands, and those of the
// object under the cursor it can reach), sorted by priority, and whether the
// menu changed since the last gathering.
//
// On an authoritative process the manager asks the objects for their
// actions; on a client its own and target lists are the server's
// (SetActions) and are only filtered here. A hidden Gear entry is always
// offered. The menu counts as changed only by its actions and their targets,
// never by priorities or flags. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/entity_user_actions.h"
#include "objects/object_link.h"
#include "world/camera_state.h"

class AIBrain;
class Landscape;
class Object;
class Person;

// What the manager reads of the world it runs in; the stand-in is an
// authoritative world without a camera change and without a scene camera.
class ActionManagerWorld {
 public:
  virtual ~ActionManagerWorld() = default;
  virtual bool IsAuthoritative() const { return true; }
  // The camera change running (old and new type the same when none) and
  // how far it is, 0 to 1.
  virtual WorldCameraType OldCameraType() const { return WorldCameraType::kInternal; }
  virtual WorldCameraType NewCameraType() const { return WorldCameraType::kInternal; }
  virtual float CameraChangeProgress() const { return 1.0f; }
  // The scene camera's frame; none without a scene camera.
  virtual std::optional<Matrix4> SceneCamera() const { return std::nullopt; }
  // The unit of the camera's entity; none where nobody plays here (the
  // dedicated server).
  virtual AIBrain* CameraUnit() const { return nullptr; }
  // What the cursor ray is cast over; none without a world.
  virtual const Landscape* CursorLandscape() const { return nullptr; }
  // Metres seen now.
  virtual float ViewDistance() const { return 0.0f; }
  // A monotonic clock in milliseconds, for the reports it paces.
  virtual uint64_t NowMs() const;
};
const ActionManagerWorld& TheActionManagerWorld();
// Null goes back to the stand-in; the previous one is returned.
const ActionManagerWorld* InstallActionManagerWorld(const ActionManagerWorld* world);

// The one camera type a camera change stands for: the old one before it
// starts, the new one once it ended, the gunner's view while either end is
// the gunner's, else the nearer end (the new one past half-way).
WorldCameraType CameraTypeOfChange(WorldCameraType old, WorldCameraType now, float progress);

// Whether the unit may take actions: alive or asleep, no captive, with a
// person whose menu is not blocked in the gunner's view.
bool CanUseActions(const AIBrain* unit, WorldCameraType cameraType);

// Whether the world point is within reach of the acting object in that
// frame: radius plus the object's collision radius (a negative radius is
// the reach itself), and with the cone within 45 degrees of ahead.
bool IsInActionRange(const Object& acting, const Matrix4& frame, const Vector3& point, float radius,
                     bool cone);
// The same, except that Gear on a vehicle is in reach while the two boxes
// in the world overlap.
bool IsInActionRangeOrTouching(const Object& acting, const Matrix4& frame, int32_t type,
                               const Object& target, const Vector3& point, float radius, bool cone);
// Whether the point is within reach of the acting object's eyes in that
// frame and the component hit is one of the action's.
bool IsComponentInActionRange(const Object& acting, const Matrix4& frame,
                              const std::vector<int32_t>& components, int32_t component,
                              const Vector3& point, float radius);

// The acting object in one frame, with what every reach test of a
// gathering shares: the inverse frame and the collision radius.
class ActingFrame {
 public:
  ActingFrame(const Object& acting, const Matrix4& frame);
  const Matrix4& Frame() const { return frame_; }
  // The reach of a radius: plus the collision radius, or a negative
  // radius as the reach itself.
  float Reach(float radius) const;
  bool InRange(const Vector3& point, float radius, bool cone) const;
  bool InRangeOrTouching(int32_t type, const Object& target, const Vector3& point, float radius,
                         bool cone) const;
  bool ComponentInRange(const std::vector<int32_t>& components, int32_t component,
                        const Vector3& point, float radius) const;

 private:
  const Object& acting_;
  Matrix4 frame_;
  Matrix4 inverse_;
  float collisionRadius_;
};

class ActionManager {
 public:
  ActionManager() = default;
  virtual ~ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Gathers the unit's menu; true when it differs from the previous one.
  bool ProcessActions(AIBrain* unit);
  // The server's lists of a client, filtered at the next gathering.
  void SetActions(const std::vector<UIAction>& mine, const std::vector<UIAction>& target);
  virtual void ClearActions();
  // The collectors handed to the objects' action queries.
  void AddMyAction(const UIAction& entry) { myActions_.push_back(entry); }
  void AddTargetAction(const UIAction& entry) { targetActions_.push_back(entry); }

  // What the cursor points at: the object (for a part of a larger one,
  // that one), the object hit, its component (-1 none), the hit point and,
  // with no object, the surface there.
  void SetCursorTarget(Object* object, Object* hit, int32_t component, const Vector3& position,
                       const RString& surface);
  Object* CursorObject() const { return cursorObject_.Get(); }
  Object* CursorHitObject() const { return cursorHitObject_.Get(); }
  int32_t CursorComponent() const { return cursorComponent_; }
  const Vector3& CursorPosition() const { return cursorPosition_; }
  const RString& CursorSurface() const { return cursorSurface_; }

  // Casts the ray from the camera along the world direction and records
  // what it meets first: the nearest object (unless the ground is nearer)
  // or the ground or sea point with its surface name ("sea" over water).
  // A negative distance is the acting object's scan range. Without a
  // camera unit only the object part is cleared.
  void UpdateCursorTarget(const Vector3& direction, const Matrix4& camera, float maxDistance);
  // The ray's world direction: the camera's forward axis in a vehicle or
  // the gunner's view, else the stored direction through the camera's axes.
  Vector3 GetCursorDirection() const;
  // Stores the world direction in the scene camera's axes; nothing without
  // a scene camera.
  void SetCursorDirection(const Vector3& direction);
  const Vector3& CursorDirection() const { return cursorDirection_; }
  // The stored direction straight ahead of the camera.
  void ResetCursorDirection() { cursorDirection_ = Vector3(0.0f, 0.0f, 1.0f); }

  const std::vector<UIAction>& MyActions() const { return myActions_; }
  const std::vector<UIAction>& TargetActions() const { return targetActions_; }
  const std::vector<UIAction>& MenuActions() const { return menuActions_; }

 private:
  void CollectActions(Person& person, Object& vehicle);
  void CollectSurfaceActions(Person& person, const Object& vehicle);
  void AddFilteredTargets(AIBrain& unit, Object& acting, std::vector<UIAction>& candidates) const;
  bool PassesTargetFilter(const UIAction& entry, Person& person, const ActingFrame& frame) const;
  bool StoreActions(const std::vector<UIAction>& candidates);

  ObjectLink cursorObject_;
  ObjectLink cursorHitObject_;
  int32_t cursorComponent_ = -1;
  Vector3 cursorPosition_{0.0f, 0.0f, 0.0f};
  RString cursorSurface_;
  Vector3 cursorDirection_{0.0f, 0.0f, 0.0f};
  // When "No camera" was last reported (it is asked for every frame).
  mutable std::optional<uint64_t> noCameraReportedMs_;
  std::vector<UIAction> myActions_;
  std::vector<UIAction> targetActions_;
  std::vector<UIAction> menuActions_;
  // The candidates of one gathering: the storage of the menu before it.
  std::vector<UIAction> candidates_;
};
