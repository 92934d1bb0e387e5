// The physics natives bound to the engine's own declarations and called
// from script against recording fakes of the physics layer.

#include "src/script/classes/contact.h"
#include "src/script/engine/physics_natives.h"
#include "tests/src/base_world/support/placed_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "src/base_world/entity.h"
#include "src/physics/bullet_manager.h"
#include "src/script/engine/entity_queries.h"
#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/log_print.h"
#include "tests/src/script/engine/physics_fakes.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using test::FakeController;
using test::GlobalOf;
using test::ResultOf;
using test::RunGlobal;
using test::Text;

std::string SourceFile(const char* relative) { return vorn::test::ReadSourceFile(relative); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The base fixture for the tests below. The recording fakes in physics_ stand in for the physics
// layer, and a test scripts a small program, runs its functions and compares what the fakes
// logged. Entities and bodies may be made before or after Compile, because SetEntity queues names
// until the globals exist. SetVector, VectorOf, Run and the result readers have no such queue and
// need the compiled program.
class PhysicsNativesTest : public test::HostFixture {
 protected:
  PhysicsNativesTest() {
    SetNativeRegistration(NativeRegistration::kPhysics, &RegisterPhysicsNatives);
    // The declarations are held as a string rather than compiled here, so that a test can edit the
    // text before Compile writes it out. ReshapedRecordTest depends on that.
    declarations_ = SourceFile("data/sample/scripts/Core/physics_natives.c");
    EXPECT_FALSE(declarations_.empty()) << "the sample declarations were not found";
  }
  ~PhysicsNativesTest() override {
    for (WeakPtrTracker* tracker : trackers_) tracker->Release();
    // The order matters: controllers are returned while their entities still exist, then the
    // entities are deleted. The FakeController objects outlive both steps, since controllers_ is
    // destroyed only after this body. The pointer is null in tests that dropped the fakes to run
    // without physics or over the real one.
    if (physics_ != nullptr) physics_->ReturnAll();
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
    // Clears the registration made in the constructor, so it does not outlast this fixture.
    SetNativeRegistration(NativeRegistration::kPhysics, nullptr);
  }

  // Compiles the declarations with the program (globals g_a, g_b and
  // g_found name entities, g_v, g_w and g_x are vectors, g_f a float, g_i
  // an int, g_geom, g_j and g_block handles) and binds the natives.
  void Compile(const std::string& program) {
    // Declarations and program go into the same directory as two files, and CompileRoot then
    // compiles that directory as one. The globals are placed ahead of the test's text, so the
    // program may use them without declaring them.
    Write("physics/declarations.c", declarations_);
    Write("physics/program.c",
          "IEntity g_a;\nIEntity g_b;\nIEntity g_found;\nvector g_v;\nvector g_w;\n"
          "vector g_x;\nfloat g_f;\nint g_i;\ndGeom g_geom;\ndJoint g_j;\ndBlock g_block;\n" +
              program);
    // A failed ASSERT leaves only this helper, not the calling test. In that case compiled_ stays
    // false and later SetEntity calls are still queued.
    ASSERT_TRUE(CompileRoot({"physics"})) << ::testing::PrintToString(ScriptLines(kLogError));
    // The core natives, which this module does not declare, are reported
    // missing; no physics native may be refused for its signature.
    for (const std::string& line : ScriptLines(kLogError)) {
      EXPECT_EQ(line.find("does not match"), std::string::npos) << line;
    }
    compiled_ = true;
    // Entities named before the compile are assigned now, in the order they were queued, so the
    // later of two entries for the same global wins. The flag is set first because SetEntity would
    // otherwise append to the very list being walked.
    for (const auto& [global, entity] : pending_) SetEntity(global.c_str(), entity);
    pending_.clear();
  }

  // Makes a bare engine entity without going through script. Several tests call it before Compile,
  // so it relies on IEntity being known to the context without any program. The instance is noted
  // in entities_ and deleted by the fixture's destructor; callers must not delete it.
  Entity& NewEntity() {
    Instance* instance =
        context_->CreateClassInstance(*context_->FindClass("IEntity", false), false);
    entities_.push_back(instance);
    return *AsEntity(instance);
  }
  // Sets the script's IEntity global to the entity (null clears it).
  void SetEntity(const char* global, Entity* entity) {
    if (!compiled_) {
      pending_.emplace_back(global, entity);
      return;
    }
    auto*& cell = reinterpret_cast<WeakPtrTracker*&>(GlobalOf(*context_, global)->value.p);
    WeakPtrTracker::Get(cell, entity);
  }
  // A vector global's value.p points at its three floats, which are overwritten in place.
  void SetVector(const char* global, Vector3 value) {
    auto* xyz = static_cast<float*>(GlobalOf(*context_, global)->value.p);
    xyz[0] = value.x;
    xyz[1] = value.y;
    xyz[2] = value.z;
  }
  Vector3 VectorOf(const char* global) {
    const auto* xyz = static_cast<const float*>(GlobalOf(*context_, global)->value.p);
    return {xyz[0], xyz[1], xyz[2]};
  }
  // Runs the script function; the machine's error text, empty when none.
  std::string Run(const char* function) { return RunGlobal(*context_, *context_, function); }
  // Reads the value the function's last run left behind, so Run must come first. It also serves
  // script functions declared bool, which the tests compare with 0 and 1.
  int32_t IntResult(const char* function) { return ResultOf(*context_, function)->value.i; }
  float FloatResult(const char* function) { return ResultOf(*context_, function)->value.f; }

  // An entity with a recording controller, named by g_a.
  FakeController& Body(const char* global = "g_a", bool vehicle = false) {
    Entity& entity = NewEntity();
    controllers_.push_back(std::make_unique<FakeController>(physics_->log, vehicle));
    physics_->Give(entity, controllers_.back().get());
    SetEntity(global, &entity);
    return *controllers_.back();
  }

  // Runs each row's statement as a function of its own and compares the
  // last call the physics layer saw.
  struct Row {
    const char* statement;
    Vector3 v;
    Vector3 w;
    const char* call;
  };
  // Only the last logged call is compared here, so extra calls made earlier by the same row go
  // unnoticed. Use ExpectCalls where the whole sequence matters.
  void ExpectLastCalls(const std::vector<Row>& rows) { ExpectCalls("", rows, true); }
  // The same comparing every call of the row, joined by " | ", after the
  // setup statements ran once.
  void ExpectCalls(const std::string& setup, const std::vector<Row>& rows, bool lastOnly = false) {
    std::string program = "void Setup()\n{\n\t" + setup + "\n}\n";
    for (size_t n = 0; n < rows.size(); ++n) {
      // The closing semicolon is added here, so a row's statement is written without one, yet it
      // may hold several statements and locals of its own. Row 0 becomes the script function Row0,
      // a name a test can run again afterwards.
      program += "void Row" + std::to_string(n) + "()\n{\n\t" + rows[n].statement + ";\n}\n";
    }
    Compile(program);
    ASSERT_EQ(Run("Setup"), "");
    // Rows run in order on the same globals and the same fakes, so a row sees what earlier ones
    // did. The tests of destroyed handles are built on this.
    for (size_t n = 0; n < rows.size(); ++n) {
      SetVector("g_v", rows[n].v);
      SetVector("g_w", rows[n].w);
      // Clearing after the vectors are set and right before the run keeps the calls of Setup and
      // of earlier rows out of the comparison.
      physics_->log.Clear();
      EXPECT_EQ(Run(("Row" + std::to_string(n)).c_str()), "") << rows[n].statement;
      std::string calls;
      for (const std::string& call : physics_->log.Calls()) {
        calls += (calls.empty() ? "" : " | ") + call;
      }
      EXPECT_EQ(lastOnly ? physics_->log.Last() : calls, rows[n].call) << rows[n].statement;
    }
  }

  // Held by pointer so that a test can reset it and run with no fake layer at all. It is declared
  // before controllers_, and members are destroyed in reverse order, so the log handed to the
  // controllers outlives them.
  std::unique_ptr<test::FakePhysicsLayer> physics_ = std::make_unique<test::FakePhysicsLayer>();
  std::string declarations_;
  std::vector<Instance*> entities_;
  bool compiled_ = false;
  std::vector<std::pair<std::string, Entity*>> pending_;
  std::vector<WeakPtrTracker*> trackers_;
  std::vector<std::unique_ptr<FakeController>> controllers_;
};

// A native is bound when its function record has a code pointer. Global natives are picked by
// name, those starting with d plus the two velocity functions, while the Contact methods belong to
// a class and are looked up there.
TEST_F(PhysicsNativesTest, EveryDeclaredNativeIsBound) {
  Compile("");
  int32_t natives = 0;
  for (const FunctionRecord* function : context_->Functions()) {
    const std::string name = function->name;
    if (name[0] != 'd' && name != "SetVelocity" && name != "GetVelocity") continue;
    ++natives;
    EXPECT_NE(function->code, nullptr) << name;
  }
  // The exact count keeps the loop from passing just because the name filter matched too little.
  // Adding or removing a native in the sample declarations means changing this number too.
  EXPECT_EQ(natives, 85) << "every global of the declarations was looked at";
  Class* const contact = context_->FindClass("Contact", false);
  ASSERT_NE(contact, nullptr);
  // The engine's one contact object must carry the class the scripts declared, or script calls on
  // it would not find these methods.
  EXPECT_EQ(context_->EngineContact().GetClass(), contact);
  for (const char* method :
       {"GetNormalImpulse", "GetRelativeVelocityBefore", "GetRelativeVelocityAfter"}) {
    const int32_t index = contact->FindFunctionIndex(method);
    ASSERT_GE(index, 0) << method;
    EXPECT_NE(contact->Functions()[static_cast<size_t>(index)]->code, nullptr) << method;
  }
}

TEST_F(PhysicsNativesTest, WithoutPhysicsEveryGroupAnswersItsFailureValue) {
  // With the fakes gone the natives have no physics layer to reach, so each group of them has to
  // fall back on its failure value.
  physics_.reset();
  // This corpus program declares its own globals, so the files are written by hand instead of
  // through Compile.
  Write("physics/program.c", SourceFile("tests/src/script/corpus/run/engine/physics_natives.c"));
  Write("physics/declarations.c", declarations_);
  ASSERT_TRUE(CompileRoot({"physics"})) << ::testing::PrintToString(ScriptLines(kLogError));
  Entity& plain = NewEntity();
  // The flag compiled_ is still false on this path and SetEntity would only queue the entity, so
  // the cell is filled directly.
  auto*& cell = reinterpret_cast<WeakPtrTracker*&>(GlobalOf(*context_, "g_Plain")->value.p);
  WeakPtrTracker::Get(cell, &plain);
  EXPECT_EQ(Run("main"), "");
  EXPECT_EQ(IntResult("main"), 0) << "the number of the first failing check in physics_natives.c";
}

// The natives over the engine's own physics: the Bullet manager and a
// world of the landscape.
TEST_F(PhysicsNativesTest, ACorpusBodyFallsInTheRealWorld) {
  // The fakes are dropped before the real manager is created. The manager is declared first and
  // the landscape last, so at the end of the test they go in the reverse order: landscape, world,
  // manager.
  physics_.reset();
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world = manager.CreateWorld("");
  ASSERT_NE(world, nullptr);
  test::FakeWorld landscape;
  landscape.physics = world.get();
  // The world and its landscape are linked both ways, and the landscape is made the current one
  // before any script runs, since the bodies are to be created in its world.
  world->SetOwner(&landscape);
  SetLandscape(&landscape);
  Write("physics/program.c", SourceFile("tests/src/script/corpus/run/engine/physics_bodies.c"));
  Write("physics/declarations.c", declarations_);
  ASSERT_TRUE(CompileRoot({"physics"})) << ::testing::PrintToString(ScriptLines(kLogError));
  Entity& crate = NewEntity();
  auto*& cell = reinterpret_cast<WeakPtrTracker*&>(GlobalOf(*context_, "g_Crate")->value.p);
  WeakPtrTracker::Get(cell, &crate);

  ASSERT_EQ(Run("Build"), "");
  EXPECT_EQ(IntResult("Build"), 0) << "the number of the first failing check in physics_bodies.c";
  ASSERT_NE(crate.GetPhysicsController(), nullptr);
  // The script is split into Build and Check so that the host can step the world between them. A
  // quarter of a second is enough for the crate to have dropped below zero.
  world->Advance(0.25f);
  EXPECT_LT(crate.GetTransform().position.y, 0.0f) << "the step moved the entity";
  ASSERT_EQ(Run("Check"), "");
  EXPECT_EQ(IntResult("Check"), 0) << "the number of the first failing check in physics_bodies.c";
  // Build left the crate with a controller, and Check has to take it away again: neither the
  // entity nor the world may still hold a body.
  EXPECT_EQ(crate.GetPhysicsController(), nullptr);
  EXPECT_EQ(world->GetNumDynamicBodies(), 0);
  // The landscape is a local of this test, so the global pointer to it is cleared before it goes
  // out of scope.
  SetLandscape(nullptr);
}

TEST_F(PhysicsNativesTest, BodyNativesHandTheirArgumentsOver) {
  Body();
  const Vector3 v{1, 2, 3};
  const Vector3 w{4, 5, 6};
  // One bad component spoils the whole vector: a velocity of NaN, 1, 1 arrives as 0 0 0, not as 0
  // 1 1. The two calls with a point also differ in argument order, since dBodyApplyForceAt takes
  // the point first and dBodyApplyImpulseAt takes it second; v and w differ so that a swap shows.
  // The row that destroys the body stays last because the others need it.
  ExpectLastCalls({
      {"SetVelocity(g_a, g_v)", v, w, "SetVelocity(1 2 3)"},
      {"SetVelocity(g_a, g_v)", {kNaN, 1, 1}, w, "SetVelocity(0 0 0)"},
      {"SetVelocity(g_a, g_v)", {1, kInfinity, 1}, w, "SetVelocity(0 0 0)"},
      {"SetVelocity(g_a, g_v)", {1, 1, -kInfinity}, w, "SetVelocity(0 0 0)"},
      {"dBodyApplyForceAt(g_a, g_v, g_w)", v, w, "ApplyForceAt point(1 2 3) force(4 5 6)"},
      {"dBodyApplyImpulseAt(g_a, g_v, g_w)", v, w, "ApplyImpulseAt point(4 5 6) impulse(1 2 3)"},
      {"dBodyApplyForce(g_a, g_v)", v, w, "ApplyForce(1 2 3)"},
      {"dBodyApplyImpulse(g_a, g_v)", v, w, "ApplyImpulse(1 2 3) wake 1"},
      {"dBodyApplyTorque(g_a, g_v)", v, w, "ApplyTorque(1 2 3)"},
      {"dBodySetAngularVelocity(g_a, g_w)", v, w, "SetAngularVelocity(4 5 6)"},
      {"g_x = dBodyGetVelocityAt(g_a, g_w)", v, w, "GetVelocityAt(4 5 6)"},
      {"dBodySetSleepingTreshold(g_a, 0.5, 0.25)", v, w, "SetSleepingThresholds 0.5 0.25"},
      {"dBodySetLinearFactor(g_a, g_v)", v, w, "SetLinearFactor(1 2 3)"},
      {"dBodySetDamping(g_a, 0.125, 0.75)", v, w, "SetDamping 0.125 0.75"},
      {"dBodyActive(g_a, 2)", v, w, "SetActive 2"},
      {"dBodyDynamic(g_a, true)", v, w, "SetDynamic 1"},
      {"dBodyEnableGravity(g_a, false)", v, w, "EnableGravity 0"},
      {"dBodySetMass(g_a, 7.5)", v, w, "SetMass 7.5"},
      {"dBodySetInertiaTensorV(g_a, g_w)", v, w, "SetInertiaTensorV(4 5 6)"},
      {"vector m[4]; m[0] = g_v; m[3] = g_w; dBodySetInertiaTensorM(g_a, m)", v, w,
       "SetInertiaTensorM(1 2 3)(0 0 0)(0 0 0)(4 5 6)"},
      {"dBodySetInteractionLayer(g_a, 12)", v, w, "SetInteractionLayer 12 -1"},
      {"g_i = dBodyGetInteractionLayer(g_a)", v, w, "GetInteractionLayer -1"},
      {"dSetGravity(g_a, g_v)", v, w, "SetGravity(1 2 3)"},
      {"dSetInteractionLayer(NULL, 3, 5, true)", v, w, "SetLayerInteraction 1 3 5"},
      {"dBodyDestroy(g_a)", v, w, "RemoveBody"},
  });
}

// Each value placed in the fake is different, so a native that reads the wrong field of the
// controller cannot pass by chance.
TEST_F(PhysicsNativesTest, BodyResultsComeFromTheController) {
  FakeController& body = Body();
  body.velocity = {1, 2, 3};
  body.angularVelocity = {4, 5, 6};
  body.centerOfMass = {7, 8, 9};
  body.mass = 12.5f;
  body.layer = 0x30;
  Compile(
      "void Velocity() { g_x = GetVelocity(g_a); }\n"
      "void Angular() { g_x = dBodyGetAngularVelocity(g_a); }\n"
      "void Centre() { g_x = dBodyGetCenterOfMass(g_a); }\n"
      "float Mass() { return dBodyGetMass(g_a); }\n"
      "float Energy() { return dBodyGetKineticEnergy(g_a); }\n"
      "int Layer() { return dBodyGetInteractionLayer(g_a); }\n"
      "bool Active() { return dBodyActive(g_a, 0); }\n"
      "bool Dynamic() { return dBodyDynamic(g_a, false); }\n"
      "bool Gravity() { return dBodyEnableGravity(g_a, true); }\n"
      "bool IsActive() { return dBodyIsActive(g_a); }\n"
      "bool IsSet() { return dBodyIsSet(g_a); }\n");
  struct VectorCase {
    const char* function;
    Vector3 expected;
  };
  for (const VectorCase& each :
       {VectorCase{"Velocity", {1, 2, 3}}, VectorCase{"Angular", {4, 5, 6}},
        VectorCase{"Centre", {7, 8, 9}}}) {
    // The result vector is filled with a value none of the cases expects, so a native that writes
    // nothing, or a result left by the case before, is noticed.
    SetVector("g_x", {-1, -1, -1});
    ASSERT_EQ(Run(each.function), "");
    EXPECT_EQ(Text(VectorOf("g_x")), Text(each.expected)) << each.function;
  }
  ASSERT_EQ(Run("Mass"), "");
  EXPECT_EQ(FloatResult("Mass"), 12.5f);
  ASSERT_EQ(Run("Energy"), "");
  // The body has mass 12.5 and velocity 1 2 3, for which half the mass times the squared speed
  // would be 87.5. The 0 therefore shows that the native does not compute the energy from them.
  EXPECT_EQ(FloatResult("Energy"), 0.0f) << "the kinetic energy is always 0";
  ASSERT_EQ(Run("Layer"), "");
  EXPECT_EQ(IntResult("Layer"), 0x30);
  // Both answers are tried, so a native that returns a constant fails one of the two rounds.
  for (const bool answer : {true, false}) {
    body.answer = answer;
    for (const char* function : {"Active", "Dynamic", "Gravity", "IsActive"}) {
      ASSERT_EQ(Run(function), "");
      EXPECT_EQ(IntResult(function), answer ? 1 : 0) << function;
    }
  }
  // After the loop the fake's answer is false, yet dBodyIsSet still gives 1. It tells whether the
  // entity has a controller and does not pass on the controller's answer.
  ASSERT_EQ(Run("IsSet"), "");
  EXPECT_EQ(IntResult("IsSet"), 1);
}

TEST_F(PhysicsNativesTest, AnEntityMarkedDeletedIsReportedAndTheCallGoesOn) {
  Body();
  Compile("void Push() { dBodyApplyForce(g_a, g_v); }\n");
  // The entity is marked only after Compile has stored it in g_a, so the script holds a reference
  // to an entity that was deleted later. Run returns the error text, but the force still arrives:
  // the report does not stop the native.
  test::Placed(*entities_.back()).MarkDeleted();
  SetVector("g_v", {0, 9, 0});
  EXPECT_EQ(Run("Push"), "Entity is already deleted");
  EXPECT_EQ(physics_->log.Last(), "ApplyForce(0 9 0)");
}

// Spring and limit setters ignore an index outside 0 to 5. A negative stiffness or damping only
// switches the spring off. A stiffness of 0 also switches it off but still passes both values on,
// as in 2, 0, 1, which logs enable 0, damping 1 and stiffness 0. A slider motor with force 0 gets
// just the switch-off call, while 3 and 8 give switch on, velocity 3 and force 8.
TEST_F(PhysicsNativesTest, JointSettersFollowTheirIndexAndSwitchRules) {
  Body("g_a");
  Body("g_b");
  const Vector3 v{1, 2, 3};
  const Vector3 w{4, 5, 6};
  // A single slider joint serves all rows, including the hinge, cone twist and six-axis setters.
  // The recording joint takes any of these calls, so the rows test the natives' own rules and not
  // whether the joint is of the right kind. The setup needs both bodies, because a joint is not
  // created without them.
  ExpectCalls(
      "vector frame[4]; g_j = dJointCreateSlider(g_a, g_b, frame, frame, false);",
      {
          {"dJoint6DOFSpringSetSpring(g_j, 6, 1, 1)", v, w, ""},
          {"dJoint6DOFSpringSetSpring(g_j, -1, 1, 1)", v, w, ""},
          {"dJoint6DOFSpringSetSpring(g_j, 2, -1, 1)", v, w, "SixDofEnableSpring 2 0"},
          {"dJoint6DOFSpringSetSpring(g_j, 2, 1, -1)", v, w, "SixDofEnableSpring 2 0"},
          {"dJoint6DOFSpringSetSpring(g_j, 2, 0, 1)", v, w,
           "SixDofEnableSpring 2 0 | SixDofSetDamping 2 1 | SixDofSetStiffness 2 0"},
          {"dJoint6DOFSpringSetSpring(g_j, 5, 40, 0.5)", v, w,
           "SixDofEnableSpring 5 1 | SixDofSetDamping 5 0.5 | SixDofSetStiffness 5 40"},
          {"dJointSliderSetLinearMotor(g_j, 3, 0)", v, w, "SliderEnableMotor 0 0"},
          {"dJointSliderSetAngularMotor(g_j, 3, 8)", v, w,
           "SliderEnableMotor 1 1 | SliderSetMotorVelocity 1 3 | SliderSetMotorMaxForce 1 8"},
          {"dJointConeTwistSetLimit(g_j, 2, 1)", v, w, ""},
          {"dJointConeTwistSetLimit(g_j, 6, 1)", v, w, ""},
          {"dJointConeTwistSetLimit(g_j, 4, 1.5)", v, w, "ConeTwistSetLimit 4 1.5"},
          {"dJointSliderSetAngularLimits(g_j, -7, 9)", v, w, "SliderSetAngularLimits -7 9"},
          {"dJointHingeSetMotorTargetAngle(g_j, 0.5, 0.25, 20)", v, w,
           "HingeEnableAngularMotor 1 20 | HingeSetMotorTarget 0.5 0.25"},
          {"dJointHingeSetLimits(g_j, -1, 1, 0.5, 0.25, 2)", v, w, "HingeSetLimit -1 1 0.5 0.25 2"},
          {"dJoint6DOFSetLimit(g_j, 6, 0, 1)", v, w, ""},
          {"dJoint6DOFSetLimit(g_j, 3, -0.5, 0.5)", v, w, "SixDofSetLimit 3 -0.5 0.5"},
          {"dJoint6DOFSetLinearLimits(g_j, g_v, g_w)", v, w, "SixDofSetLinearLimits(1 2 3)(4 5 6)"},
          {"dJoint6DOFSetAngularLimits(g_j, g_w, g_v)", v, w,
           "SixDofSetAngularLimits(4 5 6)(1 2 3)"},
          {"dJointSliderSetDirLinear(g_j, 0.1, 0.2, 0.3)", v, w, "SliderSetGroup 0 0.1 0.2 0.3"},
          {"dJointSliderSetOrthoAngular(g_j, 0.1, 0.2, 0.3)", v, w, "SliderSetGroup 5 0.1 0.2 0.3"},
          {"dJointSliderSetLinearMotor(NULL, 3, 8)", v, w, ""},
      });
}

// No test code assigns g_found here, so it is null, and it is tried as the second and as the first
// body since each side has to be checked. The vectors are passed in unlike orders to show that
// frames and axes are not mixed up.
TEST_F(PhysicsNativesTest, JointCreatorsNeedTwoBodiesAndAWorld) {
  Body("g_a");
  Body("g_b");
  const Vector3 v{1, 2, 3};
  const Vector3 w{4, 5, 6};
  ExpectCalls("", {
                      {"dJointCreateBallSocket(g_a, g_b, g_v, g_w, true)", v, w,
                       "JointCreateBallSocket(1 2 3)(4 5 6) 1"},
                      {"dJointCreateHinge(g_a, g_b, g_v, g_w, g_w, g_v, false)", v, w,
                       "JointCreateHinge(1 2 3)(4 5 6)(4 5 6)(1 2 3) 0"},
                      {"vector m[4]; m[1] = g_v; dJointCreate6DOF(g_a, g_b, m, m, true)", v, w,
                       "JointCreate6DOF (0 0 0)(1 2 3)(0 0 0)(0 0 0) "
                       "(0 0 0)(1 2 3)(0 0 0)(0 0 0) 1"},
                      {"dJointCreateFixed(g_a, g_found, g_v, g_w, true)", v, w, ""},
                      {"dJointCreateFixed(g_found, g_a, g_v, g_w, true)", v, w, ""},
                  });
  // Row0 succeeded above with the same bodies and vectors, so the missing world is the only
  // change. The log needs no clearing, because the last row was expected to leave it empty.
  physics_->SetWorldPresent(false);
  EXPECT_EQ(Run("Row0"), "");
  EXPECT_TRUE(physics_->log.Calls().empty()) << "no joint without a world";
}

// Destroying a handle does not reset the script's global, so the second of each pair of rows
// passes the same stale value again. The natives must recognise it as gone and make no call. The
// order of the rows is part of the test: the setter and the getter at the end use the joint that
// was destroyed before them.
TEST_F(PhysicsNativesTest, DestroyedHandlesGivenAgainReachNothing) {
  Body("g_a");
  Body("g_b");
  const Vector3 v{1, 1, 1};
  ExpectCalls(
      "g_geom = dGeomCreateSphere(2); g_block = dBodyCollisionBlock(g_a, g_b);"
      " g_j = dJointCreateBallSocket(g_a, g_b, g_v, g_v, true);",
      {
          {"dGeomDestroy(g_geom)", v, v, "DestroyShape"},
          {"dGeomDestroy(g_geom)", v, v, ""},
          {"dBodyRemoveBlock(NULL, g_block)", v, v, "UnblockCollision"},
          {"dBodyRemoveBlock(NULL, g_block)", v, v, ""},
          {"dJointDestroy(g_j)", v, v, "JointDestroy"},
          {"dJointDestroy(g_j)", v, v, ""},
          {"dJointHingeSetAxis(g_j, g_v)", v, v, ""},
          {"g_f = dJointSliderGetLinearPos(g_j)", v, v, ""},
      });
  // A getter on a destroyed joint answers 0 instead of asking the physics layer.
  EXPECT_EQ(GlobalOf(*context_, "g_f")->value.f, 0.0f);
}

TEST_F(PhysicsNativesTest, GeometriesAreHandedOverUnchanged) {
  // Three unequal sizes show that the box keeps its axes in order and is not halved or scaled on
  // the way.
  const Vector3 v{1, 2, 3};
  ExpectLastCalls({
      {"g_geom = dGeomCreateBox(g_v)", v, v, "CreateBoxShape(1 2 3)"},
      {"g_geom = dGeomCreateSphere(0.5)", v, v, "CreateSphereShape 0.5"},
      {"g_geom = dGeomCreateCapsule(0.25, g_v)", v, v, "CreateCapsuleShape 0.25(1 2 3)"},
  });
}

TEST_F(PhysicsNativesTest, DynamicBodyListReadsOnlyInsideTheWorldsList) {
  FakeController& body = Body("g_a");
  Entity& other = NewEntity();
  FakeController listed(physics_->log);
  listed.owner = &other;
  FakeController ownerless(physics_->log);
  // The list has three entries: a body of g_a, one owned by another entity and one with no owner.
  // Only the first is attached to an entity through the fake layer; the other two are locals that
  // exist just in the list.
  physics_->world.bodies = {&body, &listed, &ownerless};
  Compile(
      "int Count() { return dGetNumDynamicBodies(g_a); }\n"
      "void Get() { g_found = dGetDynamicBody(g_a, g_i); }\n");
  ASSERT_EQ(Run("Count"), "");
  EXPECT_EQ(IntResult("Count"), 3);
  struct Case {
    int32_t index;
    Entity* expected;
    const char* call;
  };
  // Index 1 comes first and leaves an entity in g_found, so the null results after it prove that
  // the global was overwritten. Index 2 is inside the list and is read, but has no owner to
  // return. Indices 3 and -1 are outside and must be refused before the world is asked.
  for (const Case& each :
       {Case{1, &other, "GetDynamicController 1"}, Case{2, nullptr, "GetDynamicController 2"},
        Case{3, nullptr, ""}, Case{-1, nullptr, ""}}) {
    physics_->log.Clear();
    GlobalOf(*context_, "g_i")->value.i = each.index;
    ASSERT_EQ(Run("Get"), "");
    const auto* found = static_cast<WeakPtrTracker*>(GlobalOf(*context_, "g_found")->value.p);
    // A null reference may show up as no tracker or as a tracker without a target, and both count
    // as null here.
    EXPECT_EQ(found != nullptr ? dynamic_cast<Entity*>(found->Target()) : nullptr, each.expected)
        << each.index;
    EXPECT_EQ(physics_->log.Last(), each.call) << each.index;
  }
}

TEST_F(PhysicsNativesTest, BodiesFromTheModelNeedAModelAWorldAndNoPhysicsYet) {
  Entity& plain = NewEntity();
  SetEntity("g_a", &plain);
  FakeController made(physics_->log);
  // The controller the fake world returns from its create calls. It must be set for the create
  // natives to report success.
  physics_->world.made = &made;
  Compile(
      "bool Static() { return dBodyCreateStatic(g_a, 5); }\n"
      "bool Dynamic() { return dBodyCreateDynamic(g_a, 2.5, 7); }\n"
      "bool Vehicle() { return dBodyCreateVehicle(g_a, 1, 1); }\n");
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 0) << "no visual model";
  EXPECT_TRUE(physics_->log.Calls().empty());
  physics_->GiveModel(plain);
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 1);
  // The dynamic body can be made right after the static one because the fake world only returns
  // the controller and does not attach it. The entity therefore still counts as having no physics
  // until Give is called below.
  ASSERT_EQ(Run("Dynamic"), "");
  EXPECT_EQ(IntResult("Dynamic"), 1);
  EXPECT_EQ(physics_->log.Calls(), (std::vector<std::string>{"CreateStaticBodyFromGeometry model 5",
                                                             "CreateDynamicBodyFromGeometry model 2.5 7"}));
  physics_->Give(plain, &made);
  ASSERT_EQ(Run("Dynamic"), "");
  EXPECT_EQ(IntResult("Dynamic"), 0) << "the entity already has physics";
  ASSERT_EQ(Run("Vehicle"), "");
  EXPECT_EQ(IntResult("Vehicle"), 0);
  // The two refused calls must be stopped before the world is asked, so the log still holds just
  // the two earlier creations.
  EXPECT_EQ(physics_->log.Calls().size(), 2u) << "nothing more was created";
}

