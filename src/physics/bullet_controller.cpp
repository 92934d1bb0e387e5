/*
 * Ties engine entities to Bullet collision objects and converts poses, shapes, materials and
 * layers between the two. Bullet bodies carry no scale, so a pose is split into a unit transform
 * for Bullet and a scale kept in the collision record, and joined again when read. The base
 * controller owns the object, its compound and the list of held shapes; the record, reachable from
 * the object's user pointer, leads queries back to the entity. The dynamic controller adds a rigid
 * body and is itself that body's motion state, so simulated poses arrive through it. Changes to
 * shape or layers refresh the broadphase proxy while the body is in the world.
 */
#include "src/physics/bullet_controller.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/physics_material.h"

namespace zrn {

const TypeInfo BulletController::kTypeInfo{"BulletController"};
const TypeInfo BulletDynamicController::kTypeInfo{"BulletDynamicController"};
const TypeInfo BulletDynamicControllerNC::kTypeInfo{"BulletDynamicControllerNC"};

namespace {

constexpr int kTreeChildren = 250;

btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
bool IsFinite(float value) { return std::isfinite(value); }

}  // namespace

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The setters in this code test a whole pose here and drop it if one number is NaN or infinite, so
// that no such value reaches Bullet's transforms and bounds.
bool IsFinite(const Matrix4& m) {
  for (const float value : m.orientation.m) {
    if (!std::isfinite(value)) return false;
  }
  return IsFinite(m.position);
}

// Copies the basis as given, including any scale in it. Callers that place a body pass the unit
// part from PlaceBody.
btTransform ToBullet(const Matrix4& matrix) {
  const Matrix3& r = matrix.orientation;
  const btMatrix3x3 basis(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2));
  return btTransform(basis, ToBullet(matrix.position));
}

// The rows are the images of the axes, as the engine's matrices keep them
// in their columns.
// The basis is written in place: a basis built aside and copied in is read
// back in wider loads than it was written with, which stalls each copy.
btTransform ToBullet(const PhysicsTransform& transform) {
  const Vector3* const rows = transform.rows;
  btTransform converted;
  converted.getBasis().setValue(rows[0].x, rows[1].x, rows[2].x, rows[0].y, rows[1].y, rows[2].y, rows[0].z,
                                rows[1].z, rows[2].z);
  converted.getOrigin().setValue(rows[3].x, rows[3].y, rows[3].z);
  return converted;
}

// Splits a pose into axes that Bullet can use and one uniform scale. Axes of length 2 have a mean
// squared scale of 4, so the scale is 2 and the axes are set back to length 1.
BodyPlacement PlaceBody(const Matrix4& matrix) {
  BodyPlacement placement;
  placement.unit = matrix;
  Matrix3& axes = placement.unit.orientation;
  const Vector3 aside = axes.Aside();
  const Vector3 up = axes.Up();
  const Vector3 direction = axes.Direction();
  // Sheared axes are squared up around the direction. The limit of 0.001 applies to the raw dot
  // products, before any scale is taken out.
  if (std::fabs(aside.Dot(up)) > 0.001f || std::fabs(aside.Dot(direction)) > 0.001f ||
      std::fabs(up.Dot(direction)) > 0.001f) {
    axes.SetDirectionAndUp(direction, direction.Cross(aside).Normalized());
  }
  const float scale = std::sqrt(axes.MeanSquaredScale());
  // A scale this close to 1, such as 1.00005, is left in the axes and not recorded. Rounding in a
  // pose then does not turn into a changing scale.
  if (std::fabs(1.0f - scale) > 1e-4f) {
    axes.SetUniformScale(1.0f);
    placement.scale = scale;
  }
  return placement;
}

// Gives the unit pose only; callers that need the entity's size multiply the recorded scale back
// in.
Matrix4 FromBullet(const btTransform& transform) {
  Matrix4 matrix;
  const btMatrix3x3& basis = transform.getBasis();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) matrix.orientation(row, column) = basis[row][column];
  }
  matrix.position = FromBullet(transform.getOrigin());
  return matrix;
}

// --- BulletController --------------------------------------------------------------

BulletController::BulletController(BulletWorld& world, Entity* entity, std::unique_ptr<btCollisionObject> object)
    : world_(&world), shapeMaker_(&world.Manager()), object_(std::move(object)) {
  record_.entity = entity;
  record_.controller = this;
  // Bullet keeps the address of this member, and queries turn a hit object back into an entity
  // through it. The record must therefore stay at this address for as long as the object is in
  // use.
  object_->setUserPointer(&record_);
}

// The world forgets the controller while its object and record still exist. After DetachWorld both
// steps have nothing left to do.
BulletController::~BulletController() {
  if (world_ != nullptr) world_->Forget(*this);
  LetGoShapes();
}

// Cuts the controller loose from a world and manager that are going away. The object drops its
// shape pointer before the compound and the shared shape are freed, as it would otherwise point at
// freed memory. The manager pointer is cleared last because letting go of the held shapes needs
// it.
void BulletController::DetachWorld() {
  world_ = nullptr;
  object_->setCollisionShape(nullptr);
  compound_.reset();
  shared_.Free();
  LetGoShapes();
  shapeMaker_ = nullptr;
}

void BulletController::LetGoShapes() {
  if (shapeMaker_ != nullptr) shapeMaker_->LetGoShapes(heldShapes_);
  // Emptying the list makes a second call release nothing.
  heldShapes_.clear();
}

void BulletController::KeepGeometry(ObjectGeometry& geometry) { geometries_.emplace_back(&geometry); }

bool BulletController::HasShape() const { return object_->getCollisionShape() != nullptr; }

