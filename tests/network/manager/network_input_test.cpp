// A player's networked input: the client's change records and send ring,
// the server's rebuild and step-by-step replay with its clock bound, and
// the action lists the cursor offers.
#include "network/manager/network_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kInputPlayer = 3;
constexpr int32_t kInputActionA = 7;

// The input system as a test sets it, one step at a time.
class InputScriptedSource final : public InputInterface {
 public:
  float Analog(int32_t action) override { return Lookup(analog, action); }
  uint8_t Keyed(int32_t action, uint8_t) override {
    return static_cast<uint8_t>(Lookup(keyed, action));
  }
  uint8_t Digital(int32_t action) override { return static_cast<uint8_t>(Lookup(digital, action)); }
  float QuantizedAnalog(int32_t action) override { return Lookup(quantized, action); }

  std::map<int32_t, float> analog, keyed, digital, quantized;

 private:
  static float Lookup(const std::map<int32_t, float>& map, int32_t action) {
    const auto found = map.find(action);
    return found == map.end() ? 0.0f : found->second;
  }
};

// An entity that counts what the replay does to it.
class InputFakeEntity final : public SteppedEntity {
 public:
  int32_t StepCounter() const override { return counter; }
  void SetStepCounter(int32_t step) override { counter = step; }
  void SimulateStep() override {
    ++simulated;
    if (clearAt >= 0 && counter == clearAt) counter = -1;
    if (input != nullptr) seen.push_back(input->Digital(kInputActionA));
    lags.push_back(viewLagMs);
  }
  float FixedStepSeconds() const override { return 0.01f; }
  bool IsSteppedByPlayer(int32_t player) const override { return driver == player || !vehicle; }
  bool ControllerSendsState() const override { return false; }
  void SendBacktrackingState(int32_t) override { sentAt.push_back(counter); }
  // Types from kVehicleActionTypes on stand for a vehicle's actions.
  ActionStart StartAction(int32_t, const InputAction& action, bool vehicleActionTaken) override {
    const bool vehicleAction = action.type >= kVehicleActionTypes;
    if (vehicleAction && (vehicleActionTaken || action.type == refusedType)) return ActionStart::kVehicleRefused;
    if (action.type == refusedType) return ActionStart::kRefused;
    actions.push_back(action);
    return vehicleAction ? ActionStart::kVehiclePerformed : ActionStart::kPerformed;
  }
  static constexpr int32_t kVehicleActionTypes = 1000;
  int32_t refusedType = 0;
  void SetInputViewLagMs(int32_t lagMs) override { viewLagMs = lagMs; }

  int32_t counter = 0;
  int32_t viewLagMs = 0;
  // The view lag each simulated step ran with.
  std::vector<int32_t> lags;
  int32_t clearAt = -1;
  int simulated = 0;
  bool vehicle = false;
  int32_t driver = 0;
  NetworkInputRemote* input = nullptr;
  std::vector<uint8_t> seen;
  std::vector<int32_t> sentAt;
  std::vector<InputAction> actions;
};

class InputFakeWorld final : public IInputSteppable {
 public:
  SteppedEntity* PersonOf(int32_t) override { return Person(); }
  SteppedEntity* ControlledBy(int32_t) override { return vehicle ? &car : Person(); }
  NetworkId PersonId(int32_t) override { return personId; }
  NetworkId ControlledId(int32_t) override { return vehicle ? carId : personId; }
  NetworkId HandsItem(int32_t) override { return {}; }
  bool InVehicle(int32_t) override { return vehicle; }
  bool Exists(const NetworkId& object) override { return offers.count(object.id) != 0; }
  void ListActions(int32_t, const NetworkId& of, std::vector<OfferedAction>& out) override {
    const auto found = offers.find(of.id);
    if (found == offers.end()) return;
    for (const int32_t type : found->second) {
      OfferedAction offered;
      offered.action = InputAction{type, of, {}};
      out.push_back(std::move(offered));
    }
  }
  std::optional<Vector3> PersonPosition(int32_t) override { return Vector3{0.0f, 0.0f, 0.0f}; }
  void SurfaceActions(int32_t, const std::string& surface, const Vector3&,
                      std::vector<OfferedAction>& out) override {
    OfferedAction offered;
    offered.action = InputAction{98, {}, std::vector<uint8_t>(surface.begin(), surface.end())};
    out.push_back(std::move(offered));
  }

