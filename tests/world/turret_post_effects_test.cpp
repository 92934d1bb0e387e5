/*
 * Follows post effects from a name to an engine handle, then through a list that is brought up to
 * date once a frame. Apply walks the requests in order, makes the missing effects, refreshes the
 * stale ones and afterwards drops at most one entry that has gone unasked for too long. The World
 * tests put a source in front of that list, whose answer decides whether effects are made, left
 * alone, switched off or cleared. A recording engine logs its calls, so the order of calls is
 * checked as well as the outcome.
 */
#include "world/turret_post_effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "textures/texture.h"
#include "tests/world/report_lines.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/camera_post_process.h"
#include "world/world.h"
#include "world/world_preload_checks.h"
#include "tests/support/fixed_answer_engine.h"

namespace vorn::test {
namespace {

// A drawing engine that makes post effects (handles from 100 on) and
// records what is asked of them; types listed in `refused` are not made.
class PostEffectEngine final : public vorn::test::FixedAnswerEngine {
 public:
  int32_t CreatePostEffect(int32_t type, int32_t priority) override {
    // A refused type returns before anything is logged or a handle is used up, so the handles of
    // later effects stay predictable.
    for (const int32_t no : refused) {
      if (no == type) return -1;
    }
    const int32_t handle = nextHandle_++;
    log.push_back("create " + std::to_string(type) + "/" + std::to_string(priority) + " -> " +
                  std::to_string(handle));
    return handle;
  }
  void DestroyPostEffect(int32_t handle) override { log.push_back("destroy " + std::to_string(handle)); }
  void SetPostEffectParameters(int32_t handle, const float* values, int32_t count) override {
    std::string line = "params " + std::to_string(handle);
    // The cast drops fractions, so parameters that a test wants to tell apart must differ in their
    // whole part.
    for (int32_t i = 0; i < count; ++i) line += " " + std::to_string(static_cast<int>(values[i]));
    log.push_back(line);
  }
  void EnablePostEffect(int32_t handle, bool on) override {
    log.push_back((on ? "on " : "off ") + std::to_string(handle));
  }

  std::vector<int32_t> refused;
  std::vector<std::string> log;