// The comparison is exact, with no tolerance. The setters use it to skip writes and bounds updates
// when a pose is given again unchanged; the smallest difference counts as a move.
bool BulletController::IsPlacedAt(const btTransform& transform, float scale) const {
  const btTransform& current = object_->getWorldTransform();
  return current.getOrigin() == transform.getOrigin() && current.getBasis() == transform.getBasis() &&
         record_.scale == scale;
}

void BulletController::UpdateBounds() {
  if (inWorld_ && world_ != nullptr && HasShape()) world_->Dynamics().updateSingleAabb(object_.get());
}

void BulletController::SetTransform(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  const btTransform placed = ToBullet(placement.unit);
  if (IsPlacedAt(placed, placement.scale)) return;
  object_->setWorldTransform(placed);
  // Bullet keeps a second pose for interpolation. It is set along with the first so the jump is
  // not taken for motion between the two.
  object_->setInterpolationWorldTransform(placed);
  // The scale is written before the bounds are refreshed, so both belong to the new placement.
  record_.scale = placement.scale;
  UpdateBounds();
}

void BulletController::OnEventMaskChanged(Entity& entity, uint32_t oldMask, uint32_t newMask) {
  if (world_ != nullptr) world_->SetListening(&entity, oldMask, newMask);
}

Matrix4 BulletController::GetTransform() const {
  Matrix4 matrix = FromBullet(object_->getWorldTransform());
  if (record_.scale != 1.0f) matrix.orientation.SetUniformScale(record_.scale);
  return matrix;
}

Matrix4 BulletController::GetBodyTransform() const { return FromBullet(object_->getWorldTransform()); }

// Writes the pose without comparing it to the old one and without refreshing the bounds, so the
// broadphase keeps the old box until something else updates it.
void BulletController::SetTransformDirect(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  const btTransform placed = ToBullet(placement.unit);
  record_.scale = placement.scale;
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
}

// The origin stays, but the recorded scale becomes the one measured in the given axes. To keep a
// body's scale, the caller has to pass axes that carry it.
void BulletController::SetOrientation(const Matrix3& orientation) {
  Matrix4 turned = GetBodyTransform();
  turned.orientation = orientation;
  if (!IsFinite(turned)) return;
  const BodyPlacement placement = PlaceBody(turned);
  btTransform placed = object_->getWorldTransform();
  placed.setBasis(ToBullet(placement.unit).getBasis());
  if (IsPlacedAt(placed, placement.scale)) return;
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
  record_.scale = placement.scale;
  UpdateBounds();
}

Bounds BulletController::GetBounds() const {
  Bounds bounds;
  const btCollisionShape* const shape = object_->getCollisionShape();
  // A body without a shape gives the bounds as they are default constructed.
  if (shape == nullptr) return bounds;
  btVector3 minimum;
  btVector3 maximum;
  shape->getAabb(object_->getWorldTransform(), minimum, maximum);
  for (int axis = 0; axis < 3; ++axis) {
    bounds.mins[axis] = minimum[axis];
    bounds.maxs[axis] = maximum[axis];
  }
  return bounds;
}

// Sets how far the body may move in a step before Bullet sweeps it, and the radius of the sphere
// it sweeps. A threshold of zero turns this off in Bullet. The radius comes from the shape at the
// time of the call, so it has to be called again after the shape or scale changes.
bool BulletController::EnableCCD(bool on) {
  const btCollisionShape* const shape = object_->getCollisionShape();
  if (!on || shape == nullptr) {
    object_->setCcdMotionThreshold(0.0f);
    object_->setCcdSweptSphereRadius(0.0f);
    return false;
  }
  float radius = 0.0f;
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    radius = static_cast<const btSphereShape*>(shape)->getRadius() * record_.scale;
    // A radius of 0.5 gives 0.475, while one of 0.05 is raised to 0.1.
    radius = radius >= 0.1f ? radius * 0.95f : 0.1f;
  } else {
    btVector3 minimum;
    btVector3 maximum;
    // Measured under the identity transform, so the body's rotation does not widen the box. A box
    // of 2 by 1 by 4 gives half its smallest side times 0.95, which is 0.475.
    shape->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 extent = maximum - minimum;
    radius = extent[extent.minAxis()] * 0.5f * 0.95f;
  }
  object_->setCcdMotionThreshold(radius);
  object_->setCcdSweptSphereRadius(radius);
  return true;
}

float BulletController::GetCCDRadius() const { return object_->getCcdSweptSphereRadius(); }

// Drives the body toward the target by velocity instead of placing it there. A dt of zero or less
// is refused, since both velocities divide by it.
void BulletController::MoveTo(const Matrix4& target, float dt) {
  if (!IsFinite(target) || !std::isfinite(dt) || dt <= 0.0f) return;
  const Matrix4 current = GetTransform();
  const Vector3 delta = target.position - current.position;
  const btTransform from = ToBullet(PlaceBody(current).unit);
  const btTransform to = ToBullet(PlaceBody(target).unit);
  btQuaternion relative;
  (from.getBasis().transpose() * to.getBasis()).getRotation(relative);
  // Rounding can push w slightly past 1, where acos would give NaN.
  const float w = std::clamp(static_cast<float>(relative.w()), -1.0f, 1.0f);
  const float angle = 2.0f * std::acos(w);
  const float sine = std::sqrt(1.0f - w * w);
  // With no rotation the sine is zero and so is the vector part; dividing by 1 then gives a zero
  // axis instead of NaN.
  const btVector3 axis = btVector3(relative.x(), relative.y(), relative.z()) / (sine != 0.0f ? sine : 1.0f);
  const btVector3 rotation = axis * angle;
  if (std::isfinite(rotation.x()) && std::isfinite(rotation.y()) && std::isfinite(rotation.z())) {
    // A quarter turn has w = 0.7071 and an angle of 1.5708; over a dt of 0.1 that is an angular
    // speed of about 15.7.
    SetAngularVelocity(FromBullet(to.getBasis() * rotation / dt));
  }
  // With a dt of 0.0333 the velocity equals the remaining distance; with twice that dt it is half
  // of it.
  SetVelocity(delta * (0.0333f / dt));
}