  InputFakeEntity* Person() { return newPerson ? &secondPerson : &person; }

  InputFakeEntity person;
  // The person the player is given next (a respawn, a script's selection).
  InputFakeEntity secondPerson;
  bool newPerson = false;
  InputFakeEntity car;
  bool vehicle = false;
  NetworkId personId{3, 100};
  NetworkId carId{3, 101};
  std::map<int64_t, std::vector<int32_t>> offers;
};

// The client's batch of step `step` after the game asked about action A.
InputBatch InputStep(NetworkInputLocal& local, InputScriptedSource& real, int32_t step, bool held) {
  real.digital[kInputActionA] = held ? 1.0f : 0.0f;
  local.Digital(kInputActionA);
  InputBatch batch = local.BuildBatch(step);
  local.ClearCurrent();
  return batch;
}

TEST(NetworkInputTest, AHeldActionTravelsAsTwoChangesAndRebuildsIntoFullStates) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  InputBatch batch;
  for (int32_t step = 1; step <= 4; ++step) batch = InputStep(local, real, step, step <= 3);
  ASSERT_EQ(batch.records.size(), 2u);
  EXPECT_EQ(batch.records[0].digital.at(kInputActionA), 1);
  EXPECT_EQ(batch.records[1].digital.at(kInputActionA), 0);

  // Over the wire and rebuilt on the server: {a:1}, then {} after release.
  size_t cut = 0;
  NetworkInputRemote remote;
  remote.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
  EXPECT_EQ(cut, 0u);
  ASSERT_EQ(remote.Records().size(), 2u);
  EXPECT_EQ(remote.Records()[0].time, 1);
  EXPECT_EQ(remote.Records()[0].digital, (InputMap<int32_t, uint8_t>{{kInputActionA, 1}}));
  EXPECT_EQ(remote.Records()[1].time, 4);
  EXPECT_TRUE(remote.Records()[1].digital.empty());

  // Replayed step by step, steps 2 and 3 keep {a:1}.
  InputFakeWorld world;
  world.person.input = &remote;
  remote.Replay(world, kInputPlayer, 0);
  EXPECT_EQ(world.person.seen, (std::vector<uint8_t>{1, 1, 1, 0}));
}

TEST(NetworkInputTest, EachReplayedStepIsSeenTheViewLagBeforeArrivalAndItsAgeBeforeThat) {
  const struct {
    int32_t viewLagMs;
    std::vector<int32_t> lags;
  } cases[] = {
      // Steps 1 to 4 of a batch of step 4, 10 ms a step.
      {120, {150, 140, 130, 120}},
      {0, {30, 20, 10, 0}},
      {-5, {30, 20, 10, 0}},
      // Never placed more than a second back.
      {995, {1000, 1000, 1000, 995}},
  };
  for (const auto& c : cases) {
    InputScriptedSource real;
    NetworkInputLocal local(real);
    InputBatch batch;
    for (int32_t step = 1; step <= 4; ++step) batch = InputStep(local, real, step, step <= 3);
    size_t cut = 0;
    NetworkInputRemote remote;
    remote.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
    InputFakeWorld world;
    remote.Replay(world, kInputPlayer, 0, c.viewLagMs);
    EXPECT_EQ(world.person.lags, c.lags) << c.viewLagMs;
    EXPECT_EQ(world.person.viewLagMs, 0) << "the entity's own steps after the replay are seen now";
  }
}

TEST(NetworkInputTest, OnlyTheOldest60UnconfirmedRecordsTravelAndAcknowledgementDropsThem) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  InputBatch batch;
  for (int32_t step = 1; step <= 61; ++step) batch = InputStep(local, real, step, step % 2 == 1);
  EXPECT_EQ(local.Held(), 61u);
  ASSERT_EQ(batch.records.size(), 60u);
  EXPECT_EQ(batch.records.front().time, 60);  // age of the step-1 record
  local.Acknowledge(60);
  EXPECT_EQ(local.Held(), 2u);
}

TEST(NetworkInputTest, AnAcknowledgementBeyondTheLastStepSentDropsNothing) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  for (int32_t step = 1; step <= 10; ++step) InputStep(local, real, step, step % 2 == 1);
  // A late state of the entity before a reset numbers its steps further on.
  local.Acknowledge(5000);
  EXPECT_EQ(local.Held(), 10u);
  local.Acknowledge(11);
  EXPECT_EQ(local.Held(), 0u);
}

