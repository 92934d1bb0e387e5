/*
 * Tests the script natives for entities, queries, traces, shapes, resources, particles, lights,
 * decals and materials by calling them from compiled script. A test installs the fake world,
 * unless it wants the neutral answers, compiles a script module below the engine declarations, and
 * stores entities of that module's classes in script globals. The script functions it runs take no
 * parameters, so arguments travel through those globals; answers come back through the function's
 * result record, the globals, or what the fakes recorded. The last two tests step the engine's own
 * physics until contact events reach script. Teardown takes the fakes out of the engine's global
 * pointers before they are destroyed.
 */
#include "src/script/engine/world_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "src/base_world/decals/decal_manager.h"
#include "src/base_world/entity_hierarchy.h"
#include "src/base_world/landscape.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_world.h"
#include "src/render/debug_shapes.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/engine_natives.h"
#include "src/script/engine/landmark_params.h"
#include "src/script/engine/physics_natives.h"
#include "src/system/engine_log.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/script/engine/world_fakes.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using test::GlobalOf;
using test::ResultOf;

std::string WorldSourceFile(const char* relative) { return vorn::test::ReadSourceFile(relative); }

// Does nothing on purpose. Compile registers it in place of the engine's natives so that
// CompileRoot binds none of them, and the groups under test can then be bound one by one and
// checked for errors.
void BindNoEngineNatives(QuillonScriptContext&) {}

// The sample Engine project's declarations of the natives, and a test's
// own script beside them; the natives are bound as the engine registration
// binds them.
class WorldNativesTest : public test::HostFixture {
 protected:
  // The order matters. Entities leave the world before they are deleted, and instances are deleted
  // before the module that holds their classes loses its reference. The global pointers go last,
  // while shapes_, materials_ and world_ still exist: members are destroyed after this body, and
  // the host context in the base class later still.
  ~WorldNativesTest() override {
    world_.RemoveAll();
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
    if (module_ != nullptr) module_->ReleaseRef();
    SetCurrentShapeCollection(nullptr);
    SetMaterialManager(nullptr);
    ForgetWorld(&world_);
  }

  // Installs the fakes: the server with a world.
  void InstallWorld() {
    // These setters store addresses of fixture members in engine globals, which is why the
    // destructor has to clear them. The one fake serves both as current world and as landscape, so
    // natives that use either end up at world_. A test that wants the natives' answers without a
    // world leaves this call out.
    SetCurrentShapeCollection(&shapes_);
    SetMaterialManager(&materials_);
    SetCurrentWorld(&world_);
    SetLandscape(&world_);
  }

  // The sample Engine project's declarations compile as the root, with
  // the natives bound; script compiles as a module below it.
  void Compile(const std::string& script) {
    // The entity's contact event names the physics' Contact class.
    for (const char* file : {"core.c", "physics_natives.c", "world_natives.c"}) {
      const std::string text =
          WorldSourceFile((std::string("data/sample/scripts/Core/") + file).c_str());
      // An empty text is taken to mean that the file is missing, so the failure names the file
      // here instead of showing up later as unknown types in the compile.
      ASSERT_FALSE(text.empty()) << "the sample Engine project's " << file << " was not found";
      Write(std::string("engine/") + file, text);
    }
    // Only the world natives are bound, here, by hand: the rest of the
    // engine's registration stands aside.
    SetNativeRegistration(NativeRegistration::kEngine, &BindNoEngineNatives);
    // The outcome is kept and asserted only after InstallEngineNatives has run. A failing ASSERT
    // returns from Compile at once, which would otherwise leave the empty registration in place
    // for whatever runs next.
    const bool compiled = CompileRoot({"engine"});
    InstallEngineNatives();
    ASSERT_TRUE(compiled) << ::testing::PrintToString(ScriptLines(kLogError));
    RegisterShapeMethods(*context_);
    RegisterObjectNatives(*context_);
    RegisterEntityMethods(*context_);
    RegisterWorldGlobals(*context_);
    RegisterMaterialMethods(*context_);
    RegisterFindEntityByName(*context_);
    RegisterPhysicsNatives(*context_);
    // Binding can go wrong in two places, the context's error count and the error log, so both
    // must be empty before the test script is compiled. A native whose declaration does not match
    // then fails here and not in the middle of a test.
    ASSERT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
    ASSERT_EQ(ScriptLines(kLogError), std::vector<std::string>()) << "every native is bound";

    Write("test/test.c", script);
    // The fixture keeps a reference to this module until its destructor runs, because entity
    // classes, globals and result records are all looked up in it.
    module_ = context_->CreateModule("test", context_, 1u << 18);
    ASSERT_NE(module_, nullptr);
    const char* const path = "test/test.c";
    ASSERT_TRUE(context_->CompileChildModule(&path, 1, *module_, true, nullptr)) << LoggedText();
  }

  // Needs a successful Compile first, since the class is looked up in the test module; "Crate" or
  // "Echo" picks a script class with event handlers of its own. The instance is noted in entities_
  // and deleted by the fixture, so tests must not delete it themselves. It is not added to any
  // world here.
  test::PlacedEntity& NewEntity(const char* className = "IEntity") {
    Class* const cls = module_->FindClass(className, false);
    EXPECT_NE(cls, nullptr) << className;
    Instance* const instance = context_->CreateClassInstance(*cls, false);
    entities_.push_back(instance);
    return test::Placed(*instance);
  }

  // Entity globals do not hold a bare pointer but a weak tracker cell, so the value has to go
  // through StoreInstance and come back through LoadInstance. Writing value.p directly would put
  // an entity address where a tracker is expected.
  void SetGlobal(const char* name, Instance* value) {
    Variable* const global = GlobalOf(*module_, name);
    ASSERT_NE(global, nullptr) << name;
    StoreInstance(*global, &global->value.p, value);
  }
  // Null means either that the global does not exist or that it holds no instance at present.
  Instance* GlobalInstance(const char* name) {
    const Variable* const global = GlobalOf(*module_, name);
    return global != nullptr ? LoadInstance(*global, &global->value.p) : nullptr;
  }

  // Runs function name; its result record, with the machine's error text.
  const Variable& Run(const char* name, std::string* error = nullptr) {
    // The error text decides how strict the call is. Without an error pointer any text fails the
    // test, so a plain Run also asserts that the script ran cleanly; with one, the caller receives
    // the text and must check it.
    const std::string text = test::RunGlobal(*context_, *module_, name);
    if (error != nullptr) {
      *error = text;
    } else {
      EXPECT_EQ(text, "") << name;
    }
    const Variable* const result = ResultOf(*module_, name);
    // Functions without a result record still need something to refer to. The static empty record
    // keeps the returned reference valid after this call.
    static const Variable kNone{};
    return result != nullptr ? *result : kNone;
  }
  // Reads the integer member of the record, which also serves the script's bool results as 0 or 1.
  // The caller must pick the reader that fits the declared result type, as nothing here checks it.
  int32_t RunInt(const char* name) { return Run(name).value.i; }
  float RunFloat(const char* name) { return Run(name).value.f; }
  // A vector result is a pointer to three floats in script storage. They are copied out at once,
  // so a later run cannot change the value; a null pointer gives the zero vector.
  Vector3 RunVector(const char* name) {
    const auto* const xyz = static_cast<const float*>(Run(name).value.p);
    return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
  }
  // For runs that may raise a script error. An empty string means that none was raised, which the
  // resource test uses to check a successful release.
  std::string RunError(const char* name) {
    std::string error;
    Run(name, &error);
    return error;
  }

