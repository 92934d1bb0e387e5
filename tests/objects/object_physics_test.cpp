// The physics bodies an object makes of its model: static, trigger and
// dynamic bodies, the models that get none, and the trigger body's
// switches on the engine's post-simulation event.

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <memory>
#include <string>
#include <vector>

#include "modelanim/skeletal/skeleton_source.h"
#include "models/bullet_shape_makers.h"
#include "models/shape.h"
#include "models/vertex_table.h"
#include "network/messages/network_object.h"
#include "objects/engine_switches.h"
#include "objects/object.h"
#include "objects/object_network.h"
#include "objects/object_variants.h"
#include "objects/physical_bones.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/model_geometry_loader.h"
#include "src/physics/bullet_trigger_controller.h"
#include "src/physics/physics_joint.h"
#include "src/physics/physics_world.h"
#include "src/system/engine.h"
#include "tests/objects/object_fixtures.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tools/model_builder/model_builder.h"

namespace objects_test {
namespace {

// A world that answers only the question about physics, so that `SetWorld` gives an object the way
// to its physics world. It holds a plain pointer and owns nothing, so the physics world has to
// outlive it.
class PhysicsOwner final : public zrn::BaseWorld {
 public:
  explicit PhysicsOwner(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  // There are no entities to walk here: a caller that iterates this world gets a null iterator.
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  zrn::PhysicsWorld* physics_;
};

// Answers as the server and notes each object handed over for replication. The pointers are not
// owned; they are compared by address only.
class ServingNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject& object) override { registered.push_back(&object); }
  std::vector<NetworkObject*> registered;
};

// Builds a whole physics setup for each test: engine, material types, manager, shape makers, a
// world and its owner. Members are constructed in the order of their declaration and destroyed in
// reverse, so a new member has to stand after those it leans on.
class ObjectPhysicsTest : public testing::Test {
 protected:
  ObjectPhysicsTest() {
    manager_.RegisterGlobal();
    zrn::test::LoadTestMaterials(manager_);
    // The call hands back the link it replaces. It is kept for the destructor, since the global
    // link would otherwise still point at `makers_` after the fixture is gone.
    previous_ = InstallModelPhysicsLink(&makers_);
    world_ = manager_.CreateWorld("");
    // Comes after the world is created, as the owner takes its raw pointer and has no way to
    // change it later.
    owner_ = std::make_unique<PhysicsOwner>(world_.get());
  }
  ~ObjectPhysicsTest() override {
    // Bodies leave the world while their objects still live. Objects without a controller are
    // passed over, as bushes and massless triggers never get one.
    for (const Ref<Object>& object : objects_) {
      if (object->GetPhysicsController() != nullptr) world_->RemoveBody(object.Get());
    }
    // Dropped here and not with the members, so that the objects go while `makers_` is still the
    // installed link.
    objects_.clear();
    InstallModelPhysicsLink(previous_);
  }

  // Builds a model, makes a plain object of it and puts it into the fixture's world, but makes no
  // body: each test picks that call itself. The reference returned stays good when later calls
  // grow `objects_`, because the vector moves its `Ref`s and not the objects they point to.
  Object& Placed(const ModelRecipe& recipe, const CreationRecord& record = CreationRecord{}) {
    models_.push_back(BuildModel(recipe));
    objects_.push_back(Ref<Object>(new ObjectPlain(models_.back().Get(), record)));
    objects_.back()->SetWorld(owner_.get());
    return *objects_.back();
  }