// Compared exactly. A transform that is only nearly the identity takes the compound path in
// SetGeometry, which keeps the small offset.
bool IsIdentity(const PhysicsTransform& transform) {
  const PhysicsTransform identity;
  for (int row = 0; row < 4; ++row) {
    if (!(transform.rows[row] == identity.rows[row])) return false;
  }
  return true;
}

namespace {

// Holds a reference for as long as it lives.
class MaterialHold {
 public:
  explicit MaterialHold(PhysicsMaterial* material) : material_(material) {}
  // SetGeometry returns from several places, and the destructor gives the reference back on each
  // of them.
  ~MaterialHold() {
    if (material_ != nullptr) material_->Release();
  }
  // A copy would release the same reference a second time.
  MaterialHold(const MaterialHold&) = delete;
  MaterialHold& operator=(const MaterialHold&) = delete;
  PhysicsMaterial* Get() const { return material_; }

 private:
  PhysicsMaterial* material_;
};

}  // namespace

// Each hold adds its own list entry, so a shape used twice is held twice and let go twice.
void BulletController::Hold(const btCollisionShape* shape) {
  if (shapeMaker_ == nullptr) return;
  shapeMaker_->HoldShape(shape);
  heldShapes_.push_back(shape);
}

void BulletController::UseSharedShape(const Ref<SharedBodyShape>& shape) {
  // Only a body that has no shape yet may take a shared one; otherwise the call is ignored.
  if (!shape || object_->getCollisionShape() != nullptr) return;
  shared_ = shape;
  object_->setCollisionShape(shape->Shape());
  record_.childLayerMasks = shape->ChildLayerMasks();
  record_.childMaterialSlots = shape->ChildMaterialSlots();
  record_.layerMask = shape->LayerMask();
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
}

// Gives the body a compound of its own before its child list or child transforms are changed, so
// that other bodies on the shared shape do not change with it. Only the compound is new: the child
// shapes are the same objects as before. A shared shape that is not a compound is not copied; only
// the reference is dropped.
void BulletController::Unshare() {
  if (!shared_) return;
  btCollisionShape* const shape = object_->getCollisionShape();
  if (shape != nullptr && shape->isCompound() && shape != compound_.get()) {
    const auto* const source = static_cast<const btCompoundShape*>(shape);
    auto own = std::make_unique<btCompoundShape>(source->getDynamicAabbTree() != nullptr,
                                                 source->getNumChildShapes());
    own->setUserIndex(source->getUserIndex());
    for (int child = 0; child < source->getNumChildShapes(); ++child) {
      own->addChildShape(source->getChildTransform(child), const_cast<btCollisionShape*>(source->getChildShape(child)));
    }
    compound_ = std::move(own);
    object_->setCollisionShape(compound_.get());
  }
  // The reference goes last, because the loop above reads the shared compound.
  shared_.Free();
}

