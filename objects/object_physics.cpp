// The physics bodies an object makes of its model's collision shapes: a
// dynamic body, a trigger body that wakes when disturbed, a static body,
// and how the body answers the engine's post-simulation and contacts.

#include <algorithm>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "models/collision_shape.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/shape.h"
#include "network/messages/network_object.h"
#include "objects/engine_switches.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "objects/physical_bones.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_trigger_controller.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/base_world/base_world.h"
#include "src/physics/geometry_element.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_joint.h"
#include "src/physics/physics_material.h"
#include "src/physics/physics_world.h"
#include "src/physics/shared_body_shape.h"

namespace {

// The collision layer of a trigger body's bottom components.
constexpr int32_t kBottomComponentLayer = 0x400000;
// The collision mask the kept physics geometry is made for.
constexpr float kPhysicsGeometryMask = 16.0f;
// The engine events an object with physical bones takes.
constexpr uint32_t kPhysicalBonesEventMask = 0x6000;


bool IsBush(const LODShape& model) {
  const char* const simulation = ModelSimulation(model).CStr();
  return simulation != nullptr && (StrICmp(simulation, "bushsoft") == 0 || StrICmp(simulation, "bushhard") == 0);
}

zrn::PhysicsTransform ToPhysicsTransform(const Matrix4& matrix) {
  zrn::PhysicsTransform transform;
  transform.rows[0] = matrix.orientation.Aside();
  transform.rows[1] = matrix.orientation.Up();
  transform.rows[2] = matrix.orientation.Direction();
  transform.rows[3] = matrix.position;
  return transform;
}

// The geometry elements of the parts, each with its material (or the
// manager's default); the materials are released with the list.
class ElementList {
 public:
  ElementList(const PhysicsGeometryPart* parts, int32_t count) {
    zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
    elements_.reserve(static_cast<size_t>(std::max(count, 0)));
    // The parts of a model mostly share one material: each is looked up by
    // name (under the manager's lock) only when it differs from the last.
    const PhysicsMaterialRecord* lastRecord = nullptr;
    zrn::PhysicsMaterial* lastMaterial = nullptr;
    for (int32_t i = 0; i < count; ++i) {
      if (!parts[i].shape) continue;
      zrn::GeometryElement element;
      element.shape = parts[i].shape.get();
      element.transform = ToPhysicsTransform(parts[i].transform);
      element.layerMask = parts[i].collisionLayer;
      if (manager != nullptr) {
        const PhysicsMaterialRecord* const record = parts[i].material.Get();
        if (lastMaterial != nullptr && record == lastRecord) {
          lastMaterial->AddRef();
          element.material = lastMaterial;
        } else {
          element.material = record != nullptr ? manager->FindMaterial(record->GetName().CStr()) : nullptr;
          if (element.material == nullptr) element.material = manager->GetDefaultMaterial();
          lastRecord = record;
          lastMaterial = element.material;
        }
      }
      elements_.push_back(element);
    }
  }
  ~ElementList() {
    for (zrn::GeometryElement& element : elements_) {
      if (element.material != nullptr) element.material->Release();
    }
  }
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;

  const zrn::GeometryElement* Data() const { return elements_.data(); }
  int32_t Size() const { return static_cast<int32_t>(elements_.size()); }

 private:
  std::vector<zrn::GeometryElement> elements_;
};

// The parts' elements, made only when the physics world asks for them.
class PartElements final : public zrn::GeometryElementSource {
 public:
  PartElements(const PhysicsGeometryPart* parts, int32_t count) : parts_(parts), count_(count) {}
  void Provide(const Use& use) const override {
    const ElementList elements(parts_, count_);
    if (elements.Size() > 0) use(elements.Data(), elements.Size());
  }

 private:
  const PhysicsGeometryPart* parts_;
  int32_t count_;
};

}  // namespace

