#pragma once
// The Bullet physics manager: hands Bullet the engine's allocator and
// profiler, owns the collision configuration every world shares, makes the
// collision shapes and keeps the physics materials.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"

class btDefaultCollisionConfiguration;

namespace zrn {

class DebugShape;
class DebugShapeSink;
class BulletObjectGeometry;
class CParser;
struct RagdollDef;
}

namespace zrn {

class BulletManager final : public PhysicsManager {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaterialTypeCount = 256;

  BulletManager();
  ~BulletManager() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsManager::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletManager"; }

  std::unique_ptr<PhysicsWorld> CreateWorld(std::string_view name) override;
  void DestroyShape(btCollisionShape* shape) override;
  bool IsLiveShape(const btCollisionShape* shape) const override;
  // Boxes are drawn anew each time; the other shapes' debug shapes are made
  // once per shape and kept until the shape goes.
  void DrawShapeDebug(const btCollisionShape& shape, const Matrix4& transform, uint32_t mask) override;
  void ForgetShape(const btCollisionShape* shape) override;
  size_t KeptDebugShapeCount() const { return keptDebugShapes_.load(std::memory_order_acquire); }
  // A body uses the shape until it lets it go: a destroyed shape stays
  // until then. Shapes not made here are not counted.
  void HoldShape(const btCollisionShape* shape);
  void LetGoShape(const btCollisionShape* shape);
  // The same for every shape of a body, under one lock.
  void HoldShapes(std::span<const btCollisionShape* const> shapes);
  void LetGoShapes(std::span<const btCollisionShape* const> shapes);
  btCollisionShape* CreateSphereShape(float radius) override;
  btCollisionShape* CreateBoxShape(const Vector3& size) override;
  btCollisionShape* CreatePlaneShape(const Vector3& normal, float constant) override;
  btCollisionShape* CreateCapsuleShape(float radius, const Vector3& extent) override;
  btCollisionShape* CreateCylinderShape(float radius, const Vector3& extent) override;
  ShapeBounds GetShapeBounds(const btCollisionShape& shape) const override;

  PhysicsMaterial* GetDefaultMaterial() override;
  PhysicsMaterial* FindMaterial(std::string_view name) override;
  PhysicsMaterial* GetOrCreateMaterial(std::string_view name) override;
  // When the file cannot be read the built-in materials are loaded; false
  // only on a parse error.
  bool LoadMaterials(const char* fileName) override;
  // The same, from text in memory.
  bool LoadMaterialsFromText(const char* name, std::string_view text);

  // Adds one reference and enters the material into the table; a material
  // already present is not entered twice, and a name already taken keeps
  // its first material.
  void RegisterMaterial(PhysicsMaterial& material);
  // The number a shape's material slot holds for the material (its user
  // index); the manager keeps a reference to every material given a slot.
  int32_t MaterialSlot(PhysicsMaterial& material);
  // The material of a slot number, without a reference, or null.
  PhysicsMaterial* MaterialOfSlot(int32_t slot) const;
  // The material of that type number, without a reference, or null.
  PhysicsMaterial* MaterialOfType(uint32_t type) const;
  size_t MaterialCount() const;
  // The file the material table was last read from; empty while none was
  // read, or when the built-in table stands in for an unreadable file.
  std::string MaterialFileName() const;
  // Every material of the table, in table order, under the manager lock.
  void ForEachMaterial(const std::function<void(const PhysicsMaterial&)>& visit) const;

  // Drops the definitions there were and reads the compiled-in humanoid;
  // its geometries need the material "material/ragdollflesh".
  bool LoadRagdolls(const char* fileName) override;
  // Case-insensitive; null when there is none.
  const RagdollDef* FindRagdollDef(std::string_view name) const;
  // A new empty definition, found by its name unless an earlier one has it.
  RagdollDef& AddRagdollDef(std::string_view name);
  size_t RagdollDefCount() const { return ragdolls_.size(); }

  btDefaultCollisionConfiguration& CollisionConfiguration() { return *collisionConfiguration_; }

  // The geometry made from meshes, by address and by name, under the
  // manager lock (the mesh loader runs on the resource loader thread).
  void RegisterGeometry(BulletObjectGeometry& geometry);
  void UnregisterGeometry(BulletObjectGeometry& geometry);
  size_t GeometryCount() const;
  // Without a reference, or null.
  BulletObjectGeometry* FindGeometry(std::string_view name) const;
  std::recursive_mutex& Lock() const { return lock_; }
  // Differs between managers and changes when the materials are read
  // again: what was built with the material slots of another epoch is
  // built anew.
  uint64_t ShapeEpoch() const { return shapeEpoch_.load(std::memory_order_acquire); }

 private:
  friend class MaterialFileReader;

  bool LoadMaterialsFrom(CParser& parser, bool readable, const char* fileName);
  void LoadBuiltInMaterials();
  void RebuildMaterialTypes();
  void ClearMaterials();
  PhysicsMaterial* FindLocked(std::string_view name);
  btCollisionShape* Made(btCollisionShape* shape);
  std::shared_ptr<DebugShape> KeptDebugShape(const btCollisionShape& shape, DebugShapeSink& sink);

  struct ShapeUse {
    int32_t holds = 0;
    bool destroyed = false;
  };

  // The material table is also used by the mesh loader on the resource
  // loader thread; lookups and creations take this lock.
  mutable std::recursive_mutex lock_;
  std::atomic<uint64_t> shapeEpoch_{0};
  // Each shape's kept debug shape, under the lock; the count lets a shape
  // go without the lock while none is kept.
  std::map<const btCollisionShape*, std::shared_ptr<DebugShape>> debugShapes_;
  std::atomic<size_t> keptDebugShapes_{0};
  // Each entry holds one reference.
  std::vector<PhysicsMaterial*> materials_;
  std::unordered_map<std::string, PhysicsMaterial*> materialNames_;
  // Each entry holds one reference.
  std::array<PhysicsMaterial*, kMaterialTypeCount> materialByType_{};
  PhysicsMaterial* defaultMaterial_ = nullptr;
  std::string materialFileName_;
  std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration_;
  // The shapes the constructors made; under the manager lock, as the mesh
  // loader makes shapes on the resource loader thread.
  std::unordered_map<const btCollisionShape*, ShapeUse> shapes_;
  // Each entry holds one reference; a slot number is an index.
  std::vector<PhysicsMaterial*> slotMaterials_;
  std::set<BulletObjectGeometry*> geometries_;
  std::multimap<std::string, BulletObjectGeometry*, std::less<>> geometryNames_;
  // Read on the main thread at start-up, read-only afterwards.
  std::vector<std::unique_ptr<RagdollDef>> ragdolls_;
  // Lower-case names.
  std::unordered_map<std::string, RagdollDef*> ragdollNames_;
};

}  // namespace zrn