  // Declared first, so it is there before the manager and the world are made and goes after them.
  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  zrn::test::TestMaterialTypes types_;
  zrn::BulletManager manager_;
  BulletShapeMakers makers_;
  ModelPhysicsLink* previous_ = nullptr;
  std::unique_ptr<zrn::PhysicsWorld> world_;
  std::unique_ptr<PhysicsOwner> owner_;
  // Its last entry is the model of the object placed last, which some tests reach for through
  // `models_.back()`.
  std::vector<Ref<LODShape>> models_;
  std::vector<Ref<Object>> objects_;
};

// Runs the three kinds of body over models of 20 and 0 kg: what each makes, and what happens when
// the object has a body already.
TEST_F(ObjectPhysicsTest, TheBodiesOfAModel) {
  Object& wall = Placed(WithMass(20.0f));
  wall.CreateStaticPhysics();
  // Kept to compare addresses below: equal flags alone would not tell the old body from a new one
  // of the same kind.
  zrn::PhysicsController* const body = wall.GetPhysicsController();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->IsTrigger());
  EXPECT_FALSE(body->IsDynamic());
  // An object with a body makes no second fixed one.
  wall.CreateTriggerPhysics();
  EXPECT_EQ(wall.GetPhysicsController(), body);

  Object& crate = Placed(WithMass(20.0f));
  crate.CreateTriggerPhysics();
  ASSERT_NE(crate.GetPhysicsController(), nullptr);
  EXPECT_TRUE(crate.GetPhysicsController()->IsTrigger());
  // The trigger body carries the model's mass, although it starts out as no moving body.
  EXPECT_FLOAT_EQ(crate.GetPhysicsController()->GetMass(), 20.0f);

  // A dynamic body replaces the one the object had, of at least 5 kg.
  crate.CreateDynamicPhysics();
  ASSERT_NE(crate.GetPhysicsController(), nullptr);
  EXPECT_FALSE(crate.GetPhysicsController()->IsTrigger());
  // 20 kg lies above the floor of 5 and passes unchanged; the 0 kg of `feather` below is raised to
  // 5.
  EXPECT_FLOAT_EQ(crate.GetPhysicsController()->GetMass(), 20.0f);
  Object& feather = Placed(WithMass(0.0f));
  feather.CreateDynamicPhysics();
  ASSERT_NE(feather.GetPhysicsController(), nullptr);
  EXPECT_FLOAT_EQ(feather.GetPhysicsController()->GetMass(), 5.0f);
  // A massless model is no trigger.
  Object& ghost = Placed(WithMass(0.0f));
  // The same 0 kg that a dynamic body lifts to 5 makes the trigger call give up without a body.
  ghost.CreateTriggerPhysics();
  EXPECT_EQ(ghost.GetPhysicsController(), nullptr);
}

// Neither of the fixed kinds is made for a bush. The third spelling differs only in its capitals,
// so the simulation name has to be matched without regard to case.
TEST_F(ObjectPhysicsTest, BushesGetNoFixedBody) {
  for (const char* simulation : {"bushsoft", "bushhard", "BushSoft"}) {
    SCOPED_TRACE(simulation);
    ModelRecipe recipe = WithSimulation(simulation);
    // With mass in the model, a null body can't be put down to the rule that massless models are
    // no triggers.
    recipe.mass = 20.0f;
    Object& bush = Placed(recipe);
    bush.CreateStaticPhysics();
    bush.CreateTriggerPhysics();
    EXPECT_EQ(bush.GetPhysicsController(), nullptr);
  }
  // An object without a model, and never given a world: the calls have to return without touching
  // either.
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  none->CreateStaticPhysics();
  none->CreateDynamicPhysics();
  EXPECT_EQ(none->GetPhysicsController(), nullptr);
}

// A switch set that can be changed while it is installed: the engine side is given its address, so
// flipping `on` takes effect without installing it again.
class NewCharSwitch final : public EngineSwitches {
 public:
  bool UseNewChar() const override { return on; }
  // Fixed at false, so `on` is the only switch that differs between the objects of the test.
  bool UsePhysDoors() const override { return false; }
  bool on = true;
};

