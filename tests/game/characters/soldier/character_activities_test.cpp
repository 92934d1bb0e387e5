// The getting-in, getting-out and gear activities: their steps on the
// server with a recording vehicle, their events and their saved form.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "config/serialize_class.h"
#include "entities/entity_activity.h"
#include "entities/person_get_out.h"
#include "game/characters/man/character_start_up.h"
#include "game/characters/soldier/character_activities.h"
#include "tests/game/characters/actions/man_switch_fixture.h"

namespace man_switch_test {
namespace {

// A vehicle that seats persons and records what it is asked.
class RecordingCar final : public EntityAI, public IGetOutTransport {
 public:
  // The test for getting in expects this action to play GetInCarMove, so the name must be one the
  // fixture's character has a move for. The three cargo seats are what the search for a free seat
  // runs over.
  explicit RecordingCar(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {
    keys.getInAction = RString("GetInCar");
    cargo.Resize(3);
  }
  const Object* Driver() const override { return nullptr; }
  int32_t CargoSeatCount() const override { return cargo.Size(); }
  const Object* CargoSeat(int32_t index) const override { return cargo[index]; }
  const TurretGetOutKeys* TurretOf(const Object&) const override { return nullptr; }
  const TransportGetOutKeys& TypeKeys() const override { return outKeys; }
  bool OffersSeating() const override { return seating; }
  // The question is recorded before it is answered, so a refused request shows up in tests as
  // well.
  bool TestGetIn(const Object&, int32_t position, const Object*, int32_t cargoIndex) override {
    tests.push_back(position);
    testedCargo = cargoIndex;
    return accepts;
  }
  const TransportGetInKeys* GetInKeys() const override { return &keys; }
  void SeatPerson(Object&, int32_t position, Object*, int32_t) override { seated.push_back(position); }
  // The car lets people out only while it stands still. The test for getting out uses this to make
  // the activity wait.
  bool TestGetOut(const Object&) const override { return !moving; }
  RString GetOutActionOf(const Object&) const override { return getOutAction; }
  void UnseatPerson(Object&, bool eject) override { unseated.push_back(eject); }

  TransportGetInKeys keys;
  TransportGetOutKeys outKeys;
  AutoArray<const Object*> cargo;
  bool seating = true;
  bool accepts = true;
  bool moving = false;
  RString getOutAction;
  std::vector<int32_t> tests;
  int32_t testedCargo = -2;
  std::vector<int32_t> seated;
  std::vector<bool> unseated;
};

class ActivitiesTest : public ManSwitchTest {
 protected:
  ActivitiesTest() {
    // A saved activity is found again by its class name, so the classes must be registered before
    // anything is loaded. The destructor takes the same names out again, so that the next fixture
    // can register them.
    RegisterCharacterActivityClasses(ActivityClasses());
    car_ = Ref<RecordingCar>(new RecordingCar(carType_.Get()));
  }
  ~ActivitiesTest() override {
    for (const char* name : {"GetIn", "GetOut", "Gear", "UIAction"}) ActivityClasses().Unregister(name);
    // The destructor's body runs before the members are destroyed, so the activities are gone
    // while the car they refer to still exists.
    man_->ClearActivities();
  }
  // The helper both creates the activity and adds it to the man, and the place has been asked for
  // by the time it returns. A cargo index of -1 means that no seat was chosen.
  Ref<ActivityGetIn> GetIn(GetInPosition position = GetInPosition::kDriver, int32_t cargo = -1) {
    Ref<ActivityGetIn> activity(new ActivityGetIn(*man_, car_.Get(), position, nullptr, cargo));
    man_->AddActivity(activity);
    return activity;
  }
  // True means that the activity goes on, false that it has ended.
  bool Step(EntityActivity& activity) { return activity.Simulate(*man_, 0.1f, 0); }
  // Null when the playing move has no context or one of another kind, so a caller that is not sure
  // of the move should check it.
  ActionContextAnimation* PlayingContext() {
    return dynamic_cast<ActionContextAnimation*>(Moves().primary.context.Get());
  }