  ShapeCollection shapes_;
  test::FakeResources resources_;
  test::FakeMaterialManager materials_;
  test::FakeWorld world_;
  // Joins log lines of all levels, unlike the ScriptLines(kLogError) checks, so a failed compile
  // shows its full context in the test output.
  static std::string LoggedText() {
    std::string text;
    for (const test::LoggedLine& line : Logged()) text += line.text + "\n";
    return text;
  }
  // Dereferences the lookup without a check, so the name must be a global of the compiled script.
  Variable& Global(const char* name) { return *GlobalOf(*module_, name); }
  void SetVector(const char* name, const float (&xyz)[3]) {
    // The global's pointer leads to storage that belongs to the script. The three floats are
    // written into it, and the pointer itself stays as it was.
    auto* const storage = static_cast<float*>(Global(name).value.p);
    ASSERT_NE(storage, nullptr) << name;
    std::copy(std::begin(xyz), std::end(xyz), storage);
  }

  // Null until Compile has got as far as creating it, which is why both fixture destructors test
  // it first.
  ScriptModule* module_ = nullptr;
  // Every instance NewEntity made, in order of creation. The worlds only refer to them; the
  // fixture's destructor deletes them.
  std::vector<Instance*> entities_;
};

// InstallWorld is left out deliberately, so the corpus program meets natives with no world,
// landscape or shape collection behind them. Its main answers 0 when all its checks hold, and
// otherwise the number of the first that did not.
TEST_F(WorldNativesTest, WithoutAWorldEveryGroupAnswersItsNeutralValueAndLogsNothing) {
  Compile(WorldSourceFile("tests/src/script/corpus/run/engine/world_natives.c"));
  SetGlobal("g_Entity", &NewEntity());
  SetGlobal("g_Other", &NewEntity());
  EXPECT_EQ(RunInt("main"), 0) << "the number of the first failing check";
  EXPECT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
  EXPECT_EQ(ScriptLines(kLogError), std::vector<std::string>());
}

// Globals the tests fill and read, and the calls they make.
constexpr char kScript[] = R"(
IEntity g_a;
IEntity g_b;
vector g_v;
int g_i;
float g_f;
int g_axis;
HLight g_light;
HDecal g_decal;
Material g_material;
IEntity g_hit;
float g_plane[4];
int g_surface;
vector g_end;
IEntity g_few[3];
string g_names[2];
int g_filterCalls;
string g_text;
vobject g_object;

class Crate : IEntity
{
	override int EOnTouch(IEntity other, int extra) { return 0x7FFF0000 + extra; }
};

class Echo : IEntity
{
	override int EOnTouch(IEntity other, int extra) { return extra; }
	override int EOnAnimEvent(IEntity other, int extra) { return extra; }
	override int EOnSoundEvent(IEntity other, int extra) { return extra; }
	override int EOnContact(IEntity other, Contact extra)
	{
		if (extra)
			return 1;
		return 0;
	}
};

vector Axis() { return g_a.GetTransformAxis(g_axis); }
int AnimateBy() { return g_a.Animate(g_f, 0); }
vector Origin() { return g_a.GetOrigin(); }
vector g_two[2];
void TwoRows() { g_a.GetTransform(g_two); }
vector g_mat[4];
void NanOrigin() { g_a.SetOrigin(g_v); }
void NanAngles() { g_a.SetAngles(g_v); }
bool NanTransform() { return g_a.SetTransform(g_mat); }
void MoveTo() { g_a.SetOrigin(g_v); }
int ClearMask() { return g_a.ClearEventMask(g_i); }
int Send() { return g_a.SendEvent(g_b, g_i, 5); }
void RaiseFlags() { g_a.SetFlags(2, false); }
bool AddSelf() { return g_a.AddChild(g_a, 0); }
bool AddOther() { return g_a.AddChild(g_b, 0); }
IEntity ParentOfB() { return g_b.GetParent(); }
void UpdateB() { g_b.Update(); }

int SphereAll() { return SphereQuery("0 0 0", 10, g_few, g_i, 0); }
int VisibleAll() { return VisEntities("0 0 0", "0 0 1", 90, 100, g_few, g_i, 0); }
float Trace() { g_end = "0 0 10"; return TraceLine(g_a, "0 0 0", g_end, g_hit, g_plane, 0, g_surface); }
int SkipFirst(IEntity ent) { g_filterCalls = g_filterCalls + 1; return ent != g_a; }
float TraceFiltered()
{
	g_end = "0 0 10";
	return TraceLineEx("0 0 0", g_end, "-1 -1 -1", "1 1 1", g_hit, g_plane, 0, g_surface, TraceFlags.ENTS, SkipFirst, 7);
}

Shape g_shape;
vector g_points[3];
int g_type;
int g_flags;
Shape MakeShape() { return Shape.Create(g_type, 0xFF00FF00, g_flags, "0 0 0", "4 2 6"); }
Shape MakeLines() { return Shape.CreateLines(1, 0, g_points, g_i); }
void Recolor() { g_shape.SetColor(g_i); }
void Drop() { g_shape.Destroy(); }

vobject Fetch() { return GetObject("objects/crate.xob"); }
vobject FetchSound() { return GetObject("sounds/bang.wav"); }
void Release() { ReleaseObject(g_object, true); }

int Emitters() { return GetParticleEmitors(g_a, g_names); }
bool ReadParticle() { return GetParticleParm(g_a, 0, EmitorParam.SIZE, g_f); }
bool WriteParticle() { return SetParticleParm(g_a, 0, EmitorParam.SIZE, 2.5); }

HLight Light() { return AddLight(g_a, g_type, g_flags, 8, "0.5 0.25 1"); }
bool RecolorLight() { return SetLightEx(g_light, 3, "255 51 0", false); }
bool Cone() { return SetLightCone(g_light, 60); }
bool Unlight() { return RemoveLight(g_light); }
BaseWorld g_world;
BaseWorld MakeCurrent() { return SetCurrentWorld(g_world); }
vobject Show() { return g_a.SetObject(g_object, 0); }
int Active() { return GetNumActiveEntities(g_world); }
IEntity ActiveAt() { return GetActiveEntity(g_world, g_i); }
IEntity Named() { return FindEntityByName(g_world, "gate"); }

HDecal Mark() { return CreateLandMarkDecal(g_a, "0 0 0", "0 1 0", 1, 10, "decals/track.emat", NULL); }
HDecal Projected() { return CreateDecal(g_a, "0 0 0", "0 0 -1", 1, 0, 10, "decals/track.emat", 0, 0); }
int CanAdd() { return CanAddToLandMarkDecal(g_decal, g_a, g_text, g_v); }
void Finalize() { FinalizeLandMarkDecal(g_decal, false); }
vector LastPoint() { return GetLastLandMarkPoint(g_decal); }