// Adds elements to whatever shape the body already has. A result of false does not always mean
// that nothing changed: if some elements lack a shape or a material, the others are still added
// and the result is false.
bool BulletController::SetGeometry(const GeometryElement* elements, int32_t count, int32_t layerMask) {
  if (elements == nullptr || count <= 0) return false;
  Unshare();
  const MaterialHold fallback(shapeMaker_ != nullptr ? shapeMaker_->GetDefaultMaterial() : nullptr);
  // A shape's material slot; a shape without a material keeps its own.
  // The body's own record keeps each child's slot too, as bodies may share
  // a shape with other materials.
  const auto putMaterial = [this](btCollisionShape& shape, PhysicsMaterial* material) {
    if (material == nullptr || shapeMaker_ == nullptr) return shape.getUserIndex();
    const int32_t slot = shapeMaker_->MaterialSlot(*material);
    shape.setUserIndex(slot);
    return slot;
  };
  // A layer mask of -1 lets all layers through; any other value limits both the new children's
  // masks and the body's combined mask.
  const uint32_t keep = layerMask == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(layerMask);
  btCollisionShape* current = object_->getCollisionShape();
  uint32_t combined = current != nullptr ? record_.layerMask : 0;
  bool plain = true;
  for (int32_t i = 0; i < count; ++i) plain = plain && elements[i].flags == 0;
  // One element with flags is enough to go without the tree. The choice is made when the compound
  // is created and does not change as children are added later.
  const bool tree = count > TreeThreshold() && plain;
  bool complete = true;
  // A body of one shape that gets more: the shape becomes child 0.
  if (current != nullptr && !current->isCompound()) {
    // Room for the present shape and the new ones.
    auto compound = std::make_unique<btCompoundShape>(tree, count + 1);
    putMaterial(*compound, fallback.Get());
    compound->addChildShape(btTransform::getIdentity(), current);
    record_.childLayerMasks.assign(1, record_.layerMask);
    // An existing slot entry is kept; the shape's own index fills in only when the list is empty.
    record_.childMaterialSlots.resize(1, current->getUserIndex());
    object_->setCollisionShape(compound.get());
    compound_ = std::move(compound);
    current = compound_.get();
  }
  // One plain element is the body's shape itself: a compound around a
  // single child costs every contact a second collision algorithm. A body
  // away from its entity's origin (its centre of mass) needs the compound
  // to put the shape back where the entity has it.
  const Vector3 centreOfMass = GetCenterOfMass();
  const bool centred = centreOfMass.x == 0.0f && centreOfMass.y == 0.0f && centreOfMass.z == 0.0f;
  if (count == 1 && current == nullptr && centred && IsIdentity(elements[0].transform)) {
    const GeometryElement& element = elements[0];
    // Nothing has been attached to the body yet at this point, so it stays without a shape.
    if (element.shape == nullptr) return false;
    PhysicsMaterial* const material = element.material != nullptr ? element.material : fallback.Get();
    complete = material != nullptr;
    record_.childMaterialSlots.assign(1, putMaterial(*element.shape, material));
    object_->setCollisionShape(element.shape);
    Hold(element.shape);
    record_.childLayerMasks.assign(1, static_cast<uint32_t>(element.layerMask) & keep);
    combined |= static_cast<uint32_t>(element.layerMask);
  } else {
    if (compound_ == nullptr) {
      compound_ = std::make_unique<btCompoundShape>(tree, count);
      putMaterial(*compound_, fallback.Get());
      // The child lists run parallel to the compound: entry i of each belongs to child i. A fresh
      // compound therefore starts with empty lists, and each added child appends to both.
      record_.childLayerMasks.clear();
      record_.childMaterialSlots.clear();
    }
    // Children are stored relative to the centre of mass. A part at height 1 with the centre at
    // 0.5 sits at 0.5 in the compound.
    const btVector3 centre = ToBullet(GetCenterOfMass());
    const auto added = static_cast<size_t>(count);
    record_.childMaterialSlots.reserve(record_.childMaterialSlots.size() + added);
    record_.childLayerMasks.reserve(record_.childLayerMasks.size() + added);
    // Marks where this call's entries begin, so that shapes held by earlier calls are not held
    // again below.
    const size_t firstHeld = heldShapes_.size();
    heldShapes_.reserve(firstHeld + added);
    {
      // The parts of a model mostly share one material: its slot is asked
      // for once, and the manager is locked once for all the children.
      std::unique_lock<std::recursive_mutex> makerLock;
      // The mutex is recursive, so calls into the manager made inside the loop can lock it again
      // on this thread.
      if (shapeMaker_ != nullptr) makerLock = std::unique_lock<std::recursive_mutex>(shapeMaker_->Lock());
      const PhysicsMaterial* lastMaterial = nullptr;
      int32_t lastSlot = -1;
      for (int32_t i = 0; i < count; ++i) {
        const GeometryElement& element = elements[i];
        // Skipped before anything is appended, so the lists stay in step with the compound's
        // children.
        if (element.shape == nullptr) {
          complete = false;
          continue;
        }
        PhysicsMaterial* const material = element.material != nullptr ? element.material : fallback.Get();
        complete = complete && material != nullptr;
        int32_t slot = 0;
        if (material != nullptr && material == lastMaterial) {
          slot = lastSlot;
          // The slot lookup is saved, but the index still has to be written into each shape.
          element.shape->setUserIndex(slot);
        } else {
          slot = putMaterial(*element.shape, material);
          if (material != nullptr && shapeMaker_ != nullptr) {
            lastMaterial = material;
            lastSlot = slot;
          }
        }
        record_.childMaterialSlots.push_back(slot);
        btTransform local = ToBullet(element.transform);
        local.getOrigin() -= centre;
        compound_->addChildShape(local, element.shape);
        record_.childLayerMasks.push_back(static_cast<uint32_t>(element.layerMask) & keep);
        combined |= static_cast<uint32_t>(element.layerMask);
        if (shapeMaker_ != nullptr) heldShapes_.push_back(element.shape);
      }
      if (shapeMaker_ != nullptr) {
        // Holds the new shapes in one call while the lock is still taken.
        shapeMaker_->HoldShapes(std::span<const btCollisionShape* const>(heldShapes_).subspan(firstHeld));
      }
    }
    // Reached when none of the elements had a shape. The empty compound is dropped instead of
    // being given to the body.
    if (compound_->getNumChildShapes() == 0) {
      compound_.reset();
      return false;
    }
    object_->setCollisionShape(compound_.get());
  }
  // The combined mask gathers the body's earlier layers and the elements' unfiltered ones, and the
  // filter is applied to the sum. A body with 0x3 that gains an element of 0x4 under a filter of
  // 0x4 ends with 0x4, so the filter trims the earlier layers as well.
  record_.layerMask = keep & combined;
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
  return complete;
}

// Also gives 1 for a body without a shape, so callers that go on to use the shape must test it
// separately.
int32_t BulletController::GetShapeCount() const {
  const btCollisionShape* const shape = object_->getCollisionShape();
  if (shape != nullptr && shape->isCompound()) return static_cast<const btCompoundShape*>(shape)->getNumChildShapes();
  return 1;
}

// The transform is used as the child's place inside the compound; the centre of mass is not
// subtracted here as it is in SetGeometry.
void BulletController::SetShapeTransform(int32_t child, const Matrix4& transform) {
  btCollisionShape* const shape = object_->getCollisionShape();
  if (shape == nullptr || !shape->isCompound() || !IsFinite(transform)) return;
  Unshare();
  // Read again after Unshare, which may have put a new compound in place of the shared one.
  auto* const compound = static_cast<btCompoundShape*>(object_->getCollisionShape());
  if (child < 0 || child >= compound->getNumChildShapes()) return;
  compound->updateChildTransform(child, ToBullet(transform));
  if (inWorld_ && world_ != nullptr) UpdateBounds();
}