namespace object_physics {

// The skeleton bone of the component's first weighted point (a weight, a
// bone byte and the level's map of that bone to the skeleton); -1 when no
// point is weighted.
int32_t ComponentBone(const Shape& level, const ConvexComponent& component) {
  const VertexTableData* const data = level.Data();
  if (data == nullptr) return -1;
  for (int32_t i = 0; i < component.vertices.Size(); ++i) {
    const int32_t vertex = component.vertices[i];
    if (vertex < 0 || vertex >= data->boneRecords.Size()) continue;
    const VertexBoneRecord& record = data->boneRecords[vertex];
    if (record.count == 0 || record.boneMapIndex == 255 || record.boneMapIndex >= level.subSkeletonToSkeleton.Size()) {
      continue;
    }
    const int32_t bone = level.subSkeletonToSkeleton[record.boneMapIndex];
    if (bone >= 0) return bone;
  }
  return -1;
}

// The index of the component a collision part was made of (the parts carry
// their component's name); -1 for none.
int32_t PartComponentIndex(const ConvexComponents* components, const PhysicsGeometryPart& part) {
  if (components == nullptr || part.name == nullptr) return -1;
  for (int32_t i = 0; i < components->Size(); ++i) {
    const ConvexComponent* const component = (*components)[i];
    if (component != nullptr && (component->name.CStr() == part.name || component->name == part.name)) return i;
  }
  return -1;
}

// The hinge of a moving bone's body to the world, limited as a door leaf.
void CreateBoneHinge(zrn::BulletWorld& world, zrn::BulletSkeletonController& skeleton, const BoneHinge& hinge) {
  if (skeleton.FindJoint(hinge.bone) != nullptr) return;
  zrn::BulletController* const body = skeleton.Child(hinge.bone);
  if (body == nullptr || !body->IsDynamic()) return;
  // One body: the hinge holds it to where it stands now.
  zrn::PhysicsJoint* const joint =
      world.JointCreateHinge(*body, *body, hinge.pivot, hinge.axis, hinge.pivot, hinge.axis, false);
  if (joint == nullptr) return;
  namespace limits = physical_bone_hinge;
  joint->HingeSetLimit(limits::kLow, limits::kHigh, limits::kSoftness, limits::kBias, limits::kRelaxation);
  skeleton.AddJoint(joint, hinge.bone);
}

// One collision object of a skeleton controller per bone that components
// are weighted to, and one for the parts bound to no bone (the roadway and
// components without weighted points); then into the world. When the
// object has physical bones, of the weighted components only theirs are
// made: each on every bone it is weighted to, a hinged bone as a rigid body
// on its hinge, any other as a static object.
void CreateSkeletonBodies(Object& object, zrn::BulletWorld& world, const LODShape& model, int32_t levelIndex,
                          const PhysicsGeometryPart* parts, int32_t count) {
  const int32_t bones = model.skeletonSource->BoneCount();
  zrn::BulletSkeletonController* const skeleton = world.CreateSkeletonController(&object, bones);
  if (skeleton == nullptr) return;
  const Shape* const level = model.LevelShape(levelIndex);
  const ConvexComponents* const components = model.GetConvexComponents(levelIndex);
  PhysicalBones moving;
  const bool physical = object.GetPhysicalBones(moving) && !moving.components.empty();
  // Each part's element (with its material) lives until the objects are made.
  std::vector<std::unique_ptr<ElementList>> made;
  std::vector<std::vector<zrn::GeometryElement>> slots(static_cast<size_t>(bones) + 1);
  std::vector<uint8_t> dynamicSlots(static_cast<size_t>(bones) + 1, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t componentIndex = PartComponentIndex(components, parts[i]);
    const ConvexComponent* const component = componentIndex >= 0 ? (*components)[componentIndex] : nullptr;
    made.push_back(std::make_unique<ElementList>(parts + i, 1));
    if (made.back()->Size() < 1) continue;
    const zrn::GeometryElement& element = made.back()->Data()[0];
    if (!physical) {
      const int32_t bone = level != nullptr && component != nullptr ? ComponentBone(*level, *component) : -1;
      slots[static_cast<size_t>(bone >= 0 && bone < bones ? bone : bones)].push_back(element);
      continue;
    }
    std::vector<int32_t> weighted;
    if (level != nullptr && component != nullptr) weighted = ComponentSkeletonBones(*level, *component);
    weighted.erase(std::remove_if(weighted.begin(), weighted.end(), [bones](int32_t b) { return b < 0 || b >= bones; }),
                   weighted.end());
    if (weighted.empty()) {
      slots[static_cast<size_t>(bones)].push_back(element);
      continue;
    }
    if (std::find(moving.components.begin(), moving.components.end(), componentIndex) == moving.components.end()) {
      continue;
    }
    for (const int32_t bone : weighted) {
      slots[static_cast<size_t>(bone)].push_back(element);
      if (moving.HingeOf(bone) != nullptr) dynamicSlots[static_cast<size_t>(bone)] = 1;
    }
  }
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot].empty()) continue;
    const int32_t size = static_cast<int32_t>(slots[slot].size());
    if (dynamicSlots[slot] != 0) {
      skeleton->CreateBoneBody(slots[slot].data(), size, static_cast<int32_t>(slot));
    } else {
      skeleton->CreateBoneObject(slots[slot].data(), size, static_cast<int32_t>(slot));
    }
  }
  // The bodies are in the world before their hinges hold them there.
  skeleton->UpdateTransforms(world);
  if (!physical) return;
  for (size_t slot = 0; slot + 1 < slots.size(); ++slot) {
    if (dynamicSlots[slot] == 0) continue;
    if (const BoneHinge* const hinge = moving.HingeOf(static_cast<int32_t>(slot))) {
      CreateBoneHinge(world, *skeleton, *hinge);
    }
  }
  // The engine entity hears its bodies' simulation from now on.
  object.SetEventMask(kPhysicalBonesEventMask);
}

}  // namespace object_physics