 private:
  int32_t nextHandle_ = 100;
};

PostEffectRequest Request(const char* name, int32_t priority = 1, std::vector<float> parameters = {}) {
  return {RString(name), priority, std::move(parameters)};
}

// The names come in list order, which is the order of creation. They are copied, so the result
// stays valid when entries are removed later.
std::vector<std::string> Names(const TurretPostEffects& effects) {
  std::vector<std::string> names;
  for (const TurretPostEffectEntry& entry : effects.Entries()) names.emplace_back(entry.name.CStr());
  return names;
}

TEST(PostEffectTypeByNameTest, NamesAreMatchedWithoutCaseAndNothingElse) {
  struct Case {
    const char* name;
    int32_t type;
  };
  // Type 0 means no such effect. A space inside or after the name, a part of a name, an empty
  // string and null all give it.
  const Case cases[] = {{"RadialBlur", 1},  {"radialblur", 1},       {"RADIALBLUR", 1},   {"rAdIaLbLuR", 1},
                        {"Radial Blur", 0}, {"RadialBlur ", 0},      {"", 0},             {nullptr, 0},
                        {"ChromAberration", 2}, {"WetDistortion", 3}, {"ColorCorrections", 4},
                        {"DynamicBlur", 5}, {"FilmGrain", 7},        {"GodRays", 8},      {"rain", 9},
                        {"ColorGrading", 10}, {"Blur", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PostEffectTypeByName(c.name), c.type) << (c.name != nullptr ? c.name : "(null)");
  }
}

TEST(CreatePostEffectTest, AnUnnamedTypeOrNoEngineMakesNothing) {
  PostEffectEngine engine;
  EXPECT_EQ(CreatePostEffect(&engine, "filmgrain", 7), 100);
  EXPECT_EQ(CreatePostEffect(&engine, "Film Grain", 7), -1);
  EXPECT_EQ(CreatePostEffect(nullptr, "FilmGrain", 7), -1);
  // One log line for three calls shows that an unknown name is turned down before the engine is
  // asked.
  EXPECT_EQ(engine.log, std::vector<std::string>{"create 7/7 -> 100"});
}

// One effect asked for each frame of 50 ms: one entry, its parameters
// handed over only once its stamp is more than 0.1 s old.
TEST(TurretPostEffectsTest, AnEffectAskedEveryFrameKeepsOneEntryRefreshedEveryTenthOfASecond) {
  PostEffectEngine engine;
  TurretPostEffects effects;
  const std::vector<PostEffectRequest> requests{Request("RadialBlur", 3, {4.0f, 5.0f})};
  std::vector<int64_t> refreshes;
  // The effect is made at 0 ms. At 50 and 100 ms its stamp is not yet more than 100 ms old, so the
  // first refresh comes at 150 ms and sets the stamp to 150, and the next follows at 300. The last
  // is at 900, because at 1000 the stamp is exactly 100 ms old.
  for (int64_t ms = 0; ms <= 1000; ms += 50) {
    const size_t before = engine.log.size();
    effects.Apply(&engine, requests, Time(ms));
    ASSERT_EQ(effects.Entries().size(), 1u) << ms;
    // Looks at the first line logged by this call. On the first frame that is a "create" line, so
    // the parameters handed over at creation do not count as a refresh.
    if (engine.log.size() > before && engine.log[before].starts_with("params")) refreshes.push_back(ms);
  }
  EXPECT_EQ(refreshes, (std::vector<int64_t>{150, 300, 450, 600, 750, 900}));
  EXPECT_EQ(engine.log.front(), "create 1/3 -> 100");
  EXPECT_EQ(engine.log[1], "params 100 4 5");
  EXPECT_EQ(engine.log[2], "on 100");
  EXPECT_EQ(effects.Entries().front().stamp, Time(900));
}

TEST(TurretPostEffectsTest, TwoDroppedEffectsGoOnePerFrameAfterHalfASecond) {
  PostEffectEngine engine;
  TurretPostEffects effects;
  effects.Apply(&engine, {Request("RadialBlur"), Request("FilmGrain"), Request("GodRays")}, Time(0));
  ASSERT_EQ(Names(effects), (std::vector<std::string>{"RadialBlur", "FilmGrain", "GodRays"}));
  const std::vector<PostEffectRequest> stillAsked{Request("GodRays")};
  for (int64_t ms = 100; ms <= 500; ms += 100) {
    effects.Apply(&engine, stillAsked, Time(ms));
    EXPECT_EQ(effects.Entries().size(), 3u) << "a stamp exactly 0.5 s old stays, at " << ms;
  }
  engine.log.clear();
  // Both dropped effects are now 600 ms old, yet only the first in the list goes; FilmGrain has to
  // wait for the call at 700 ms. The log below also shows that the requests are served before the
  // ageing, as the refresh of 102 stands ahead of the destroy of 100.
  effects.Apply(&engine, stillAsked, Time(600));
  EXPECT_EQ(Names(effects), (std::vector<std::string>{"FilmGrain", "GodRays"}));
  effects.Apply(&engine, stillAsked, Time(700));
  EXPECT_EQ(Names(effects), std::vector<std::string>{"GodRays"});
  effects.Apply(&engine, stillAsked, Time(800));
  EXPECT_EQ(Names(effects), std::vector<std::string>{"GodRays"});
  // GodRays is refreshed at 600 and 800 ms.
  EXPECT_EQ(engine.log, (std::vector<std::string>{"params 102", "on 102", "destroy 100", "destroy 101",
                                                  "params 102", "on 102"}));
}

TEST(TurretPostEffectsTest, AnEffectThatCannotBeMadeEndsTheWalkWithAReportLine) {
  PostEffectEngine engine;
  engine.refused = {8};
  TurretPostEffects effects;
  effects.Apply(&engine, {Request("RadialBlur")}, Time(0));
  const ReportLines report;
  // GodRays is type 8, which the engine refuses. The walk stops there, so FilmGrain is not made
  // although the engine would make it. The next call stops at its first request in the same way.
  effects.Apply(&engine, {Request("RadialBlur"), Request("GodRays"), Request("FilmGrain")}, Time(50));
  effects.Apply(&engine, {Request("No Such Effect"), Request("FilmGrain")}, Time(60));
  EXPECT_EQ(Names(effects), std::vector<std::string>{"RadialBlur"});
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{"Error: Post effect GodRays creation failed",
                                                      "Error: Post effect No Such Effect creation failed"}));
  // The effects already listed still age out.
  effects.Apply(&engine, {Request("GodRays")}, Time(501));
  // Being asked for at 50 ms did not renew the stamp of RadialBlur, because a stamp moves only
  // with a refresh. It is still 0, so at 501 ms the entry is over the 500 ms limit.
  EXPECT_TRUE(effects.Entries().empty());
}