float g_four[4];
float g_three[3];
bool SetFloat() { return Material.SetParam(g_material, g_text, 0.75); }
bool SetInt() { return Material.SetParam(g_material, g_text, 3); }
bool SetFour() { return Material.SetParam(g_material, g_text, g_four); }
bool SetThree() { return Material.SetParam(g_material, g_text, g_three); }
void Reset() { Material.ResetParam(g_material, g_text); }
)";

TEST_F(WorldNativesTest, GetTransformAxisGivesTheAxesThenThePosition) {
  InstallWorld();
  Compile(kScript);
  Entity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  Matrix4 transform;
  // A rotation makes the three axes differ from the identity's, so an answer taken from rows where
  // columns belong would be noticed.
  transform.orientation.SetRotationZ(0.5f);
  transform.position = {7, 8, 9};
  entity.SetTransform(transform);
  // Indices 0 to 2 are the orientation's columns and index 3 is the position, the same four rows a
  // script sees as a transform.
  const Vector3 expected[] = {transform.orientation.Column(0), transform.orientation.Column(1),
                              transform.orientation.Column(2), transform.position};
  for (int axis = 0; axis < 4; ++axis) {
    Global("g_axis").value.i = axis;
    EXPECT_EQ(RunVector("Axis"), expected[axis]) << "axis " << axis;
  }
  EXPECT_EQ(RunVector("Origin"), transform.position);
  Run("TwoRows");
  // The script passes an array of two vectors, six floats in a row, where a full transform has
  // four. Floats 3 to 5 are therefore row 1 and must equal axis 1, and the native has to stop
  // there because the array ends.
  const auto* const rows = static_cast<const float*>(Global("g_two").value.p);
  EXPECT_EQ((Vector3{rows[3], rows[4], rows[5]}), expected[1]) << "as many rows as the array has";

  // 4 is the first index past the position. It must raise a script error and not read beyond the
  // matrix.
  Global("g_axis").value.i = 4;
  EXPECT_EQ(RunError("Axis"), "Wrong parameter value");
}