// Geometry definitions: the array as the script passes it, a shape made by
// the manager and a material the manager may know.
class GeometryDefinitionsTest : public PhysicsNativesTest {
 protected:
  // The array has three slots and Fill uses only the first, which leaves two trailing nulls for
  // the natives to drop. Frame rows 1 and 2 are left alone so that the handed-over transform shows
  // them as zeros. Free also empties the slot, so running it twice does not delete the definition
  // twice.
  void CompileDefinitions() {
    Compile(
        "dGeomDef g_defs[3];\n"
        "void Fill()\n{\n"
        "\tg_geom = dGeomCreateBox(g_v);\n"
        "\tdGeomDef d = new dGeomDef();\n"
        "\td.Geometry = g_geom;\n"
        "\td.Frame[0] = g_v;\n"
        "\td.Frame[3] = g_w;\n"
        "\td.Flags = 9;\n"
        "\td.Material = \"ice\";\n"
        "\td.LayerMask = 6;\n"
        "\tg_defs[0] = d;\n}\n"
        "void Free() { delete g_defs[0]; g_defs[0] = NULL; }\n"
        "void DropGeometry() { dGeomDestroy(g_geom); }\n"
        "bool Static() { return dBodyCreateStaticEx(g_a, g_defs); }\n"
        "bool Dynamic() { return dBodyCreateDynamicEx(g_a, g_w, 3.5, g_defs); }\n");
  }
  // A derived destructor runs before the fixture's, so the script, its context and the fakes are
  // all still there to delete the definition.
  ~GeometryDefinitionsTest() override { Run("Free"); }
};