TEST(TurretPostEffectsTest, SwitchingAndClearingReachEveryEntry) {
  PostEffectEngine engine;
  TurretPostEffects effects;
  effects.Apply(&engine, {Request("RadialBlur"), Request("Rain")}, Time(0));
  engine.log.clear();
  effects.SetActive(&engine, true);
  EXPECT_TRUE(engine.log.empty()) << "both are on already";
  effects.SetActive(&engine, false);
  // The second call finds the entries off already and logs nothing, so each handle has one "off"
  // line.
  effects.SetActive(&engine, false);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"off 100", "off 101"}));
  for (const TurretPostEffectEntry& entry : effects.Entries()) EXPECT_FALSE(entry.active);
  engine.log.clear();
  effects.Clear(&engine);
  EXPECT_TRUE(effects.Entries().empty());
  EXPECT_EQ(engine.log, (std::vector<std::string>{"destroy 100", "destroy 101"}));
}

// The camera entity's seat as a test sets it.
class FixedTurretSource final : public TurretPostEffectSource {
 public:
  TurretPostEffectAnswer Query(Entity* cameraEntity, std::vector<PostEffectRequest>& requests) override {
    ++queries;
    asked = cameraEntity;
    // The list is filled whatever the answer is, so a test that sets another answer than kRequests
    // also shows that the requests are then not used.
    requests = given;
    return answer;
  }
  TurretPostEffectAnswer answer = TurretPostEffectAnswer::kRequests;
  std::vector<PostEffectRequest> given{Request("RadialBlur")};
  int queries = 0;
  Entity* asked = nullptr;
};

class ClientFrameServices final : public ClientPreloadServices {
 public:
  // Makes RunFrame take the client's path, where the turret step runs.
  bool IsDedicatedServer() override { return false; }
};

class WorldTurretPostEffectTest : public ::testing::Test {
 protected:
  // previousSource_ is declared after source_, so source_ is already constructed when its address
  // is installed here.
  WorldTurretPostEffectTest() : previousSource_(InstallTurretPostEffectSource(&source_)) {
    GlobalGameTime = Time(10000);
  }
  // Puts the former source back before source_ is destroyed, so the global pointer does not
  // outlive its target.
  ~WorldTurretPostEffectTest() override { InstallTurretPostEffectSource(previousSource_); }

  WorldSeams seams_;
  PostEffectEngine engine_;
  // Declared after the engine and the clock it points to, so it is destroyed before them.
  World world_{&engine_, false, &seams_.clock};
  FixedTurretSource source_;
  TurretPostEffectSource* previousSource_;
};

TEST_F(WorldTurretPostEffectTest, TheSeatDecidesWhatHappensToTheList) {
  struct Case {
    TurretPostEffectAnswer answer;
    bool enabled;
    size_t entriesAfter;
    bool activeAfter;
  };
  const Case cases[] = {
      {TurretPostEffectAnswer::kNotInVehicle, true, 0, false},
      {TurretPostEffectAnswer::kNoTurret, true, 1, true},
      {TurretPostEffectAnswer::kNoRequests, true, 1, false},
      // Not enabled: cleared first, then made again by the requests.
      {TurretPostEffectAnswer::kRequests, false, 1, true},
      {TurretPostEffectAnswer::kNoTurret, false, 0, false},
  };
  for (const Case& c : cases) {
    // Each row starts from one active effect made afresh. Without the clearing, the entry that the
    // kNoRequests row leaves switched off would carry over into the next row.
    world_.ClearTurretPostEffects();
    source_.answer = TurretPostEffectAnswer::kRequests;
    world_.SimulateTurretPostEffect(true);
    ASSERT_EQ(world_.TurretEffects().Entries().size(), 1u);
    engine_.log.clear();
    source_.answer = c.answer;
    world_.SimulateTurretPostEffect(c.enabled);
    const int index = static_cast<int>(&c - cases);
    ASSERT_EQ(world_.TurretEffects().Entries().size(), c.entriesAfter) << index;
    // activeAfter has a meaning only where an entry is left, and front() on an empty list would be
    // undefined.
    if (c.entriesAfter != 0) {
      EXPECT_EQ(world_.TurretEffects().Entries().front().active, c.activeAfter) << index;
    }
  }
}