// With "newchar" a static body's object keeps its model's physics geometry;
// without it, or for a model that gets no static body, it keeps none.
TEST_F(ObjectPhysicsTest, WithNewCharTheStaticBodyKeepsTheModelsPhysicsGeometry) {
  NewCharSwitch newChar;
  // The global pointer now names a local of this test, which is why the last line puts null back.
  InstallEngineSwitches(&newChar);
  Object& wall = Placed(WithMass(20.0f));
  LODShape& model = *models_.back();
  // Made by hand so that the test knows its address and can tell this very geometry from one built
  // later.
  const Ref<zrn::BulletObjectGeometry> geometry = zrn::LoadModelGeometry(manager_, model, true, 1, Vector3());
  ASSERT_TRUE(geometry);
  // Has to come before the body is made, since that is the moment when the object takes the
  // geometry over from its model.
  model.SetCachedPhysicsGeometry(geometry);
  wall.CreateStaticPhysics();
  EXPECT_NE(wall.GetPhysicsController(), nullptr);
  EXPECT_EQ(wall.PhysicsGeometry(), geometry.Get());

  ModelRecipe recipe = WithSimulation("bushsoft");
  recipe.mass = 20.0f;
  Object& bush = Placed(recipe);
  // The bush's model has the geometry too and the switch is still on, so the null below follows
  // from the missing static body alone.
  models_.back()->SetCachedPhysicsGeometry(geometry);
  bush.CreateStaticPhysics();
  EXPECT_EQ(bush.PhysicsGeometry(), nullptr);

  newChar.on = false;
  Object& plain = Placed(WithMass(20.0f));
  // Again the model has its geometry: this object gets its body, and only the switch keeps the
  // geometry from it.
  models_.back()->SetCachedPhysicsGeometry(geometry);
  plain.CreateStaticPhysics();
  EXPECT_NE(plain.GetPhysicsController(), nullptr);
  EXPECT_EQ(plain.PhysicsGeometry(), nullptr);
  InstallEngineSwitches(nullptr);
}

// Static bodies of one model share the shape built of its collision
// parts; another model's bodies, and bodies made after the parts were made
// again, get another.
TEST_F(ObjectPhysicsTest, StaticBodiesOfOneModelShareOneShape) {
  // Gives the Bullet shape of an object's body, or null when there is no body or it is of another
  // controller class. Two nulls would compare equal, so the tests below first make sure that the
  // shape is there.
  const auto shapeOf = [](Object& object) {
    auto* const body = dynamic_cast<zrn::BulletController*>(object.GetPhysicsController());
    return body != nullptr ? body->Object().getCollisionShape() : nullptr;
  };
  std::string error;
  // Three geometry boxes of 1 m with gaps of 1 m between them, each a component of its own. They
  // can't be one convex shape, so a compound with three children is expected.
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[0,0,0],"max":[5,1,1]}]},
          {"resolution":"geometry","mass":10,"boxes":[
            {"min":[0,0,0],"max":[1,1,1],"selection":"component01"},
            {"min":[2,0,0],"max":[3,1,1],"selection":"component02"},
            {"min":[4,0,0],"max":[5,1,1],"selection":"component03"}]}]})",
      "structures\\fence.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  std::vector<Object*> fences;
  // The transform is set before the body is made, so that each body starts where its fence stands:
  // at x = 0, 10 and 20.
  for (float x : {0.0f, 10.0f, 20.0f}) {
    objects_.push_back(Ref<Object>(new ObjectPlain(model.Get(), CreationRecord{})));
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, 0.0f, 0.0f);
    objects_.back()->SetTransform(at);
    objects_.back()->SetWorld(owner_.get());
    objects_.back()->CreateStaticPhysics();
    fences.push_back(objects_.back().Get());
  }
  const btCollisionShape* const shared = shapeOf(*fences[0]);
  ASSERT_NE(shared, nullptr);
  // Checked before the cast below, which itself tests nothing.
  ASSERT_TRUE(shared->isCompound());
  EXPECT_EQ(static_cast<const btCompoundShape*>(shared)->getNumChildShapes(), 3);
  EXPECT_EQ(shapeOf(*fences[1]), shared);
  EXPECT_EQ(shapeOf(*fences[2]), shared);
  // One shape, each body where its object stands.
  EXPECT_NEAR(fences[2]->GetPhysicsController()->GetBounds().mins[0] -
                  fences[1]->GetPhysicsController()->GetBounds().mins[0],
              10.0f, 1e-3f);

  // A second model with boxes of its own: sharing goes by model, so its body must not pick up the
  // fence's shape.
  Object& other = Placed(WithMass(20.0f));
  other.CreateStaticPhysics();
  EXPECT_NE(shapeOf(other), nullptr);
  EXPECT_NE(shapeOf(other), shared);

  // The parts made again: the kept shape went with the old ones.
  world_->RemoveBody(fences[0]);
  // Empties the geometry level's parts, so the next static body has to build them anew. The body
  // was taken out of the world first, because an object that still has one would make no other.
  model->LevelShape(model->geometryLevel)->SetPhysicsGeometries(nullptr, 0);
  fences[0]->CreateStaticPhysics();
  EXPECT_NE(shapeOf(*fences[0]), nullptr);
  // The parts are new, so the shape is new as well, although model and object are the same as
  // before.
  EXPECT_NE(shapeOf(*fences[0]), shared);
}

