#pragma once
// Physics materials: the engine-side material (an item with a name and a
// type number), its Bullet form with friction, restitution and tyre
// stiffness, and the contact record the collision shapes carry so that the
// contact code reaches a material without the engine object.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zrn/module.h"

class ParamEntry;

namespace zrn {

class BulletPhysicsMaterial;

// The values of a material as contacts see them. Combinations are
// per-partner overrides made by material combiners.
class ContactMaterial {
 public:
  static constexpr int32_t kMultiply = 0;
  static constexpr int32_t kReplace = 2;

  explicit ContactMaterial(BulletPhysicsMaterial* owner) : owner_(owner) {}
  ContactMaterial(const ContactMaterial&) = delete;
  ContactMaterial& operator=(const ContactMaterial&) = delete;

  // [0] longitudinal, [1] lateral, [2] always 1, [3] always 0.
  float stiffness[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float friction = 0.5f;
  float restitution = 0.0f;
  int32_t combineMode = kMultiply;
  bool hasStiffness = false;
  bool singleSided = false;

  BulletPhysicsMaterial* Owner() const { return owner_; }

  // The owner's material slot (the number shapes carry), -1 until the
  // manager gives it one.
  std::atomic<int32_t> slot{-1};

  // Sets the stiffness pair and whether it differs from the neutral one.
  void SetStiffness(float longitudinal, float lateral);

  // Keeps the first combiner entered for a partner.
  void AddCombination(const ContactMaterial* partner, const ContactMaterial* combiner);
  // The combiner's record for that partner, or null.
  const ContactMaterial* FindCombination(const ContactMaterial* partner) const;
  size_t CombinationCount() const { return combinations_.size(); }

 private:
  BulletPhysicsMaterial* owner_;
  // Sorted by partner pointer.
  std::vector<std::pair<const ContactMaterial*, const ContactMaterial*>> combinations_;
};

// Friction and restitution of a contact between two materials.
struct ContactCoefficients {
  float friction = 0.0f;
  float restitution = 0.0f;
};

// A record in replace mode gives its own friction (the first record is asked
// first); otherwise the frictions multiply, clamped to -10..10. The
// restitutions always multiply.
ContactCoefficients CombineContactMaterials(const ContactMaterial& first, const ContactMaterial& second);

class PhysicsMaterial : public Item {
 public:
  static const TypeInfo kTypeInfo;

  PhysicsMaterial() = default;
  explicit PhysicsMaterial(std::string_view name) : Item(name) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PhysicsMaterial"; }

  uint32_t type = 0;
};

class BulletPhysicsMaterial : public PhysicsMaterial {
 public:
  static const TypeInfo kTypeInfo;

  BulletPhysicsMaterial() : contact_(std::make_unique<ContactMaterial>(this)) {}
  explicit BulletPhysicsMaterial(std::string_view name)
      : PhysicsMaterial(name), contact_(std::make_unique<ContactMaterial>(this)) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsMaterial::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletPhysicsMaterial"; }

  // The "friction" and "restitution" float members of a configuration
  // class into the material and its record; a missing member keeps the
  // value, as does a non-finite or negative one.
  void LoadParams(const ParamEntry& params);

  ContactMaterial& Contact() { return *contact_; }
  const ContactMaterial& Contact() const { return *contact_; }

  float restitution = 0.0f;
  float friction = 0.0f;
  float lateralStiffness = 1.0f;
  float longitudinalStiffness = 1.0f;
  bool singleSided = false;

 private:
  std::unique_ptr<ContactMaterial> contact_;
};

// How a base material behaves against one partner material.
class BulletPhysicsMaterialCombiner final : public BulletPhysicsMaterial {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletPhysicsMaterial::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletPhysicsMaterialCombiner"; }

  // Not owning: the partner lives in the manager's table.
  BulletPhysicsMaterial* other = nullptr;
};

// Whether a material number read from outside input may be used.
inline bool IsUsableMaterialNumber(float value) {
  return value >= 0.0f && value <= 3.0e38f;
}

}  // namespace zrn