void BulletController::SetShapeMaterial(int32_t child, PhysicsMaterial* material) {
  btCollisionShape* shape = object_->getCollisionShape();
  if (shape == nullptr || material == nullptr || shapeMaker_ == nullptr) return;
  if (child < 0 || child >= GetShapeCount()) return;
  // Child 0 of a body with a single shape is that shape itself.
  if (shape->isCompound()) shape = static_cast<btCompoundShape*>(shape)->getChildShape(child);
  const int32_t slot = shapeMaker_->MaterialSlot(*material);
  shape->setUserIndex(slot);
  // The slot goes into the shape and into this body's record. Other bodies that use the same shape
  // see the new index in the shape but keep their own record.
  if (static_cast<size_t>(child) < record_.childMaterialSlots.size()) {
    record_.childMaterialSlots[static_cast<size_t>(child)] = slot;
  }
}

// Gives the first child whose user pointer matches, 0 for a matching single shape, or -1.
int32_t BulletController::FindShapeIndex(const void* userPointer) const {
  const btCollisionShape* const shape = object_->getCollisionShape();
  if (shape == nullptr) return -1;
  if (!shape->isCompound()) return shape->getUserPointer() == userPointer ? 0 : -1;
  const auto* const compound = static_cast<const btCompoundShape*>(shape);
  for (int child = 0; child < compound->getNumChildShapes(); ++child) {
    if (compound->getChildShape(child)->getUserPointer() == userPointer) return child;
  }
  return -1;
}

// The engine flag and Bullet's flag hold the same state and are changed together.
bool BulletController::EnableContacts(bool enable) {
  if (enable) {
    record_.engineFlags &= ~CollisionRecord::kNoContactResponse;
    object_->setCollisionFlags(object_->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    record_.engineFlags |= CollisionRecord::kNoContactResponse;
    object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  return true;
}

// Mode 0 puts the body to sleep, mode 2 keeps it from ever sleeping, and other values wake it. The
// result is the activity from before the call.
bool BulletController::SetActive(int32_t mode) {
  const bool was = IsActive();
  const int state = object_->getActivationState();
  // These two states are not left through this method: the first two modes skip them, and Bullet's
  // activate does not overwrite them.
  const bool pinned = state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION;
  if (mode == 0) {
    if (!pinned) object_->setActivationState(ISLAND_SLEEPING);
  } else if (mode == 2) {
    if (!pinned) object_->setActivationState(DISABLE_DEACTIVATION);
  } else {
    object_->activate(true);
  }
  return was;
}

// A body that is only waiting to fall asleep still counts as active.
bool BulletController::IsActive() const {
  const int state = object_->getActivationState();
  return state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
}

void BulletController::RefreshProxy() {
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
}

// A child's change only adds bits to the body's mask: the body still holds
// the layers of its other children.
void BulletController::SetInteractionLayer(int32_t mask, int32_t child) {
  const auto layers = static_cast<uint32_t>(mask);
  uint32_t candidate = layers;
  // A negative child replaces the whole body mask and leaves the children's masks alone. With a
  // body mask of 0x3, giving one child 0x4 makes it 0x7.
  if (child >= 0) {
    if (static_cast<size_t>(child) >= record_.childLayerMasks.size()) return;
    uint32_t& childMask = record_.childLayerMasks[static_cast<size_t>(child)];
    if (childMask == layers) return;
    childMask = layers;
    candidate = layers | record_.layerMask;
  }
  // An unchanged mask returns before the proxy refresh.
  if (candidate == record_.layerMask) return;
  record_.layerMask = candidate;
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
}

// A negative child asks for the body's mask, which is also the answer for an index past the end of
// the list.
int32_t BulletController::GetInteractionLayer(int32_t child) const {
  if (child < 0) return static_cast<int32_t>(record_.layerMask);
  if (static_cast<size_t>(child) < record_.childLayerMasks.size()) {
    return static_cast<int32_t>(record_.childLayerMasks[static_cast<size_t>(child)]);
  }
  return static_cast<int32_t>(record_.layerMask);
}

// --- queries ---------------------------------------------------------------------------

namespace {

// The closest hit, with the compound child it was on.
class ClosestHit final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ClosestHit(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // For a compound, Bullet reports the child's number in the triangle index. Bullet passes on
    // only hits nearer than the last, so the value left at the end belongs to the closest one. A
    // missing shape info gives -1.
    child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }

  int child = -1;
};

}  // namespace

namespace {

// Bullet's closest hit over everything but one object.
class ClosestRayPast final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ClosestRayPast(const btVector3& from, const btVector3& to, const btCollisionObject* skipped)
      : ClosestRayResultCallback(from, to), skipped_(skipped) {}
  // Dropped at the broadphase stage, so no narrow test is run on the skipped object.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != skipped_ && ClosestRayResultCallback::needsCollision(proxy);
  }

 private:
  const btCollisionObject* skipped_;
};

}  // namespace

