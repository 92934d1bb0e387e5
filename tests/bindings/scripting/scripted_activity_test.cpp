// Scripted entity activities: "OnSimulate" decides whether the activity
// runs on, a class without it finishes at once, the scripts' last release
// destroys the activity and clears the links to it; and the preview
// widgets' model orientation.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "config/param_archive.h"
#include "core/links/llink.h"
#include "entities/entity_activity.h"
#include "bindings/scripting/scripted_activity.h"
#include "bindings/scripting/small_class_natives.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Walking answers true for its first two steps and false at the third, adding each dt to
// g_Simulated; Idle has no OnSimulate. ForgetActivity and DeleteActivity are not interchangeable:
// the first just clears the global and suits an activity that its last Release has destroyed, the
// second destroys one that is still alive.
constexpr const char* kActivityClasses =
    "class EntityScriptedActivity\n"
    "{\n"
    "\tproto native int AddRef();\n"
    "\tproto native int Release();\n"
    "}\n"
    "float g_Simulated;\n"
    "class Walking extends EntityScriptedActivity\n"
    "{\n"
    "\tint m_Steps;\n"
    "\tbool OnSimulate(float dt)\n"
    "\t{\n"
    "\t\tm_Steps = m_Steps + 1;\n"
    "\t\tg_Simulated = g_Simulated + dt;\n"
    "\t\treturn m_Steps < 3;\n"
    "\t}\n"
    "}\n"
    "class Idle extends EntityScriptedActivity {}\n"
    "EntityScriptedActivity g_Activity;\n"
    "void MakeWalking() { g_Activity = new Walking(); }\n"
    "void MakeIdle() { g_Activity = new Idle(); }\n"
    "int AddRefActivity() { return g_Activity.AddRef(); }\n"
    "int ReleaseActivity() { return g_Activity.Release(); }\n"
    "void ForgetActivity() { g_Activity = NULL; }\n"
    "void DeleteActivity() { delete g_Activity; }\n";

