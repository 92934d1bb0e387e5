// The user-action activity: its steps by state, its archive form by step
// indices, its re-creation by class name among an entity's activities,
// and the archive form of an event that refers to an activity.

#include "entities/activity_ui_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/class_db.h"
#include "entities/entity.h"
#include "entities/entity_activity.h"
#include "objects/object_world.h"
#include "tests/entities/entity_support.h"

namespace activity_ui_action_test {

using entities_test::LoadBack;
using entities_test::SavedRoot;

// An action that counts what performed it and keeps a name in its archive.
class CountedAction final : public EntityUserAction {
 public:
  // Counts calls instead of setting a flag, so that an action performed twice by the same activity
  // is noticed.
  void Perform(Entity& performer) override {
    ++performed;
    by = &performer;
  }
  // One call serves both directions, since the archive decides whether the name is written or
  // read. The name is what later proves that a loaded activity got its own action back.
  LSError Serialize(ParamArchive& archive) override { return archive.SerializeString("name", name, 1); }
  int performed = 0;
  Entity* by = nullptr;
  RString name;
};

class PerformingServices final : public UserActionServices {
 public:
  // Returns a blank action and leaves the archive unread; the name must come from the action's own
  // Serialize afterwards.
  Ref<EntityUserAction> CreateFromArchive(ParamArchive&) override { return Ref<EntityUserAction>(new CountedAction()); }
  // With hasPerformer off, the activity finds nobody to perform the action, which is a separate
  // case from having no action.
  Entity* ActionPerformer(Entity& person) override { return hasPerformer ? &person : nullptr; }
  bool hasPerformer = true;
};

class ActivityUIActionTest : public entities_test::EntityTest {
 protected:
  // The services, the object world and the class registry are global, so the fixture fills them
  // before each test. Loading an activity by its class name depends on the registration made here.
  ActivityUIActionTest() {
    InstallUserActionServices(&services_);
    InstallObjectWorld(&objects_);
    ActivityUIAction::Register(ActivityClasses());
  }
  // Undoes the setup in reverse order. The installed pointers refer to members of this fixture,
  // which are destroyed after this body, so they must be withdrawn here or they would dangle.
  ~ActivityUIActionTest() override {
    ActivityClasses().Unregister(ActivityUIAction::kClassName);
    InstallObjectWorld(nullptr);
    InstallUserActionServices(nullptr);
  }
  // The activity shares ownership of the action. Passing kept gives the test a second reference,
  // through which it reads the counter after the activity has run.
  static Ref<ActivityUIAction> WithAction(const char* name, Ref<CountedAction>* kept = nullptr) {
    Ref<CountedAction> action(new CountedAction());
    action->name = name;
    if (kept != nullptr) *kept = action;
    return Ref<ActivityUIAction>(new ActivityUIAction(action));
  }
  // The first activity's class of the entity's saved list.
  static ParamClass* SavedItem(ParamClass& root, int32_t index) {
    // Saved activities lie under "activities" as "Item0", "Item1" and so on, in the order they
    // were added. A missing list or item gives null, which callers check before using the result.
    const ParamEntryPtr list = root.FindEntry("activities");
    if (!list) return nullptr;
    const ParamEntryPtr item = list->FindEntry(("Item" + std::to_string(index)).c_str());
    return item ? item->GetClassInterface() : nullptr;
  }
  static int32_t SavedStep(ParamClass& item, const char* name) {
    // There is no null check on this path, so the item must have a "state" class containing the
    // named step.
    return item.FindEntry("state")->FindEntry(name)->GetInt();
  }