std::vector<int32_t> ComponentSkeletonBones(const Shape& level, const ConvexComponent& component) {
  std::vector<int32_t> bones;
  const VertexTableData* const data = level.Data();
  if (data == nullptr) return bones;
  for (int32_t i = 0; i < component.vertices.Size(); ++i) {
    const int32_t vertex = component.vertices[i];
    if (vertex < 0 || vertex >= data->boneRecords.Size()) continue;
    const VertexBoneRecord& record = data->boneRecords[vertex];
    const int32_t pairs = static_cast<int32_t>(std::min<uint32_t>(record.count, 4));
    for (int32_t pair = 0; pair < pairs; ++pair) {
      const uint8_t mapIndex = record.IndexAt(pair);
      if (mapIndex == 255 || mapIndex >= level.subSkeletonToSkeleton.Size()) continue;
      const int32_t bone = level.subSkeletonToSkeleton[mapIndex];
      if (bone >= 0 && std::find(bones.begin(), bones.end(), bone) == bones.end()) bones.push_back(bone);
    }
  }
  return bones;
}

zrn::PhysicsWorld* Object::GetPhysicsWorld() const {
  if (zrn::BaseWorld* const world = World()) {
    if (zrn::PhysicsWorld* const physics = world->Physics()) return physics;
  }
  // The Landscape is an engine world of its own.
  if (const auto* const landscape = dynamic_cast<const zrn::BaseWorld*>(&CurrentObjectLandscape())) {
    return landscape->Physics();
  }
  return nullptr;
}

void Object::CreateDynamicPhysics() {
  if (shape_ == nullptr) return;
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (GetPhysicsController() != nullptr && world != nullptr) world->RemoveBody(this);
  int32_t count = 0;
  int32_t level = -1;
  const PhysicsGeometryPart* const parts = shape_->GetCollisionShapes(count, -1, true, true, level);
  if (parts == nullptr || count < 1 || world == nullptr) return;
  const ElementList elements(parts, count);
  if (elements.Size() < 1) return;
  world->CreateDynamicBody(this, elements.Data(), elements.Size(), shape_->centerOfMass, std::max(GetMass(), 5.0f));
}