TEST_F(WorldNativesTest, AnimationTimesAreClampedToZeroToOne) {
  InstallWorld();
  Compile(kScript);
  Entity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  Global("g_f").value.f = 0.5f;
  // With nothing shown there is nothing to animate, so the answer is 0 without an error. Once a
  // visual object is attached below, the same call answers 1.
  EXPECT_EQ(RunInt("AnimateBy"), 0) << "no visual object";
  test::FakeVisual& visual = test::ShowFakeVisual(entity);
  // Each row gives the time passed by script and the amount the visual object must receive: 1.5
  // becomes 1, -2 becomes 0 and 0.25 stays. NaN needs its own row because comparisons with it are
  // false, so a simple range check could let it through; here it must arrive as 0.
  const struct {
    float time;
    float passed;
  } cases[] = {{1.5f, 1.0f},
               {-2.0f, 0.0f},
               {0.25f, 0.25f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& row : cases) {
    Global("g_f").value.f = row.time;
    EXPECT_EQ(RunInt("AnimateBy"), 1);
    EXPECT_EQ(visual.lastAmount, row.passed) << row.time;
  }
}

TEST_F(WorldNativesTest, ANonFiniteOriginAnglesOrTransformIsReportedAndChangesNothing) {
  InstallWorld();
  Compile(kScript);
  test::PlacedEntity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  entity.SetOrigin({1, 2, 3});
  // Clears the count after the setup's own SetOrigin, so that a move seen below can only come from
  // a script call.
  entity.moves = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SetVector("g_v", {0, nan, std::numeric_limits<float>::infinity()});
  auto* const rows = static_cast<float*>(Global("g_mat").value.p);
  ASSERT_NE(rows, nullptr);
  // Twelve floats form four rows of three. Elements 0, 4 and 8 make the rotation the identity, and
  // only element 11, the z of the position, is NaN. The transform is thus refused for its very
  // last element, which a check of the axes alone would miss.
  rows[0] = rows[4] = rows[8] = 1.0f;
  rows[11] = nan;
  const struct {
    const char* function;
    const char* message;
  } cases[] = {{"NanOrigin", "Entity.SetOrigin() has NAN origin"},
               {"NanAngles", "Entity.SetAngles() has NAN angles"},
               {"NanTransform", "Entity::SetTransform() contains NAN"}};
  for (const auto& row : cases) {
    EXPECT_EQ(RunError(row.function), row.message);
    EXPECT_EQ(entity.moves, 0) << row.function << " reached the entity";
    // Compared with the position set before the loop. The identity orientation below likewise
    // shows that no part of the refused values was stored.
    EXPECT_EQ(entity.GetTransform().position, (Vector3{1, 2, 3}));
    EXPECT_EQ(entity.GetTransform().orientation, kIdentityMatrix3);
  }
  // The counterpart to the refusals: the same SetOrigin native with finite numbers must get
  // through, exactly once.
  SetVector("g_v", {4, 5, 6});
  Run("MoveTo");
  EXPECT_EQ(entity.moves, 1) << "a finite origin moves the entity";
}

TEST_F(WorldNativesTest, ClearingUnsetEventBitsAnswersZeroAndSendEventAnswersTheHandler) {
  InstallWorld();
  Compile(kScript);
  Entity& crate = NewEntity("Crate");
  Entity& other = NewEntity();
  SetGlobal("g_a", &crate);
  SetGlobal("g_b", &other);
  constexpr uint32_t kTouch = 1;
  constexpr uint32_t kInit = 2;
  // Only the touch bit is set, so kInit stands for a bit that is valid but absent from the mask.
  crate.SetEventMask(kTouch);
  world_.AddEntity(crate, "");

  Global("g_i").value.i = kInit;
  // ClearEventMask answers the bits it really cleared. Asking for bit 2 with mask 1 clears
  // nothing, gives 0 and leaves the mask at 1.
  EXPECT_EQ(RunInt("ClearMask"), 0);
  EXPECT_EQ(crate.EventMask(), kTouch);
  EXPECT_EQ(RunInt("Send"), 0) << "a bit outside the mask sends nothing";

  Global("g_i").value.i = kTouch;
  // Crate's handler returns 0x7FFF0000 plus the 5 that Send passes. The sum needs more digits than
  // a float can hold exactly, so a result that passed through a float on its way back would lose
  // the final 5.
  EXPECT_EQ(RunInt("Send"), 0x7FFF0005) << "the handler's 32-bit result";
  // Runs after the send, because it removes the very bit that let the event through.
  EXPECT_EQ(RunInt("ClearMask"), static_cast<int32_t>(kTouch));
  EXPECT_EQ(crate.EventMask(), 0u);
}

TEST_F(WorldNativesTest, EventsThatCarryAnEngineRecordGetNoScriptInteger) {
  InstallWorld();
  Compile(kScript);
  Entity& echo = NewEntity("Echo");
  Entity& other = NewEntity();
  SetGlobal("g_a", &echo);
  SetGlobal("g_b", &other);
  world_.AddEntity(echo, "");
  // Echo's handlers hand back what they were given, and Send passes the integer 5. Touch carries a
  // plain integer and answers 5. The other events carry a pointer to an engine record, so the 5
  // must be replaced by null before the handler could read it as one; EOnContact answers 1 for a
  // non-null contact, which makes its 0 the proof.
  const struct {
    uint32_t event;
    int32_t answer;
  } cases[] = {{EntityEvents::kTouch, 5},
               {EntityEvents::kAnimEvent, 0},
               {EntityEvents::kSoundEvent, 0},
               {EntityEvents::kContact, 0}};
  for (const auto& row : cases) {
    // The mask is set to just this event, since SendEvent drops events whose bit is not in the
    // mask and a dropped event would answer 0 as well.
    echo.SetEventMask(row.event);
    Global("g_i").value.i = static_cast<int32_t>(row.event);
    EXPECT_EQ(RunInt("Send"), row.answer) << "event " << row.event;
  }
}

TEST_F(WorldNativesTest, ADeletedEntityIsReportedAndTheCallStillDoesItsWork) {
  InstallWorld();
  Compile(kScript);
  test::PlacedEntity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  // Starts from no flags, so the 2 found after the call can only have been set by RaiseFlags.
  entity.ForceFlags(0);
  entity.MarkDeleted();
  EXPECT_EQ(RunError("RaiseFlags"), "Entity is already deleted");
  // The comparison is limited to the bits in kScriptMask, because the entity may carry other
  // flags, such as its deletion mark.
  EXPECT_EQ(entity.Flags() & EntityFlags::kScriptMask, 2u) << "the flags are still set";

  SetVector("g_v", {4, 5, 6});
  EXPECT_EQ(RunError("MoveTo"), "Entity is already deleted");
  EXPECT_EQ(entity.GetTransform().position, (Vector3{4, 5, 6}));
}

TEST_F(WorldNativesTest, AnEntityIsNotItsOwnChildAndANewChildTellsItsPhysics) {
  InstallWorld();
  Compile(kScript);
  Entity& parent = NewEntity();
  Entity& child = NewEntity();
  SetGlobal("g_a", &parent);
  SetGlobal("g_b", &child);
  auto owned = std::make_unique<test::FakePhysics>();
  // The reference is taken before ownership moves to the child, and stays valid as long as the
  // child keeps this controller.
  test::FakePhysics& physics = *owned;
  child.SetPhysicsController(std::move(owned));

  EXPECT_EQ(RunError("AddSelf"), "Entity::AddChild: Child == Parent");
  // The record is read directly because Run would fail the test over the error text. The error and
  // the result are separate: the call reports its message and still answers false.
  EXPECT_EQ(ResultOf(*module_, "AddSelf")->value.i, 0);
  EXPECT_EQ(parent.Hierarchy(), nullptr) << "nothing was linked";

  EXPECT_EQ(RunInt("AddOther"), 1);
  // One activation with state 0 and one switch to non-dynamic are recorded. A child follows its
  // parent, so its own body must not go on being simulated.
  EXPECT_EQ(physics.activations, std::vector<int32_t>{0}) << "the carried body sleeps";
  EXPECT_EQ(physics.dynamicSwitches, std::vector<bool>{false});
  EXPECT_EQ(RunInt("AddOther"), 0) << "a child is added once";
  // The second AddOther is refused, so the list must still hold the single entry from the first
  // one.
  EXPECT_EQ(physics.activations.size(), 1u) << "a refused link tells nobody";
  const Variable& parentOfB = Run("ParentOfB");
  EXPECT_EQ(LoadInstance(parentOfB, &parentOfB.value.p), &parent);

  // Linking must have left the child dirty. Without this precondition the checks after UpdateB
  // would pass even if the update did nothing.
  ASSERT_NE(child.Flags() & EntityFlags::kDirty, 0u);
  Run("UpdateB");
  EXPECT_EQ(physics.refreshes, 1) << "the body is brought up to date first";
  EXPECT_EQ(child.Flags() & EntityFlags::kDirty, 0u) << "then the tree is updated";
  EXPECT_EQ(parent.Flags() & EntityFlags::kDirty, 0u) << "from its root";
}

TEST_F(WorldNativesTest, QueriesFillNoMoreThanTheMaximumOrTheArrayHolds) {
  InstallWorld();
  Compile(kScript);
  // Five entities are more than the array of three can take, so the array size and not the number
  // of candidates is the limit in the rows with a maximum of 32.
  for (int n = 0; n < 5; ++n) world_.AddActive(NewEntity());
  // The expected count is the smallest of the script's maximum, the three array cells and the five
  // entities: 0 gives 0, 2 gives 2 and 32 gives 3. Both query natives must obey the same limit.
  const struct {
    const char* function;
    int32_t maximum;
    int32_t found;
  } cases[] = {{"SphereAll", 0, 0},  {"SphereAll", 2, 2},  {"SphereAll", 32, 3},
               {"VisibleAll", 0, 0}, {"VisibleAll", 2, 2}, {"VisibleAll", 32, 3}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.function) + " with a maximum of " + std::to_string(row.maximum));
    auto* const cells = static_cast<WeakPtrTracker**>(Global("g_few").value.p);
    // Empties the cells first, so an entity left by the previous row cannot pass for a result of
    // this one.
    for (int n = 0; n < 3; ++n) StoreInstance(Global("g_few"), &cells[n], nullptr);
    Global("g_i").value.i = row.maximum;
    EXPECT_EQ(RunInt(row.function), row.found);
    for (int n = 0; n < 3; ++n) {
      const Instance* const held = LoadInstance(Global("g_few"), &cells[n]);
      // Cells below the count must hold the active entities in list order, and the cells after it
      // must still be null.
      EXPECT_EQ(held, n < row.found ? world_.ActiveList()[static_cast<size_t>(n)] : nullptr) << n;
    }
  }
  // The last row asked for 32, so 3 shows that the limit is applied before the world is called and
  // not by trimming its answer.
  EXPECT_EQ(world_.lastMax, 3) << "the world is asked for what the array holds, not 32";
  EXPECT_EQ(world_.lastAngle, 90.0f) << "the world takes the full cone angle in degrees";
}