  Ref<EntityAIType> carType_{new EntityAIType(ParamEntryPtr())};
  Ref<RecordingCar> car_;
};

TEST_F(ActivitiesTest, GettingInPlaysTheVehiclesActionAndSeatsTheDriverAfterTheGetInPoint) {
  Ref<ActivityGetIn> activity = GetIn();
  EXPECT_EQ(car_->tests, std::vector<int32_t>{1}) << "the place is reserved at once";
  EXPECT_TRUE(man_->ActivityControlsEntity());
  ASSERT_TRUE(Step(*activity));
  EXPECT_EQ(Playing(), Id("GetInCarMove"));
  ActionContextAnimation* const context = PlayingContext();
  ASSERT_NE(context, nullptr);
  // The test calls the context's events by hand, in the order an animation would raise them. The
  // start brings the activity to state 2 and the get-in point to state 3; the steps in between do
  // not get there by themselves.
  context->OnStart();
  EXPECT_EQ(activity->SimulationIndex(), 2);
  ASSERT_TRUE(Step(*activity));
  context->OnPerform(*man_);
  EXPECT_EQ(activity->SimulationIndex(), 3);
  ASSERT_TRUE(Step(*activity)) << "the fade";
  EXPECT_EQ(activity->FadeOut(), 1.0f) << "no camera on the server: the fade is over at once";
  // Checked between the two steps, because the seat is taken only in the step after the one that
  // ends the fade.
  EXPECT_TRUE(car_->seated.empty());
  EXPECT_FALSE(Step(*activity));
  EXPECT_EQ(car_->seated, std::vector<int32_t>{1});
}

TEST_F(ActivitiesTest, ACancelOrAMissingSeatEndsGettingIn) {
  struct Case {
    const char* name;
    bool seating;
    bool cancel;
  };
  // The two cases end at different points. The cancel needs a first step, since only then does a
  // move with a context play. Without seating the very first step ends the activity.
  for (const Case& c : {Case{"cancel event", true, true}, Case{"no seating yet", false, false}}) {
    SCOPED_TRACE(c.name);
    car_->seating = c.seating;
    Ref<ActivityGetIn> activity = GetIn();
    if (c.cancel) {
      ASSERT_TRUE(Step(*activity));
      PlayingContext()->OnCancel();
    }
    EXPECT_FALSE(Step(*activity));
    EXPECT_TRUE(car_->seated.empty());
    // A missing seat is reported and a cancel is not, as it is an ordinary way to end.
    EXPECT_EQ(Reported("offers no seat to get in"), !c.seating);
    man_->ClearActivities();
  }
}

TEST_F(ActivitiesTest, ARefusedPlaceKeepsTheActivityAtStartWithTheCharacterStopped) {
  car_->accepts = false;
  Ref<ActivityGetIn> activity = GetIn();
  for (int i = 0; i < 3; ++i) {
    // He is put into another move in every round, so finding him in Stand each time shows that
    // every step stops him anew and not just the first one.
    man_->SwitchMoveByName(RString("Other"));
    EXPECT_TRUE(Step(*activity));
    // A refusal is not a failure: the activity stays in state 0 and goes on returning true.
    EXPECT_EQ(activity->SimulationIndex(), 0);
    EXPECT_EQ(Playing(), Id("Stand")) << "\"Stop\"";
  }
}

TEST_F(ActivitiesTest, ACargoPlaceOfNoIndexTakesTheFirstFreeSeat) {
  // A seat counts as taken when it holds an object. With seat 0 filled the first free one is 1,
  // and with all three filled the index stays -1. The activities made here fill no seat
  // themselves.
  car_->cargo[0] = man_.Get();
  EXPECT_EQ(GetIn(GetInPosition::kCargo, -1)->CargoIndex(), 1);
  car_->cargo[1] = man_.Get();
  car_->cargo[2] = man_.Get();
  EXPECT_EQ(GetIn(GetInPosition::kCargo, -1)->CargoIndex(), -1);
}

// The character with its activities through the text archive.
class ActivitiesManRecord final : public SerializeClass {
 public:
  // The archive takes a SerializeClass, so this passes its call on to the man, whom it only
  // borrows.
  explicit ActivitiesManRecord(::Man& man) : man_(man) {}
  LSError Serialize(ParamArchive& archive) override { return man_.Serialize(archive); }

 private:
  ::Man& man_;
};

class ActivitiesArchiveTest : public ActivitiesTest {
 protected:
  ActivitiesArchiveTest() {
    // The installed world knows a single object, the car under its id. That is what lets a loaded
    // activity find its vehicle again.
    InstallObjectWorld(&objects_);
    car_->SetId(77);
    objects_.known = car_.Get();
  }
  // Takes the world away before the member it points to is destroyed.
  ~ActivitiesArchiveTest() override { InstallObjectWorld(nullptr); }
  std::string Save() {
    ParamArchiveSave save(1);
    ActivitiesManRecord record(*man_);
    EXPECT_EQ(save.SerializeObject("man", record, 0), LSOK);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }
  Ref<man_test::TestMan> Load(const std::string& text) {
    Ref<man_test::TestMan> loaded(new man_test::TestMan(const_cast<ManType&>(man_->Type())));
    QOStrStream out;
    out.Write(text.data(), static_cast<int>(text.size()));
    QIStrStream in;
    in.Init(out);
    ParamArchiveLoad load;
    EXPECT_TRUE(load.LoadStream(in));
    ActivitiesManRecord record(*loaded);
    // Loading takes two passes over the same archive and the same man, in this order, and each has
    // to succeed by itself.
    for (const int32_t pass : {1, 2}) {
      load.SetPass(pass);
      EXPECT_EQ(load.SerializeObject("man", record, 0), LSOK);
    }
    return loaded;
  }
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // If the saved form ever changed so that the text is no longer found, the damaged case would
    // load undamaged. This makes it fail with the text it looked for.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }

  entities_test::OneObjectWorld objects_;
};

TEST_F(ActivitiesArchiveTest, AGetInRoundTripKeepsItsStateAndPlace) {
  Ref<ActivityGetIn> activity = GetIn(GetInPosition::kCargo, 2);
  // The state is set directly, so the round trip needs no animation to be played up to that point.
  activity->SetStateIndex(3, 0);
  const std::string text = Save();
  Ref<man_test::TestMan> loaded = Load(text);
  ASSERT_EQ(loaded->ActivityCount(), 1) << text;
  auto* const restored = dynamic_cast<ActivityGetIn*>(loaded->GetActivity(0));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->SimulationIndex(), 3);
  EXPECT_EQ(restored->Vehicle(), car_.Get());
  EXPECT_EQ(restored->Position(), GetInPosition::kCargo);
  EXPECT_EQ(restored->CargoIndex(), 2);
  loaded->ClearActivities();
}

TEST_F(ActivitiesArchiveTest, AStateOutsideItsTableOrAnUnknownClassIsDroppedWithALine) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* line;
  };
  // The first case damages a value inside a known class, the second the name of the class itself.
  // Each must leave its own line in the report.
  for (const Case& c : {Case{"state 1000", "simulation=3;", "simulation=1000;", "GetIn: a saved state (1000"},
                        Case{"unknown class", "\"GetIn\"", "\"Nope\"", "Unknown type Nope"}}) {
    SCOPED_TRACE(c.name);
    man_->ClearActivities();
    GetIn()->SetStateIndex(3, 0);
    std::string text = Save();
    Replace(text, c.from, c.to);
    Ref<man_test::TestMan> loaded = Load(text);
    EXPECT_TRUE(Reported(c.line));
    // A damaged state leaves no step: the first step drops the activity.
    for (int32_t i = 0; i < loaded->ActivityCount(); ++i) EXPECT_FALSE(Step(*loaded->GetActivity(i)));
    loaded->ClearActivities();
  }
}

TEST_F(ActivitiesTest, GettingOutWaitsForTheVehicleAndTheActionThenUnseats) {
  car_->moving = true;
  // Getting out borrows the action name from getting in, because the fixture's character has a
  // move for it.
  car_->getOutAction = RString("GetInCar");
  ActivityGetOut::Request(*car_, *man_, false);
  ActivityGetOut::Request(*car_, *man_, true);
  ASSERT_EQ(car_->ActivityCount(), 1) << "a second request only changes eject";
  // This activity belongs to the vehicle, while getting in belongs to the character. That is why
  // it is simulated with the car.
  auto& activity = *static_cast<ActivityGetOut*>(car_->GetActivity(0));
  EXPECT_TRUE(activity.Eject());
  EXPECT_TRUE(activity.Simulate(*car_, 0.1f, 0)) << "the vehicle still moves";
  car_->moving = false;
  EXPECT_TRUE(activity.Simulate(*car_, 0.1f, 0)) << "the get-out action plays first";
  EXPECT_TRUE(car_->unseated.empty());
  // Stands for the get-out action having played far enough, which no animation does in this test.
  man_->getOutAllowed = true;
  EXPECT_FALSE(activity.Simulate(*car_, 0.1f, 0));
  // One entry, and it is true: the two requests led to a single unseating, with the eject flag of
  // the later one.
  EXPECT_EQ(car_->unseated, std::vector<bool>{true});
  car_->ClearActivities();
}

TEST_F(ActivitiesTest, GearEndsOnItsEffectPointOrACancel) {
  // Each of these events must end the activity by itself, so every round starts with a new one.
  for (const int32_t event : {2, 1}) {
    SCOPED_TRACE(event);
    ActivityGear gear(*man_, car_.Get());
    EXPECT_TRUE(Step(gear));
    gear.OnAnimationEvent(0);
    EXPECT_TRUE(Step(gear)) << "the animation's start changes nothing";
    gear.OnAnimationEvent(event);
    EXPECT_FALSE(Step(gear));
    // The target can still be read after the activity has ended.
    EXPECT_EQ(gear.Target(), car_.Get());
  }
}

}  // namespace
}  // namespace man_switch_test