TEST_F(GeometryDefinitionsTest, AnAllNullArrayCreatesNothing) {
  Entity& plain = NewEntity();
  SetEntity("g_a", &plain);
  FakeController made(physics_->log);
  // The fake world is ready to return a body, so a result of 0 can only come from the natives
  // refusing the empty array.
  physics_->world.made = &made;
  CompileDefinitions();
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 0);
  ASSERT_EQ(Run("Dynamic"), "");
  EXPECT_EQ(IntResult("Dynamic"), 0);
  EXPECT_TRUE(physics_->log.Calls().empty());
}

TEST_F(GeometryDefinitionsTest, TrailingNullsAreDroppedAndEveryFieldIsHandedOver) {
  Entity& plain = NewEntity();
  SetEntity("g_a", &plain);
  FakeController made(physics_->log);
  physics_->world.made = &made;
  test::FakePhysicsMaterial& ice = physics_->manager.AddMaterial("ice");
  CompileDefinitions();
  SetVector("g_v", {1, 2, 3});
  SetVector("g_w", {4, 5, 6});
  ASSERT_EQ(Run("Fill"), "");
  // Fill created a box shape, and that call is dropped so the log shows the body creation alone.
  physics_->log.Clear();
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 1);
  // The 1 is the number of definitions received: three slots minus the two trailing nulls.
  ASSERT_EQ(physics_->log.Calls(), std::vector<std::string>{"CreateStaticBody 1"});
  const GeometryElement& definition = physics_->world.definitions.at(0);
  EXPECT_EQ(static_cast<void*>(definition.shape), GlobalOf(*context_, "g_geom")->value.p);
  EXPECT_EQ(definition.userData, 0u);
  // Frame[0] was set from g_v and Frame[3] from g_w, so all four rows arrive in order and the
  // untouched ones are zero.
  EXPECT_EQ(Text(definition.transform), "(1 2 3)(0 0 0)(0 0 0)(4 5 6)");
  EXPECT_EQ(definition.flags, 9u);
  EXPECT_EQ(definition.layerMask, 6);
  EXPECT_EQ(physics_->world.definitionMaterials.at(0), "ice");
  EXPECT_EQ(ice.References(), 0) << "the material reference is given back";

  // An unknown material name takes the default material.
  physics_->manager.ForgetMaterials();
  physics_->log.Clear();
  ASSERT_EQ(Run("Dynamic"), "");
  EXPECT_EQ(IntResult("Dynamic"), 1);
  EXPECT_EQ(physics_->log.Calls(),
            (std::vector<std::string>{"CreateDynamicBody 1", "centre(4 5 6) mass 3.5"}));
  EXPECT_EQ(physics_->world.definitionMaterials.at(0), "default");
  // The default material has to be released after use just like one found by name.
  EXPECT_EQ(physics_->manager.defaultMaterial.References(), 0);
}