TEST(NetworkInputTest, AStepWithoutChangeQueuesNothing) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  EXPECT_TRUE(local.BuildBatch(1).records.empty());
  InputStep(local, real, 2, true);
  EXPECT_EQ(InputStep(local, real, 3, true).records.size(), 1u);
  EXPECT_EQ(local.Held(), 1u);
}

TEST(NetworkInputTest, TheRingHoldsAtMost1022Records) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  for (int32_t step = 1; step <= 1100; ++step) InputStep(local, real, step, step % 2 == 1);
  EXPECT_EQ(local.Held(), NetworkInputLocal::kRingHeld);
}

TEST(NetworkInputTest, AQuantizedValueIsReturnedAsTheServerWillSeeIt) {
  InputScriptedSource real;
  real.quantized[1] = 0.5004f;
  NetworkInputLocal local(real);
  EXPECT_FLOAT_EQ(local.QuantizedAnalog(1), 0.5f);
  const InputBatch batch = local.BuildBatch(1);
  ASSERT_EQ(batch.records.size(), 1u);
  EXPECT_FLOAT_EQ(batch.records[0].quantized.at(1), 0.5f);
}

TEST(NetworkInputTest, AnActionIsProcessedOnceEvenWhenItsRecordIsResent) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  local.SetAction(InputAction{42, NetworkId{3, 9}, {1, 2}});
  const InputBatch first = local.BuildBatch(1);
  const InputBatch second = local.BuildBatch(2);  // unacknowledged: resent
  InputFakeWorld world;
  world.offers[9] = {42};
  world.person.counter = -1;
  NetworkInputRemote remote;
  remote.Receive(first);
  remote.Replay(world, kInputPlayer, 0);
  remote.Receive(second);
  remote.Replay(world, kInputPlayer, 0);
  ASSERT_EQ(world.person.actions.size(), 1u);
  EXPECT_EQ(world.person.actions[0].type, 42);
  EXPECT_EQ(world.person.actions[0].params, (std::vector<uint8_t>{1, 2}));
}

// Each action is input of its own: one in the step right after another,
// the same one again included, goes out and is started, with no step
// without an action between them.
TEST(NetworkInputTest, ActionsInConsecutiveStepsAreEachSentAndStarted) {
  InputScriptedSource real;
  NetworkInputLocal local(real);
  InputFakeWorld world;
  world.offers[9] = {42, 43};
  world.person.counter = -1;
  NetworkInputRemote remote;
  const InputAction actions[] = {InputAction{42, NetworkId{3, 9}, {1}},
                                 InputAction{43, NetworkId{3, 9}, {2}},
                                 InputAction{43, NetworkId{3, 9}, {2}}};
  int32_t step = 1;
  for (const InputAction& action : actions) {
    local.SetAction(action);
    remote.Receive(local.BuildBatch(step++));
    remote.Replay(world, kInputPlayer, 0);
  }
  ASSERT_EQ(world.person.actions.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(world.person.actions[i].type, actions[i].type) << i;
    EXPECT_EQ(world.person.actions[i].params, actions[i].params) << i;
  }
}

TEST(NetworkInputTest, AnActionOnATargetTheWorldDoesNotKnowIsNotStarted) {
  struct Case {
    NetworkId target;
    bool started;
  };
  for (const Case& c : {Case{NetworkId{3, 9}, true}, Case{NetworkId{3, 10}, false},
                        Case{NetworkId{}, true}}) {
    InputScriptedSource real;
    NetworkInputLocal local(real);
    local.SetAction(InputAction{42, c.target, {}});
    InputFakeWorld world;
    world.offers[9] = {42};
    world.person.counter = -1;
    NetworkInputRemote remote;
    remote.Receive(local.BuildBatch(1));
    remote.Replay(world, kInputPlayer, 0);
    EXPECT_EQ(world.person.actions.size(), c.started ? 1u : 0u) << c.target.ToString();
  }
}

TEST(NetworkInputTest, OnFootEverySimulatedStepSendsTheBacktrackingState) {
  InputFakeEntity entity;
  entity.counter = 10;
  SimulateToStep(entity, 13, kInputPlayer);
  EXPECT_EQ(entity.simulated, 3);
  EXPECT_EQ(entity.sentAt, (std::vector<int32_t>{11, 12, 13}));
}