// A skinned model of three geometry components and three bones; `bones`
// gives the bone each component's points are weighted to (-1: none).
Ref<LODShape> SkinnedModel(const std::vector<int32_t>& bones) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[3,1,3]}]},
          {"resolution":"geometry","mass":10,"boxes":[
            {"min":[-1,0,-1],"max":[0,1,0],"selection":"component01"},
            {"min":[0,0,0],"max":[1,1,1],"selection":"component02"},
            {"min":[2,0,2],"max":[3,1,3],"selection":"component03"}]}]})",
      "structures\\skinned.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  // A function that returns a value can't use the `ASSERT_` macros, so failure is reported above
  // and passed on as a null model, on which the callers stop.
  if (model == nullptr || model->geometryComponents == nullptr) return Ref<LODShape>();
  Ref<SkeletonSource> skeleton(new SkeletonSource(RString("skinned_skeleton")));
  for (const char* name : {"lid", "flap", "spare"}) {
    SkeletonBone bone;
    InternString(bone.name, name);
    skeleton->bones.Add(bone);
  }
  model->skeletonSource = skeleton;
  // The level maps its bone indices 0 to 2 onto the skeleton's.
  Shape& geometry = *model->LevelShape(model->geometryLevel);
  // An identity mapping: index 1 in a vertex record means bone 1, the flap, so tests can write
  // skeleton bones straight into the records.
  for (int32_t bone = 0; bone < 3; ++bone) geometry.subSkeletonToSkeleton.Add(bone);
  VertexTableData& data = *geometry.Data();
  // One record for each point, reset to the default. Points of a component given -1 keep that
  // default and so count as unweighted.
  data.boneRecords.Resize(data.positions.Size());
  for (VertexBoneRecord& record : data.boneRecords) record = VertexBoneRecord{};
  const ConvexComponents& components = *model->geometryComponents;
  for (int32_t i = 0; i < components.Size(); ++i) {
    const ConvexComponent& component = *components[i];
    // The index comes from the component's name, not from its place in the list, so the order in
    // which the builder stores components doesn't matter.
    const int32_t index = component.name == "component01" ? 0 : component.name == "component02" ? 1 : 2;
    if (bones[static_cast<size_t>(index)] < 0) continue;
    for (int32_t v = 0; v < component.vertices.Size(); ++v) {
      // `vertices` holds indices into the level's whole vertex table, and the bone records run
      // parallel to that table.
      VertexBoneRecord& record = data.boneRecords[component.vertices[v]];
      // One bone needs no pairs: a count of 1 and the bone's index do. With bones {0, 0, 1},
      // component02 has index 1 and its points go to bone 0.
      record.count = 1;
      record.boneMapIndex = static_cast<uint8_t>(bones[static_cast<size_t>(index)]);
    }
  }
  return model;
}

