/*
 * Makes and keeps what physics bodies share: Bullet collision shapes, materials, and an index of
 * object geometries by name. A shape enters the table when it is created, bodies count their holds
 * on it, and it is deleted once it has been destroyed and no hold is left. Materials are reference
 * counted: the sorted list, the type table and the slot list each keep their own reference, while
 * the name table borrows the list's. The mutex is recursive, so a method holding it can call
 * another that takes it.
 */
#include "src/physics/bullet_manager.h"
#include "src/physics/contact_materials.h"
#include "src/physics/object_geometry.h"

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_hooks.h"
#include "src/physics/bullet_world.h"
#include "src/physics/material_type_names.h"
#include "src/physics/ragdoll_def.h"

namespace zrn {

const TypeInfo BulletManager::kTypeInfo{"BulletManager"};

namespace {

constexpr int kManifoldPoolSize = 2048;
constexpr int kAlgorithmPoolSize = 2048;

// A row's position becomes its material type in LoadBuiltInMaterials, so inserting or moving a row
// renumbers types, and there can be no more rows than kMaterialTypeCount.
struct BuiltInMaterial {
  const char* name;
  float friction;
  float restitution;
  float lateralStiffness;
  float longitudinalStiffness;
};

// The materials when the material file cannot be read; type = row index.
constexpr BuiltInMaterial kBuiltInMaterials[] = {
    {"material/default", 0.8f, 0.1f, 1.0f, 1.0f},      {"material/ragdollflesh", 0.9f, 0.1f, 1.0f, 1.0f},
    {"material/grass", 0.75f, 0.1f, 1.0f, 1.0f},       {"material/wood", 0.7f, 0.1f, 1.0f, 1.0f},
    {"material/iron", 0.7f, 0.15f, 1.0f, 1.0f},        {"material/beton", 0.9f, 0.1f, 1.0f, 1.0f},
    {"material/metal", 0.7f, 0.15f, 1.0f, 1.0f},       {"material/plastic", 0.7f, 0.1f, 1.0f, 1.0f},
};

std::unique_ptr<btDefaultCollisionConfiguration> MakeCollisionConfiguration() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
  info.m_customCollisionAlgorithmMaxElementSize = 0;
  info.m_useEpaPenetrationAlgorithm = 1;
  return std::make_unique<btDefaultCollisionConfiguration>(info);
}

// Epochs are never reused within the process.
uint64_t NextShapeEpoch() {
  static std::atomic<uint64_t> last{0};
  // fetch_add returns the value before the addition, so the first epoch is 1 and 0 is not handed
  // out.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A NaN counts as zero.
bool NonZero(float value) { return value != 0.0f && !std::isnan(value); }

void ReleaseMaterial(PhysicsMaterial*& material) {
  if (material != nullptr) material->Release();
  material = nullptr;
}

}  // namespace

BulletManager::BulletManager() {
  shapeEpoch_.store(NextShapeEpoch(), std::memory_order_release);
  // Must come before the collision configuration, whose constructor already allocates its pools
  // through Bullet's allocator.
  InstallBulletHooks();
  InstallContactMaterialCallback();
  collisionConfiguration_ = MakeCollisionConfiguration();
  RegisterGlobal();
}

BulletManager::~BulletManager() {
  // Geometries still held (by cached resources) lose their shapes now,
  // while the manager that made them is still whole.
  const std::set<BulletObjectGeometry*> held = geometries_;
  // Walks the copy, because a geometry that unregisters itself while detaching would erase from
  // the set under the loop.
  for (BulletObjectGeometry* geometry : held) geometry->DetachFromManager();
  geometries_.clear();
  geometryNames_.clear();
  ragdollNames_.clear();
  ragdolls_.clear();
  for (PhysicsMaterial* material : slotMaterials_) material->Release();
  ClearMaterials();
  // Shapes scripts made and never destroyed end with the manager.
  for (const auto& [shape, use] : shapes_) {
    if (use.holds == 0) delete shape;
  }
}

std::unique_ptr<PhysicsWorld> BulletManager::CreateWorld(std::string_view) {
  if (GetPhysicsManager() == nullptr) return nullptr;
  return std::make_unique<BulletWorld>(*this);
}

// The shape constructors below pass each new shape through here; only shapes in this table can be
// held, destroyed or reported as live.
btCollisionShape* BulletManager::Made(btCollisionShape* shape) {
  if (shape == nullptr) return nullptr;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  shapes_[shape] = ShapeUse{};
  return shape;
}

// A shape the constructors did not make, or one already gone, is left
// alone: deleting it again would free what is not ours.
void BulletManager::DestroyShape(btCollisionShape* shape) {
  {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = shapes_.find(shape);
    if (found == shapes_.end()) return;
    if (found->second.holds > 0) {
      // A body still uses the shape, so it is only marked here; LetGoShapes deletes it when the
      // last hold goes.
      found->second.destroyed = true;
      return;
    }
    // Erasing under the lock means that when two threads destroy the same shape, one deletes it
    // and the other finds nothing.
    shapes_.erase(found);
  }
  ForgetShape(shape);
  delete shape;
}

// Slots are positions in a list that only grows while the manager lives, so a number keeps its
// material: the third distinct material gets slot 2. The reference taken stops a freed material's
// address from being reused by another, which would then inherit the slot.
int32_t BulletManager::MaterialSlot(PhysicsMaterial& material) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto found = std::find(slotMaterials_.begin(), slotMaterials_.end(), &material);
  if (found != slotMaterials_.end()) return static_cast<int32_t>(found - slotMaterials_.begin());
  material.AddRef();
  slotMaterials_.push_back(&material);
  const auto slot = static_cast<int32_t>(slotMaterials_.size() - 1);
  if (material.IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) {
    static_cast<BulletPhysicsMaterial&>(material).Contact().slot.store(slot, std::memory_order_release);
  }
  return slot;
}