TEST(NetworkInputTest, ARidingPersonOnlyCountsAndSendsAfterOddSteps) {
  InputFakeEntity entity;
  entity.counter = 10;
  CountToStep(entity, 15, kInputPlayer);
  EXPECT_EQ(entity.simulated, 0);
  EXPECT_EQ(entity.counter, 15);
  EXPECT_EQ(entity.sentAt, (std::vector<int32_t>{11, 13, 15}));
}

TEST(NetworkInputTest, AdvancesJumpLargeGapsAndStopWhenTheCounterIsCleared) {
  struct Case {
    int32_t from;
    int32_t to;
    int32_t clearAt;
    int32_t counter;
    int simulated;
  };
  for (const Case& c : {Case{10, 10, -1, 10, 0}, Case{10, 70, -1, 70, 60}, Case{10, 71, -1, 71, 0},
                        Case{-1, 100, -1, -1, 0}, Case{10, 20, 12, -1, 2}}) {
    InputFakeEntity entity;
    entity.counter = c.from;
    entity.clearAt = c.clearAt;
    SimulateToStep(entity, c.to, kInputPlayer);
    EXPECT_EQ(entity.counter, c.counter) << c.from << "->" << c.to;
    EXPECT_EQ(entity.simulated, c.simulated) << c.from << "->" << c.to;
  }
}

TEST(NetworkInputTest, AClientCannotStepAheadOfTheServersClock) {
  InputFakeWorld world;
  world.person.counter = 100;
  NetworkInputRemote remote;
  InputBatch batch;
  batch.step = 200;  // 100 beyond what the clock allows
  remote.Receive(batch);
  InputReplayCounts counts = remote.Replay(world, kInputPlayer, 1000);
  EXPECT_EQ(counts.clamped, 1u);
  EXPECT_EQ(world.person.counter, 100 + NetworkInputRemote::kClockSlackSteps);

  // A second later 100 steps of 10 ms have passed: a jump is allowed.
  batch.step = 200;
  remote.Receive(batch);
  counts = remote.Replay(world, kInputPlayer, 2000);
  EXPECT_EQ(counts.clamped, 0u);
  EXPECT_EQ(world.person.counter, 200);
}

// A client a few steps ahead of the clock: its records past the bound wait
// for the batch that resends them, so each one-step press is seen once, at
// its own step, neither overwritten by a later record nor replayed again.
TEST(NetworkInputTest, APressFromAClientAheadOfTheClockIsSeenOnceAtItsOwnStep) {
  struct Case {
    std::vector<int32_t> pressedAt;
    int32_t firstSentAt;
  };
  constexpr int32_t kFirstStep = 11;
  constexpr int32_t kLastStep = 18;
  // The entity starts at step 10: at 0 ms the clock allows step 14.
  for (const Case& c : {Case{{14}, 15}, Case{{15}, 15}, Case{{13, 15}, 16}, Case{{14, 16}, 18}}) {
    InputScriptedSource real;
    NetworkInputLocal local(real);
    InputFakeWorld world;
    world.person.counter = kFirstStep - 1;
    NetworkInputRemote remote;
    world.person.input = &remote;
    const auto pressed = [&](int32_t step) {
      return std::find(c.pressedAt.begin(), c.pressedAt.end(), step) != c.pressedAt.end();
    };
    InputBatch batch;
    for (int32_t step = kFirstStep; step <= c.firstSentAt; ++step) batch = InputStep(local, real, step, pressed(step));
    remote.Receive(batch);
    EXPECT_GT(remote.Replay(world, kInputPlayer, 0).clamped, 0u) << c.firstSentAt;
    EXPECT_EQ(world.person.counter, kFirstStep - 1 + NetworkInputRemote::kClockSlackSteps);
    local.Acknowledge(world.person.counter);
    for (int32_t step = c.firstSentAt + 1; step <= kLastStep; ++step) batch = InputStep(local, real, step, pressed(step));
    remote.Receive(batch);
    // 40 ms later the clock allows step 18.
    EXPECT_EQ(remote.Replay(world, kInputPlayer, 40).clamped, 0u);

    std::vector<uint8_t> expected;
    for (int32_t step = kFirstStep; step <= kLastStep; ++step) expected.push_back(pressed(step) ? 1 : 0);
    EXPECT_EQ(world.person.seen, expected) << "first sent at " << c.firstSentAt;
  }
}