TEST_F(WorldNativesTest, TracesWriteTheirResultsBackAndTheFilterFunctionPicksTheHit) {
  InstallWorld();
  Compile(kScript);
  Entity& first = NewEntity();
  Entity& second = NewEntity();
  SetGlobal("g_a", &first);
  // Both entities are offered to the filter, g_a first. SkipFirst answers 0 for g_a and 1 for
  // anything else, so the trace has to go on to the second candidate.
  world_.candidates = {&first, &second};

  EXPECT_EQ(RunFloat("TraceFiltered"), 0.25f);
  EXPECT_EQ(Global("g_filterCalls").value.i, 2) << "the filter saw both candidates";
  EXPECT_EQ(GlobalInstance("g_hit"), &second) << "the filter refused the first";
  // The 7 that the script passes as last argument before this point arrives unchanged as the layer
  // mask.
  EXPECT_EQ(world_.lastTrace.layerMask, 7u);
  EXPECT_EQ(world_.lastTrace.maxs[2], 1.0f);
  const auto* const end = static_cast<const float*>(Global("g_end").value.p);
  // The script set the end to "0 0 10" before the trace, so (1, 2, 3) shows that the hit point was
  // written back over the argument.
  EXPECT_EQ((Vector3{end[0], end[1], end[2]}), (Vector3{1, 2, 3}));
  const auto* const plane = static_cast<const float*>(Global("g_plane").value.p);
  // The fourth of four floats is checked, so the whole plane was written and not just its first
  // three numbers.
  EXPECT_EQ(plane[3], 4.0f);
  EXPECT_EQ(Global("g_surface").value.i, 9);

  // With only the ignored entity as candidate the fake still answers 0.25, so ignoring is checked
  // by what the native passed on to the world and not by the fraction.
  world_.candidates = {&first};
  EXPECT_EQ(RunFloat("Trace"), 0.25f);
  EXPECT_EQ(world_.lastTrace.ignore, &first);
  EXPECT_EQ(world_.lastTrace.flags, 64u | 16u) << "world and entities";
  EXPECT_EQ(world_.lastTrace.maxs[2], 0.0f) << "a line has no box";
}

TEST_F(WorldNativesTest, ShapesAreMadeByTypeAndADestroyedShapeIsRefused) {
  InstallWorld();
  Compile(kScript);
  constexpr int32_t kOnce = 32;
  // All rows use the corners (0,0,0) and (4,2,6). For type 9 the radius is half the diagonal: 16 +
  // 4 + 36 = 56, so 0.5 * sqrt(56), about 3.74. For type 10 the x extent of 4 gives radius 2
  // around the centre (2,1,3), so y runs from -1 to 3 while z keeps its 0 to 6.
  const struct {
    int32_t type;
    ShapeKind kind;
    size_t points;
    Vector3 minimum, maximum;
  } cases[] = {{1, ShapeKind::kSolidBox, 36, {0, 0, 0}, {4, 2, 6}},
               {2, ShapeKind::kLineStrip, 2, {0, 0, 0}, {4, 2, 6}},
               // The midpoint is the sphere's transform, its bounds about the origin.
               {9, ShapeKind::kMesh, 0, Vector3{-1, -1, -1} * (0.5f * std::sqrt(56.0f)),
                Vector3{1, 1, 1} * (0.5f * std::sqrt(56.0f))},
               // Half the x extent the radius, half the z extent the half length.
               {10, ShapeKind::kMesh, 0, {0, -1, 0}, {4, 3, 6}},
               {11, ShapeKind::kTriangleList, 24, {0, 0, 0}, {4, 2, 6}},
               {12, ShapeKind::kTriangleList, 18, {0, 0, 0}, {4, 2, 6}}};
  for (const auto& row : cases) {
    Global("g_type").value.i = row.type;
    Global("g_flags").value.i = 0;
    auto* const shape = static_cast<Shape*>(Run("MakeShape").value.p);
    ASSERT_NE(shape, nullptr) << row.type;
    EXPECT_EQ(shape->Kind(), row.kind) << row.type;
    EXPECT_EQ(shape->Points().size(), row.points) << row.type;
    EXPECT_EQ(shape->Minimum(), row.minimum) << row.type;
    EXPECT_EQ(shape->Maximum(), row.maximum) << row.type;
    EXPECT_EQ(shape->FillColor(), 0xFF00FF00u) << row.type;
    // The collection tracks this shape but adds no count of its own to it; the single reference
    // belongs to the script that called Create.
    EXPECT_EQ(shape->RefCount(), 1) << "the script's reference";
    EXPECT_EQ(shape->GetClass(), module_->FindClass("Shape", true));
    EXPECT_TRUE(shapes_.Holds(shape));
  }
  Global("g_type").value.i = 9;
  auto* const sphere = static_cast<Shape*>(Run("MakeShape").value.p);
  // The midpoint of (0,0,0) and (4,2,6). The sphere's bounds are local, so its place in the world
  // comes from this transform alone.
  EXPECT_EQ(sphere->Transform().position, (Vector3{2, 1, 3}));

  Global("g_type").value.i = 1;
  Global("g_flags").value.i = kOnce;
  auto* const once = static_cast<Shape*>(Run("MakeShape").value.p);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->RefCount(), 1) << "only the collection's: the script holds none";
  // The shapes made earlier without the flag are still alive, so the test compares against this
  // count and expects the flush to take away exactly one.
  const int32_t live = shapes_.Count();
  shapes_.FlushShapes(kShapeFlushMask);
  EXPECT_EQ(shapes_.Count(), live - 1) << "gone with the frame";
  // After the flush the pointer serves only as an address to look up and must not be dereferenced.
  EXPECT_FALSE(shapes_.Holds(once));

  Global("g_type").value.i = 3;
  EXPECT_EQ(Run("MakeShape").value.p, nullptr) << "no such shape type";

  // The script claims 100 points for an array of three. The native must take the smaller number,
  // or it would read past the array.
  Global("g_i").value.i = 100;
  auto* const lines = static_cast<Shape*>(Run("MakeLines").value.p);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Points().size(), 3u) << "three points: what the array holds";

  // Shape globals hold a plain pointer, unlike entity globals, so the value is stored directly.
  // The global keeps this address after the shape is destroyed, which is what the repeated calls
  // further down depend on.
  Global("g_shape").value.p = lines;
  Global("g_i").value.i = 0x123;
  Run("Recolor");
  EXPECT_EQ(lines->FillColor(), 0x123u);
  const int32_t before = shapes_.Count();
  Run("Drop");
  EXPECT_EQ(shapes_.Count(), before - 1) << "destroyed";
  // The shape is gone: the natives must refuse it without reading it,
  // which the address sanitizer would report.
  Run("Recolor");
  Run("Drop");
  // The count is unchanged, and since Run accepts no error text, refusing a destroyed shape is
  // silent for the script.
  EXPECT_EQ(shapes_.Count(), before - 1);
}

TEST_F(WorldNativesTest, ReleasingAnObjectTwiceReportsTheSecondWithoutReadingIt) {
  InstallWorld();
  Compile(kScript);
  Write("objects/crate.xob", "XOB6");
  Write("sounds/bang.wav", "RIFF");
  EXPECT_EQ(Run("FetchSound").value.p, nullptr) << "no loader makes a sound";

  void* const object = Run("Fetch").value.p;
  ASSERT_NE(object, nullptr);
  // The count is one although two files were requested, so the failed sound request left nothing
  // behind in the manager.
  EXPECT_EQ(resources_.manager.GetObjectCount(), 1u);
  Global("g_object").value.p = object;
  EXPECT_EQ(RunError("Release"), "");
  EXPECT_FALSE(resources_.manager.IsManaged(object))
      << "released to be unloaded, the last reference destroyed it";
  // g_object still holds the old address. The native has to find out from the manager's records
  // that it is no longer live, because the memory behind it is gone.
  EXPECT_EQ(RunError("Release"), "Object is already released");

  void* const kept = Run("Fetch").value.p;
  // Adds a reference held by the test. Releasing the script's own then succeeds but does not bring
  // the count to zero, so the object stays managed until the test gives its reference back at the
  // end.
  static_cast<ResourceObject*>(kept)->AddRef();
  Global("g_object").value.p = kept;
  EXPECT_EQ(RunError("Release"), "");
  EXPECT_TRUE(resources_.manager.IsManaged(kept)) << "still held";
  static_cast<ResourceObject*>(kept)->Release();
}

