/*
 * Covers three parts of a world's rendering: binding post-process effects to camera slots, running
 * a camera pass, and broadcasting load progress. The fixture sets up an engine, and each case adds
 * the effect manager or the material loader it needs. Effects write their calls into a shared
 * journal, so the order of a pass can be compared as one string. Log output, the current world and
 * the test clock are global state, which the cases reset or restore.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/base_world/post_process.h"
#include "src/base_world/world_events.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {

// Has to be in zrn itself and not in the unnamed namespace below: there it would be a different
// type, and the overrides taking a Material would no longer match their base classes.
class Material {
 public:
  explicit Material(std::string materialName) : name(std::move(materialName)) {}
  std::string name;
};

namespace {

std::vector<std::string> gLog;
void Capture(uint32_t level, uint32_t channel, const char* text) {
  gLog.push_back(std::to_string(level) + "/" + std::to_string(channel) + " " + text);
}

// Names its calls into a journal; active unless told otherwise.
class JournalEffect final : public PostProcessEffectBase {
 public:
  JournalEffect(std::string effectName, std::string& journal)
      : name(std::move(effectName)), journal_(journal) {}
  // Returns the effect itself as the binding, so a case can check that the slot stored exactly
  // what was returned here.
  void* CreateBinding(Material* material, BaseWorld*, int32_t camera) override {
    journal_ += name + " handle " + material->name + " " + std::to_string(camera) + "; ";
    return this;
  }
  void DestroyBinding(void*) override { journal_ += name + " destroyed; "; }
  bool IsActive(int32_t, BaseWorld*, void*, Material*) const override { return active; }
  void Render(int32_t, int32_t position, const PostProcessView&, int32_t, BaseWorld*, void*,
              Material*) override {
    journal_ += name + " first " + std::to_string(position) + "; ";
  }
  void AfterRender(int32_t position, const PostProcessView&, int32_t, BaseWorld*, void*,
                   Material*) override {
    journal_ += name + " second " + std::to_string(position) + "; ";
  }
  std::string name;
  bool active = true;

 private:
  // The string must outlive the effect, which still writes to it when its binding is destroyed.
  std::string& journal_;
};

// Makes a new effect per request and tells which of them still live.
class TestManager final : public PostProcessEffectSource {
 public:
  explicit TestManager(std::string& journal) : journal_(journal) {}
  EffectRef GetEffect(const char* name) override {
    if (std::string(name) == "unknown") return nullptr;
    auto* const effect = new JournalEffect(name, journal_);
    // Makes this manager the one told when the last reference goes. Gone relies on that, through
    // RemoveEffect.
    effect->SetOwner(nullptr, this);
    made.push_back(effect);
    return EffectRef(effect);
  }
  // Blanks the entry instead of erasing it, so the indices given to Made and Gone keep their
  // meaning.
  bool RemoveEffect(PostProcessEffectBase* effect) override {
    for (auto& entry : made)
      if (entry == effect) entry = nullptr;
    return true;
  }
  bool Gone(size_t index) const { return made[index] == nullptr; }
  JournalEffect* Made(size_t index) const { return made[index]; }
  std::vector<JournalEffect*> made;

 private:
  std::string& journal_;
};

class TestMaterials final : public WorldMaterialLoader {
 public:
  std::shared_ptr<Material> LoadMaterial(const char* name) override {
    if (std::string(name) == "missing") return nullptr;
    return std::make_shared<Material>(name);
  }
};

class PostProcessTest : public ::testing::Test {
 protected:
  PostProcessTest() { previousSink_ = SetEngineLogSink(&Capture); gLog.clear(); }
  // The manager leaves the engine before it is deleted. Cases that bind effects clear their world
  // first, because the last release of an effect calls the manager, and world_ is destroyed only
  // after this body has run.
  ~PostProcessTest() override {
    InstallWorldMaterialLoader(previousSource_);
    SetEngineLogSink(previousSink_);
    if (manager_ != nullptr) engine_->RemoveModule(manager_);
    delete manager_;
  }
  void WithManager() {
    manager_ = new TestManager(journal_);
    engine_->AddModule(manager_);
  }
  void WithMaterials() { previousSource_ = InstallWorldMaterialLoader(&materials_); }

  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>(nullptr, "", 1 << 16);
  std::string journal_;
  TestManager* manager_ = nullptr;
  TestMaterials materials_;
  WorldMaterialLoader* previousSource_ = nullptr;
  EngineLogSink previousSink_ = nullptr;
  test::TestWorld world_;
};

TEST_F(PostProcessTest, NothingBindsWithoutAManager) {
  WithMaterials();
  EXPECT_FALSE(world_.SetPostProcessEffect(0, 0, "blur", "m"));
  EXPECT_TRUE(gLog.empty());
}

TEST_F(PostProcessTest, AMissingMaterialOrEffectIsReportedAndRefused) {
  WithManager();
  // The material is looked up before the effect, so this failure is reported as a missing
  // material.
  EXPECT_FALSE(world_.SetPostProcessEffect(0, 0, "blur", "m")) << "no material system";
  WithMaterials();
  EXPECT_FALSE(world_.SetPostProcessEffect(0, 0, "blur", "missing"));
  EXPECT_FALSE(world_.SetPostProcessEffect(0, 0, "unknown", "m"));
  // A camera or slot outside the table is refused without a log line: neither this call nor the
  // next adds to the expected text.
  EXPECT_FALSE(world_.SetPostProcessEffect(32, 0, "blur", "m"));
  EXPECT_FALSE(world_.SetPostProcessEffect(0, 20, "blur", "m"));
  const std::vector<std::string> expected = {
      "4/32768 material loading: nothing behind this step yet",
      "4/32768 Cannot set PP effect blur as material m wasn't found",
      "4/32768 Cannot set PP effect blur as material missing wasn't found",
      "4/4 Cannot find PP effect unknown, is the name correct?",
  };
  // The seam line is written once per process: a run of tests may have had it.
  std::vector<std::string> seen = gLog;
  // Adds the line back when an earlier case in the same process has already used it up, so that
  // one expected list serves both situations.
  if (!seen.empty() && seen.front() != expected.front()) seen.insert(seen.begin(), expected.front());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(world_.PostProcess(0, 0).effect, nullptr);
}

TEST_F(PostProcessTest, ASecondBindingReleasesTheFirst) {
  WithManager();
  WithMaterials();
  ASSERT_TRUE(world_.SetPostProcessEffect(2, 5, "blur", "soft"));
  const PostProcessSlot& slot = world_.PostProcess(2, 5);
  ASSERT_NE(slot.effect, nullptr);
  EXPECT_EQ(slot.material->name, "soft");
  EXPECT_EQ(slot.binding, slot.effect.get());
  ASSERT_TRUE(world_.SetPostProcessEffect(2, 5, "glow", "hard"));
  // The new binding is made before the old one is destroyed, so a replacement that fails need not
  // have cost the slot its present effect.
  EXPECT_EQ(journal_, "blur handle soft 2; glow handle hard 2; blur destroyed; ");
  EXPECT_TRUE(manager_->Gone(0)) << "the slot held the only reference";
  EXPECT_EQ(slot.material->name, "hard");
  world_.Clear();
  EXPECT_TRUE(manager_->Gone(1));
  EXPECT_EQ(world_.PostProcess(2, 5).binding, nullptr);
}

class PassSink final : public EventHandler {
 public:
  int32_t OnEvent(const Event& event) override {
    if (event.IsKindOf(&WorldAfterPostProcessEvent::kTypeInfo))
      cameras.push_back(static_cast<const WorldAfterPostProcessEvent&>(event).camera);
    return 0;
  }
  std::vector<int32_t> cameras;
};

// Renders a nested pass from inside its scene.
class NestingWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
  void RenderScene(RenderTarget* target, int32_t index) override {
    ++scenes;
    // Tries to start a second pass while this one is running. nestedResult begins as true, so a
    // false afterwards proves that the call was made and refused.
    nestedResult = RenderCamera(target, index);
    if (other != nullptr) otherResult = other->RenderCamera(target, 0);
  }
  int scenes = 0;
  bool nestedResult = true;
  BaseWorld* other = nullptr;
  bool otherResult = false;
};

TEST_F(PostProcessTest, ASingleActiveEffectIsFirstNotLast) {
  WithManager();
  WithMaterials();
  // A camera that is still free is not rendered, so it has to be allocated first.
  world_.AllocateCamera(0);
  ASSERT_TRUE(world_.SetPostProcessEffect(0, 4, "only", "m"));
  ASSERT_TRUE(world_.SetPostProcessEffect(0, 9, "idle", "m"));
  manager_->Made(1)->active = false;
  journal_.clear();
  EXPECT_TRUE(world_.RenderCamera(nullptr, 0));
  // With a single active effect, both rounds use position 0. The idle effect in slot 9 is neither
  // called nor counted.
  EXPECT_EQ(journal_, "only first 0; only second 0; ");
  world_.Clear();
}

TEST_F(PostProcessTest, ACameraPassRunsTheChainInTwoRoundsAndTellsTheSink) {
  WithManager();
  WithMaterials();
  NestingWorld world;
  PassSink sink;
  world.SetWorldEventSink(&sink);
  EXPECT_FALSE(world.RenderCamera(nullptr, 1)) << "a free camera";
  world.AllocateCamera(1);
  // Bound out of order on purpose: the pass must follow the slot numbers, not the order of
  // binding.
  for (const int32_t slot : {7, 2, 12}) {
    const std::string name = "e" + std::to_string(slot);
    ASSERT_TRUE(world.SetPostProcessEffect(1, slot, name.c_str(), "m"));
  }
  manager_->Made(2)->active = false;  // slot 12
  ASSERT_TRUE(world.SetPostProcessEffect(1, 15, "e15", "m"));
  journal_.clear();
  world.SetFrameNumber(77);
  test::TestWorld other;
  other.AllocateCamera(0);
  world.other = &other;
  EXPECT_TRUE(world.RenderCamera(nullptr, 1));
  EXPECT_EQ(world.scenes, 1);
  EXPECT_FALSE(world.nestedResult) << "no pass inside a running pass of the same world";
  EXPECT_FALSE(world.otherResult) << "nor of another world while this one renders";
  // Slots 2, 7 and 15 get positions 0, 1 and 2, since the inactive slot 12 is left out of the
  // count. The first round finishes for the whole chain before the second begins.
  EXPECT_EQ(journal_, "e2 first 0; e7 first 1; e15 first 2; e2 second 0; e7 second 1; e15 second 2; ");
  EXPECT_EQ(sink.cameras, std::vector<int32_t>{1});
  EXPECT_EQ(world.LastRenderedFrame(), 77u);
  EXPECT_EQ(world.RenderNesting(), 0);
  EXPECT_EQ(CurrentWorld(), &world);
  world.SetWorldEventSink(nullptr);
  world.Clear();
  // Both worlds are locals, so the global notion of a current world must let go of them before
  // they are destroyed.
  ForgetWorld(&world);
  ForgetWorld(&other);
}

double gNow = 0;
double ManualClock() { return gNow; }

class ProgressListener final : public EventHandler {
 public:
  // Notes the time on arrival and only then advances the clock by its own cost, like a listener
  // that takes time to run. It also resets the current world, to show that the caller puts it
  // back.
  int32_t OnEvent(const Event& event) override {
    if (!event.IsKindOf(&LoadWorldProgressEvent::kTypeInfo)) return 0;
    const auto& progress = static_cast<const LoadWorldProgressEvent&>(event);
    times.push_back(gNow);
    elapsed.push_back(progress.milliseconds);
    gNow += listenerCost;
    SetCurrentWorld(nullptr);
    return 0;
  }
  std::vector<double> times;
  std::vector<double> elapsed;
  double listenerCost = 0;
};

TEST_F(PostProcessTest, LoadProgressIsBroadcastOncePerThirtyMillisecondsUnlessForced) {
  ProgressListener listener;
  engine_->AddEventHandler(&listener);
  world_.SetLoadProgressClock(&ManualClock);
  SetCurrentWorld(&world_);
  gNow = 0;
  for (int ms = 1; ms <= 100; ++ms) {
    gNow = ms;
    EXPECT_TRUE(world_.ReportLoadProgress(0.5f, false));
  }
  // More than 30 ms must have passed: 30 is not enough, 31 is, and counting restarts there, giving
  // 62 and 93.
  EXPECT_EQ(listener.times, (std::vector<double>{31, 62, 93}));
  EXPECT_EQ(listener.elapsed, (std::vector<double>{31, 31, 31}));
  EXPECT_EQ(CurrentWorld(), &world_) << "the current world is restored after the listeners";

  // Only 1 ms after the last broadcast, so nothing but the force flag can let this one through.
  gNow = 94;
  world_.ReportLoadProgress(1, true);
  EXPECT_EQ(listener.times.back(), 94);

  // A slow listener: its 20 ms do not count towards the next interval.
  listener.listenerCost = 20;
  listener.times.clear();
  gNow = 130;
  world_.ReportLoadProgress(1, false);  // at 130, the listener ends at 150
  listener.listenerCost = 0;
  for (double t = 151; t <= 200; t += 1) {
    gNow = t;
    world_.ReportLoadProgress(1, false);
  }
  // The interval counts from the listener's end at 150, so the next broadcast comes at 181.
  // Counted from its start at 130, it would have come at 161.
  EXPECT_EQ(listener.times, (std::vector<double>{130, 181}));
  engine_->RemoveEventHandler(&listener);
  world_.SetLoadProgressClock(nullptr);
  ForgetWorld(&world_);
}

}  // namespace
}  // namespace zrn
