/*
 * Checks by tables which conditions let a World simulate, show its interface, take input and leave
 * the close key to the system, and how ToggleTimerState::Update steps a timed switch. The World
 * tests put their conditions into the network and host seams, into the global AppInactive and
 * ViewerModeFlag, and into the World itself, then ask it. The rows of a table share one World, so
 * a row sets again whatever the table varies. The timer tests need no World.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/app_flags.h"
#include "engine/null_engine/engine_dummy.h"
#include "tests/world/world_fixture.h"
#include "world/toggle_timer_state.h"
#include "world/world.h"

namespace vorn::test {
namespace {

class RunStateTest : public ::testing::Test {
 protected:
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
};

TEST_F(RunStateTest, TheNetworkedGameSimulatesOnlyOnceTheLocalClientIsInGame) {
  world_.SetMode(World::kModeNetware);
  struct Case {
    int32_t gameState;
    int32_t clientState;
    bool simulates;
  };
  // Both states must fit: 6 with client state 8 does not simulate, nor does 5 with 10.
  const Case cases[] = {{6, 10, true}, {6, 8, false}, {5, 10, false}, {0, 0, false}};
  for (const Case& c : cases) {
    // The expected answer is the same with the permission on and off, so in this mode the
    // permission plays no part.
    for (const bool allowed : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.gameState << "/" << c.clientState << " allowed " << allowed);
      seams_.network.gameState = c.gameState;
      seams_.network.clientState = c.clientState;
      world_.SetSimulationAllowed(allowed);
      EXPECT_EQ(world_.IsSimulationEnabled(), c.simulates);
    }
  }
}

TEST_F(RunStateTest, OutsideTheNetworkedGameEveryConditionMustHold) {
  world_.SetMode(World::kModeArcade);
  struct Case {
    const char* what;
    bool modal;
    bool allowed;
    bool inactive;
    bool gameClient;
    bool simulates;
  };
  // The first row meets every condition and each later row breaks just one, so a failing row names
  // the condition that was not honoured.
  const Case cases[] = {
      {"all hold", false, true, false, true, true},
      {"modal object", true, true, false, true, false},
      {"simulation not allowed", false, false, false, true, false},
      {"window inactive", false, true, true, true, false},
      {"no game client", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The World takes ownership of the object, and null removes the one an earlier row left.
    world_.SetModal(c.modal ? std::make_unique<WorldModal>() : nullptr);
    world_.SetSimulationAllowed(c.allowed);
    AppInactive.store(c.inactive);
    seams_.host.gameClient = c.gameClient;
    EXPECT_EQ(world_.IsSimulationEnabled(), c.simulates);
  }
}

TEST_F(RunStateTest, TheUserInterfaceNeedsAGameClientAndNoModalObjectOrDisplay) {
  struct Case {
    const char* what;
    bool gameClient;
    bool uiOff;
    bool modal;
    bool display;
    bool allowed;
    bool enabled;
  };
  // Allowed and enabled are different answers. A modal object or a display leaves the interface
  // allowed but not enabled, while a missing game client or the interface being switched off
  // denies both.
  const Case cases[] = {
      {"game client", true, false, false, false, true, true},
      {"server", false, false, false, false, false, false},
      {"interface off", true, true, false, false, false, false},
      {"modal object", true, false, true, false, true, false},
      {"display", true, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seams_.host.gameClient = c.gameClient;
    world_.SetUIOff(c.uiOff);
    world_.SetModal(c.modal ? std::make_unique<WorldModal>() : nullptr);
    world_.SetDisplay(c.display ? std::make_unique<WorldDisplay>() : nullptr);
    EXPECT_EQ(world_.IsUIAllowed(), c.allowed);
    EXPECT_EQ(world_.IsUIEnabled(), c.enabled);
  }
  // A display leaves the simulation alone.
  world_.SetMode(World::kModeArcade);
  seams_.host.gameClient = true;
  world_.SetUIOff(false);
  // The last row left no modal object, but the state is spelled out so that the display is the one
  // thing that could stop the simulation.
  world_.SetModal(nullptr);
  world_.SetDisplay(std::make_unique<WorldDisplay>());
  EXPECT_TRUE(world_.IsSimulationEnabled());
}

TEST_F(RunStateTest, TheViewerAlwaysSimulatesAndShowsItsInterface) {
  world_.SetMode(World::kModeArcade);
  world_.SetModal(std::make_unique<WorldModal>());
  world_.SetSimulationAllowed(false);
  world_.SetUIOff(true);
  world_.SetDisplay(std::make_unique<WorldDisplay>());
  // Set after the modal object, the withdrawn permission, the switched-off interface and the
  // display, which would otherwise refuse the queries below; the flag outweighs them all.
  ViewerModeFlag.store(true);
  EXPECT_TRUE(world_.IsSimulationEnabled());
  EXPECT_TRUE(world_.IsUIAllowed());
  EXPECT_TRUE(world_.IsUIEnabled());
  EXPECT_TRUE(world_.IsSystemCloseAllowed());
}

TEST_F(RunStateTest, TheCloseKeyIsClaimedOnlyWhileAnEngineSimulatesWithInputEnabled) {
  // Declared before the World that is given its address, so it is destroyed after that World.
  EngineDummy engine;
  World withEngine(&engine, false, &seams_.clock);
  struct Case {
    World* world;
    int32_t gameState;
    int32_t disableCount;
    bool closeAllowed;
    bool inputEnabled;
  };
  // The close key is withheld from the system only with an engine, game state 6 and a count of
  // exactly 0. The row with -1 shows that the two queries read the count differently: input still
  // counts as enabled, yet closing is allowed.
  const Case cases[] = {
      {&withEngine, 6, 0, false, true},
      {&withEngine, 6, 1, true, false},
      {&withEngine, 0, 0, true, true},
      {&world_, 6, 0, true, true},
      {&withEngine, 6, -1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.world == &world_ ? "no engine" : "engine") << " state "
                                    << c.gameState << " count " << c.disableCount);
    c.world->SetMode(World::kModeNetware);
    seams_.network.gameState = c.gameState;
    c.world->SetInputDisableCount(c.disableCount);
    EXPECT_EQ(c.world->IsSystemCloseAllowed(), c.closeAllowed);
    EXPECT_EQ(c.world->IsUserInputEnabled(), c.inputEnabled);
  }
}

// Asking whether the player is dead needs no check for a player first, since a missing one is
// answered as dead.
TEST_F(RunStateTest, WithoutARealPlayerThePlayerCountsAsDead) {
  EXPECT_EQ(world_.GetRealPlayer(), nullptr);
  EXPECT_TRUE(world_.IsRealPlayerDead());
}

TEST(ToggleTimerStateTest, UpdatesByTable) {
  struct Case {
    const char* what;
    ToggleTimerState before;
    bool toggle;
    bool set;
    bool reset;
    float dt;
    bool active;
    float remaining;
    bool latched;
    bool ended;
  };
  // firstStep and ended start out true, so each row also proves that Update clears the first and
  // writes the second anew.
  const auto state = [](float remaining, bool latched, bool pendingEnd) {
    ToggleTimerState s;
    s.remaining = remaining;
    s.latched = latched;
    s.pendingEnd = pendingEnd;
    s.firstStep = true;
    s.ended = true;
    return s;
  };
  // With a step of 0.05, 0.3 counts down to 0.25 and stays active, while 0.03 would fall below
  // zero, is held at 0 and goes inactive. A toggle during a count-down ends it without latching;
  // with no time left it flips the latch. A pending end is reported in a step that finds the
  // switch inactive.
  const Case cases[] = {
      {"toggle cuts a running count-down", state(0.3f, false, false), true, false, false, 0.05f, false, 0.0f,
       false, false},
      {"toggle with no time left flips the latch", state(0.0f, false, false), true, false, false, 0.05f, true,
       0.0f, true, false},
      {"toggle unlatches", state(0.0f, true, false), true, false, false, 0.05f, false, 0.0f, false, false},
      {"count-down keeps it active", state(0.3f, false, false), false, false, false, 0.05f, true, 0.25f, false,
       false},
      {"count-down runs out", state(0.03f, false, false), false, false, false, 0.05f, false, 0.0f, false, false},
      {"set latches", state(0.0f, false, false), false, true, false, 0.05f, true, 0.0f, true, false},
      {"reset clears both", state(0.3f, true, false), false, false, true, 0.05f, false, 0.0f, false, false},
      {"a pending end is reported once", state(0.0f, false, true), false, false, false, 0.05f, false, 0.0f,
       false, true},
      {"a pending end waits while active", state(0.0f, true, true), false, false, false, 0.05f, true, 0.0f,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToggleTimerState s = c.before;
    EXPECT_EQ(s.Update(c.toggle, c.set, c.reset, c.dt), c.active);
    // 0.3f less 0.05f is not exactly 0.25f, hence the tolerance.
    EXPECT_NEAR(s.remaining, c.remaining, 1e-6f);
    EXPECT_EQ(s.latched, c.latched);
    EXPECT_EQ(s.ended, c.ended);
    EXPECT_FALSE(s.firstStep);
  }
}

TEST(ToggleTimerStateTest, TheEndFlagLastsOneStep) {
  ToggleTimerState s;
  s.pendingEnd = true;
  EXPECT_FALSE(s.Update(false, false, false, 0.05f));
  EXPECT_TRUE(s.ended);
  // The first inactive step turned the pending end into the flag; this one has nothing pending and
  // must clear it.
  EXPECT_FALSE(s.Update(false, false, false, 0.05f));
  EXPECT_FALSE(s.ended);
}

}  // namespace
}  // namespace vorn::test