// Each bone with weighted components gets one collision object in its slot, and the components
// without a bone share the last slot.
TEST_F(ObjectPhysicsTest, ASkinnedModelGetsOneObjectPerWeightedBone) {
  // The general world interface has no count of collision objects, so the test goes down to the
  // Bullet world.
  auto& bullet = static_cast<zrn::BulletWorld&>(*world_);
  struct Case {
    const char* what;
    std::vector<int32_t> bones;
    std::vector<bool> slots;  // lid, flap, spare, no bone
  };
  // In the second case component01 and component02 both hang on the lid and give one object,
  // component03 gives the flap's, and nothing is left for slot 3: two objects from three
  // components.
  const Case cases[] = {
      {"two bones and a free component", {0, 1, -1}, {true, true, false, true}},
      {"two components on one bone", {0, 0, 1}, {true, true, false, false}},
      {"nothing weighted", {-1, -1, -1}, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Objects of earlier cases stay in the world until the fixture ends, so only the difference
    // counts.
    const int before = bullet.Dynamics().getNumCollisionObjects();
    models_.push_back(SkinnedModel(c.bones));
    ASSERT_NE(models_.back(), nullptr);
    objects_.push_back(Ref<Object>(new ObjectPlain(models_.back().Get(), CreationRecord{})));
    Object& crate = *objects_.back();
    crate.SetWorld(owner_.get());
    crate.CreateStaticPhysics();
    auto* const skeleton = dynamic_cast<zrn::BulletSkeletonController*>(crate.GetPhysicsController());
    ASSERT_NE(skeleton, nullptr);
    // Three bones and one slot for the parts without a bone, filled or not.
    ASSERT_EQ(skeleton->SlotCount(), 4);
    int made = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(skeleton->Child(slot) != nullptr, c.slots[static_cast<size_t>(slot)]) << slot;
      made += skeleton->Child(slot) != nullptr;
    }
    // The cases give 3, 2 and 1 here, so the skeleton controller adds no collision object beyond
    // its children.
    EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects() - before, made) << "each object is in the world";
  }
}

// A skinned object whose bones of the given components move as hinged
// bodies.
class HingedCrate final : public ObjectPlain {
 public:
  HingedCrate(LODShape* model, PhysicalBones bones) : ObjectPlain(model, CreationRecord{}), bones_(std::move(bones)) {}
  // Hands out a copy, so the stored list stays as it was whatever the caller does with its own.
  bool GetPhysicalBones(PhysicalBones& bones) const override {
    bones = bones_;
    return true;
  }

 private:
  PhysicalBones bones_;
};

// Gives the component's index in the model's list, or -1 when no component has the name. The
// physical bones below are listed by these indices.
int32_t ComponentNamed(const LODShape& model, const char* name) {
  const ConvexComponents& components = *model.geometryComponents;
  for (int32_t i = 0; i < components.Size(); ++i) {
    if (components[i]->name == name) return i;
  }
  return -1;
}