// Each refusal is set up alone and undone before the next, so a result of 0 has one possible cause
// at a time.
TEST_F(GeometryDefinitionsTest, RefusedWithPhysicsWithoutAWorldOrWithADestroyedShape) {
  Entity& plain = NewEntity();
  SetEntity("g_a", &plain);
  FakeController made(physics_->log);
  physics_->world.made = &made;
  CompileDefinitions();
  ASSERT_EQ(Run("Fill"), "");

  physics_->Give(plain, &made);
  physics_->log.Clear();
  ASSERT_EQ(Run("Dynamic"), "");
  EXPECT_EQ(IntResult("Dynamic"), 0) << "the entity already has physics";
  physics_->Give(plain, nullptr);

  physics_->SetWorldPresent(false);
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 0) << "no world";
  physics_->SetWorldPresent(true);

  // Destroying the geometry does not change the definition, whose Geometry field still holds the
  // old handle. The native has to find out that the shape is gone.
  ASSERT_EQ(Run("DropGeometry"), "");
  // Removes the logged destruction of the shape, so that the empty log at the end speaks for the
  // create call alone.
  physics_->log.Clear();
  ASSERT_EQ(Run("Static"), "");
  EXPECT_EQ(IntResult("Static"), 0) << "the shape was destroyed";
  EXPECT_TRUE(physics_->log.Calls().empty());
}