// Finds the nearest hit of the terrain and everything else along one segment. The hit is written
// only when the result is true.
bool BulletController::RayCast(const Vector3& from, const Vector3& to, PhysicsRayHit& hit) const {
  if (world_ == nullptr || !IsFinite(from) || !IsFinite(to)) return false;
  const btVector3 start = ToBullet(from);
  const btVector3 end = ToBullet(to);
  // The terrain answers by its own cell walk, which needs no triangles of
  // the ray's whole box; Bullet walks everything else.
  const BulletController* const terrain = world_->Terrain();
  const btCollisionObject* const terrainObject = terrain != nullptr ? &terrain->Object() : nullptr;
  float terrainFraction = HeightfieldTerrainShapeCommon::kRayNoTerrain;
  btVector3 terrainNormal(0, 1, 0);
  if (terrainObject != nullptr && terrainObject->getCollisionShape() != nullptr) {
    const auto& shape = static_cast<const HeightfieldTerrainShapeCommon&>(*terrainObject->getCollisionShape());
    const btTransform toLocal = terrainObject->getWorldTransform().inverse();
    const ContactMaterial* material = nullptr;
    // Three kinds of answer come back: kRayNoTerrain leaves the terrain to Bullet's walk, another
    // negative value counts as a miss, and zero or more is the hit fraction.
    terrainFraction = shape.RayTest(terrainObject, toLocal(start), toLocal(end), terrainNormal, material);
    terrainNormal = terrainObject->getWorldTransform().getBasis() * terrainNormal;
  }
  const bool fastTerrain = terrainFraction != HeightfieldTerrainShapeCommon::kRayNoTerrain;
  // The terrain is skipped here only if its own walk gave an answer; otherwise Bullet has to test
  // it too.
  ClosestRayPast closest(start, end, fastTerrain ? terrainObject : nullptr);
  closest.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
  closest.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
  world_->Dynamics().rayTest(closest.m_rayFromWorld, closest.m_rayToWorld, closest);
  if (fastTerrain && terrainFraction >= 0.0f &&
      (!closest.hasHit() || terrainFraction < closest.m_closestHitFraction)) {
    hit.point = FromBullet(start.lerp(end, terrainFraction));
    hit.normal = FromBullet(terrainNormal);
    hit.entity = terrain->Owner();
    return true;
  }
  if (!closest.hasHit()) return false;
  hit.point = FromBullet(closest.m_hitPointWorld);
  hit.normal = FromBullet(closest.m_hitNormalWorld);
  const CollisionRecord* const record = RecordOf(closest.m_collisionObject);
  // An object without a record still counts as a hit, but with no entity.
  hit.entity = record != nullptr ? record->entity : nullptr;
  return true;
}

// Finds the lowest layer in the given set whose interactions overlap the body's mask. For a set of
// 0b110, layer 1 is tried before layer 2, and -1 means that nothing in the set touches this body.
int32_t BulletController::MatchingLayerClass(uint32_t layerClasses) const {
  if (world_ == nullptr) return -1;
  for (int layer = 0; layer < CollisionFilter::kLayerCount; ++layer) {
    if ((layerClasses & (1u << layer)) != 0 && (world_->Filter().Interactions(layer) & record_.layerMask) != 0) {
      return layer;
    }
  }
  return -1;
}

bool BulletController::RayTestBody(const Vector3& from, const Vector3& to, uint32_t layerClasses) const {
  if (!HasShape() || !IsFinite(from) || !IsFinite(to) || MatchingLayerClass(layerClasses) < 0) return false;
  ClosestHit closest(ToBullet(from), ToBullet(to));
  // Tests this one object directly, so the broadphase and the other bodies play no part, and the
  // body need not have current bounds.
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), closest.m_rayFromWorld),
                                  btTransform(btQuaternion::getIdentity(), closest.m_rayToWorld), object_.get(),
                                  object_->getCollisionShape(), object_->getWorldTransform(), closest);
  return closest.hasHit();
}

// Fills the trace only on a hit; when the result is false it is as the caller left it.
bool BulletController::TraceBody(PhysicsTrace& trace) const {
  if (trace.length == 0.0f || !HasShape() || !IsFinite(trace.from) || !IsFinite(trace.to)) return false;
  if (MatchingLayerClass(trace.layerClasses) < 0) return false;
  ClosestHit closest(ToBullet(trace.from), ToBullet(trace.to));
  const btCollisionShape* const shape = object_->getCollisionShape();
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), closest.m_rayFromWorld),
                                  btTransform(btQuaternion::getIdentity(), closest.m_rayToWorld), object_.get(),
                                  shape, object_->getWorldTransform(), closest);
  if (!closest.hasHit()) return false;
  const float fraction = closest.m_closestHitFraction;
  trace.fraction = fraction;
  trace.entity = record_.entity;
  trace.normal = FromBullet(closest.m_hitNormalWorld);
  // The plane's distance is the normal times the hit point. From height 10 to 0 with a fraction of
  // 0.6 and a normal pointing up, the hit is at height 4 and the distance is 4.
  trace.planeDistance = trace.normal.Dot(trace.from + (trace.to - trace.from) * fraction);
  // The material of the child hit, else the body's own slot.
  const btCollisionShape* hitShape = shape;
  if (shape->isCompound()) {
    const auto* const compound = static_cast<const btCompoundShape*>(shape);
    // The reported index may be missing or belong to something other than a child, so it is
    // checked before it is used.
    if (closest.child >= 0 && closest.child < compound->getNumChildShapes()) {
      hitShape = compound->getChildShape(closest.child);
    }
  }
  const PhysicsMaterial* material = shapeMaker_ != nullptr ? shapeMaker_->MaterialOfSlot(hitShape->getUserIndex()) : nullptr;
  // A child whose slot names no material falls back to the slot of the compound around it.
  if (material == nullptr && hitShape != shape && shapeMaker_ != nullptr) {
    material = shapeMaker_->MaterialOfSlot(shape->getUserIndex());
  }
  trace.materialType = material != nullptr ? material->type : 0;
  trace.partIndex = -1;
  trace.flag = false;
  return true;
}

// --- BulletDynamicController -------------------------------------------------------

BulletDynamicController::BulletDynamicController(BulletWorld& world, Entity* entity,
                                                 std::unique_ptr<btRigidBody> body)
    : BulletController(world, entity, std::move(body)) {
  // Bullet reads the pose from the motion state as soon as it is set, and transform_ is already
  // constructed by then.
  Body().setMotionState(this);
}

// The cast holds because the constructor accepts only a btRigidBody.
btRigidBody& BulletDynamicController::Body() { return static_cast<btRigidBody&>(*object_); }
const btRigidBody& BulletDynamicController::Body() const { return static_cast<const btRigidBody&>(*object_); }