TEST_F(WorldTurretPostEffectTest, AnEmptyRequestListSwitchesEffectsOffWithoutRemovingThem) {
  world_.SimulateTurretPostEffect(true);
  // The source still answers kRequests, only with nothing in the list, and the outcome is that of
  // kNoRequests: the entry stays and is off.
  source_.given.clear();
  world_.SimulateTurretPostEffect(true);
  ASSERT_EQ(world_.TurretEffects().Entries().size(), 1u);
  EXPECT_FALSE(world_.TurretEffects().Entries().front().active);
}

TEST_F(WorldTurretPostEffectTest, CleanUpAndShutdownDestroyTheEffects) {
  world_.SimulateTurretPostEffect(true);
  engine_.log.clear();
  world_.Reset();
  EXPECT_TRUE(world_.TurretEffects().Entries().empty());
  EXPECT_EQ(engine_.log, std::vector<std::string>{"destroy 100"});
}

TEST_F(WorldTurretPostEffectTest, TheFrameRunsTheTurretStepOnlyOutsideTheServer) {
  WorldOnLandscape landscape(world_);
  RunFrame(world_, 0.05f);
  EXPECT_EQ(source_.queries, 0) << "the dedicated server";
  ClientFrameServices client;
  ClientPreloadServices* const previous = InstallClientPreloadServices(&client);
  RunFrame(world_, 0.05f);
  // Restored before the check, because client is a local object and the installed pointer must not
  // outlast it.
  InstallClientPreloadServices(previous);
  EXPECT_EQ(source_.queries, 1);
}

TEST(ServerPostEffectTest, EveryCreationFailsSoTheFirstRequestOfAFrameIsReported) {
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  const ReportLines report;
  // Without an engine RadialBlur fails and ends the walk, so FilmGrain gets no line of its own.
  // The direct CreatePostEffect call below fails too but reports nothing, which is why a single
  // line is expected.
  world.ApplyTurretPostEffects({Request("RadialBlur"), Request("FilmGrain")});
  EXPECT_EQ(world.CreatePostEffect("RadialBlur", 1), -1);
  EXPECT_TRUE(world.TurretEffects().Entries().empty());
  EXPECT_EQ(report.Lines(), std::vector<std::string>{"Error: Post effect RadialBlur creation failed"});
}

TEST(CameraMaterialFileTest, PathsUpTo250CharactersTakeTheExtensionLongerOnesAreRefused) {
  EXPECT_EQ(CameraMaterialFile("graphics/pp/blur"), "graphics/pp/blur.emat");
  EXPECT_EQ(CameraMaterialFile(""), ".emat");
  EXPECT_EQ(CameraMaterialFile(nullptr), ".emat");
  const std::string longest(250, 'a');
  const std::optional<std::string> fitted = CameraMaterialFile(longest.c_str());
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size(), 255u) << "with its terminator it fills the 256 characters";
  EXPECT_FALSE(CameraMaterialFile(std::string(251, 'a').c_str()));
  EXPECT_FALSE(CameraMaterialFile(std::string(4000, 'a').c_str()));
  // The path is measured before the camera is looked at: a path that is too long gives
  // kPathTooLong even with a null first argument, and one that fits gets as far as kNotBound.
  EXPECT_EQ(SetCameraPostProcessEffect(nullptr, 0, 0, "blur", std::string(251, 'a').c_str()),
            CameraPostProcessResult::kPathTooLong);
  EXPECT_EQ(SetCameraPostProcessEffect(nullptr, 0, 0, "blur", longest.c_str()), CameraPostProcessResult::kNotBound);
}

}  // namespace
}  // namespace vorn::test
