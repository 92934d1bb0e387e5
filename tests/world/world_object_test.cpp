/*
 * Drives a World through its public calls and checks what it does to the addons, frame listeners,
 * displays and postponed events handed to it. Apart from the construction test, the tests share a
 * fixture that builds the World on the clock of a WorldSeams and lets the tests' own small
 * subclasses write to its log. A typical test registers such objects, makes one call that runs
 * them and compares the log or a counter, so the order of callbacks is checked along with their
 * number. The current World and the mission closing handler outlive a single object, so tests
 * touching them check or restore them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/global_config_text.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_frame_handler.h"

namespace vorn::test {
namespace {

std::vector<std::string> AddonNames(const World& world) {
  std::vector<std::string> names;
  for (int i = 0; i < world.Addons().Count(); ++i) names.emplace_back(world.Addons().Name(i));
  return names;
}

TEST(WorldConstructionTest, AWorldStartsInTheArcadeModeWithItsNamespacesAndRectangles) {
  WorldSeams seams;
  // The configuration has to be in place before the World is built: the rectangles checked below
  // carry its numbers, w = 0.3 from RscWatch and z = 5 from RscCompass.
  const GlobalConfigText config(
      "class RscWatch { x = 0.1; y = 0.2; w = 0.3; h = 0.4; z = 0.5; };\n"
      "class RscCompass { x = 1; y = 2; w = 3; h = 4; z = 5; };\n");
  // Without this, the check inside the block could not show that construction is what makes the
  // World current.
  ASSERT_EQ(GetWorld(), nullptr);
  {
    World world(nullptr, false, &seams.clock);
    EXPECT_EQ(GetWorld(), &world);
    EXPECT_EQ(world.Mode(), World::kModeArcade);
    EXPECT_EQ(world.NextFSMId(), 1);
    ASSERT_NE(world.MissionNamespace(), nullptr);
    EXPECT_STREQ(world.MissionNamespace()->GetName().CStr(), "mission");
    EXPECT_FALSE(world.MissionNamespace()->Serializes());
    EXPECT_TRUE(world.ProfileNamespace()->Serializes());
    EXPECT_TRUE(world.CharacterNamespace()->Serializes());
    EXPECT_FLOAT_EQ(world.WatchRectangle().w, 0.3f);
    EXPECT_FLOAT_EQ(world.CompassRectangle().z, 5.0f);
    // -40 and 15 degrees converted to radians give these two numbers.
    EXPECT_NEAR(world.Latitude(), -0.6981317f, 1e-6f);
    EXPECT_NEAR(world.Longitude(), 0.2617994f, 1e-6f);
  }
  EXPECT_EQ(GetWorld(), nullptr);
}

class WorldObjectTest : public ::testing::Test {
 protected:
  WorldSeams seams_;
  // Declared after the seams because it takes the address of their clock. Members are destroyed in
  // reverse order, so the World also goes before the clock it was given.
  World world_{nullptr, false, &seams_.clock};
};

// The configuration mixes the awkward inputs: a plain value and a class without a list among the
// preload classes, names in differing case, and two patches that require each other.
TEST_F(WorldObjectTest, PreloadedAddonsAreTheRequiredClosureEachNameOnceLowerCased) {
  const GlobalConfigText config(
      "class CfgAddons { class PreloadAddons { class Core { list[] = {\"Core_Data\"}; };"
      " notAClass = 1; class NoList {}; }; };\n"
      "class CfgPatches {\n"
      "  class core_data { requiredAddons[] = {}; };\n"
      "  class Weapons { requiredAddons[] = {\"Vehicles\", \"CORE_DATA\"}; };\n"
      "  class vehicles { requiredAddons[] = {\"weapons\", \"Roads\"}; };\n"
      "  class roads {};\n"
      "};\n");
  AutoArray<RString> names;
  names.Add("Weapons");
  names.Add("WEAPONS");
  world_.PreloadAddons(names, "");
  // Core_Data comes first, from the configuration's own preload list. Weapons then brings in
  // vehicles, and vehicles brings in roads. Its demand for weapons closes a circle and adds
  // nothing, just as CORE_DATA and the second WEAPONS match names already present.
  EXPECT_EQ(AddonNames(world_), (std::vector<std::string>{"core_data", "weapons", "vehicles", "roads"}));
  // A second preload starts from nothing.
  world_.PreloadAddons({}, "");
  // With no names passed in, just the addon listed by the configuration is left.
  EXPECT_EQ(AddonNames(world_), std::vector<std::string>{"core_data"});
}

// Registrations are not merged: two additions give two calls per round, and one removal takes one
// of them away, so the count goes from 2 to 3 in the second round.
TEST_F(WorldObjectTest, AListenerAddedTwiceIsRemovedOnce) {
  class Counting final : public FrameListener {
   public:
    void OnFrame() override { ++calls; }
    int calls = 0;
  };
  Counting listener;
  world_.AddFrameListener(&listener);
  world_.AddFrameListener(&listener);
  world_.CallFrameListeners();
  EXPECT_EQ(listener.calls, 2);
  world_.RemoveFrameListener(&listener);
  world_.CallFrameListeners();
  EXPECT_EQ(listener.calls, 3);
  world_.RemoveFrameListener(&listener);
  // The list is already empty here, so this removal finds nothing and has to pass without effect.
  world_.RemoveFrameListener(&listener);
  world_.CallFrameListeners();
  EXPECT_EQ(listener.calls, 3);
}

TEST_F(WorldObjectTest, AListenerRemovingAnEarlierOneLetsTheLoopGoOnAtTheNext) {
  WorldLog& log = seams_.log;
  class Named final : public FrameListener {
   public:
    Named(WorldLog& log, const char* name) : log_(log), name_(name) {}
    void OnFrame() override {
      // The name is logged before the callback runs, so the log shows the turn even when the
      // callback changes the list.
      log_.push_back(name_);
      if (onFrame) onFrame();
    }
    std::function<void()> onFrame;

   private:
    WorldLog& log_;
    const char* name_;
  };
  Named a(log, "a");
  Named b(log, "b");
  Named c(log, "c");
  Named d(log, "d");
  // Runs while the walk stands on b at index 1. Taking out a and c leaves b at 0 and d at 1, so
  // the walk must step back by one for the removed a. If it went on to index 2, it would pass the
  // end and miss d. c is gone before its turn and is not called.
  b.onFrame = [&] {
    world_.RemoveFrameListener(&a);
    world_.RemoveFrameListener(&c);
  };
  for (Named* listener : {&a, &b, &c, &d}) world_.AddFrameListener(listener);
  world_.CallFrameListeners();
  EXPECT_EQ(log, (WorldLog{"a", "b", "d"}));
}

TEST_F(WorldObjectTest, TheFirstListenerRemovingItselfAndCallingTheListenersRunsEachOnce) {
  WorldLog& log = seams_.log;
  class Reentering final : public FrameListener {
   public:
    Reentering(World& world, WorldLog& log) : world_(world), log_(log) {}
    void OnFrame() override {
      log_.push_back("first");
      // Leaving the list comes before the nested call; otherwise that call would reach this
      // listener again and recurse without end.
      world_.RemoveFrameListener(this);
      world_.CallFrameListeners();
    }

   private:
    World& world_;
    WorldLog& log_;
  };
  class Plain final : public FrameListener {
   public:
    explicit Plain(WorldLog& log) : log_(log) {}
    void OnFrame() override { log_.push_back("second"); }

   private:
    WorldLog& log_;
  };
  Reentering first(world_, log);
  Plain second(log);
  world_.AddFrameListener(&first);
  world_.AddFrameListener(&second);
  world_.CallFrameListeners();
  // The nested walk already runs the second listener. When control returns to the outer walk, it
  // must not run that one again from its old position.
  EXPECT_EQ(log, (WorldLog{"first", "second"}));
}

TEST_F(WorldObjectTest, ADisplayIsOpenedWhenItBecomesCurrentAndClosedWhenReplaced) {
  class Display final : public WorldDisplay {
   public:
    Display(WorldLog& log, const char* name) : log_(log), name_(name) {}
    void Open() override { log_.push_back(std::string("open ") + name_); }
    void Close() override { log_.push_back(std::string("close ") + name_); }

   private:
    WorldLog& log_;
    const char* name_;
  };
  world_.SetDisplay(std::make_unique<Display>(seams_.log, "first"));
  world_.SetDisplay(std::make_unique<Display>(seams_.log, "second"));
  world_.SetDisplay(nullptr);
  // The old display is closed before the new one opens, and setting null closes the last one with
  // nothing to open after it.
  EXPECT_EQ(seams_.log, (WorldLog{"open first", "close first", "open second", "close second"}));
  EXPECT_EQ(world_.CurrentDisplay(), nullptr);
}

TEST_F(WorldObjectTest, ATimedMessageClosesTheDisplayAndRunsTheClosingHandlerWhenItAsks) {
  class Display final : public WorldDisplay {
   public:
    explicit Display(WorldLog& log) : log_(log) {}
    void Close() override { log_.push_back("close"); }

   private:
    WorldLog& log_;
  };
  const GameValue previous = MissionClosingHandler();
  // The handler is a script that sets a variable, so finding closedWith in the mission namespace
  // shows that it ran. The handler is shared by the process, hence the saved value put back at the
  // end.
  MissionClosingHandler() = GameValue("closedWith = 7");
  struct Case {
    bool asks;
    bool runs;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    // Clears the variable and the log of the previous case, so that each case sees its own
    // effects.
    world_.MissionNamespace()->Reset();
    seams_.log.clear();
    world_.SetDisplay(std::make_unique<Display>(seams_.log));
    world_.ShowTimedMessage(5000, c.asks);
    world_.SimulateDisplays(0.05f);
    EXPECT_EQ(seams_.log, WorldLog{"close"});
    EXPECT_EQ(world_.CurrentDisplay(), nullptr);
    GameValue closedWith;
    // Just the presence of the variable is compared: it must exist when the message asked for the
    // handler and be absent when it did not.
    EXPECT_EQ(world_.MissionNamespace()->VarGet("closedWith", closedWith), c.runs) << c.asks;
    // Once closed, a later frame runs nothing more.
    world_.MissionNamespace()->Reset();
    world_.SimulateDisplays(0.05f);
    EXPECT_FALSE(world_.MissionNamespace()->VarGet("closedWith", closedWith));
  }
  MissionClosingHandler() = previous;
}

TEST_F(WorldObjectTest, PostponedEventsPostedWhileRunningRunInTheSameCall) {
  class Event final : public PostponedEvent {
   public:
    Event(World& world, WorldLog& log, int depth) : world_(world), log_(log), depth_(depth) {}
    void Run() override {
      log_.push_back(std::to_string(depth_));
      // Depth 0 posts depth 1 and that posts depth 2, which posts nothing, so the chain ends after
      // three runs.
      if (depth_ < 2) world_.AddPostponedEvent(new Event(world_, log_, depth_ + 1));
    }

   private:
    World& world_;
    WorldLog& log_;
    int depth_;
  };
  world_.AddPostponedEvent(new Event(world_, seams_.log, 0));
  world_.EvalPostponedEvents();
  EXPECT_EQ(seams_.log, (WorldLog{"0", "1", "2"}));
  seams_.log.clear();
  // Events leave the queue once run, so a second call finds nothing to do.
  world_.EvalPostponedEvents();
  EXPECT_TRUE(seams_.log.empty());
  // A reset drops them without running them.
  world_.AddPostponedEvent(new Event(world_, seams_.log, 2));
  world_.Reset();
  world_.EvalPostponedEvents();
  EXPECT_TRUE(seams_.log.empty());
}

TEST_F(WorldObjectTest, EventsPostingEventsWithoutEndAreCutPerPassAndToldOnce) {
  class Endless final : public PostponedEvent {
   public:
    Endless(World& world, int& runs) : world_(world), runs_(runs) {}
    void Run() override {
      ++runs_;
      // Each run leaves a successor, so the queue is never empty and the limit per pass alone can
      // end the call.
      world_.AddPostponedEvent(new Endless(world_, runs_));
    }
    std::string Describe() const override { return "the endless one"; }

   private:
    World& world_;
    int& runs_;
  };
  const ReportLinesWhileSilenced reportLines;
  RecordingFrameFunctions frames;
  int runs = 0;
  world_.AddPostponedEvent(new Endless(world_, runs));
  world_.EvalPostponedEvents();
  EXPECT_EQ(runs, World::kMaxPostponedEventsPerPass) << "the frame goes on";
  // The successor left by the cut pass starts this one, which is cut at the same limit and brings
  // the total to twice that number.
  world_.EvalPostponedEvents();
  EXPECT_EQ(runs, 2 * World::kMaxPostponedEventsPerPass) << "the rest ran in the next pass";
  const std::vector<std::string> lines = frames.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u) << "told once while the passes keep being cut";
  EXPECT_NE(lines[0].find("the endless one"), std::string::npos);
  // One event is still waiting and refers to the local counter, which ends before the fixture's
  // World does.
  world_.Reset();
}

}  // namespace
}  // namespace vorn::test