void BulletDynamicController::getWorldTransform(btTransform& transform) const { transform = transform_; }

// Bullet calls this during its step with the pose to show. The pose is kept for GetTransform and
// the entity is queued with the world, which is how simulated motion gets back to the engine.
void BulletDynamicController::setWorldTransform(const btTransform& transform) {
  transform_ = transform;
  if (world_ != nullptr) world_->AddMovedEntity(record_.entity);
}

void BulletDynamicController::SetTransform(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  btTransform placed = ToBullet(placement.unit);
  // Bullet's origin is the centre of mass, so the offset is scaled, turned and added to the
  // entity's place. With an offset of (0, 1, 0), a scale of 2 and an unturned entity at (5, 0, 0),
  // the body goes to (5, 2, 0).
  placed.setOrigin(placed * (ToBullet(Offset()) * placement.scale));
  if (IsPlacedAt(placed, placement.scale)) return;
  Body().setCenterOfMassTransform(placed);
  // Bullet does not call the motion state for this change, so the kept pose is set by hand and
  // GetTransform is right before the next step.
  transform_ = placed;
  record_.scale = placement.scale;
  // Awake bodies get their bounds in the step.
  if (!IsActive()) UpdateBounds();
}

// Writes the poses straight into the object. Bounds and the world inertia tensor stay as they
// were, and the body is not woken.
void BulletDynamicController::SetTransformDirect(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  btTransform placed = ToBullet(placement.unit);
  placed.setOrigin(placed * (ToBullet(Offset()) * placement.scale));
  record_.scale = placement.scale;
  transform_ = placed;
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
  Entity* const entity = record_.entity;
  // Sent after the poses are written, so a listener that asks for the transform gets the new one.
  if (entity != nullptr && (entity->EffectiveEventMask() & EntityEvents::kPhysicsMove) != 0) {
    entity->SendEvent(entity, EntityEvents::kPhysicsMove, 0);
  }
}

// The rotation only, taken as given: the scale stays the body's.
void BulletDynamicController::SetOrientation(const Matrix3& orientation) {
  Matrix4 turned;
  turned.orientation = orientation;
  if (!IsFinite(turned)) return;
  btTransform placed = Body().getCenterOfMassTransform();
  // The body turns about its centre of mass. If the offset is not zero, the entity's own origin
  // swings around that point: with an offset of (0, 1, 0) and the entity at zero, a half turn
  // about x moves the entity to (0, 2, 0).
  placed.setBasis(ToBullet(turned).getBasis());
  if (IsPlacedAt(placed, record_.scale)) return;
  Body().setCenterOfMassTransform(placed);
  transform_ = placed;
  if (!IsActive()) UpdateBounds();
}

// Undoes the placement of SetTransform: the scaled, turned offset is taken off and the scale put
// back. It reads the motion state's pose, which between steps can differ from the object's own.
Matrix4 BulletDynamicController::GetTransform() const {
  btTransform entity = transform_;
  entity.setOrigin(transform_.getOrigin() - transform_.getBasis() * (ToBullet(Offset()) * record_.scale));
  Matrix4 matrix = FromBullet(entity);
  if (record_.scale != 1.0f) matrix.orientation.SetUniformScale(record_.scale);
  return matrix;
}

btVector3 BulletDynamicController::LeverArm(const Vector3& point) const {
  const btTransform& body = Body().getCenterOfMassTransform();
  return body.getBasis().transpose() * (ToBullet(point) - body.getOrigin());
}

void BulletDynamicController::SetVelocity(const Vector3& velocity) {
  if (!IsFinite(velocity)) return;
  const btVector3 value = ToBullet(velocity);
  Body().setLinearVelocity(value);
  // A zero velocity leaves a sleeping body asleep.
  if (!value.isZero()) Body().activate();
}

void BulletDynamicController::AddVelocity(const Vector3& velocity) {
  if (!IsFinite(velocity) || ToBullet(velocity).isZero()) return;
  Body().setLinearVelocity(Body().getLinearVelocity() + ToBullet(velocity));
  Body().activate();
}

// The remainder may go below zero. A time that is not finite is ignored and the present value is
// given back.
float BulletDynamicController::ConsumeRestTime(float seconds) {
  if (std::isfinite(seconds)) restTime_ -= seconds;
  return restTime_;
}

Vector3 BulletDynamicController::GetVelocity() const { return FromBullet(Body().getLinearVelocity()); }

Vector3 BulletDynamicController::GetVelocityAt(const Vector3& point) const {
  if (!IsFinite(point)) return {};
  return FromBullet(Body().getLinearVelocity() + Body().getAngularVelocity().cross(LeverArm(point)));
}

void BulletDynamicController::SetAngularVelocity(const Vector3& velocity) {
  if (!IsFinite(velocity)) return;
  const btVector3 value = ToBullet(velocity);
  Body().setAngularVelocity(value);
  if (!value.isZero()) Body().activate();
}

Vector3 BulletDynamicController::GetAngularVelocity() const { return FromBullet(Body().getAngularVelocity()); }

void BulletDynamicController::SetSleepingThresholds(float linear, float angular) {
  if (!IsFinite(linear) || !IsFinite(angular)) return;
  Body().setSleepingThresholds(linear, angular);
}

void BulletDynamicController::SetLinearFactor(const Vector3& factor) {
  if (IsFinite(factor)) Body().setLinearFactor(ToBullet(factor));
}

void BulletDynamicController::SetDamping(float linear, float angular) {
  if (!IsFinite(linear) || !IsFinite(angular)) return;
  Body().setDamping(linear, angular);
}

bool BulletDynamicController::IsDynamic() const { return !Body().isStaticOrKinematicObject(); }

bool BulletDynamicController::IsKinematic() const { return Body().isKinematicObject(); }