// The pointer is borrowed, unlike FindMaterial's; a negative slot or one not yet given out yields
// null.
PhysicsMaterial* BulletManager::MaterialOfSlot(int32_t slot) const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return slot >= 0 && static_cast<size_t>(slot) < slotMaterials_.size() ? slotMaterials_[static_cast<size_t>(slot)]
                                                                         : nullptr;
}

// Compares the address without reading through it. A destroyed shape that a body still holds no
// longer counts as live.
bool BulletManager::IsLiveShape(const btCollisionShape* shape) const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto found = shapes_.find(shape);
  return found != shapes_.end() && !found->second.destroyed;
}

void BulletManager::HoldShape(const btCollisionShape* shape) { HoldShapes({&shape, 1}); }

void BulletManager::LetGoShape(const btCollisionShape* shape) { LetGoShapes({&shape, 1}); }

void BulletManager::HoldShapes(std::span<const btCollisionShape* const> shapes) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  for (const btCollisionShape* const shape : shapes) {
    const auto found = shapes_.find(shape);
    if (found != shapes_.end()) ++found->second.holds;
  }
}

void BulletManager::LetGoShapes(std::span<const btCollisionShape* const> shapes) {
  // Shapes are deleted outside the lock; a body holds few that are doomed.
  std::vector<const btCollisionShape*> doomed;
  {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const btCollisionShape* const shape : shapes) {
      const auto found = shapes_.find(shape);
      // A let-go without a matching hold is ignored, so the count cannot drop below zero.
      if (found == shapes_.end() || found->second.holds == 0) continue;
      // With two holds on a destroyed shape, the first let-go leaves 1 and the shape stays; the
      // second reaches 0 and dooms it. An undestroyed shape stays in the table at 0 holds for
      // later use.
      if (--found->second.holds == 0 && found->second.destroyed) {
        doomed.push_back(found->first);
        shapes_.erase(found);
      }
    }
  }
  for (const btCollisionShape* const shape : doomed) {
    ForgetShape(shape);
    delete shape;
  }
}

// Shape sizes come from scripts: a non-finite one makes no shape.
btCollisionShape* BulletManager::CreateSphereShape(float radius) {
  if (!std::isfinite(radius)) return nullptr;
  return Made(new btSphereShape(radius));
}