class ScriptedActivities : public GameScriptsTest {
 protected:
  // Called from the test body and not from a constructor because the script text differs between
  // tests: more is appended to the game module. A failed ASSERT in here leaves Load but not the
  // test that called it.
  void Load(const char* more = "") {
    WriteSources(kCoreSource, kGameLibSource, std::string(kGameSource) + kActivityClasses + more,
                 kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  static zrn::Variable* Call(const char* function) {
    return GetGameScriptModule()->CallFunction(function);
  }
  // Goes through zrn::Instance first, because the variable holds an untyped pointer and
  // dynamic_cast needs a polymorphic type to start from. An empty global gives null, and so does
  // an instance of another kind.
  EntityScriptedActivity* Activity() const {
    const zrn::Variable* const variable = GameGlobal("g_Activity");
    return variable != nullptr
               ? dynamic_cast<EntityScriptedActivity*>(static_cast<zrn::Instance*>(variable->value.p))
               : nullptr;
  }
};

TEST_F(ScriptedActivities, OnSimulateRunsTheActivityUntilItAnswersFalse) {
  Load();
  Call("MakeWalking");
  // This raw pointer is good until DeleteActivity below destroys the object.
  EntityScriptedActivity* const walking = Activity();
  ASSERT_NE(walking, nullptr) << PrintToString(Errors());
  EXPECT_STREQ(walking->ClassTypeInfo().Name(), "Scripted");
  EXPECT_TRUE(walking->Simulate(0.25f));
  EXPECT_TRUE(walking->Simulate(0.25f));
  // m_Steps is 1, 2 and now 3, and 3 < 3 is false. The step that ends the activity still adds its
  // time, which is why the sum below is 3 * 0.25 = 0.75.
  EXPECT_FALSE(walking->Simulate(0.25f));
  const zrn::Variable* const simulated = GameGlobal("g_Simulated");
  ASSERT_NE(simulated, nullptr);
  EXPECT_FLOAT_EQ(simulated->value.f, 0.75f) << "each step hands the script its time step";
  Call("DeleteActivity");

  Call("MakeIdle");
  ASSERT_NE(Activity(), nullptr);
  EXPECT_FALSE(Activity()->Simulate(0.25f))
      << "a class without OnSimulate finishes at its first step";
  // The method is looked up on the activity's own class, not cached from
  // the one before.
  Call("DeleteActivity");
  Call("MakeWalking");
  // A new Walking starts with m_Steps at 0, so its first step answers true although the Idle
  // before it had just finished at once.
  EXPECT_TRUE(Activity()->Simulate(0.1f));
  Call("DeleteActivity");
}

TEST_F(ScriptedActivities, ASaveNamesTheActivityScriptedAndNoLoadCanMakeItAgain) {
  Load();
  Call("MakeWalking");
  EntityScriptedActivity* const walking = Activity();
  ASSERT_NE(walking, nullptr);
  ParamArchiveSave archive(1);
  ParamArchive item;
  ASSERT_TRUE(archive.OpenSubclass("Item0", item));
  // The activity writes itself into the subclass opened above, and the lines below read the type
  // entry back from that same subclass.
  ASSERT_EQ(static_cast<EntityActivity*>(walking)->Serialize(item), LSOK);
  const std::unique_ptr<ClassEntry> type = item.GetCurrentClass()->FindEntry(kActivityTypeKey);
  ASSERT_NE(type, nullptr);
  // Held in a local so that the pointers from CStr() stay valid for both checks.
  const RString written = type->GetValueString();
  EXPECT_STREQ(written.CStr(), "Scripted");
  // What was written is the C++ type's name, not the script class "Walking", and the registry
  // makes nothing from it.
  EXPECT_EQ(ActivityClasses().Create(written.CStr()), nullptr);
  Call("DeleteActivity");
}

TEST_F(ScriptedActivities, TheLastReleaseDestroysTheActivityAndClearsItsLinks) {
  Load();
  // The fixture's engine scripts declare natives the engine lacks.
  const size_t loadErrors = Errors().size();
  Call("MakeWalking");
  EntityScriptedActivity* const walking = Activity();
  ASSERT_NE(walking, nullptr);
  const LLink<EntityActivity> link(walking);
  ASSERT_FALSE(link.IsNull());
  // The first AddRef answers 1, so a newly made activity has a count of 0 and has to be given a
  // reference before it can be released.
  EXPECT_EQ(Call("AddRefActivity")->value.i, 1);
  EXPECT_EQ(Call("AddRefActivity")->value.i, 2);
  EXPECT_EQ(Call("ReleaseActivity")->value.i, 1);
  EXPECT_FALSE(link.IsNull()) << "a counted reference is left";
  EXPECT_EQ(Call("ReleaseActivity")->value.i, 0);
  EXPECT_TRUE(link.IsNull()) << "released at count 1: destroyed";
  // The object is already gone, so the global is cleared and not deleted.
  Call("ForgetActivity");

  // The entity that runs the activity holds the same count: the scripts'
  // last release leaves it alive until the entity lets it go.
  Call("MakeWalking");
  EntityScriptedActivity* const owned = Activity();
  const LLink<EntityActivity> ownedLink(owned);
  EXPECT_EQ(Call("AddRefActivity")->value.i, 1);
  {
    // held raises the count from 1 to 2, so the release below answers 1 and the activity lives on.
    // When the block ends held gives up the last reference, and that destroys the activity and
    // empties ownedLink.
    const Ref<EntityActivity> held(owned);
    EXPECT_EQ(Call("ReleaseActivity")->value.i, 1);
    EXPECT_FALSE(ownedLink.IsNull());
  }
  EXPECT_TRUE(ownedLink.IsNull());
  Call("ForgetActivity");
  EXPECT_EQ(Errors().size(), loadErrors) << PrintToString(Errors());
}

TEST_F(ScriptedActivities, TheWorldObjectKeepsTheEyeAccommodationTheScriptsSet) {
  // This test brings its own World class in the added text. Accommodate copies the value into a
  // local before it deletes the world, so the result does not depend on the deleted object.
  Load("class World\n"
       "{\n"
       "\tproto native void SetEyeAccom(float value);\n"
       "\tproto native float GetEyeAccom();\n"
       "}\n"
       "World g_World;\n"
       "float Accommodate(float value)\n"
       "{\n"
       "\tg_World = new World();\n"
       "\tg_World.SetEyeAccom(value);\n"
       "\tfloat kept = g_World.GetEyeAccom();\n"
       "\tdelete g_World;\n"
       "\treturn kept;\n"
       "}\n");
  const zrn::Variable* const kept =
      GetGameScriptModule()->CallFunction("Accommodate", {zrn::ScriptArg(0.625f)});
  ASSERT_NE(kept, nullptr);
  // 0.625 is 5/8, which a float holds exactly.
  EXPECT_FLOAT_EQ(kept->value.f, 0.625f) << PrintToString(Errors());
}

TEST(PreviewModelOrientation, TurnsAboutXThenAboutTheVerticalAxis) {
  const Matrix3 quarter = PreviewModelOrientation(Vector3{0.0f, 90.0f, 0.0f});
  const Vector3 aside = quarter * Vector3{1.0f, 0.0f, 0.0f};
  const Vector3 up = quarter * Vector3{0.0f, 1.0f, 0.0f};
  EXPECT_NEAR(aside.x, 0.0f, 1e-6f);
  EXPECT_NEAR(aside.y, 0.0f, 1e-6f);
  // The sign is left open: the test fixes the axis that x turns onto, not the direction of the
  // turn.
  EXPECT_NEAR(std::abs(aside.z), 1.0f, 1e-6f) << "a quarter turn about the vertical axis";
  EXPECT_NEAR(up.y, 1.0f, 1e-6f) << "the vertical axis stays";

  // Both: the x turn applies to what the y turn made (x then y, in that
  // order of the product).
  Matrix3 aboutX;
  aboutX.SetRotationX(30.0f * 3.1415927f / 180.0f);
  Matrix3 aboutY;
  aboutY.SetRotationY(60.0f * 3.1415927f / 180.0f);
  const Matrix3 expected = aboutX * aboutY;
  // The third angle, 45, has no part in the expected matrix, so this also shows that a turn about
  // z is ignored.
  const Matrix3 both = PreviewModelOrientation(Vector3{30.0f, 60.0f, 45.0f});
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(both.m[k], expected.m[k], 1e-5f) << k;
}

// Stands in for a preview widget by being both a script instance, which is how the natives receive
// it, and a PreviewWidgetObject, which is where they store values. The null class is enough
// because no script runs on it.
class FakePreview final : public zrn::Instance, public PreviewWidgetObject {
 public:
  FakePreview() : zrn::Instance(nullptr) {}
  void SetPreviewItem(zrn::Instance* shown) override { item = shown; }
  void SetCloseup(bool value) override { closeup = value; }
  void SetModelOrientation(const Matrix3& value) override { orientation = value; }
  void SetModelPosition(const Vector3& value) override { position = value; }
  zrn::Instance* item = nullptr;
  bool closeup = false;
  Matrix3 orientation;
  Vector3 position;
};

TEST(PreviewWidgetNatives, StoreWhatTheScriptsSetAndIgnoreOtherObjects) {
  FakePreview widget;
  float degrees[3] = {0.0f, 90.0f, 0.0f};
  // The natives get the address of each argument, and a vector argument is itself a pointer to
  // three floats. Because arguments holds the address of this variable, pointing it at another
  // array below changes what the next call sees.
  float* vector = degrees;
  void* arguments[] = {&vector};
  PreviewSetModelOrientation(&widget, arguments, nullptr);
  EXPECT_NEAR(std::abs((widget.orientation * Vector3{1.0f, 0.0f, 0.0f}).z), 1.0f, 1e-6f);
  float where[3] = {1.0f, 2.0f, 3.0f};
  vector = where;
  PreviewSetModelPosition(&widget, arguments, nullptr);
  EXPECT_EQ(widget.position.y, 2.0f);
  int32_t on = 1;
  void* flag[] = {&on};
  PreviewSetCloseup(&widget, flag, nullptr);
  EXPECT_TRUE(widget.closeup);

  zrn::Instance plain(nullptr);
  // plain is an instance but not a PreviewWidgetObject, so the natives have nowhere to store the
  // values. There is nothing to compare afterwards; the test is that both calls return normally.
  PreviewSetModelOrientation(&plain, arguments, nullptr);
  PreviewSetCloseup(&plain, flag, nullptr);
}

}  // namespace
}  // namespace game::test