// Switches between simulated and fixed through flags only; the mass is left alone. Turning it
// dynamic clears the no-response flag too, even if EnableContacts had set it. The result tells
// whether the body was static before.
bool BulletDynamicController::SetDynamic(bool dynamic) {
  const int flags = Body().getCollisionFlags();
  const bool wasStatic = (flags & btCollisionObject::CF_STATIC_OBJECT) != 0;
  const int both = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  Body().setCollisionFlags(dynamic ? flags & ~both : flags | both);
  return wasStatic;
}

bool BulletDynamicController::EnableContactMotion(bool enable) {
  if (enable) {
    // The flag has the opposite sense of the argument: it is set while contact motion is off.
    record_.engineFlags &= ~CollisionRecord::kFixedContacts;
  } else {
    record_.engineFlags |= CollisionRecord::kFixedContacts;
  }
  return true;
}

bool BulletDynamicController::EnableGravity(bool enable) {
  const bool wasOff = (record_.engineFlags & CollisionRecord::kNoWorldGravity) != 0;
  if (enable) {
    record_.engineFlags &= ~CollisionRecord::kNoWorldGravity;
    Body().setFlags(Body().getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (world_ != nullptr) Body().setGravity(world_->Dynamics().getGravity());
  } else {
    record_.engineFlags |= CollisionRecord::kNoWorldGravity;
    // The flag keeps the world from giving the body its gravity later on, and the zero vector
    // removes the gravity it already has. Both are needed, and enabling has to copy the world's
    // value back.
    Body().setFlags(Body().getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Body().setGravity(btVector3(0, 0, 0));
  }
  return wasOff;
}

// The shape must be set first, because the inertia is computed from it. A mass of zero makes the
// body static in Bullet, with zero inertia.
void BulletDynamicController::SetMass(float mass) {
  if (!IsFinite(mass) || mass < 0.0f || !HasShape()) return;
  btVector3 inertia(0, 0, 0);
  if (mass > 0.0f) Body().getCollisionShape()->calculateLocalInertia(mass, inertia);
  Body().setMassProps(mass, inertia);
  // Setting the mass changes only the local inertia; this call carries it over to the world axes
  // of the present rotation.
  Body().updateInertiaTensor();
}

// A body without mass (inverse mass 0) keeps what it has: its mass would
// be infinite.
void BulletDynamicController::UpdateMassProperties() {
  const float inverse = Body().getInvMass();
  if (inverse == 0.0f || !HasShape()) return;
  // Only the inverse mass is stored, so the mass is recovered from it: an inverse of 0.25 gives 4.
  // The mass stays and the inertia follows the present shape.
  const float mass = 1.0f / inverse;
  btVector3 inertia(0, 0, 0);
  Body().getCollisionShape()->calculateLocalInertia(mass, inertia);
  Body().setMassProps(mass, inertia);
  Body().updateInertiaTensor();
}

float BulletDynamicController::GetMass() const {
  const float inverse = Body().getInvMass();
  // A body that cannot be moved reports a mass of 0.
  return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

void BulletDynamicController::SetInertiaTensorV(const Vector3& diagonal) {
  if (!IsFinite(diagonal) || Body().getInvMass() == 0.0f) return;
  // A zero entry stays zero, which stops rotation about that axis: (2, 4, 0) becomes (0.5, 0.25,
  // 0). SetMass and UpdateMassProperties overwrite these values.
  const auto inverse = [](float value) { return value != 0.0f ? 1.0f / value : 0.0f; };
  Body().setInvInertiaDiagLocal(btVector3(inverse(diagonal.x), inverse(diagonal.y), inverse(diagonal.z)));
  Body().updateInertiaTensor();
}

// A zero centre lets SetGeometry use a single plain shape without a compound and leaves child
// transforms unshifted.
Vector3 BulletDynamicController::GetCenterOfMass() const { return {}; }

// Zero forces, torques and impulses neither change nor wake the body.
void BulletDynamicController::ApplyForce(const Vector3& force) {
  if (!IsFinite(force) || ToBullet(force).isZero()) return;
  // Bullet gathers forces until the step uses them, whereas the impulse methods change the
  // velocity at once.
  Body().applyCentralForce(ToBullet(force));
  Body().activate();
}

void BulletDynamicController::ApplyForceAt(const Vector3& point, const Vector3& force) {
  if (!IsFinite(point) || !IsFinite(force) || ToBullet(force).isZero()) return;
  Body().applyForce(ToBullet(force), LeverArm(point));
  Body().activate();
}

void BulletDynamicController::ApplyTorque(const Vector3& torque) {
  if (!IsFinite(torque) || ToBullet(torque).isZero()) return;
  Body().applyTorque(ToBullet(torque));
  Body().activate();
}

void BulletDynamicController::ApplyImpulse(const Vector3& impulse, bool wake) {
  if (!IsFinite(impulse) || ToBullet(impulse).isZero()) return;
  Body().applyCentralImpulse(ToBullet(impulse));
  // Without the wake, a sleeping body gets the new velocity but stays asleep until something else
  // wakes it.
  if (wake) Body().activate();
}

void BulletDynamicController::ApplyTorqueImpulse(const Vector3& impulse) {
  if (!IsFinite(impulse) || ToBullet(impulse).isZero()) return;
  Body().applyTorqueImpulse(ToBullet(impulse));
  Body().activate();
}

void BulletDynamicController::ApplyImpulseAt(const Vector3& point, const Vector3& impulse) {
  if (!IsFinite(point) || !IsFinite(impulse) || ToBullet(impulse).isZero()) return;
  Body().applyImpulse(ToBullet(impulse), LeverArm(point));
  Body().activate();
}

}  // namespace zrn