btCollisionShape* BulletManager::CreateBoxShape(const Vector3& size) {
  if (!IsFinite(size)) return nullptr;
  // The size gives full edge lengths and Bullet takes half extents: (2, 4, 6) becomes (1, 2, 3).
  return Made(new btBoxShape(btVector3(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f)));
}

btCollisionShape* BulletManager::CreatePlaneShape(const Vector3& normal, float constant) {
  if (!IsFinite(normal) || !std::isfinite(constant)) return nullptr;
  // Bullet normalises the normal but leaves the constant as it is, so a normal of (0, 0, 2) with
  // constant 5 is the plane z = 5.
  return Made(new btStaticPlaneShape(btVector3(normal.x, normal.y, normal.z), constant));
}

btCollisionShape* BulletManager::CreateCapsuleShape(float radius, const Vector3& extent) {
  if (!std::isfinite(radius) || std::isinf(extent.x) || std::isinf(extent.y) || std::isinf(extent.z)) return nullptr;
  // The first non-zero component in the order z, x, y picks the axis and the others are ignored.
  // It is half the distance between the cap centres: 1.5 with radius 0.5 gives a height of 3 and
  // an overall length of 4.
  if (NonZero(extent.z)) return Made(new btCapsuleShapeZ(radius, 2.0f * extent.z));
  if (NonZero(extent.x)) return Made(new btCapsuleShapeX(radius, 2.0f * extent.x));
  if (NonZero(extent.y)) return Made(new btCapsuleShape(radius, 2.0f * extent.y));
  return nullptr;
}

btCollisionShape* BulletManager::CreateCylinderShape(float radius, const Vector3& extent) {
  if (!std::isfinite(radius) || std::isinf(extent.x) || std::isinf(extent.y) || std::isinf(extent.z)) return nullptr;
  // The axis is picked as for the capsule, but Bullet takes a cylinder's half extents, so nothing
  // is doubled: 1.5 makes it 3 long, with the radius on the two cross axes.
  if (NonZero(extent.z)) return Made(new btCylinderShapeZ(btVector3(radius, radius, extent.z)));
  if (NonZero(extent.x)) return Made(new btCylinderShapeX(btVector3(extent.x, radius, radius)));
  if (NonZero(extent.y)) return Made(new btCylinderShape(btVector3(radius, extent.y, radius)));
  return nullptr;
}

ShapeBounds BulletManager::GetShapeBounds(const btCollisionShape& shape) const {
  btVector3 minimum;
  btVector3 maximum;
  shape.getAabb(btTransform::getIdentity(), minimum, maximum);
  return ShapeBounds{{minimum.x(), minimum.y(), minimum.z(), maximum.x(), maximum.y(), maximum.z()}};
}

PhysicsMaterial* BulletManager::GetDefaultMaterial() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (defaultMaterial_ != nullptr) defaultMaterial_->AddRef();
  return defaultMaterial_;
}

// Takes no lock itself; FindMaterial and GetOrCreateMaterial call it with lock_ held. The
// reference added belongs to the caller.
PhysicsMaterial* BulletManager::FindLocked(std::string_view name) {
  const auto found = materialNames_.find(std::string(name));
  if (found == materialNames_.end()) return nullptr;
  found->second->AddRef();
  return found->second;
}

PhysicsMaterial* BulletManager::FindMaterial(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return FindLocked(name);
}

PhysicsMaterial* BulletManager::GetOrCreateMaterial(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // Search and creation happen under one lock, so two threads asking for the same new name get the
  // same material.
  if (PhysicsMaterial* const found = FindLocked(name)) return found;
  auto* const material = new BulletPhysicsMaterial(name);
  material->friction = 0.8f;
  material->restitution = 0.8f;
  material->lateralStiffness = 0.8f;
  material->longitudinalStiffness = 0.8f;
  material->Contact().friction = 0.8f;
  material->Contact().restitution = 0.8f;
  // The table's reference is added here; the creation's one is the caller's.
  RegisterMaterial(*material);
  return material;
}