// The normal impulse is the normal scaled by the impulse: normal 0 1 0 and impulse 2 give 0 2 0,
// and the contact made in script gives 3 0 0. The two velocity methods return the speed along the
// normal and write the full relative velocity into the vector passed to them, which is why g_v and
// g_w are read back.
TEST_F(PhysicsNativesTest, ContactMethodsReadTheEngineContactAndScriptContacts) {
  Compile(
      "Contact g_c;\n"
      "void Impulse() { g_x = g_c.GetNormalImpulse(); }\n"
      "float Before() { return g_c.GetRelativeVelocityBefore(g_v); }\n"
      "float After() { return g_c.GetRelativeVelocityAfter(g_w); }\n"
      "void Made()\n{\n\tContact c = new Contact();\n\tc.Impulse = 3;\n"
      "\tc.Normal = \"1 0 0\";\n\tg_x = c.GetNormalImpulse();\n\tdelete c;\n}\n");
  Contact& contact = context_->EngineContact();
  contact.normalImpulse = 2.0f;
  contact.normal[1] = 1.0f;
  contact.normalVelocityBefore = -4.0f;
  contact.normalVelocityAfter = 0.5f;
  contact.relativeVelocityBefore[2] = 7.0f;
  contact.relativeVelocityAfter[0] = 8.0f;
  // The cell is an untyped pointer that script reads as an Instance, so the contact is converted
  // to that base first. Storing the Contact address directly would be wrong wherever the two
  // addresses differ.
  GlobalOf(*context_, "g_c")->value.p = static_cast<Instance*>(&contact);
  ASSERT_EQ(Run("Impulse"), "");
  EXPECT_EQ(Text(VectorOf("g_x")), "(0 2 0)");
  ASSERT_EQ(Run("Before"), "");
  EXPECT_EQ(FloatResult("Before"), -4.0f);
  EXPECT_EQ(Text(VectorOf("g_v")), "(0 0 7)");
  ASSERT_EQ(Run("After"), "");
  EXPECT_EQ(FloatResult("After"), 0.5f);
  EXPECT_EQ(Text(VectorOf("g_w")), "(8 0 0)");
  ASSERT_EQ(Run("Made"), "");
  EXPECT_EQ(Text(VectorOf("g_x")), "(3 0 0)");
  // The engine contact belongs to the context and not to the script, so the global lets go of it
  // before teardown.
  GlobalOf(*context_, "g_c")->value.p = nullptr;
}