  PerformingServices services_;
  entities_test::OneObjectWorld objects_;
};

TEST_F(ActivityUIActionTest, StateTwoPerformsOnTheNextStepAndEndsStateOneFinishes) {
  const Ref<entities_test::ProbeEntity> person = entities_test::MakeProbe();
  struct Case {
    int32_t state;
    bool performer;
    int performed;
    bool runningBefore;
  };
  // State 2 has a step waiting, and that step ends the activity whether or not a performer is
  // found; without one the count stays 0. States 1 and 5 have no step from the start, so the first
  // Simulate already returns false.
  const Case cases[] = {{2, true, 1, true}, {2, false, 0, true}, {1, true, 0, false}, {5, true, 0, false}};
  for (const Case& c : cases) {
    services_.hasPerformer = c.performer;
    Ref<CountedAction> action;
    const Ref<ActivityUIAction> activity = WithAction("open", &action);
    activity->Init(c.state);
    EXPECT_EQ(activity->State().simulation != nullptr, c.runningBefore) << c.state;
    EXPECT_FALSE(activity->Simulate(*person, 0.1f, 0)) << "one step at most, state " << c.state;
    EXPECT_EQ(action->performed, c.performed) << c.state;
    if (c.performed > 0) {
      EXPECT_EQ(action->by, person.Get());
    }
    // A further call after the end must neither restart the activity nor perform the action again.
    EXPECT_FALSE(activity->Simulate(*person, 0.1f, 0));
    EXPECT_EQ(action->performed, c.performed) << "performed once, state " << c.state;
  }
}

TEST_F(ActivityUIActionTest, TheSavedStepsAreTableIndicesAndLoadBackWithTheAction) {
  const Ref<entities_test::ProbeEntity> saved = entities_test::MakeProbe();
  // One activity still has its work ahead and the other is done, so the saved list covers both a
  // real step index and the value for no step.
  const Ref<ActivityUIAction> performing = WithAction("open");
  performing->Init(ActivityUIAction::kPerform);
  const Ref<ActivityUIAction> finished = WithAction("close");
  finished->Init(ActivityUIAction::kFinished);
  saved->AddActivity(performing);
  saved->AddActivity(finished);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  struct Case {
    int32_t index;
    int32_t simulation;
    int32_t draw;
  };
  // The performing activity saves simulation step 2 and draw step 0. The finished one saves -1 for
  // both, which means no step.
  for (const Case c : {Case{0, 2, 0}, Case{1, -1, -1}}) {
    ParamClass* const item = SavedItem(root, c.index);
    ASSERT_NE(item, nullptr) << c.index;
    EXPECT_EQ(std::string(item->FindEntry("activityType")->GetValueString().CStr()), "UIAction");
    EXPECT_EQ(SavedStep(*item, "simulation"), c.simulation) << c.index;
    EXPECT_EQ(SavedStep(*item, "draw"), c.draw) << c.index;
  }

  const Ref<entities_test::ProbeEntity> loaded = entities_test::MakeProbe();
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  ASSERT_EQ(loaded->ActivityCount(), 2);
  // The dynamic cast checks the concrete class that the registry created from the saved name; a
  // mere count of activities would not show it.
  auto* const again = dynamic_cast<ActivityUIAction*>(loaded->GetActivity(0));
  ASSERT_NE(again, nullptr) << "\"UIAction\" loads as the user-action activity";
  auto* const action = dynamic_cast<CountedAction*>(again->Action());
  ASSERT_NE(action, nullptr);
  EXPECT_STREQ(action->name.CStr(), "open");
  // It resumes where it was saved: the next step performs.
  EXPECT_FALSE(again->Simulate(*loaded, 0.1f, 0));
  EXPECT_EQ(action->performed, 1);
  auto* const done = dynamic_cast<ActivityUIAction*>(loaded->GetActivity(1));
  ASSERT_NE(done, nullptr);
  // The finished activity is restored without a step, so loading does not bring a completed action
  // back to life.
  EXPECT_EQ(done->State().simulation, nullptr);
}

TEST_F(ActivityUIActionTest, ALoadedStepIndexReadsItsTableAndOneBeyondItReadsAsNone) {
  // A row gives the two indices planted in the saved form, whether each must resolve to a step,
  // and how often the action is performed after one Simulate. In the row 3, 1 both values are the
  // first index past their table; 1000, -5 and -1 cover values far outside it and below zero.
  struct Case {
    int32_t simulation;
    int32_t draw;
    bool stepping;
    bool drawing;
    int performed;
  };
  // 0 and 1 the no-op step, 2 the perform step; past the tables none.
  const Case cases[] = {{0, 0, true, true, 0}, {1, 0, true, true, 0}, {2, 0, true, true, 1},
                        {3, 1, false, false, 0}, {1000, -5, false, false, 0}, {-1, -1, false, false, 0}};
  for (const Case& c : cases) {
    const Ref<entities_test::ProbeEntity> saved = entities_test::MakeProbe();
    const Ref<ActivityUIAction> activity = WithAction("open");
    activity->Init(ActivityUIAction::kPerform);
    saved->AddActivity(activity);
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved->Serialize(archive), LSOK);
    ParamClass& root = SavedRoot(archive);
    ParamClass* const item = SavedItem(root, 0);
    ASSERT_NE(item, nullptr);
    // The indices are overwritten in the saved tree because Init and Serialize would not produce
    // values such as 3 or 1000 themselves.
    item->FindEntry("state")->FindEntry("simulation")->SetValue(c.simulation);
    item->FindEntry("state")->FindEntry("draw")->SetValue(c.draw);

    const Ref<entities_test::ProbeEntity> loaded = entities_test::MakeProbe();
    ASSERT_EQ(LoadBack(root, *loaded), LSOK) << c.simulation;
    ASSERT_EQ(loaded->ActivityCount(), 1);
    auto* const again = static_cast<ActivityUIAction*>(loaded->GetActivity(0));
    EXPECT_EQ(again->State().simulation != nullptr, c.stepping) << c.simulation;
    EXPECT_EQ(again->State().draw != nullptr, c.drawing) << c.draw;
    // The return value does not matter here. The call is made for its effect on the counter, and
    // with no step resolved it must leave the action alone.
    again->Simulate(*loaded, 0.1f, 0);
    EXPECT_EQ(static_cast<CountedAction*>(again->Action())->performed, c.performed) << c.simulation;
  }
}