TEST(NetworkInputTest, ARidingPlayersInputCountsThePersonAndActsThroughTheVehicle) {
  InputFakeWorld world;
  world.vehicle = true;
  world.car.vehicle = true;
  world.car.driver = 9;  // somebody else drives
  world.person.counter = 10;
  InputScriptedSource real;
  NetworkInputLocal local(real);
  local.SetAction(InputAction{5, {}, {}});
  NetworkInputRemote remote;
  remote.Receive(local.BuildBatch(12));
  remote.Replay(world, kInputPlayer, 0);
  EXPECT_EQ(world.person.counter, 12);
  EXPECT_EQ(world.person.simulated, 0);
  EXPECT_EQ(world.car.simulated, 0);
  EXPECT_EQ(world.car.actions.size(), 1u);
}

// A player who walked to step 400 gets in as the driver: his input steps
// the vehicle from step 400 on at once, whatever counter the vehicle had
// (none, one far behind from resent old records, one far ahead from its last
// driver), and a press at his next steps reaches the vehicle.
TEST(NetworkInputTest, ANewDriversStepsGoOnWhereHisStepsOnFootHadGot) {
  constexpr int32_t kWalkedTo = 400;
  for (const int32_t vehicleCounter : {-1, 30, 5000}) {
    InputScriptedSource real;
    NetworkInputLocal local(real);
    InputFakeWorld world;
    world.person.counter = kWalkedTo - 1;
    NetworkInputRemote remote;
    world.car.input = &remote;
    remote.Receive(InputStep(local, real, kWalkedTo, false));
    remote.Replay(world, kInputPlayer, 0);
    local.Acknowledge(world.person.counter);
    ASSERT_EQ(world.person.counter, kWalkedTo);

    world.vehicle = true;
    world.car.vehicle = true;
    world.car.driver = kInputPlayer;
    world.car.counter = vehicleCounter;
    InputStep(local, real, kWalkedTo + 1, false);
    InputStep(local, real, kWalkedTo + 2, true);
    remote.Receive(InputStep(local, real, kWalkedTo + 3, false));
    EXPECT_EQ(remote.Replay(world, kInputPlayer, 10).clamped, 0u) << vehicleCounter;
    EXPECT_EQ(world.car.counter, kWalkedTo + 3) << vehicleCounter;
    EXPECT_EQ(world.car.seen, (std::vector<uint8_t>{0, 1, 0})) << vehicleCounter;

    // Out again, the person goes on from the vehicle's steps.
    world.vehicle = false;
    remote.Receive(InputStep(local, real, kWalkedTo + 4, false));
    remote.Replay(world, kInputPlayer, 20);
    EXPECT_EQ(world.person.counter, kWalkedTo + 4) << vehicleCounter;
  }
}

// A new person's client numbers its steps afresh: they are not carried on
// from the person before.
TEST(NetworkInputTest, ANewPersonsStepsStartFromItsOwnCounter) {
  InputFakeWorld world;
  world.person.counter = 399;
  NetworkInputRemote remote;
  InputBatch batch;
  batch.step = 400;
  remote.Receive(batch);
  remote.Replay(world, kInputPlayer, 0);
  world.newPerson = true;
  world.secondPerson.counter = -1;
  batch.step = 5;
  remote.Receive(batch);
  remote.Replay(world, kInputPlayer, 10);
  EXPECT_EQ(world.secondPerson.counter, 5);
}

// Records of one batch, each with its age and its action.
InputBatch ActionBatch(int32_t step, const std::vector<std::pair<int32_t, int32_t>>& agesAndTypes) {
  InputBatch batch;
  batch.step = step;
  for (const auto& [age, type] : agesAndTypes) {
    InputRecord& record = batch.records.emplace_back();
    record.time = age;
    record.actionPresent = true;
    record.action = InputAction{type, {}, {}};
  }
  return batch;
}

// A client may put several records into one step: of their vehicle
// actions only the first is performed, the others are counted; actions
// that are no vehicle's and the next step's vehicle action are not held.
TEST(NetworkInputTest, OneVehicleActionPerInputStepIsPerformed) {
  constexpr int32_t kGetIn = InputFakeEntity::kVehicleActionTypes + 1;
  constexpr int32_t kEngine = InputFakeEntity::kVehicleActionTypes + 11;
  InputFakeWorld world;
  world.person.counter = 10;
  NetworkInputRemote remote;
  remote.Receive(ActionBatch(13, {{2, kGetIn}, {2, kEngine}, {2, 42}, {1, kEngine}, {1, kGetIn}}));
  const InputReplayCounts counts = remote.Replay(world, kInputPlayer, 0);
  std::vector<int32_t> started;
  for (const InputAction& action : world.person.actions) started.push_back(action.type);
  EXPECT_EQ(started, (std::vector<int32_t>{kGetIn, 42, kEngine}));
  EXPECT_EQ(counts.vehicleRefused, 2u);
}

