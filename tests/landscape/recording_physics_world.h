/*
 * Replaces the physics engine with plain fields that a test fills beforehand or reads afterwards.
 * Nothing is simulated: steps, removals, bounds and terrain calls are only noted, and the layer
 * matrix is updated as bits. The body and ragdoll lists hold plain pointers that this world never
 * deletes.
 */
#pragma once
// A physics world that records what the Landscape asks of it and keeps the
// layer matrix, its dynamic bodies and its ragdoll set.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "src/base_world/physics_controller.h"
#include "src/physics/landscape_height_grid.h"
#include "src/physics/physics_world.h"

namespace vorn::test {

// A world that records what the Landscape asks of it and keeps the layer
// matrix and its dynamic bodies.
class RecordingWorld final : public zrn::PhysicsWorld {
 public:
  zrn::PhysicsManager* GetManager() const override { return nullptr; }
  // The three creation calls return null and add nothing to bodies, so a test that needs dynamic
  // bodies puts them there itself.
  zrn::PhysicsController* CreateGhostBody(zrn::Entity*, const zrn::GeometryElement*, int32_t, int32_t) override {
    return nullptr;
  }
  zrn::PhysicsController* CreateStaticBody(zrn::Entity*, const zrn::GeometryElement*, int32_t) override {
    return nullptr;
  }
  zrn::PhysicsController* CreateDynamicBody(zrn::Entity*, const zrn::GeometryElement*, int32_t, const Vector3&,
                                            float) override {
    return nullptr;
  }
  int32_t GetNumDynamicBodies() const override { return static_cast<int32_t>(bodies.size()); }
  // The index must be below GetNumDynamicBodies(), as it is not checked here, whereas GetRagdoll
  // answers null outside its range.
  zrn::PhysicsController* GetDynamicController(int32_t index) const override {
    return bodies[static_cast<size_t>(index)]->GetPhysicsController();
  }
  // The removal is noted even for an entity in neither list. Later entries move down: with A, B,
  // C, removing A puts B at index 0, which matters to a loop that removes bodies by index.
  void RemoveBody(zrn::Entity* entity) override {
    removed.push_back(entity);
    bodies.erase(std::remove(bodies.begin(), bodies.end(), entity), bodies.end());
    ragdolls.erase(std::remove(ragdolls.begin(), ragdolls.end(), entity), ragdolls.end());
  }
  zrn::PhysicsCollisionBlock* BlockCollisionChild(zrn::Entity*, int32_t, zrn::Entity*) override { return nullptr; }
  zrn::PhysicsCollisionBlock* BlockCollision(zrn::Entity*, zrn::Entity*) override { return nullptr; }
  void UnblockCollision(zrn::PhysicsCollisionBlock*& block) override { block = nullptr; }
  void Advance(float seconds) override { advanced.push_back(seconds); }
  bool SetOwner(zrn::BaseWorld* world) override {
    owner = world;
    return true;
  }
  void Settle(float) override {}
  void SetGravity(const Vector3&) override {}
  Vector3 GetGravity() const override { return {}; }
  // Both arguments are layer masks, and the matrix is kept symmetric by updating the rows of each
  // side. Enabling a = 0x2 with b = 0x5 adds 0x5 to row 1 and 0x2 to rows 0 and 2; disabling
  // clears the same bits.
  void SetLayerInteraction(bool enable, uint32_t a, uint32_t b) override {
    for (int i = 0; i < 32; ++i) {
      if ((a >> i) & 1) matrix[static_cast<size_t>(i)] = enable ? matrix[static_cast<size_t>(i)] | b : matrix[static_cast<size_t>(i)] & ~b;
      if ((b >> i) & 1) matrix[static_cast<size_t>(i)] = enable ? matrix[static_cast<size_t>(i)] | a : matrix[static_cast<size_t>(i)] & ~a;
    }
  }
  bool AddLandscape(const zrn::LandscapeHeightGrid& grid, zrn::Entity*) override {
    ++terrainBodies;
    // Holds the width of the latest grid only, while terrainBodies counts them all.
    terrainWidth = grid.GridWidth();
    return true;
  }
  // Stops at 0, so a removal without terrain does not offset a later AddLandscape.
  void RemoveTerrain() override { terrainBodies = std::max(0, terrainBodies - 1); }
  void SetBroadphaseBounds(const Vector3& minimum, const Vector3& maximum) override {
    boundsLow = minimum;
    boundsHigh = maximum;
  }
  int32_t GetNumRagdolls() const override { return static_cast<int32_t>(ragdolls.size()); }
  zrn::Entity* GetRagdoll(int32_t index) const override {
    return index >= 0 && index < GetNumRagdolls() ? ragdolls[static_cast<size_t>(index)] : nullptr;
  }

  // Row i holds the mask of layers that layer i interacts with; all rows start empty.
  std::array<uint32_t, 32> matrix{};
  std::vector<zrn::Entity*> bodies;
  std::vector<zrn::Entity*> ragdolls;
  std::vector<zrn::Entity*> removed;
  std::vector<float> advanced;
  zrn::BaseWorld* owner = nullptr;
  int terrainBodies = 0;
  int32_t terrainWidth = 0;
  Vector3 boundsLow;
  Vector3 boundsHigh;
};

}  // namespace vorn::test