// The physics fills the engine contact for CONTACT events only when the
// scripts' class holds every field at its position.
TEST_F(PhysicsNativesTest, TheEngineContactIsTheRecordOfContactsWhenItsClassHoldsTheFields) {
  Compile("");
  EXPECT_EQ(GetContactRecord(), &context_->EngineContact());
  EXPECT_FALSE(ContactRecordTakesMaterialIndices()) << "the sample keeps one reference at 32";
}

TEST_F(PhysicsNativesTest, AContactClassWithoutTheFieldsLeavesContactsWithoutARecord) {
  // This directory is compiled alone, without the sample declarations, so the short class is the
  // only Contact. With fields missing there is no record at all, rather than one that is partly
  // filled.
  Write("short/program.c", "class Contact\n{\n\tClass Body1;\n\tClass Body2;\n\tfloat Impulse;\n};\n");
  ASSERT_TRUE(CompileRoot({"short"}));
  EXPECT_EQ(GetContactRecord(), nullptr);
  size_t said = 0;
  for (const auto& line : Logged()) said += line.text.find("does not hold the fields") != std::string::npos;
  // The reason is logged exactly once for the compile.
  EXPECT_EQ(said, 1u);
}

TEST_F(PhysicsNativesTest, WithoutAContactClassTheEngineContactKeepsNone) {
  Write("bare/program.c", "int g_i;\n");
  ASSERT_TRUE(CompileRoot({"bare"}));
  EXPECT_EQ(context_->EngineContact().GetClass(), nullptr);
  EXPECT_EQ(GetContactRecord(), nullptr);
}