TEST_F(WorldNativesTest, ParticleNativesNeedARunningEffectAndNamesStayInsideTheArray) {
  InstallWorld();
  Compile(kScript);
  Entity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  test::FakeVisual& visual = test::ShowFakeVisual(entity);
  EXPECT_EQ(RunInt("WriteParticle"), 0) << "a visual object that is no particle effect";

  test::FakeParticles particles;
  particles.names = {"smoke", "sparks", "embers", "ash"};
  // This pointer is what turns the plain visual object into a running effect for the particle
  // natives; the same WriteParticle call answered 0 before it was set.
  visual.particles = &particles;
  EXPECT_EQ(RunInt("WriteParticle"), 1);
  // Runs after WriteParticle, so the 2.5 read into g_f is the value the script stored a moment
  // earlier.
  EXPECT_EQ(RunInt("ReadParticle"), 1);
  EXPECT_EQ(Global("g_f").value.f, 2.5f);
  // Four emitters exist but g_names has room for two. The count is the full number, while just the
  // first two names are written, so a script must not use the answer as the number of filled
  // cells.
  EXPECT_EQ(RunInt("Emitters"), 4) << "every emitter is counted";
  const auto* const names = static_cast<const char* const*>(Global("g_names").value.p);
  EXPECT_STREQ(names[0], "smoke");
  EXPECT_STREQ(names[1], "sparks");
}

TEST_F(WorldNativesTest, LightsAreMadeOnTheLandscapeAndARemovedLightIsRefused) {
  InstallWorld();
  Compile(kScript);
  Entity& owner = NewEntity();
  SetGlobal("g_a", &owner);
  Matrix4 placed;
  // Turns the owner so that its direction differs from the identity's. A spot light that ignored
  // the owner's orientation would then point the wrong way.
  placed.orientation.SetRotationX(0.5f);
  placed.position = {1, 2, 3};
  owner.SetTransform(placed);
  constexpr int32_t kPoint = 2;
  constexpr int32_t kSpot = 3;
  constexpr int32_t kDynamic = 134217728;

  Global("g_type").value.i = kSpot;
  Global("g_flags").value.i = 0;
  auto* const spot = static_cast<test::FakeLight*>(Run("Light").value.p);
  ASSERT_NE(spot, nullptr);
  // Without kDynamic in the flags the light is a static one. It is placed at the owner's position,
  // and being a spot it also takes the owner's direction.
  EXPECT_FALSE(spot->dynamic);
  EXPECT_EQ(spot->origin, (Vector3{1, 2, 3}));
  EXPECT_TRUE(spot->spot);
  EXPECT_EQ(spot->direction, placed.orientation.Direction());
  // The script gives three colour components, "0.5 0.25 1"; the fourth is filled in as 1.
  EXPECT_EQ(spot->color[3], 1.0f);

  Global("g_type").value.i = kPoint;
  Global("g_flags").value.i = kDynamic;
  auto* const dynamic = static_cast<test::FakeLight*>(Run("Light").value.p);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_TRUE(dynamic->dynamic);
  EXPECT_EQ(dynamic->owner, &owner);

  // The global is an untyped pointer, so the cast fixes which base address is stored: the natives
  // read it back as a Light and not as the fake.
  Global("g_light").value.p = static_cast<Light*>(spot);
  EXPECT_EQ(RunInt("RecolorLight"), 1);
  // SetLightEx takes components up to 255, while the light receives fractions: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(spot->color[1], 0.2f);
  EXPECT_EQ(spot->radius, 3.0f);
  EXPECT_EQ(RunInt("Cone"), 1);
  EXPECT_EQ(spot->cone, 30.0f) << "half the angle";
  EXPECT_EQ(RunInt("Unlight"), 1);
  // g_light still holds the removed light's address. Each call has to ask the world whether it
  // owns the light first, and answers 0 when it does not.
  EXPECT_EQ(RunInt("RecolorLight"), 0) << "the world no longer owns it";
  EXPECT_EQ(RunInt("Unlight"), 0);
}

TEST_F(WorldNativesTest, AWorldArgumentSelectsTheLandscape) {
  InstallWorld();
  Compile(kScript);
  Entity& first = NewEntity();
  Entity& gate = NewEntity();
  world_.AddActive(first);
  world_.AddActive(gate, "gate");
  // The test does not rely on the order in which the fake keeps its active entities, so it looks
  // up where the gate ended up.
  const int32_t gateIndex = world_.ActiveList()[1] == &gate ? 1 : 0;
  // Any non-null world value stands for the landscape.
  int stand = 0;
  Global("g_world").value.p = &stand;
  EXPECT_EQ(RunInt("Active"), 2);
  Global("g_i").value.i = gateIndex;
  const Variable& second = Run("ActiveAt");
  EXPECT_EQ(LoadInstance(second, &second.value.p), &gate);
  // Two entities are active, so 2 is the first index out of range. The native answers null and
  // raises no error, as the plain Run requires.
  Global("g_i").value.i = 2;
  const Variable& past = Run("ActiveAt");
  EXPECT_EQ(LoadInstance(past, &past.value.p), nullptr) << "an index past the count";
  const Variable& named = Run("Named");
  EXPECT_EQ(LoadInstance(named, &named.value.p), &gate);

  Global("g_world").value.p = nullptr;
  EXPECT_EQ(RunInt("Active"), 0) << "a null world";
}