TEST_F(ActivityUIActionTest, AMissingStateEndsTheLoadWithTheMissingEntryCode) {
  const Ref<entities_test::ProbeEntity> saved = entities_test::MakeProbe();
  saved->AddActivity(WithAction("open"));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  // Only the "state" class is removed, so the activity is still recognised by its name and the
  // failure arises while its contents are read. That code must reach the caller of the entity's
  // load.
  SavedItem(root, 0)->DeleteMember("state");
  const Ref<entities_test::ProbeEntity> loaded = entities_test::MakeProbe();
  EXPECT_EQ(LoadBack(root, *loaded), LSNoEntry);
}

TEST_F(ActivityUIActionTest, ScriptedOrUnknownActivitiesAreReportedAndDropped) {
  // An activity that saves under any name it is given, which puts class names into the archive
  // that the registry does not know. The name is kept as a bare pointer, so it has to outlive the
  // object; string literals do.
  class Named final : public EntityActivity {
   public:
    explicit Named(const char* name) : name_(name) {}
    bool Simulate(Entity&, float, int32_t) override { return true; }
    const char* ActivityClassName() const override { return name_; }

   private:
    const char* name_;
  };
  const Ref<entities_test::ProbeEntity> saved = entities_test::MakeProbe();
  saved->AddActivity(Ref<EntityActivity>(new Named("Scripted")));
  // The known activity stands between two unknown ones, so the test shows that loading goes on
  // after a dropped entry and that the one after it is dropped as well.
  saved->AddActivity(WithAction("open"));
  saved->AddActivity(Ref<EntityActivity>(new Named("Juggle")));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  const Ref<entities_test::ProbeEntity> loaded = entities_test::MakeProbe();
  // An unknown class is reported but is no load error, hence LSOK with one activity left of three.
  ASSERT_EQ(LoadBack(SavedRoot(archive), *loaded), LSOK);
  ASSERT_EQ(loaded->ActivityCount(), 1);
  EXPECT_NE(dynamic_cast<ActivityUIAction*>(loaded->GetActivity(0)), nullptr);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown type Scripted"));
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown type Juggle"));
}

