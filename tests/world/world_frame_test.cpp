/*
 * Runs whole frames of a World and checks what they did, through a log that the fixture's seams
 * and the listeners write to and through the globals a frame changes. WorldFrameTest clears the
 * log, runs one frame and returns the entries, so the tests can compare order, counts and the step
 * sizes printed into the names. StorageFrameTest does the same with a NetworkManager installed as
 * the World's network, to place the storage lock among the other steps. Game time, the exit
 * request and the animation cache are shared by the process, so the tests set them, compare
 * differences or undo their changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_flags.h"
#include "network/manager/network_manager.h"
#include "network/manager/storage_lock.h"
#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_rt.h"
#include "models/frame_duration_predictor.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/particles/particle_system.h"
#include "tests/modelanim/skeletal/animation_files_fixture.h"
#include "tests/src/base_world/particles/particle_fixtures.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/world.h"

namespace vorn::test {
namespace {

class LoggingListener final : public FrameListener {
 public:
  LoggingListener(WorldLog& log, const char* name) : log_(log), name_(name) {}
  void OnFrame() override { log_.push_back(name_); }

 private:
  WorldLog& log_;
  const char* name_;
};

class WorldFrameTest : public ::testing::Test {
 protected:
  WorldFrameTest() { world_.AddFrameListener(&listener_); }

  WorldLog Frame(float deltaT) {
    seams_.log.clear();
    RunFrame(world_, deltaT);
    return seams_.log;
  }

  // The order of these members matters: world_ is given the clock in seams_ and listener_ the log
  // in seams_, so seams_ comes first and is destroyed last.
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
  LoggingListener listener_{seams_.log, "FrameListener"};
};

TEST_F(WorldFrameTest, ASimulatingServerFrameRunsItsStepsInOrder) {
  world_.SetMode(World::kModeNetware);
  // Asking for the cover once computes it and clears the stale mark, so that the mark found after
  // the frame can only have been set by the frame itself.
  landscape_.Get().CloudCover(Vector3(), Vector3(0, 1, 0));
  ASSERT_FALSE(landscape_.Get()._cloudCoverStale);
  // The whole log is compared, so an added, lost or swapped entry fails the test. The numbers are
  // those of the frame's steps; gaps in them are steps that write nothing here. ProcessThreads
  // prints milliseconds and the other timed steps print seconds, so 0.05 s reads as 50.
  const WorldLog expected = {
      "FastUpdate",                 // 5
      "OnSimulate",                 // 6
      "AIWorld:0.05",               // 8
      "Tracking:0.05",              // 8
      "PathGraph:0.05",             // 9
      "PollRemoteLink",             // 10
      "UpdateEngineInput",          // 11
      "UpdateGame(sim):0.05",       // 11
      "ExitCode",                   // 12
      "EndAnimationFrame",          // 13
      "OnSimulateDone:0.05",        // 14
      "FastUpdate",                 // 15
      "BeginStorageFrame",          // 18
      "ProcessThreads:50",          // 19
      "EconomyTick",                // 20
      "EndStorageFrame",            // 23
      "FrameListener",              // 25
      "RecalculateLighting",        // 28
      "StartEngineSimulation:0.05", // 29
      "RecalculateLighting",        // 33
      // 34: the drawing entry point of a process that does not draw.
      "FastUpdate",
      "EndEngineSimulation(particles)",
      "ClearFrameLists",
      "VoiceStep(paused):0.05",
      "FastUpdate",
      "FastUpdate",
  };
  EXPECT_EQ(Frame(0.05f), expected);
  EXPECT_TRUE(world_.SimulatesThisFrame());
  // 16: the landscape took the frame's step; 28: its cloud cover is to be
  // computed again.
  EXPECT_NEAR(landscape_.Get().WorldTime(), 0.05, 1e-6);
  EXPECT_TRUE(landscape_.Get()._cloudCoverStale);
  // 2: the frame budget was reset for a whole frame of 0.05 s, three fifths
  // of it in the common pool.
  EXPECT_NEAR(GetFrameDurationPredictor().Pool(), 0.03f, 1e-6f);
}

// Step 30: the animations used since the last frame load their phases
// into the process's cache.
TEST_F(WorldFrameTest, TheFrameLoadsTheAnimationsUsedSinceTheLastOne) {
  world_.SetMode(World::kModeNetware);
  animation_test::MemoryAnimationFiles files;
  files.Put("anims\\wave.rtm", animation_test::NumberedPhases({"root"}, 4, false));
  const Ref<AnimationRT> wave =
      new AnimationRT(animation_test::SkeletonOf({"root"}, {-1}), RString("anims\\wave.rtm"), false,
                      false, &GAnimationRTCache(), &files);
  wave->LoadFile();
  // The use noted here is what the frame acts on. Once served, the entry must be off the queue, so
  // that a later frame does not take up the same use again.
  GAnimationRTCache().NoteUse(*wave);
  Frame(0.05f);
  EXPECT_EQ(wave->LoadCount(), 1);
  EXPECT_EQ(wave->HeldFurtherPhases(), 3);
  EXPECT_FALSE(wave->PendingEntry().IsQueued());
  // The cache belongs to the process while the animation and its files are local to this test, so
  // the animation is taken out before they go.
  GAnimationRTCache().Remove(*wave);
}

TEST_F(WorldFrameTest, StepsThatNeedSimulationWaitForTheLocalClientInGame) {
  world_.SetMode(World::kModeNetware);
  struct Case {
    int32_t gameState;
    int32_t clientState;
    const char* uiUpdate;
  };
  // While the local client loads, the game's scripts update as if it
  // simulated; before that they do not.
  const Case cases[] = {{WorldNetwork::kGameRunning, WorldNetwork::kClientLoading, "UpdateGame(sim):0.05"},
                        {0, 0, "UpdateGame:0.05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clientState);
    seams_.network.gameState = c.gameState;
    seams_.network.clientState = c.clientState;
    const WorldLog log = Frame(0.05f);
    EXPECT_FALSE(world_.SimulatesThisFrame());
    for (const char* skipped : {"AIWorld:0.05", "Tracking:0.05", "PollRemoteLink"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), skipped), 0) << skipped;
    }
    EXPECT_EQ(landscape_.Get().WorldTime(), 0.0) << "the landscape's time waits too";
    for (const char* kept : {"PathGraph:0.05", c.uiUpdate, "FrameListener"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), kept), 1) << kept;
    }
  }
}

TEST_F(WorldFrameTest, WithoutAClientTheNetworkStepsOfTheFrameAreSkipped) {
  world_.SetMode(World::kModeNetware);
  // The calls of FastUpdate are not tied to the client: the five counted below are as many as in
  // the full log of a frame that has one.
  seams_.network.client = false;
  const WorldLog log = Frame(0.05f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "OnSimulate"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "OnSimulateDone:0.05"), 0);
  // Two in the frame, three in the drawing entry point.
  EXPECT_EQ(std::count(log.begin(), log.end(), "FastUpdate"), 5);
}

TEST_F(WorldFrameTest, ALongFrameStepsAtMostATenthButTheClocksFollowTheFrameTime) {
  world_.SetMode(World::kModeNetware);
  struct Case {
    bool client;
    int32_t gameTimeStep;
  };
  // The game time follows the frame time wherever a client exists (always
  // on the server), else the clamped step.
  for (const Case c : {Case{true, 300}, Case{false, 100}}) {
    SCOPED_TRACE(c.client);
    seams_.network.client = c.client;
    const Time gameTime = GlobalGameTime;
    const Time realTime = TheWorldFrameGlobals().realTime;
    const int64_t frames = TheWorldFrameGlobals().frameCounter;
    const double landscapeTime = landscape_.Get().WorldTime();
    // The 0.3 s of this frame are cut to a step of 0.1 s for the simulation, so its steps print
    // 0.1, or 100 in milliseconds. Real time still grows by the full 300 ms, game time by 300 with
    // a client and by 100 without.
    const WorldLog log = Frame(0.3f);
    for (const char* clamped : {"AIWorld:0.1", "PathGraph:0.1", "UpdateGame(sim):0.1", "ProcessThreads:100"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), clamped), 1) << clamped;
    }
    EXPECT_NEAR(landscape_.Get().WorldTime() - landscapeTime, 0.1, 1e-6);
    EXPECT_EQ(GlobalGameTime.Milliseconds() - gameTime.Milliseconds(), c.gameTimeStep);
    EXPECT_EQ(TheWorldFrameGlobals().realTime.Milliseconds() - realTime.Milliseconds(), 300);
    EXPECT_EQ(TheWorldFrameGlobals().frameCounter, frames + 1);
    EXPECT_FLOAT_EQ(TheWorldFrameGlobals().lastFrameStep, 0.1f);
  }
}

TEST_F(WorldFrameTest, TheEconomyTicksOncePerTenthOfGameTime) {
  world_.SetMode(World::kModeNetware);
  // Four 0.03 s frames: a tick at the first, the next once 0.1 s passed.
  for (int i = 0; i < 5; ++i) Frame(0.03f);
  // The tick of the first frame starts the count. After frames two, three and four 30, 60 and 90
  // ms have passed, which is too little; the fifth brings 120 ms and the second tick, hence a gap
  // of 120 and not 100.
  ASSERT_EQ(seams_.economy.ticks.size(), 2u);
  EXPECT_EQ(seams_.economy.ticks[1].Milliseconds() - seams_.economy.ticks[0].Milliseconds(), 120);
}

TEST_F(WorldFrameTest, AGameClockSetBackByMoreThanTenSecondsTicksTheEconomyAtOnce) {
  world_.SetMode(World::kModeNetware);
  GlobalGameTime = Time(100000);
  Frame(0.05f);
  // Back by 5 s the economy waits; back by 20 s it ticks again from now.
  GlobalGameTime = Time(95000);
  Frame(0.05f);
  ASSERT_EQ(seams_.economy.ticks.size(), 1u);
  // The last tick was near 100000, so without the rule for a clock set back the economy would stay
  // silent until game time had climbed past that again. The tick near 80000 shows that the count
  // starts over from the new time.
  GlobalGameTime = Time(80000);
  Frame(0.05f);
  ASSERT_EQ(seams_.economy.ticks.size(), 2u);
  EXPECT_LT(seams_.economy.ticks[1], Time(81000));
}

TEST_F(WorldFrameTest, TheTimedStepsGoOnPastTwoToTheThirtyFirstMilliseconds) {
  // A server up for 24.8 days.
  constexpr int64_t kEdge = int64_t{1} << 31;
  world_.SetMode(World::kModeNetware);
  // Starting one second before the edge, ten frames of 300 ms go 3000 ms forward and end at kEdge
  // + 2000. The fourth frame crosses the edge and reaches kEdge + 200, a value that 32 signed bits
  // cannot hold.
  GlobalGameTime = Time(kEdge - 1000);
  for (int i = 0; i < 10; ++i) Frame(0.3f);
  EXPECT_EQ(GlobalGameTime.Milliseconds(), kEdge + 2000);
  const std::vector<Time>& ticks = seams_.economy.ticks;
  ASSERT_EQ(ticks.size(), 10u);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].Milliseconds() - ticks[i - 1].Milliseconds(), 300) << i;
  }
  EXPECT_EQ(ticks.back().Milliseconds(), kEdge + 2000);
  EXPECT_FLOAT_EQ(ticks.back().Diff(Time(kEdge)), 2.0f);
}

TEST_F(WorldFrameTest, OnlyTheExitCodeThatAsksForGoodRaisesTheExitRequest) {
  struct Case {
    int32_t code;
    bool requested;
  };
  for (const Case c : {Case{106, true}, Case{0, false}, Case{-1, false}, Case{1, false}}) {
    SCOPED_TRACE(c.code);
    // The request flag belongs to the process and the first case raises it, so it is lowered
    // before each frame; otherwise the later cases would see that earlier request.
    AppExitRequested.store(false);
    seams_.host.exitCode = c.code;
    Frame(0.05f);
    EXPECT_EQ(AppExitRequested.load(), c.requested);
  }
}

TEST_F(WorldFrameTest, AnAutoSaveThatEndsSavingDoesSoOnlyWhereAutoSavesAreAllowed) {
  struct Case {
    int32_t mode;
    bool noSavingAfter;
    bool savingAfter;
  };
  // The networked game never saves by auto-save.
  const Case cases[] = {{World::kModeArcade, true, false},
                        {World::kModeArcade, false, true},
                        {World::kModeNetware, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " no saving after " << c.noSavingAfter);
    world_.SetMode(c.mode);
    world_.SetSavingEnabled(true);
    world_.RequestAutoSave(c.noSavingAfter);
    Frame(0.05f);
    EXPECT_EQ(world_.SavingEnabled(), c.savingAfter);
    // The request is served once.
    world_.SetSavingEnabled(true);
    // No new request is made before this second frame. If the first were kept, the case that ends
    // saving would switch it off again here.
    Frame(0.05f);
    EXPECT_TRUE(world_.SavingEnabled());
  }
}

TEST_F(WorldFrameTest, DrawFlagsAreClearedWithoutADrawingEngine) {
  bool draw = true;
  bool drawScene = true;
  // Simulate takes both flags by reference and writes back what is left to draw. They start as
  // true to make the change visible, and Frame() would not give them back.
  world_.Simulate(0.05f, draw, drawScene);
  EXPECT_FALSE(draw);
  EXPECT_FALSE(drawScene);
  EXPECT_FALSE(TheWorldFrameGlobals().lastDrawScene);
}

// A listener that updates an entity's particle effect, as the entities'
// step does, after giving the particle system a render context.
class ParticleUpdater final : public FrameListener {
 public:
  ParticleUpdater(zrn::ParticleSystem& system, const char* text) : system_(system) {
    effect_ = std::make_shared<zrn::ParticleEffect>(system, "fx.ptc");
    effect_->Build(*zrn::particle_test::ReadText(system, text));
    instance = zrn::CreateParticleEffectInstance(effect_, entity);
  }
  void OnFrame() override {
    system_.SetRenderContext(this);
    if (update) effect_->UpdateAnim(entity, *instance, 0.05f, 0);
    // Read during the frame, since the jobs are joined before the frame returns and the test could
    // no longer see that one had been started.
    queuedInFrame = system_.UpdatesStarted();
  }

  bool update = true;
  bool queuedInFrame = false;
  zrn::test::PlacedEntity entity;
  std::shared_ptr<zrn::ParticleEffectInstance> instance;

 private:
  zrn::ParticleSystem& system_;
  std::shared_ptr<zrn::ParticleEffect> effect_;
};

TEST_F(WorldFrameTest, ParticleJobsStartedInAFrameAreJoinedAtItsEnd) {
  zrn::ParticleSystem particles;
  // The World is not handed this system, so it has to be the current one for the frame to find it
  // and join its jobs.
  particles.MakeCurrent();
  ParticleUpdater updater(particles, "EmitorDef \"a\"\n");
  world_.AddFrameListener(&updater);
  // With the flags cleared first, the dirty flag found after the frame must come from the particle
  // update or from its joining.
  updater.entity.ForceFlags(0);
  Frame(0.05f);
  EXPECT_TRUE(updater.queuedInFrame);
  EXPECT_FALSE(particles.UpdatesStarted()) << "flushed";
  EXPECT_EQ(updater.instance->GetJobState(), zrn::ParticleEffectInstance::kIdle);
  EXPECT_NE(updater.entity.Flags() & zrn::EntityFlags::kDirty, 0u);
  EXPECT_EQ(particles.RenderContext(), nullptr);

  // A frame that starts none still begins its simulation without a context.
  updater.update = false;
  Frame(0.05f);
  EXPECT_FALSE(updater.queuedInFrame);
  EXPECT_EQ(particles.RenderContext(), nullptr);
  world_.RemoveFrameListener(&updater);
}

TEST_F(WorldFrameTest, AFrameListenerMayRemoveItselfWhileTheListenersAreCalled) {
  // The listener after a self-removing one is still called, once.
  class SelfRemoving final : public FrameListener {
   public:
    SelfRemoving(World& world, WorldLog& log) : world_(world), log_(log) {}
    void OnFrame() override {
      log_.push_back("self");
      // Takes itself off the list in the middle of the walk over it. A plain walk by position
      // would then pass over the next listener, which moves into the freed place.
      world_.RemoveFrameListener(this);
    }

   private:
    World& world_;
    WorldLog& log_;
  };
  world_.RemoveFrameListener(&listener_);
  SelfRemoving first(world_, seams_.log);
  LoggingListener second(seams_.log, "second");
  world_.AddFrameListener(&first);
  world_.AddFrameListener(&second);
  seams_.log.clear();
  world_.CallFrameListeners();
  EXPECT_EQ(seams_.log, (WorldLog{"self", "second"}));
  seams_.log.clear();
  world_.CallFrameListeners();
  EXPECT_EQ(seams_.log, WorldLog{"second"});
}

// The storage queue's lock over the network manager itself.
class StorageFrameTest : public ::testing::Test {
 protected:
  class RecordingStorageLock final : public IStorageLock {
   public:
    explicit RecordingStorageLock(WorldLog& log) : log_(log) {}
    void Lock() override { log_.push_back("Lock"); }
    void Unlock() override { log_.push_back("Unlock"); }
    bool StartSaveThread() override { return true; }
    void Finish() override {}

   private:
    WorldLog& log_;
  };

  // Members are built in the order of their declaration, so the seams exist before the manager's
  // network replaces the one in place. lock_ and listener_ are built later still and are therefore
  // handed over in the body.
  StorageFrameTest() : managerNetwork_(&manager_), previous_(InstallWorldNetwork(&managerNetwork_)) {
    manager_.SetStorageLock(&lock_);
    world_.AddFrameListener(&listener_);
  }
  ~StorageFrameTest() override {
    world_.RemoveFrameListener(&listener_);
    InstallWorldNetwork(previous_);
  }

  WorldLog Frame() {
    seams_.log.clear();
    RunFrame(world_, 0.05f);
    return seams_.log;
  }

  WorldSeams seams_;
  NetworkManager manager_;
  WorldNetwork managerNetwork_;
  WorldNetwork* previous_;
  RecordingStorageLock lock_{seams_.log};
  World world_{nullptr, false, &seams_.clock};
  LoggingListener listener_{seams_.log, "FrameListener"};
};

TEST_F(StorageFrameTest, TheLockIsHeldFromTheScriptsToTheCameraStep) {
  // A manager without a client owns the game.
  ASSERT_TRUE(manager_.IsServer());
  const WorldLog log = Frame();
  const auto lock = std::find(log.begin(), log.end(), "Lock");
  const auto unlock = std::find(log.begin(), log.end(), "Unlock");
  ASSERT_NE(lock, log.end());
  ASSERT_NE(unlock, log.end());
  // OnSimulateDone, which the seams' network logs between these two steps, is absent because the
  // manager's own network is installed here.
  EXPECT_EQ(*(lock - 1), "EndAnimationFrame");
  EXPECT_EQ(WorldLog(lock + 1, unlock), (WorldLog{"ProcessThreads:50", "EconomyTick"}));
  EXPECT_EQ(*(unlock + 1), "FrameListener");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Lock"), 1);
  EXPECT_FALSE(manager_.HoldsStorageLock());
}

TEST_F(StorageFrameTest, AStopAskedForDuringTheScriptsStillReleasesTheLock) {
  // The hook runs inside ProcessThreads, so the stop arrives while the lock is held. The economy's
  // tick is then left out, but the release must not be, or the lock would stay held after the
  // frame.
  seams_.host.onThreads = [] { AppQuit.store(true); };
  const WorldLog log = Frame();
  const auto unlock = std::find(log.begin(), log.end(), "Unlock");
  ASSERT_NE(unlock, log.end());
  EXPECT_EQ(*(unlock - 1), "ProcessThreads:50");
  EXPECT_EQ(std::count(log.begin(), log.end(), "EconomyTick"), 0);
  EXPECT_FALSE(manager_.HoldsStorageLock());
  // The rest of the frame still runs.
  EXPECT_EQ(*(unlock + 1), "FrameListener");
}

}  // namespace
}  // namespace vorn::test