TEST_F(WorldNativesTest, CanAddToLandMarkDecalAnswersByDistanceStateEntityAndMaterial) {
  InstallWorld();
  Compile(kScript);
  materials_.Add("decals/track.emat");
  materials_.Add("decals/other.emat");
  Entity& wheel = NewEntity();
  Entity& other = NewEntity();
  // A projected decal needs a visual object to be laid on; without this call the Projected decal
  // below would come back null.
  test::ShowFakeVisual(wheel);
  SetGlobal("g_a", &wheel);
  SetLandMarkParams({0, 4.0f, 1.0f});

  Decal* const mark = static_cast<Decal*>(Run("Mark").value.p);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(materials_.lastFlags, MaterialManager::kDecalClassFlag);
  Decal* const projected = static_cast<Decal*>(Run("Projected").value.p);
  ASSERT_NE(projected, nullptr);

  // The answers are 0 when the point may be added, 1 for a different entity or material, 2 for a
  // point too far from the last one, and -1 when the decal is no landmark or the material does not
  // load. The mark starts at the origin, so the x value is the distance: 2 is accepted and 3 is
  // not.
  const struct {
    const char* what;
    Decal* decal;
    Entity* entity;
    const char* material;
    float point[3];
    int32_t answer;
  } cases[] = {
      {"a point within reach", mark, &wheel, "decals/track.emat", {2, 0, 0}, 0},
      {"beyond 1.9 times the segment", mark, &wheel, "decals/track.emat", {3, 0, 0}, 2},
      {"another entity", mark, &other, "decals/track.emat", {1, 0, 0}, 1},
      {"another material", mark, &wheel, "decals/other.emat", {1, 0, 0}, 1},
      {"a material that does not load", mark, &wheel, "decals/none.emat", {1, 0, 0}, -1},
      {"not a landmark", projected, &wheel, "decals/track.emat", {1, 0, 0}, -1},
  };
  for (const auto& row : cases) {
    Global("g_decal").value.p = row.decal;
    SetGlobal("g_a", row.entity);
    ScriptStringSet(&Global("g_text").value.text, row.material);
    SetVector("g_v", {row.point[0], row.point[1], row.point[2]});
    EXPECT_EQ(RunInt("CanAdd"), row.answer) << row.what;
  }

  Global("g_decal").value.p = mark;
  SetGlobal("g_a", &wheel);
  ScriptStringSet(&Global("g_text").value.text, "decals/track.emat");
  SetVector("g_v", {1, 0, 0});
  Run("Finalize");
  // Entity, material and distance all fit here, so the answer of 1 comes from the finalized state
  // alone.
  EXPECT_EQ(RunInt("CanAdd"), 1) << "a finalized landmark takes no more points";
  // CanAdd loads the named material in order to compare it, so a path that returned early without
  // releasing it would leave these two counts unequal.
  EXPECT_EQ(materials_.loaded, materials_.released) << "every material load was given back";

  Global("g_decal").value.p = projected;
  // A projected decal has no track, and (-65535, -65535, -65535) is the value that stands for
  // having no last point.
  EXPECT_EQ(RunVector("LastPoint"), (Vector3{-65535, -65535, -65535}));
}

TEST_F(WorldNativesTest, DecalNativesActOnTheDecalsOfTheCurrentWorld) {
  InstallWorld();
  Compile(kScript);
  materials_.Add("decals/track.emat");
  // Declared ahead of the world, so C++ destroys it after that world.
  const DecalManager decals;
  test::TestWorld real;
  // Replaces the fake as current world, so the decals are created, owned and released by real
  // world code in this test.
  SetCurrentWorld(&real);
  test::PlacedEntity& wheel = NewEntity();
  wheel.SetWorldOrigin({1, 2, 3});
  SetGlobal("g_a", &wheel);

  Decal* const mark = static_cast<Decal*>(Run("Mark").value.p);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(real.OwnsDecal(mark));
  Global("g_decal").value.p = mark;
  // The script passes "0 0 0" as the point, yet the entity's position comes back: the point is
  // given in the entity's space and turned into a world position.
  EXPECT_EQ(RunVector("LastPoint"), (Vector3{1, 2, 3})) << "the track starts at its entity";
  EXPECT_EQ(Run("Projected").value.p, nullptr) << "the entity shows nothing to lay a decal on";

  // The server adds no points, so a finalized track has none and goes.
  Run("Finalize");
  EXPECT_FALSE(real.OwnsDecal(mark));
  // g_decal keeps the address of the released decal. The remaining calls must recognise it as
  // unknown to the world, and each has its own refusal: the no-point vector, -1, and for the
  // second Finalize nothing at all.
  EXPECT_EQ(RunVector("LastPoint"), (Vector3{-65535, -65535, -65535}))
      << "the handle of a released landmark is refused";
  ScriptStringSet(&Global("g_text").value.text, "decals/track.emat");
  EXPECT_EQ(RunInt("CanAdd"), -1);
  Run("Finalize");
  // real is a local and ends with this test, so the engine's globals must stop referring to it
  // first. The fixture's destructor forgets only world_.
  SetCurrentWorld(&world_);
  ForgetWorld(&real);
}

TEST_F(WorldNativesTest, MaterialParametersTakeOnlyValuesOfTheirKind) {
  InstallWorld();
  Compile(kScript);
  auto* const four = static_cast<float*>(Global("g_four").value.p);
  // Gives 0.5, 1, 1.5 and 2. The components all differ, so a dropped or swapped one would show.
  for (int n = 0; n < 4; ++n) four[n] = 0.5f * static_cast<float>(n + 1);

  // Rows 1 Roughness (float), 2 Tint (vector), 3 Emissive (colour), 4 Layers (int).
  const struct {
    const char* function;
    const char* name;
    int32_t row;  // -1: nothing set
    std::vector<float> value;
  } cases[] = {
      {"SetFloat", "Roughness", 1, {0.75f}},
      {"SetInt", "Roughness", -1, {}},
      {"SetFour", "Tint", 2, {0.5f, 1.0f, 1.5f, 2.0f}},
      {"SetThree", "Tint", -1, {}},
      {"SetFour", "Emissive", 3, {0.5f, 1.0f, 1.5f, 1.0f}},
      {"SetInt", "Layers", 4, {3.0f}},
      {"SetFloat", "Layers", -1, {}},
      {"SetFloat", "Missing", -1, {}},
  };
  for (const auto& row : cases) {
    // A new material per row starts with no parameter set, which the null checks below depend on.
    Material* const material = materials_.Add("m");
    Global("g_material").value.p = material;
    ScriptStringSet(&Global("g_text").value.text, row.name);
    EXPECT_EQ(RunInt(row.function), row.row >= 0 ? 1 : 0) << row.function << " " << row.name;
    for (uint32_t i = 0; i < material->ParamCount(); ++i) {
      if (static_cast<int32_t>(i) != row.row) {
        // A null value means that the parameter was never set. Checking all other rows shows that
        // a refused or accepted call touched no neighbour.
        EXPECT_EQ(material->Value(i), nullptr) << row.function << " " << row.name << " row " << i;
        continue;
      }
      ASSERT_NE(material->Value(i), nullptr) << row.name;
      std::vector<float> got;
      if (row.value.size() == 1) {
        // Row 4 is the int parameter and must be read with the int getter; the result is converted
        // only so that all rows can be compared as floats.
        got.push_back(i == 4 ? static_cast<float>(material->GetParamInt(i, 0))
                             : material->GetParamFloat(i, 0));
      } else {
        float v[4];
        material->GetParamVector(v, i);
        got.assign(v, v + 4);
      }
      EXPECT_EQ(got, row.value) << row.name;
    }
  }
  Material* const reset = materials_.Add("m");
  Global("g_material").value.p = reset;
  // Writes a value that differs from the default first, so the 1, 2, 3, 4 read afterwards can only
  // come from the reset.
  reset->SetParamVector(2, {9, 9, 9, 9});
  ScriptStringSet(&Global("g_text").value.text, "Tint");
  Run("Reset");
  float tint[4];
  reset->GetParamVector(tint, 2);
  EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{1, 2, 3, 4}))
      << "the class default";

  Global("g_material").value.p = nullptr;
  EXPECT_EQ(RunInt("SetFloat"), 0) << "a null material";
}