TEST(NetworkInputTest, AVehicleActionTheVehicleRefusesIsCountedAndHoldsNothingBack) {
  constexpr int32_t kGetIn = InputFakeEntity::kVehicleActionTypes + 1;
  constexpr int32_t kEngine = InputFakeEntity::kVehicleActionTypes + 11;
  InputFakeWorld world;
  world.person.counter = 10;
  world.person.refusedType = kEngine;
  NetworkInputRemote remote;
  remote.Receive(ActionBatch(13, {{1, kEngine}, {1, kGetIn}}));
  EXPECT_EQ(remote.Replay(world, kInputPlayer, 0).vehicleRefused, 1u);
  ASSERT_EQ(world.person.actions.size(), 1u) << "a refused action is no performed one";
  EXPECT_EQ(world.person.actions[0].type, kGetIn);
}

TEST(NetworkInputTest, AnActionTheCheckRefusesIsCountedApartFromTheVehicles) {
  InputFakeWorld world;
  world.person.counter = 10;
  world.person.refusedType = 42;
  NetworkInputRemote remote;
  remote.Receive(ActionBatch(13, {{2, 42}, {1, 43}}));
  const InputReplayCounts counts = remote.Replay(world, kInputPlayer, 0);
  EXPECT_EQ(counts.actionRefused, 1u);
  EXPECT_EQ(counts.vehicleRefused, 0u);
  ASSERT_EQ(world.person.actions.size(), 1u);
  EXPECT_EQ(world.person.actions[0].type, 43);
}

TEST(NetworkInputTest, CursorsCountAsChangedByDistanceObjectAndLetterCase) {
  InputCursor sent;
  sent.object = NetworkId{3, 1};
  sent.surface = "grass";
  struct Case {
    float dx;
    const char* surface;
    bool same;
  };
  for (const Case& c :
       {Case{0.04f, "grass", true}, Case{0.06f, "grass", false}, Case{0.0f, "Grass", false}}) {
    InputCursor now = sent;
    now.position.x += c.dx;
    now.surface = c.surface;
    EXPECT_EQ(now.SameAs(sent), c.same) << c.dx << " " << c.surface;
  }
}

TEST(NetworkInputTest, CursorOutputChangesOnlyWhenItsListsChange) {
  InputFakeWorld world;
  world.offers[100] = {1};
  world.offers[55] = {2};
  NetworkInputRemote input;
  NetworkCursorOutput output;
  InputCursor cursor;
  cursor.object = NetworkId{3, 55};
  input.SetCursor(cursor);
  EXPECT_TRUE(output.SetActions(world, kInputPlayer, input));
  EXPECT_EQ(output.TargetActions().size(), 1u);
  // No change of the cursor: nothing to do.
  EXPECT_FALSE(output.SetActions(world, kInputPlayer, input));
  // A change of cursor with the same lists: nothing to send.
  cursor.position.x = 1.0f;
  input.SetCursor(cursor);
  EXPECT_FALSE(output.SetActions(world, kInputPlayer, input));
  // The cursor on the own person lists no target actions.
  cursor.object = world.personId;
  input.SetCursor(cursor);
  EXPECT_TRUE(output.SetActions(world, kInputPlayer, input));
  EXPECT_TRUE(output.TargetActions().empty());
}

TEST(NetworkInputTest, SurfaceActionsOnlyWithin2Metres) {
  for (const float x : {1.9f, 2.5f}) {
    InputFakeWorld world;
    NetworkInputRemote input;
    NetworkCursorOutput output;
    InputCursor cursor;
    cursor.surface = "gravel";
    cursor.position = Vector3{x, 9.0f, 0.0f};
    input.SetCursor(cursor);
    output.SetActions(world, kInputPlayer, input);
    EXPECT_EQ(output.TargetActions().size(), x < 2.0f ? 1u : 0u) << x;
  }
}

}  // namespace
