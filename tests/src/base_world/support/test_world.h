#pragma once
// A world that keeps every entity it was given, as the landscape does, and
// records what the entity operations tell it; and the fakes of a visual
// object with pivots and of a physics body that the entity tests use.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/physics_controller.h"
#include "src/base_world/visual_object.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn::test {

// Walks a copy of the list, so adding or removing entities during the walk doesn't disturb it. An
// entity removed meanwhile is still returned, and must therefore still exist. After the last one,
// Next keeps returning null.
class KeptEntities final : public EntityIterator {
 public:
  explicit KeptEntities(std::vector<Entity*> entities) : entities_(std::move(entities)) {}
  Entity* Next() override { return next_ < entities_.size() ? entities_[next_++] : nullptr; }

 private:
  std::vector<Entity*> entities_;
  size_t next_ = 0;
};

class TestWorld final : public BaseWorld {
 public:
  void AddEntity(Entity& entity, std::string_view name) override {
    // Listed before the base class runs, so whatever that call sets off already finds the entity.
    // Duplicates are not filtered out.
    kept.push_back(&entity);
    BaseWorld::AddEntity(entity, name);
  }
  void RemoveEntity(Entity& entity) override {
    // Erases all entries of the entity, not just the first.
    std::erase(kept, &entity);
    BaseWorld::RemoveEntity(entity);
  }
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<KeptEntities>(kept);
  }
  void OnEntityChanged(Entity& entity, bool removing) override {
    changes.emplace_back(&entity, removing);
    // Removal can arrive through this notification as well as through RemoveEntity; erasing an
    // entity that is already gone does nothing, so their order doesn't matter.
    if (removing) std::erase(kept, &entity);
  }
  void OnEntityBounds(Entity& entity, const Bounds&) override { bounded.push_back(&entity); }

  std::vector<Entity*> kept;
  std::vector<std::pair<Entity*, bool>> changes;
  std::vector<Entity*> bounded;
};

// A visual object whose pivot n sits n units along x from its owner.
class PivotVisual final : public VisualObject {
 public:
  int32_t Animate(float, int32_t, float (*)[3]) override {
    ++animations;
    return 0;
  }
  Bounds LocalBounds() const override { return {}; }
  uint32_t CameraMask() const override { return 0; }
  void SetCameraMask(uint32_t) override {}
  bool TraceLine(MTrace&) override { return false; }
  const char* ResourceName() const override { return "pivots"; }
  void SetVisible(bool on) override { visibility.push_back(on); }
  // Pivots 1 to 8 exist; for others `world` is left as it was. The offset goes through the owner's
  // transform and so turns with it: an unrotated owner at x = 10 puts pivot 3 at x = 13. The
  // parameter hides the member `owner`.
  bool PivotTransform(const Matrix4& owner, uint32_t pivot, Matrix4& world) const override {
    if (pivot == 0 || pivot > 8) return false;
    world = owner;
    world.position = owner.TransformPoint(Vector3{static_cast<float>(pivot), 0, 0});
    return true;
  }
  void Refresh(Entity&) override { ++refreshes; }
  void SetOwner(Entity* entity) override { owner = entity; }

  int animations = 0;
  int refreshes = 0;
  std::vector<bool> visibility;
  Entity* owner = nullptr;
};

class PivotResource final : public VisualResource {
 public:
  std::unique_ptr<VisualObject> CreateVisualObject(Entity&, const char*) override {
    auto visual = std::make_unique<PivotVisual>();
    // Ownership leaves with the return value, so the raw pointer is taken first. It names the
    // latest visual made and dangles once that visual is destroyed.
    made = visual.get();
    return visual;
  }
  PivotVisual* made = nullptr;
};

class RecordingBody final : public PhysicsController {
 public:
  void SetTransform(const Matrix4& transform) override { placed.push_back(transform); }
  bool SetActive(int32_t mode) override {
    activations.push_back(mode);
    return false;
  }
  bool IsDynamic() const override { return dynamic; }
  // Shares its counter with the angular setter, so stopping both motions counts as 2. The value
  // passed is not looked at.
  void SetVelocity(const Vector3&) override { ++velocityResets; }
  void SetAngularVelocity(const Vector3&) override { ++velocityResets; }
  // Keeps the new mask and drops the old one.
  void OnEventMaskChanged(Entity&, uint32_t, uint32_t now) override { masks.push_back(now); }

  std::vector<Matrix4> placed;
  std::vector<int32_t> activations;
  std::vector<uint32_t> masks;
  bool dynamic = true;
  int velocityResets = 0;
};

inline Matrix4 At(float x, float y, float z) {
  return Matrix4{kIdentityMatrix3, {x, y, z}};
}

}  // namespace zrn::test