TEST_F(WorldNativesTest, AWorldOrResourceAScriptHandsBackIsUsedOnlyWhenItIsLive) {
  InstallWorld();
  Compile(kScript);
  int stranger = 0;
  Global("g_world").value.p = &stranger;
  // SetCurrentWorld answers the world that was current before the call. Here the argument is
  // refused, so that world also stays current.
  EXPECT_EQ(Run("MakeCurrent").value.p, static_cast<BaseWorld*>(&world_));
  EXPECT_EQ(CurrentWorld(), &world_) << "a value that is no known world is refused";
  test::FakeWorld second;
  // Makes a second world current, so that handing back world_ is a real change. world_ is accepted
  // because InstallWorld made it current earlier, which is how the engine comes to know a world.
  SetCurrentWorld(&second);
  Global("g_world").value.p = static_cast<BaseWorld*>(&world_);
  EXPECT_EQ(Run("MakeCurrent").value.p, static_cast<BaseWorld*>(&second));
  EXPECT_EQ(CurrentWorld(), &world_) << "a world the engine made current comes back";
  // second is a local, so the engine has to forget it before the test ends.
  ForgetWorld(&second);

  Entity& entity = NewEntity();
  SetGlobal("g_a", &entity);
  Write("objects/crate.xob", "XOB6");
  void* const crate = Run("Fetch").value.p;
  // The address of a local int stands for a value that was never a resource. The native must check
  // it against the live ones before using it, and the entity goes on showing nothing.
  Global("g_object").value.p = &stranger;
  EXPECT_EQ(Run("Show").value.p, nullptr) << "not a live resource";
  EXPECT_EQ(entity.GetVisualObject(), nullptr);
  Global("g_object").value.p = crate;
  void* const shown = Run("Show").value.p;
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(shown, entity.GetVisualObject()) << "the entity shows the resource's new object";
  EXPECT_EQ(static_cast<test::FakeResource*>(static_cast<ResourceObject*>(crate))->shown, 1);
  // Gives back the reference that Fetch handed to the script, since the script never released it.
  static_cast<ResourceObject*>(crate)->Release();
}

// Two script entities with box bodies in the engine's own physics meet;
// CONTACT reaches their script EOnContact with the contact record.
class ContactEventsTest : public WorldNativesTest {
 protected:
  // manager_ is declared before physics_, so it exists when the world is created here and is
  // destroyed after it. Gravity is off so that the two bodies do not fall, and the owner and
  // world_.physics link the physics world and the fake in both directions.
  ContactEventsTest() : physics_(manager_.CreateWorld("")) {
    physics_->SetGravity(Vector3(0, 0, 0));
    physics_->SetOwner(&world_);
    world_.physics = physics_.get();
  }
  // Runs before physics_ is destroyed and before the base destructor deletes the entities. The
  // controllers must be dropped here, while the physics world they belong to still exists. If
  // Build stopped early, module_ or the bumpers may still be null.
  ~ContactEventsTest() override {
    if (module_ != nullptr) Run("Done");
    for (Entity* bumper : {left_, right_})
      if (bumper != nullptr) bumper->SetPhysicsController(nullptr);
    // The fake belongs to the base fixture and outlives physics_, so it must not keep the pointer.
    world_.physics = nullptr;
  }

  // Compiles the corpus program and builds the two bodies side by side.
  void Build() {
    InstallWorld();
    Compile(WorldSourceFile("tests/src/script/corpus/run/engine/physics_contact.c"));
    left_ = &NewEntity("Bumper");
    right_ = &NewEntity("Bumper");
    // The centres are 0.52 + 0.52 = 1.04 apart along x. The entities are placed before the
    // script's Build runs, so that the bodies it creates start from these positions.
    for (auto [bumper, x] : {std::pair{left_, -0.52f}, std::pair{right_, 0.52f}}) {
      Matrix4 at = kIdentityMatrix4;
      at.position = Vector3(x, 0, 0);
      bumper->SetWorldTransform(at);
    }
    SetGlobal("g_Left", left_);
    SetGlobal("g_Right", right_);
    ASSERT_EQ(RunInt("Build"), 0) << "the number of the first failing check in physics_contact.c";
    // Confirms that both bodies are dynamic members of this physics world; otherwise the steps
    // would never bring a contact and the tests would fail much later.
    ASSERT_EQ(physics_->GetNumDynamicBodies(), 2);
  }
  // Reads the first integer of the script variable m_Heard straight from the instance, without
  // running script, so it can be polled between steps.
  int32_t Heard(Entity& bumper) {
    return static_cast<const int32_t*>(static_cast<Instance&>(bumper).FindVarPtr("m_Heard"))[0];
  }
  // Frames until the left bumper heard of the contact, at most ten.
  void AdvanceUntilHeard() {
    // Ten steps of 1/30 second cover a third of a second. The loop stops at the first step after
    // which the left bumper has heard; if that never happens it ends quietly, so callers check
    // Heard themselves.
    for (int frame = 0; frame < 10 && Heard(*left_) == 0; ++frame) physics_->Advance(1.0f / 30.0f);
  }

  BulletManager manager_;
  std::unique_ptr<PhysicsWorld> physics_;
  test::PlacedEntity* left_ = nullptr;
  test::PlacedEntity* right_ = nullptr;
};

TEST_F(ContactEventsTest, BothSidesReadTheContactTheyAreHanded) {
  Build();
  AdvanceUntilHeard();
  EXPECT_GT(Heard(*left_), 0);
  EXPECT_EQ(RunInt("LeftHeard"), 0) << "the number of the first failing check in physics_contact.c";
  EXPECT_EQ(RunInt("RightHeard"), 0) << "the number of the first failing check in physics_contact.c";
  EXPECT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
}

TEST_F(ContactEventsTest, ABodyDestroyedInsideItsContactGoesAfterTheStep) {
  Build();
  // Must run before the first step, since it tells the left bumper to destroy its body from inside
  // its contact handler.
  Run("LeftDestroysOnContact");
  AdvanceUntilHeard();
  ASSERT_GT(Heard(*left_), 0);
  // The request is made in the middle of a step, while the engine is still working through the
  // contact. The removal waits until the step is over, so the right bumper still receives its
  // event for the same contact.
  EXPECT_EQ(left_->GetPhysicsController(), nullptr) << "the body went once the step was over";
  EXPECT_NE(right_->GetPhysicsController(), nullptr);
  EXPECT_EQ(physics_->GetNumDynamicBodies(), 1);
  EXPECT_EQ(RunInt("RightHeard"), 0) << "the other side heard the contact as well";
  // Later steps go on without the destroyed body.
  physics_->Advance(1.0f / 30.0f);
  EXPECT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
}

}  // namespace
}  // namespace zrn