TEST_F(ActivityUIActionTest, AnEntityRunsAtMostSixteenActivities) {
  const Ref<entities_test::ProbeEntity> entity = entities_test::MakeProbe();
  for (int32_t i = 0; i < kMaxEntityActivities; ++i) EXPECT_TRUE(entity->AddActivity(WithAction("open")));
  // The activity beyond the limit is refused with false and the list stays as it was; nothing
  // running is pushed out to make room.
  EXPECT_FALSE(entity->AddActivity(WithAction("one too many")));
  EXPECT_EQ(entity->ActivityCount(), kMaxEntityActivities);
}

TEST_F(ActivityUIActionTest, ARegistrationKeepsItsPlaceAndALaterOneReplacesIt) {
  // A local registry is used, so the replacements made here do not disturb the global one that the
  // fixture fills.
  ActivityClassRegistry registry;
  const auto first = []() { return Ref<EntityActivity>(new ActivityUIAction()); };
  registry.Register("GetIn", first);
  registry.Register("GetOut", first);
  ActivityUIAction::Register(registry);
  // Registering "GetIn" again with a different function must swap the function in place. The list
  // keeps three entries, with "GetIn" at index 0 and "UIAction" at index 2.
  registry.Register("GetIn", &ActivityUIAction::Make);
  ASSERT_EQ(registry.Classes().size(), 3u);
  EXPECT_EQ(registry.Classes()[0].name, "GetIn");
  EXPECT_EQ(registry.Classes()[2].name, "UIAction");
  EXPECT_EQ(registry.Find("GetIn")->create, &ActivityUIAction::Make);
  // Looking up an unknown name answers null and also reports it, so the lookup is not silent.
  EXPECT_EQ(registry.Find("Gear"), nullptr);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown type Gear"));
}

TEST_F(ActivityUIActionTest, AnEventFindsItsActivityOnlyThroughAClassThatFindsOne) {
  // Static storage lets the lambda below read the pointer without a capture, and the loop compares
  // against the same variable.
  static EntityActivity* shared = nullptr;
  const Ref<ActivityUIAction> running = WithAction("open");
  shared = running.Get();
  // The third argument is the function that finds a running activity for a saved reference. It
  // returns shared regardless of the archive, so a match can only have come from this function.
  ActivityClasses().Register(
      "Shared", []() { return Ref<EntityActivity>(new ActivityUIAction()); },
      [](ParamArchive&) { return shared; });
  class SharedActivity final : public EntityActivity {
   public:
    bool Simulate(Entity&, float, int32_t) override { return true; }
    const char* ActivityClassName() const override { return "Shared"; }
  };
  // Its class name leads to the registration above, although the object itself is a different one
  // from shared. Finding shared thus proves that the lookup goes by class name and not by the
  // original pointer.
  const Ref<SharedActivity> sharedKind(new SharedActivity());
  struct Case {
    EntityActivity* target;
    bool found;
  };
  // A "UIAction" target is written but not found again, a "Shared" target is found, and a null
  // target leaves no "activity" entry at all.
  for (const Case c : {Case{running.Get(), false}, Case{sharedKind.Get(), true}, Case{nullptr, false}}) {
    ActivityEvent event;
    event.activity = LLink<EntityActivity>(c.target);
    ParamArchiveSave archive(1);
    ASSERT_EQ(event.Serialize(archive), LSOK);
    ParamClass& root = SavedRoot(archive);
    EXPECT_EQ(static_cast<bool>(root.FindEntry("activity")), c.target != nullptr);
    ActivityEvent loaded;
    // The link is filled beforehand, so an empty result shows that loading cleared it and did not
    // just leave it untouched.
    loaded.activity = LLink<EntityActivity>(running.Get());
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    // The pass must be set before Serialize, because the reference is expected to be resolved in
    // pass 2.
    load.SetPass(2);
    ASSERT_EQ(loaded.Serialize(load), LSOK);
    EXPECT_EQ(loaded.activity.Get(), c.found ? shared : nullptr) << (c.target != nullptr);
  }
  // The fixture's destructor removes just "UIAction", so this extra registration has to be
  // withdrawn here or later tests would still see it.
  ActivityClasses().Unregister("Shared");
}

}  // namespace activity_ui_action_test
