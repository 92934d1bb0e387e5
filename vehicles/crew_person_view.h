#pragma once
// What a vehicle's camera asks of the person it shows from his seat: his
// eye point and how his head turns, where he looks, how far his head has
// moved and leans, and the points he sees from in the world. The human
// character answers it; until then (and for a person without a body that
// moves its head) the eye sits at the person's origin, he looks where
// his seat's head look points, unmoved and unleaned, and he sees from
// nowhere of his own.

#include <cstdint>
#include <optional>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

class Person;

// How a person's head leans: his lean (-1 one way ... 1 the other), the
// angles his type lets the head reach (radians) and the radius it swings
// about.
struct CrewLean {
  float value = 0.0f;
  float minAngle = 0.0f;
  float maxAngle = 0.0f;
  float radius = 0.0f;
};

// The head of a person with a body: how far it moved from its rest (x to
// the side, y up, z forward, in the person's model space) and its lean.
struct CrewHeadPose {
  Vector3 offset;
  CrewLean lean;
};

// Where a person sees from, in the world: his eye point, the point his
// head turns about, and the direction his eyes look.
struct CrewViewPoints {
  Vector3 eye;
  Vector3 head;
  Vector3 direction;
};

class CrewPersonView {
 public:
  virtual ~CrewPersonView() = default;
  // The eye point for the camera type in the person's model space, where
  // his current pose puts it; none without a body.
  virtual std::optional<Vector3> CameraPoint(const Person& person, int32_t cameraType) const {
    return std::nullopt;
  }
  // How his head is turned for the camera type, in his model space.
  virtual Matrix3 HeadOrientation(const Person& person, int32_t cameraType) const { return kIdentityMatrix3; }
  // The direction he looks, in his model space; none where his look is
  // the one his seat keeps.
  virtual std::optional<Vector3> LookDirection(const Person& person) const { return std::nullopt; }
  // His head's offset and lean; none for a person without a body.
  virtual std::optional<CrewHeadPose> HeadPose(const Person& person) const { return std::nullopt; }
  // The level of his own model his eyes see from inside (his pilot
  // view); -1 for none.
  virtual int32_t InsideViewLevel(const Person& person) const { return -1; }
  // Where he sees from; none without a body.
  virtual std::optional<CrewViewPoints> ViewPoints(const Person& person) const { return std::nullopt; }
};

// The installed answer, or the stand-in; never null.
const CrewPersonView& CurrentCrewPersonView();
// Installs one (null: the stand-in again) and returns the previous.
const CrewPersonView* InstallCrewPersonView(const CrewPersonView* view);
