#pragma once
// Collision impulses of a vehicle touching another vehicle or a world
// object: one normal and two friction rows per contact, solved with the
// pivoting solver and applied back to both. The resolver with a maximum
// caps the total impulse, which tells the vehicle whether it pushes through
// a breakable object.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "src/physics/contact_body.h"
#include "src/physics/dantzig_algorithm.h"

namespace zrn {

// One contact of the vehicle's step with the entity it touches.
struct VehicleTouch {
  Vector3 position;
  Vector3 normal;
  ContactBody* touched = nullptr;
};

struct CarContact {
  Vector3 position;
  Vector3 normal;
  Vector3 tangent1;
  Vector3 tangent2;
  float friction = 0.4f;
  float restitution = 0.0f;
  ContactBody* vehicle = nullptr;
  ContactBody* otherVehicle = nullptr;
  ContactBody* other = nullptr;
};

class CarCollisionsContactResolver : public DantzigAlgorithm {
 public:
  static constexpr size_t kMaxContacts = 9;

  // The contacts [first, end) of the vehicle's touches, all with one entity.
  void Setup(ContactBody& vehicle, std::span<const VehicleTouch> touches, size_t first, size_t end);

  // The impulse applied by the last solve.
  float TotalImpulse() const { return totalImpulse_; }
  const std::vector<CarContact>& Contacts() const { return contacts_; }

 protected:
  bool BuildProblem(bool& noneApproaching) override;
  void ApplySolution(std::span<float> x) override;
  Vector3* GetContactAxis(int32_t contact, int32_t axis) override;

  static const Vector3& Axis(const CarContact& contact, int32_t axis);

  float massScale_ = 0.0f;
  float totalImpulse_ = 0.0f;
  std::vector<CarContact> contacts_;
};

class CarCollisionsResolverMaxImpulse final : public CarCollisionsContactResolver {
 public:
  void Setup(ContactBody& vehicle, std::span<const VehicleTouch> touches, size_t first, size_t end,
             float maximumImpulse);

 protected:
  void ApplySolution(std::span<float> x) override;

 private:
  float maximumImpulse_ = 0.0f;
};

}  // namespace zrn