class VehicleNativesTest : public PhysicsNativesTest {
 protected:
  // AddIce passes g_tuning, which is null until Tune has run, while AddMud passes NULL outright.
  // Ground creates its record on the first call and keeps it, so repeated calls fill the same
  // instance and a test may hold on to its pointer.
  void CompileVehicle() {
    Compile(
        "WheelTuning g_tuning;\nWheelContact g_contact;\n"
        "bool AddIce() { return dVehicleAddWheel(g_a, g_v, g_w, g_x, 0.5, g_tuning, \"ice\"); }\n"
        "bool AddMud() { return dVehicleAddWheel(g_a, g_v, g_w, g_x, 0.5, NULL, \"mud\"); }\n"
        "void Tune()\n{\n\tg_tuning = new WheelTuning();\n"
        "\tg_tuning.SuspensionStiffness = 20;\n\tg_tuning.MaxSuspensionForce = 6000;\n}\n"
        "bool Ground()\n{\n\tif (!g_contact) g_contact = new WheelContact();\n"
        "\treturn dVehicleGetWheelContact(g_a, 1, g_contact);\n}\n"
        "void Free() { delete g_tuning; delete g_contact; }\n"
        "float Steering() { return dVehicleGetSteering(g_a, 0); }\n"
        "bool Touching() { return dVehicleHasWheelContact(g_a, 0); }\n"
        "void End() { g_x = dVehicleGetWheelEndPosition(g_a, 3); }\n"
        "void Drive() { dVehicleApplyEngineForce(g_a, 2, 150); dVehicleSetBrake(g_a, 1, 0.5);"
        " dVehicleSetSteering(g_a, 0, 0.25); }\n");
  }
  ~VehicleNativesTest() override { Run("Free"); }
};

// The material is looked up before the wheel is added, so an unknown name leaves the log empty.
// AddIce then succeeds on the same vehicle, which rules out other causes for the failure, and its
// log line shows the two tuning fields set in script, 20 and 6000.
TEST_F(VehicleNativesTest, UnknownMaterialAddsNoWheel) {
  Body("g_a", true);
  const test::FakePhysicsMaterial& ice = physics_->manager.AddMaterial("ice");
  CompileVehicle();
  ASSERT_EQ(Run("AddMud"), "");
  EXPECT_EQ(IntResult("AddMud"), 0);
  EXPECT_TRUE(physics_->log.Calls().empty());
  SetVector("g_v", {1, 0, 0});
  SetVector("g_w", {0, -1, 0});
  SetVector("g_x", {0, 0, 1});
  ASSERT_EQ(Run("Tune"), "");
  ASSERT_EQ(Run("AddIce"), "");
  EXPECT_EQ(IntResult("AddIce"), 1);
  EXPECT_EQ(physics_->log.Last(),
            "AddWheel(1 0 0)(0 -1 0)(0 0 1) 0.5 tuning 20.000000/6000.000000 material ice");
  EXPECT_EQ(ice.References(), 0) << "the native gives the material reference back";
}

TEST_F(VehicleNativesTest, OnlyAVehicleControllerIsDriven) {
  Body("g_a", false);
  // The material is registered so that AddIce can fail only because the controller is not a
  // vehicle.
  physics_->manager.AddMaterial("ice");
  CompileVehicle();
  for (const char* function : {"AddIce", "Ground", "Touching"}) {
    ASSERT_EQ(Run(function), "");
    EXPECT_EQ(IntResult(function), 0) << function;
  }
  ASSERT_EQ(Run("Steering"), "");
  EXPECT_EQ(FloatResult("Steering"), 0.0f);
  ASSERT_EQ(Run("Drive"), "");
  EXPECT_TRUE(physics_->log.Calls().empty());

  SetEntity("g_a", nullptr);
  ASSERT_EQ(Run("AddIce"), "");
  EXPECT_EQ(IntResult("AddIce"), 0) << "a null entity has no vehicle";
}

TEST_F(VehicleNativesTest, WheelReadersAndSettersReachTheVehicle) {
  FakeController& vehicle = Body("g_a", true);
  vehicle.owner = &NewEntity();
  CompileVehicle();
  ASSERT_EQ(Run("Drive"), "");
  // Each call uses a different wheel index and value, so a swapped argument or a call sent to the
  // wrong setter shows up.
  EXPECT_EQ(
      physics_->log.Calls(),
      (std::vector<std::string>{"ApplyEngineForce 2 150", "SetBrake 1 0.5", "SetSteering 0 0.25"}));
  ASSERT_EQ(Run("Steering"), "");
  // The test never sets this value; it is the fake's own answer, different from the 0 a native
  // gives without a vehicle.
  EXPECT_EQ(FloatResult("Steering"), 1.5f);
  ASSERT_EQ(Run("End"), "");
  EXPECT_EQ(Text(VectorOf("g_x")), "(3 0 1)");
  ASSERT_EQ(Run("Touching"), "");
  EXPECT_EQ(IntResult("Touching"), 1);
}

TEST_F(VehicleNativesTest, WheelContactFillsTheRecord) {
  FakeController& vehicle = Body("g_a", true);
  Entity& ground = NewEntity();
  test::FakePhysicsMaterial gravel("gravel");
  WheelContact contact;
  contact.state = 3;
  contact.suspensionLength = 0.25f;
  contact.rayValue = 0.75f;
  contact.material = &gravel;
  contact.groundOwner = &ground;
  contact.point = {1, 2, 3};
  contact.normal = {0, 1, 0};
  CompileVehicle();
  // The vehicle has no contact to report yet. The native answers 0, though the script has already
  // created the record by then.
  ASSERT_EQ(Run("Ground"), "");
  EXPECT_EQ(IntResult("Ground"), 0) << "no contact reported";
  // The fake keeps a pointer to this local, so the change of state further down is seen by the
  // next call without setting it again.
  vehicle.wheelContact = &contact;
  ASSERT_EQ(Run("Ground"), "");
  EXPECT_EQ(IntResult("Ground"), 1);
  auto* record = static_cast<Instance*>(GlobalOf(*context_, "g_contact")->value.p);
  ASSERT_NE(record, nullptr);
  // A state the natives do not accept is stored as 0 instead of being copied. State 2, tried at
  // the end, goes through unchanged.
  EXPECT_EQ(*static_cast<int32_t*>(record->FindVarPtr("State")), 0) << "state 3 is no state";
  EXPECT_EQ(*static_cast<float*>(record->FindVarPtr("SuspensionLength")), 0.25f);
  EXPECT_EQ(*static_cast<float*>(record->FindVarPtr("RayValue")), 0.75f);
  EXPECT_STREQ(*static_cast<const char**>(record->FindVarPtr("Material")), "gravel");
  // The owner is stored as a tracker, like other entity references in script, so the entity is
  // reached through Target and not by reading the field as an entity.
  const auto* owner = *static_cast<WeakPtrTracker**>(record->FindVarPtr("GroundOwner"));
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(dynamic_cast<Entity*>(owner->Target()), &ground);
  EXPECT_EQ(*static_cast<float*>(record->FindVarPtr("PointZ")), 3.0f);
  EXPECT_EQ(*static_cast<float*>(record->FindVarPtr("NormalY")), 1.0f);
  contact.state = 2;
  ASSERT_EQ(Run("Ground"), "");
  EXPECT_EQ(*static_cast<int32_t*>(record->FindVarPtr("State")), 2);
}

// A record class declared in another shape than the natives read: the
// native refuses the instance and answers its failure value, never reading
// or writing past it.
struct ReshapedClass {
  const char* name;
  const char* member;  // declaration text in the engine's sources
  const char* replacement;
  const char* function;  // answers 1 when the native accepted the instance
};