// With physical bones only their components are made: the hinged bone a
// rigid body held by a limited hinge at its pivot, a listed bone without
// hinge a static object; other weighted components are left out, the
// unweighted ones stay in the bone-less object.
TEST_F(ObjectPhysicsTest, PhysicalBonesBecomeHingedBodiesAndOtherWeightedPartsAreLeftOut) {
  auto& bullet = static_cast<zrn::BulletWorld&>(*world_);
  // component01 on the lid, component02 on the flap, component03 on both.
  models_.push_back(SkinnedModel({0, 1, -1}));
  ASSERT_NE(models_.back(), nullptr);
  LODShape& model = *models_.back();
  {
    // Weighted by hand, as `SkinnedModel` can give a component one bone only. It has to be done
    // before the body is made, which reads the records.
    Shape& geometry = *model.LevelShape(model.geometryLevel);
    const ConvexComponent& both = *(*model.geometryComponents)[ComponentNamed(model, "component03")];
    for (int32_t v = 0; v < both.vertices.Size(); ++v) {
      VertexBoneRecord& record = geometry.Data()->boneRecords[both.vertices[v]];
      // Two pairs, bone 2 with 128 and bone 1 with 127: the component hangs on the spare as well
      // as on the flap.
      record.count = 2;
      record.SetPair(0, 2, 128);
      record.SetPair(1, 1, 127);
    }
  }
  PhysicalBones bones;
  // component01 is left out of the list, which is what empties the lid's slot although its points
  // are weighted.
  bones.components = {ComponentNamed(model, "component02"), ComponentNamed(model, "component03")};
  // Bone 1 alone gets a hinge. Bone 2 is reached through component03 without one and so shows the
  // static case.
  bones.hinges.push_back({1, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)});
  // Also the index of the next constraint to be added, under which the hinge is fetched below.
  const int constraints = bullet.Dynamics().getNumConstraints();
  objects_.push_back(Ref<Object>(new HingedCrate(&model, bones)));
  Object& crate = *objects_.back();
  crate.SetWorld(owner_.get());
  crate.CreateStaticPhysics();
  auto* const skeleton = dynamic_cast<zrn::BulletSkeletonController*>(crate.GetPhysicsController());
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->Child(0), nullptr) << "the lid's component is not a moving one";
  ASSERT_NE(skeleton->Child(1), nullptr);
  EXPECT_TRUE(skeleton->Child(1)->IsDynamic()) << "the hinged flap";
  ASSERT_NE(skeleton->Child(2), nullptr) << "the shared component on its second bone";
  EXPECT_FALSE(skeleton->Child(2)->IsDynamic());
  EXPECT_EQ(skeleton->Child(3), nullptr) << "every component here is weighted";
  // Both bits of 0x6000 have to be set; other bits of the mask are left open.
  EXPECT_EQ(crate.EventMask() & 0x6000u, 0x6000u);

  const zrn::BulletSkeletonController::JointEntry* const joint = skeleton->FindJoint(1);
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(skeleton->FindJoint(2), nullptr);
  EXPECT_EQ(bullet.Dynamics().getNumConstraints(), constraints + 1);
  auto& hinge = static_cast<btHingeConstraint&>(*bullet.Dynamics().getConstraint(constraints));
  // The limits let the flap swing half a turn one way and next to nothing the other way.
  EXPECT_NEAR(hinge.getLowerLimit(), -0.001f, 1e-6f);
  EXPECT_NEAR(hinge.getUpperLimit(), 3.14159265f, 1e-5f);
  EXPECT_FLOAT_EQ(hinge.getLimitSoftness(), 0.9f);
  EXPECT_FLOAT_EQ(hinge.getLimitBiasFactor(), 0.3f);
  EXPECT_FLOAT_EQ(hinge.getLimitRelaxationFactor(), 1.0f);
  EXPECT_NEAR(joint->joint->HingeAngle(), 0.0f, 1e-5f) << "the hinge starts where the bone stands";
  // One body: the hinge holds it to the world.
  EXPECT_EQ(&hinge.getRigidBodyA(), &static_cast<zrn::BulletDynamicController*>(skeleton->Child(1))->Body());
}

// Two post-simulation events, with no simulation step between them, turn the trigger body dynamic
// and back. When it turns dynamic, the map object is also handed to the network.
TEST_F(ObjectPhysicsTest, ATriggerBodySwitchesOnPostSimulateAndAMovedMapObjectIsReplicated) {
  ServingNetwork network;
  // The network is a local, so it is uninstalled again before the test returns.
  InstallObjectNetwork(&network);
  Object& crate = Placed(WithMass(20.0f), CreationRecord{7, -42});
  crate.CreateTriggerPhysics();
  auto* const trigger = dynamic_cast<zrn::BulletTriggerController*>(crate.GetPhysicsController());
  ASSERT_NE(trigger, nullptr);
  crate.EOnPostSimulate(nullptr, 0.02f);
  EXPECT_TRUE(trigger->IsDynamic());
  // The whole list is compared: one entry, and that is this crate.
  EXPECT_EQ(network.registered, (std::vector<NetworkObject*>{&crate}));
  crate.EOnPostSimulate(nullptr, 0.02f);
  EXPECT_FALSE(trigger->IsDynamic());
  InstallObjectNetwork(nullptr);
}

}  // namespace
}  // namespace objects_test