zrn::BulletVehicleController* Object::CreateVehiclePhysics(const Vector3& centreOfMass, float mass,
                                                          const VehicleRaycasterMaker& makeRaycaster) {
  if (shape_ == nullptr || GetPhysicsController() != nullptr) return nullptr;
  auto* const world = dynamic_cast<zrn::BulletWorld*>(GetPhysicsWorld());
  if (world == nullptr) return nullptr;
  int32_t count = 0;
  int32_t level = -1;
  const PhysicsGeometryPart* const parts = shape_->GetCollisionShapes(count, -1, true, true, level);
  if (parts == nullptr || count < 1) return nullptr;
  const ElementList elements(parts, count);
  if (elements.Size() < 1) return nullptr;
  return world->CreateVehiclePhysics(this, centreOfMass, mass, elements.Data(), elements.Size(),
                                     makeRaycaster != nullptr ? makeRaycaster(*world) : nullptr);
}

bool Object::MayHaveFixedBody() const {
  return GetPhysicsController() == nullptr && HasCollision() && shape_ != nullptr && !IsBush(*shape_);
}

void Object::CreateTriggerPhysics() {
  if (!MayHaveFixedBody()) return;
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return;
  int32_t count = 0;
  int32_t level = -1;
  const PhysicsGeometryPart* parts = nullptr;
  const Shape* const geometry = shape_->geometryLevel >= 0 ? shape_->LevelShape(shape_->geometryLevel) : nullptr;
  const int32_t bottom = geometry != nullptr ? geometry->FindNamedSel("bottom") : -1;
  if (bottom >= 0) {
    parts = shape_->GetCollisionShapes(count, -1, true, true, level, bottom, kBottomComponentLayer);
  }
  if (parts == nullptr || count < 1) parts = shape_->GetCollisionShapes(count, -1, true, true, level);
  const float mass = GetMass();
  if (parts == nullptr || count < 1 || !(mass > 0.0f)) return;
  const ElementList elements(parts, count);
  if (elements.Size() < 1) return;
  world->CreateTriggerBody(this, elements.Data(), elements.Size(), kIdentityMatrix4, mass, 1.0f, -1);
}

void Object::CreateStaticPhysics() {
  if (!MayHaveFixedBody()) return;
  // The newer character reads a model's physics geometry from the objects
  // it stands on; the model keeps the geometry cached.
  if (CurrentEngineSwitches().UseNewChar()) {
    physicsGeometry_ = shape_->GetPhysicsGeometry(kPhysicsGeometryMask, false).Get();
  }
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return;
  int32_t count = 0;
  int32_t level = -1;
  const PhysicsGeometryPart* const parts = shape_->GetCollisionShapes(count, -1, true, true, level);
  if (parts == nullptr || count < 1) return;
  // A skinned model's bodies follow its bones through a skeleton
  // controller of the physics world.
  if (shape_->skeletonSource != nullptr && shape_->skeletonSource->BoneCount() > 0) {
    if (auto* const bullet = dynamic_cast<zrn::BulletWorld*>(world)) {
      object_physics::CreateSkeletonBodies(*this, *bullet, *shape_, level, parts, count);
      return;
    }
  }
  // Every static body of the model shares one shape, kept beside the parts.
  const Shape* const geometry = shape_->LevelShape(level);
  if (geometry != nullptr && geometry->PhysicsGeometries() == parts) {
    world->CreateSharedStaticBody(this, geometry->StaticBodyShape(), PartElements(parts, count));
    return;
  }
  const ElementList elements(parts, count);
  if (elements.Size() < 1) return;
  world->CreateStaticBody(this, elements.Data(), elements.Size());
}

bool Object::CreatePhysicsBody(int32_t /*layer*/, const Matrix4& /*transform*/) {
  CreateStaticPhysics();
  return GetPhysicsController() != nullptr;
}

void Object::EOnPostSimulate(zrn::Entity*, float) {
  // Only a trigger body asks for its switches here. Every body of the world
  // passes here each physics step: the question is a virtual call, not a
  // cast through the class tree.
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr || !body->IsTrigger()) return;
  auto* const trigger = static_cast<zrn::BulletTriggerController*>(body);
  if (trigger->IsDynamic()) {
    trigger->SwitchToStatic();
    return;
  }
  // A map object set moving is replicated from now on.
  ObjectNetwork& network = CurrentObjectNetwork();
  if (network.IsServer() && GetNetworkId().creator == 1) network.CreateLocalObject(*this);
  trigger->SwitchToDynamic();
}