class ReshapedRecordTest : public PhysicsNativesTest,
                           public ::testing::WithParamInterface<ReshapedClass> {
 protected:
  // Compiles a program that hands one instance of each record class to its
  // native; each function answers 1 when the native took the instance.
  void CompileRecords() {
    // The vehicle is g_a, and the static body is made for a second, plain entity in g_b. Using g_a
    // for both would have the creation refused because it already has physics, whatever the shape
    // of the record.
    Body("g_a", true);
    Entity& plain = NewEntity();
    SetEntity("g_b", &plain);
    physics_->world.made = &made_;
    physics_->manager.AddMaterial("ice");
    wheelContact_.point = {1, 2, 3};
    // No other body has been made since, so the last controller is the vehicle's. With this
    // contact set, Ground can answer 1 for a record of the right shape.
    controllers_.back()->wheelContact = &wheelContact_;
    // Contacted checks its result in script: impulse 2 along 0 1 0 must give 2 in the second
    // component. A refused contact does not yield that, so the function answers 0.
    Compile(
        "WheelTuning g_tuning = new WheelTuning();\n"
        "WheelContact g_contact = new WheelContact();\n"
        "Contact g_c = new Contact();\n"
        "dGeomDef g_defs[2];\n"
        "int Tuned() { return dVehicleAddWheel(g_a, g_v, g_v, g_v, 1, g_tuning, \"ice\"); }\n"
        "int Ground() { return dVehicleGetWheelContact(g_a, 0, g_contact); }\n"
        "int Defined()\n{\n\tg_defs[0] = new dGeomDef();\n"
        "\tg_defs[0].Geometry = dGeomCreateSphere(1);\n"
        "\treturn dBodyCreateStaticEx(g_b, g_defs);\n}\n"
        "int Contacted()\n{\n\tg_c.Impulse = 2;\n\tg_c.Normal = \"0 1 0\";\n"
        "\tvector impulse = g_c.GetNormalImpulse();\n\treturn impulse[1] == 2;\n}\n"
        "void Free() { delete g_tuning; delete g_contact; delete g_c; delete g_defs[0]; }\n");
  }
  // Base classes are built before members, so physics_ and its log already exist when this
  // initialiser uses them.
  FakeController made_{physics_->log};
  WheelContact wheelContact_;
};

// The counterpart of IsRefused: with the declarations unedited every function answers 1. Without
// it, a 0 there could come from a broken setup and not from the changed class.
TEST_F(ReshapedRecordTest, RecordsOfTheDeclaredShapeAreTaken) {
  CompileRecords();
  for (const char* function : {"Tuned", "Ground", "Defined", "Contacted"}) {
    EXPECT_EQ(Run(function), "");
    EXPECT_EQ(IntResult(function), 1) << function;
  }
  EXPECT_EQ(Run("Free"), "");
}

TEST_P(ReshapedRecordTest, IsRefused) {
  const ReshapedClass& shape = GetParam();
  const size_t at = declarations_.find(shape.member);
  // Stops the test when the text to replace is no longer in the declarations. Otherwise the case
  // would run with an unchanged class.
  ASSERT_NE(at, std::string::npos) << shape.member;
  // Only the first match is replaced, and the edit has to come before CompileRecords, which writes
  // the string out.
  declarations_.replace(at, std::string(shape.member).size(), shape.replacement);
  CompileRecords();
  // The refusal raises no script error; it shows only in the returned value.
  EXPECT_EQ(Run(shape.function), "");
  EXPECT_EQ(IntResult(shape.function), 0) << shape.name;
  EXPECT_EQ(Run("Free"), "");
}

// Some cases drop a member, so the instance is too small. Others change a type and leave the
// number of members alone, so counting them would not be enough. A shorter Frame moves the members
// after it. The Material case includes the start of the next line because dGeomDef has a Material
// member too, and the longer text picks the right class. The names become part of the test names,
// so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PhysicsNatives, ReshapedRecordTest,
    ::testing::Values(
        ReshapedClass{"TuningShort", "\tfloat MaxSuspensionForce;\n", "", "Tuned"},
        ReshapedClass{"TuningWithAnInt", "\tfloat FrictionSlip;\n", "\tint FrictionSlip;\n",
                      "Tuned"},
        ReshapedClass{"WheelContactShort", "\tfloat NormalZ;\n", "", "Ground"},
        ReshapedClass{"WheelContactIntMaterial", "\tstring Material;\n\tIEntity",
                      "\tClass Material;\n\tIEntity", "Ground"},
        ReshapedClass{"DefinitionShort", "\tint LayerMask;\n", "", "Defined"},
        ReshapedClass{"DefinitionShortFrame", "vector Frame[4];", "vector Frame[3];", "Defined"},
        ReshapedClass{"ContactShort", "\tvector RelativeVelocityAfter;\n", "", "Contacted"}),
    [](const ::testing::TestParamInfo<ReshapedClass>& info) { return info.param.name; });

}  // namespace
}  // namespace zrn
namespace zrn {
namespace {

// An entity's own method hands `this` (the instance itself, not a tracker)
// to the natives, to script functions and to references of the entity
// class, and compares it with them; destroying its own body leaves the
// method running on.
TEST_F(PhysicsNativesTest, AnEntitysMethodPassesItselfAndDestroysItsOwnBody) {
  // Every check in Run adds its own power of ten, so a wrong total tells which one failed: 101111
  // would mean that dBodyIsDynamic(this) gave false. The last 100000 is added after
  // dBodyDestroy(this) and shows that the method ran to its end.
  Compile("int Same(IEntity e) { if (e == g_a) return 1; return 0; }\n"
          "class Crate : IEntity\n{\n\tIEntity m_Self;\n"
          "\tint Run()\n\t{\n\t\tint r = 0;\n\t\tIEntity e = this;\n\t\tif (e == this) r += 1;\n"
          "\t\tif (this == g_a) r += 10;\n\t\tm_Self = this;\n\t\tif (m_Self == g_a) r += 100;\n"
          "\t\tr += Same(this) * 1000;\n\t\tif (dBodyIsDynamic(this)) r += 10000;\n"
          "\t\tdBodyDestroy(this);\n\t\tm_Self = NULL;\n\t\treturn r + 100000;\n\t}\n}\n");
  // Crate exists only once the program is compiled, so Compile comes first here. NewEntity is of
  // no use because it creates a plain IEntity. The instance is added to entities_ by hand to be
  // deleted with the others.
  Instance* const instance =
      context_->CreateClassInstance(*context_->FindClass("Crate", false), false);
  ASSERT_NE(instance, nullptr);
  entities_.push_back(instance);
  Entity& entity = *AsEntity(instance);
  controllers_.push_back(std::make_unique<FakeController>(physics_->log, false));
  // Makes dBodyIsDynamic answer true, which the 10000 in the total needs.
  controllers_.back()->answer = true;
  physics_->Give(entity, controllers_.back().get());
  SetEntity("g_a", &entity);
  Variable* const result = instance->CallByName("Run");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value.i, 111111);
  EXPECT_EQ(physics_->log.Last(), "RemoveBody");
  SetEntity("g_a", nullptr);
}

}  // namespace
}  // namespace zrn
