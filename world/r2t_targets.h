#pragma once
// What a picture-in-picture view draws into: a render target's
// description (its name and its table of views) and the counted parameters
// a vehicle shares with the World's sources, and what the World asks of
// the crewed vehicles, the main light and the drawing passes for them. The
// stand-in knows no vehicle and draws nothing; the server's engine has no
// render targets anyway.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class CameraEffect;
class Object;
class World;
struct R2TSourceCamera;

// One view of a render target, with the values a new entry gets.
struct R2TTgtEntry {
  Vector3 position{};
  // The model memory points standing for position and direction (empty:
  // the vectors).
  std::string pointPosition;
  Vector3 direction{0.0f, 0.0f, 1.0f};
  std::string pointDirection;
  // -1 until the memory points are resolved.
  int32_t memoryPoints[3] = {-1, -1, -1};
  float fov = 0.7f;
  // 0 to 4.
  int32_t renderVisionMode = 0;
  // Handed once to the engine in vision mode 3.
  std::vector<float> pars;
  bool parsPending = false;
  // 1 to 3.
  int32_t renderQuality = 1;
};

struct R2TTgtDescription {
  RString renderTarget;
  std::vector<R2TTgtEntry> entries;
};

// Which description and entry a source draws.
class R2TTgtPars : public RefCount {
 public:
  explicit R2TTgtPars(R2TTgtDescription* description) : description_(description) {}

  // 0 when the description has an entry, -1 otherwise; asked again while
  // it is -1.
  int32_t Resolve();
  int32_t Index() const { return index_; }
  R2TTgtDescription* Description() const { return description_; }
  // The entry at the index; null while unresolved.
  R2TTgtEntry* Entry();

  Matrix4 transform = kIdentityMatrix4;

 private:
  int32_t index_ = -1;
  R2TTgtDescription* description_;
};

class R2TServices {
 public:
  virtual ~R2TServices() = default;
  // The vehicle the camera entity's brain sits in; null without.
  virtual Object* CameraVehicle(World& world) { return nullptr; }
  // The vehicle's target parameters, in order; none for a vehicle that
  // has no render targets.
  virtual std::vector<Ref<R2TTgtPars>> TargetParameters(Object& vehicle) { return {}; }
  // The vehicle's inside camera ("internal", position kind 4).
  virtual Ref<CameraEffect> CreateInsideEffect(Object& vehicle);
  // The main light's adaptation limits (the lower one differs for target
  // views) and its automatic value at the scene camera.
  virtual float EyeAccomLowerLimit(bool targetView) { return 0.0f; }
  virtual float EyeAccomUpperLimit() { return 1e10f; }
  virtual float AutomaticEyeAccom() { return 1.0f; }
  // The target pass of a source (the scene's settings for the target, the
  // draw preparation within 500 m, the lights, the Landscape's passes and
  // the drawing into the target), with the camera and eye already set.
  virtual void DrawTargetPass(World& world, R2TSourceCamera& source, const R2TTgtEntry& entry, float deltaT,
                              Object* insideObject) {}
};
R2TServices& TheR2TServices();
// Installing null puts the stand-in back; returns the previous one.
R2TServices* InstallR2TServices(R2TServices* services);