void BulletManager::RegisterMaterial(PhysicsMaterial& material) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // Sorting by address makes the duplicate check a binary search; std::less guarantees a total
  // order for pointers where a plain comparison need not.
  const auto at = std::lower_bound(materials_.begin(), materials_.end(), &material,
                                   std::less<PhysicsMaterial*>());
  if (at != materials_.end() && *at == &material) return;
  material.AddRef();
  materials_.insert(at, &material);
  if (!material.Name().empty()) materialNames_.emplace(material.Name(), &material);
}

PhysicsMaterial* BulletManager::MaterialOfType(uint32_t type) const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return type < kMaterialTypeCount ? materialByType_[type] : nullptr;
}

size_t BulletManager::MaterialCount() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return materials_.size();
}

std::string BulletManager::MaterialFileName() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return materialFileName_;
}

void BulletManager::ForEachMaterial(const std::function<void(const PhysicsMaterial&)>& visit) const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // The visitor runs under the lock. It may look materials up, but registering or clearing them
  // would change the list being walked.
  for (const PhysicsMaterial* material : materials_) visit(*material);
}

void BulletManager::LoadBuiltInMaterials() {
  for (size_t row = 0; row < std::size(kBuiltInMaterials); ++row) {
    const BuiltInMaterial& values = kBuiltInMaterials[row];
    auto* const material = new BulletPhysicsMaterial(values.name);
    material->friction = values.friction;
    material->restitution = values.restitution;
    material->lateralStiffness = values.lateralStiffness;
    material->longitudinalStiffness = values.longitudinalStiffness;
    material->type = static_cast<uint32_t>(row);
    material->Contact().friction = values.friction;
    material->Contact().restitution = values.restitution;
    RegisterMaterial(*material);
    // The creation's reference moves into the type table.
    ReleaseMaterial(materialByType_[row]);
    materialByType_[row] = material;
  }
}

void BulletManager::RebuildMaterialTypes() {
  for (PhysicsMaterial*& entry : materialByType_) ReleaseMaterial(entry);
  static constexpr std::string_view kPrefix = "MATERIAL_";
  GetMaterialTypeNames().ForEachConstant([this](const std::string& name, int32_t value) {
    if (value < 0 || value >= static_cast<int32_t>(kMaterialTypeCount)) return;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return;
    PhysicsMaterial*& entry = materialByType_[static_cast<size_t>(value)];
    // The first constant of a value that finds a material wins; one that finds none leaves the
    // entry free for a later constant of the same value.
    if (entry != nullptr) return;
    // A constant MATERIAL_wood with value 3 puts material/wood in entry 3, the case of the name
    // being kept. The reference FindLocked adds becomes the type table's.
    entry = FindLocked("material/" + name.substr(kPrefix.size()));
  });
}

// Holders keep their own references: a material outlives the manager while
// one is held, rather than being freed under it.
void BulletManager::ClearMaterials() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  shapeEpoch_.store(NextShapeEpoch(), std::memory_order_release);
  ReleaseMaterial(defaultMaterial_);
  for (PhysicsMaterial*& entry : materialByType_) ReleaseMaterial(entry);
  // Emptied before the list is released, as the names borrow the list's references. The slot list
  // is left alone, so slots already given out stay valid.
  materialNames_.clear();
  for (PhysicsMaterial* material : materials_) material->Release();
  materials_.clear();
}

}  // namespace zrn

namespace zrn {

void BulletManager::RegisterGeometry(BulletObjectGeometry& geometry) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (geometries_.insert(&geometry).second) geometryNames_.emplace(geometry.Name(), &geometry);
}

void BulletManager::UnregisterGeometry(BulletObjectGeometry& geometry) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (geometries_.erase(&geometry) == 0) return;
  // Several geometries may share a name, so only the entry pointing at this object is erased. The
  // name must still be the one it was registered under, or the entry would not be found.
  auto [first, last] = geometryNames_.equal_range(geometry.Name());
  for (; first != last; ++first) {
    if (first->second == &geometry) {
      geometryNames_.erase(first);
      break;
    }
  }
}

size_t BulletManager::GeometryCount() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return geometries_.size();
}

BulletObjectGeometry* BulletManager::FindGeometry(std::string_view name) const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto found = geometryNames_.find(name);
  return found != geometryNames_.end() ? found->second : nullptr;
}

}  // namespace zrn
