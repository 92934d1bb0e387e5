#pragma once
// A player camera as the camera stack steps it, the result every camera
// fills (a transform in the character's space, a field of view and a
// distance behind the transform), and the small geometry that the camera
// kinds share.

#include <array>
#include <cstdint>

#include "core/math/matrix4.h"

namespace zrn {
class Instance;
}  // namespace zrn

class VornPlayerCamera {
 public:
  struct SCameraResult {
    Matrix4 transform = kIdentityMatrix4;
    float fov = 0.0f;
    float distance = 0.0f;

    void Reset() { *this = SCameraResult{}; }
    // The engine's camera: the transform moved back along its direction
    // axis by the distance.
    Matrix4 CameraTransform() const;
    // The direction axis turned into the world by the character's
    // orientation.
    Vector3 WorldDirection(const Matrix3& characterOrientation) const;
  };

  explicit VornPlayerCamera(int32_t id) : id_(id) {}
  virtual ~VornPlayerCamera() = default;
  VornPlayerCamera(const VornPlayerCamera&) = delete;
  VornPlayerCamera& operator=(const VornPlayerCamera&) = delete;

  // The id the camera was registered and pushed under.
  int32_t Id() const { return id_; }

  // Called once right after the push, with the camera that was on top
  // before (null when there was none; alive until this returns) and the
  // player's current result.
  virtual void OnActivate(const VornPlayerCamera* previous, const SCameraResult& current) {}
  // Fills a result that starts reset (or holds the cameras below when this
  // camera is the oldest on the stack).
  virtual void OnUpdate(float dt, SCameraResult& result) = 0;
  // Pitch, yaw and a third value, in radians.
  virtual std::array<float, 3> GetBaseAngles() const { return {0.0f, 0.0f, 0.0f}; }
  // The camera as the scripts see it; null for one they cannot reach.
  virtual zrn::Instance* ScriptInstance() { return nullptr; }

 private:
  int32_t id_;
};

// A piecewise curve of up to 16 knots, eased between neighbours by
// 3t² - 2t³ and held flat before the first and after the last.
struct VornPlayerCameraCurve {
  static constexpr int32_t kMaxKnots = 16;
  // What a curve without knots answers.
  static constexpr float kEmptyValue = 2.0f;

  std::array<float, kMaxKnots> x{};
  std::array<float, kMaxKnots> y{};
  int32_t count = 0;

  float Lookup(float at) const;
};

// The rotation looking along (0, sin pitch, cos pitch) with the side axis
// (1, 0, 0), turned by the yaw about the vertical axis, replacing the
// transform's orientation; its position stays.
void SetCameraOrientationFromAngles(Matrix4& transform, float pitch, float yaw);
// The offset turned by the transform's orientation, added to its position.
void ApplyCameraOffset(Matrix4& transform, const Vector3& offset);
