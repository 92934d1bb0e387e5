/*
 * Tests how the World keeps its render-target sources and draws them in turn. Scripts add sources
 * by name through AddR2TSource, while PrepareR2TSources adds and removes the screens of the
 * vehicle the camera is in. DrawSceneR2T then gathers time for the sources and draws at most one
 * per call, making its target when needed. TargetEngine hands out target ids and records their
 * use, and VehicleScreens names the vehicle, its screens and the eye limits and records the
 * passes. The fixture joins these to a World that has an engine; the last test uses one without.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "textures/texture.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/camera_effect.h"
#include "world/r2t_source_camera.h"
#include "world/r2t_targets.h"
#include "world/world.h"
#include "tests/support/fixed_answer_engine.h"

namespace vorn::test {
namespace {

// An engine with render targets: ids from 0, ready at once; it records
// what is released and finished.
class TargetEngine final : public vorn::test::FixedAnswerEngine {
 public:
  bool SupportsRenderTargets() const override { return true; }
  // Reports a loss once and clears it, so the World must mark its targets as gone in the very call
  // that sees it.
  bool RenderTargetsLost() override { return std::exchange(lost, false); }
  // Ids are not reused: a target made after two others gets 2, even if both have been released. A
  // failed creation gives -1 and is not listed in created.
  int32_t CreateRenderTarget(const char* name) override {
    if (failCreation) return -1;
    created.emplace_back(name);
    valid.push_back(true);
    return static_cast<int32_t>(valid.size()) - 1;
  }
  bool IsRenderTargetValid(int32_t id) const override {
    // The range is tested before the lookup, so the -1 of a source without a target does not index
    // the vector.
    return id >= 0 && static_cast<size_t>(id) < valid.size() && valid[static_cast<size_t>(id)];
  }
  bool IsRenderTargetReady(int32_t) const override { return ready; }
  bool ReleaseRenderTarget(int32_t id) override {
    // Recorded before the id is tested, so the list counts the requests, whether or not the id was
    // valid.
    released.push_back(id);
    if (!IsRenderTargetValid(id)) return false;
    valid[static_cast<size_t>(id)] = false;
    return true;
  }
  void FinishRenderTarget(int32_t, float deltaT, int32_t id) override {
    // Entry i of finished and entry i of finishTimes belong to the same pass.
    finished.push_back(id);
    finishTimes.push_back(deltaT);
  }
  float MeasuredEyeAccom(bool, int32_t, bool) override { return measured; }
  void SetRenderTargetParameters(int32_t id, const float* values, int32_t count) override {
    // Copies the numbers, so the record does not depend on how long the caller keeps its array.
    parameters.emplace_back(id, std::vector<float>(values, values + count));
  }

  bool lost = false;
  bool ready = true;
  bool failCreation = false;
  // Below zero means nothing was measured; the World then takes the automatic value.
  float measured = -1.0f;
  std::vector<std::string> created;
  std::vector<bool> valid;
  std::vector<int32_t> released;
  std::vector<int32_t> finished;
  std::vector<float> finishTimes;
  std::vector<std::pair<int32_t, std::vector<float>>> parameters;
};

// An inside view with its own description, as a vehicle's screens have.
class ScreenEffect final : public CameraEffect {
 public:
  int32_t GetType() const override { return kStatic; }
  render_targets::R2TTgtDescription& RenderTargetDescription() override { return description; }
  void SetFOV(float value) override { fov = value; }
  void SetTargetIndex(int32_t index) override { targetIndex = index; }
  render_targets::R2TTgtDescription description;
  float fov = -1.0f;
  // Starts at -2 because -1 is a real answer, the index that script sources are given. A source
  // that was never told its index can thus be recognised.
  int32_t targetIndex = -2;
};

// The camera's vehicle as the test sets it, with its screens.
class VehicleScreens final : public R2TServices {
 public:
  Object* CameraVehicle(World&) override { return vehicle; }
  // Other objects get an empty list, which is how the truck becomes a vehicle without screens.
  std::vector<Ref<render_targets::R2TTgtPars>> TargetParameters(Object& of) override {
    return &of == screensVehicle ? screens : std::vector<Ref<render_targets::R2TTgtPars>>{};
  }
  Ref<CameraEffect> CreateInsideEffect(Object&) override { return Ref<CameraEffect>(new ScreenEffect); }
  // The two lower limits differ so that a result shows which kind of view it was limited for.
  float EyeAccomLowerLimit(bool targetView) override { return targetView ? 0.2f : 0.1f; }
  float EyeAccomUpperLimit() override { return 4.0f; }
  float AutomaticEyeAccom() override { return 0.75f; }
  void DrawTargetPass(World& world, R2TSourceCamera& source, const render_targets::R2TCameraDescription&, float, Object*) override {
    drawn.emplace_back(source.targetPars->Description()->name.CStr());
    // Read during the pass, since the World puts the frame's own value back afterwards.
    eyeDuringPass.push_back(world.EyeAccommodation());
  }

  Object* vehicle = nullptr;
  // The one vehicle with screens.
  Object* screensVehicle = nullptr;
  std::vector<Ref<render_targets::R2TTgtPars>> screens;
  std::vector<std::string> drawn;
  std::vector<float> eyeDuringPass;
};

class R2TSourcesTest : public ::testing::Test {
 protected:
  // previous_ is the last member, so vehicles_ is fully built by the time its address is handed
  // over.
  R2TSourcesTest() : previous_(InstallR2TServices(&vehicles_)) {}
  ~R2TSourcesTest() override {
    // The screens' parameters point into descriptions_, which is destroyed before world_ because
    // it is declared later. Clearing the sources first keeps them from outliving what they point
    // to, and does so while the services are still installed.
    world_.ClearR2TSources();
    InstallR2TServices(previous_);
  }

  // A screen description of one view, kept alive by the test.
  Ref<render_targets::R2TTgtPars> Screen(const char* name) {
    // A std::map does not move its entries, so the pointer handed out below stays valid when
    // further screens are added.
    render_targets::R2TTgtDescription& description = descriptions_[name];
    description.name = name;
    description.cameras.Resize(1);
    return Ref<render_targets::R2TTgtPars>(new render_targets::R2TTgtPars(&description));
  }
  void AddScript(const char* name) { world_.AddR2TSource(Ref<CameraEffect>(new ScreenEffect), nullptr, name); }

  WorldSeams seams_;
  TargetEngine engine_;
  World world_{&engine_, false, &seams_.clock};
  VehicleScreens vehicles_;
  std::map<std::string, render_targets::R2TTgtDescription> descriptions_;
  Ref<TestEntity> car_{new TestEntity(5)};
  Ref<TestEntity> truck_{new TestEntity(6)};

 private:
  R2TServices* previous_;
};

TEST_F(R2TSourcesTest, AScriptSourceIsAddedOnceUnderItsName) {
  AddScript("mirror");
  ASSERT_EQ(world_.R2TSourceCameras().size(), 1u);
  const R2TSourceCamera& source = world_.R2TSourceCameras()[0];
  EXPECT_TRUE(source.custom);
  // No target yet: adding a source makes none, and the first drawn pass does.
  EXPECT_EQ(source.rtid, -1);
  EXPECT_EQ(source.customEyeAccom, -1.0f);
  ASSERT_NE(source.targetPars, nullptr);
  EXPECT_EQ(source.targetPars->CameraIndex(), 0);
  EXPECT_EQ(source.targetPars->Camera()->fov, 0.7f);
  EXPECT_EQ(static_cast<ScreenEffect&>(*source.camEffect).targetIndex, -1);
  EXPECT_EQ(world_.FindR2TSource("mirror"), 0);
  EXPECT_EQ(world_.FindR2TSource("Mirror"), -1) << "names compare exactly";

  // A name already in use, an empty name and a null effect are each refused, so the count stays at
  // one. The name "rear" was not taken by the failed try and is free for the next call.
  AddScript("mirror");
  AddScript("");
  world_.AddR2TSource(Ref<CameraEffect>(), nullptr, "rear");
  EXPECT_EQ(world_.R2TSourceCameras().size(), 1u);
  AddScript("rear");
  EXPECT_EQ(world_.FindR2TSource("rear"), 1);
}

TEST_F(R2TSourcesTest, ThreeSourcesAreDrawnInTurnOnePerFrame) {
  for (const char* name : {"a", "b", "c"}) AddScript(name);
  for (int frame = 0; frame < 6; ++frame) world_.DrawSceneR2T(nullptr, false, 0.02f);
  // The turn moves on before drawing, so the second source comes first and the first one last.
  EXPECT_EQ(vehicles_.drawn, (std::vector<std::string>{"b", "c", "a", "b", "c", "a"}));
  EXPECT_EQ(engine_.created, (std::vector<std::string>{"b", "c", "a"})) << "each target made once, when first drawn";
  // Each source takes the time gathered since it was last drawn.
  EXPECT_NEAR(engine_.finishTimes[0], 0.02f, 1e-6f);
  // Source "b" is drawn in frames 1 and 4. The first pass has one frame's time, the second has
  // three: 3 * 0.02 = 0.06.
  EXPECT_NEAR(engine_.finishTimes[3], 0.06f, 1e-6f);
}

TEST_F(R2TSourcesTest, LostTargetsAreMadeAgainOnTheirTurn) {
  for (const char* name : {"a", "b"}) AddScript(name);
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  ASSERT_EQ(engine_.created, (std::vector<std::string>{"b", "a"}));
  engine_.lost = true;
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  // The loss takes away both ids at once, but only the source whose turn it is gets a new target.
  // Ids 0 and 1 are used up, so "b" gets 2 and "a" gets 3 a frame later.
  EXPECT_EQ(world_.R2TSourceCameras()[0].rtid, -1) << "not its turn yet";
  EXPECT_EQ(world_.R2TSourceCameras()[1].rtid, 2);
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  EXPECT_EQ(world_.R2TSourceCameras()[0].rtid, 3);
  EXPECT_EQ(engine_.created, (std::vector<std::string>{"b", "a", "b", "a"}));
  // A target not ready waits, and its time keeps gathering.
  engine_.ready = false;
  const size_t drawn = vehicles_.drawn.size();
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  EXPECT_EQ(vehicles_.drawn.size(), drawn);
  // Source "a" was drawn in the frame before these two, so it has gathered 2 * 0.02 = 0.04.
  EXPECT_NEAR(world_.R2TSourceCameras()[0].deltaT, 0.04f, 1e-6f);
  engine_.ready = true;
  // A target that cannot be made stops the pass; the next turn tries again.
  engine_.lost = true;
  engine_.failCreation = true;
  const size_t finished = engine_.finished.size();
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  // With no target there is nothing to draw into, so no pass is finished in this frame.
  EXPECT_EQ(engine_.finished.size(), finished);
  EXPECT_EQ(world_.R2TSourceCameras()[1].rtid, -1);
}

TEST_F(R2TSourcesTest, TheCameraVehiclesScreensComeAndGoAndScriptSourcesStay) {
  AddScript("mirror");
  vehicles_.vehicle = car_.Get();
  vehicles_.screensVehicle = car_.Get();
  vehicles_.screens = {Screen("left"), Screen("right")};
  world_.PrepareR2TSources(nullptr, 0.02f);
  ASSERT_EQ(world_.R2TSourceCameras().size(), 3u);
  // Three sources but two names: the script's "mirror" is not among the vehicle's names.
  EXPECT_EQ(world_.R2TSourceNames(), (std::vector<RString>{"left", "right"}));
  // The index counts within the vehicle's screens. The screen "right" is the third source but the
  // vehicle's second screen, hence 1 and not 2.
  EXPECT_EQ(static_cast<ScreenEffect&>(*world_.R2TSourceCameras()[2].camEffect).targetIndex, 1);
  EXPECT_FALSE(world_.R2TSourceCameras()[1].custom);
  // The same vehicle: nothing changes.
  world_.PrepareR2TSources(nullptr, 0.02f);
  EXPECT_EQ(world_.R2TSourceCameras().size(), 3u);
  // Out of the vehicle: both screens go on that frame.
  engine_.released.clear();
  vehicles_.vehicle = nullptr;
  world_.PrepareR2TSources(nullptr, 0.02f);
  ASSERT_EQ(world_.R2TSourceCameras().size(), 1u);
  EXPECT_EQ(world_.FindR2TSource("mirror"), 0);
  // One release for each screen. The script's source stays in the list and is not released.
  EXPECT_EQ(engine_.released.size(), 2u);
  // Into a vehicle without screens: no source, and no link either.
  vehicles_.vehicle = truck_.Get();
  world_.PrepareR2TSources(nullptr, 0.02f);
  EXPECT_EQ(world_.R2TSourceCameras().size(), 1u);
  world_.ClearR2TSources();
  EXPECT_TRUE(world_.R2TSourceCameras().empty());
}

// Parameters a vehicle type's screen read for its vision mode 3 go to the
// engine with its first drawn pass, and only then.
TEST_F(R2TSourcesTest, AScreensVisionParametersReachTheEngineOnceInVisionModeThree) {
  struct Case {
    const char* what;
    int32_t visionMode;
    size_t handed;
  };
  // Both rows draw the screen twice. Mode 3 hands its parameters over in one of the two passes and
  // mode 2 in neither.
  const Case cases[] = {{"vision mode 3", 3, 1}, {"another mode keeps them", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before the descriptions are cleared, since sources left from an earlier round
    // could still point to them.
    world_.ClearR2TSources();
    engine_.parameters.clear();
    descriptions_.clear();
    const Ref<render_targets::R2TTgtPars> screen = Screen("thermal");
    render_targets::R2TCameraDescription& camera = screen->Description()->cameras[0];
    camera.renderVisionMode = c.visionMode;
    camera.renderPars.Add(0.25f);
    camera.renderPars.Add(4.0f);
    camera.renderParsValid = true;  // as the reader leaves them
    vehicles_.vehicle = car_.Get();
    vehicles_.screensVehicle = car_.Get();
    vehicles_.screens = {screen};
    world_.PrepareR2TSources(nullptr, 0.02f);
    world_.DrawSceneR2T(nullptr, false, 0.02f);
    world_.DrawSceneR2T(nullptr, false, 0.02f);
    ASSERT_EQ(engine_.parameters.size(), c.handed);
    if (c.handed != 0) {
      EXPECT_EQ(engine_.parameters[0].second, (std::vector<float>{0.25f, 4.0f}));
    }
    // Leaves the car at the end of the round. Otherwise the next round would find the camera in
    // the same vehicle and could keep the old screens.
    vehicles_.vehicle = nullptr;
    world_.PrepareR2TSources(nullptr, 0.02f);
  }
}

TEST_F(R2TSourcesTest, ASourcesOwnEyeIsUsedForItsPassAndTheFramesComesBack) {
  AddScript("a");
  R2TSourceCamera& source = world_.R2TSourceCameras()[0];
  world_.SetEyeAccom(3.0f, false, -1.0f);
  // Below the target view's lower limit of 0.2, so the pass must use 0.2 and not the frame's 3.0.
  engine_.measured = 0.05f;
  world_.DrawSceneR2T(nullptr, false, 0.02f);
  EXPECT_EQ(vehicles_.eyeDuringPass, std::vector<float>{0.2f}) << "measured, raised to the target view's limit";
  EXPECT_EQ(source.eyeAccom, 0.2f);
  EXPECT_FALSE(source.eyeAccomCut);
  // Each variable starts with a value other than the one expected, so a result that GetEyeAccom
  // left unwritten would show.
  float eye = 0.0f;
  bool cut = true;
  float custom = 0.0f;
  world_.GetEyeAccom(eye, cut, custom);
  EXPECT_EQ(eye, 3.0f);
  EXPECT_FALSE(cut);
  EXPECT_EQ(custom, -1.0f);
  EXPECT_EQ(static_cast<ScreenEffect&>(*source.camEffect).fov, 0.7f);
}

TEST_F(R2TSourcesTest, ACustomEyeAboveZeroReplacesTheAutomaticOne) {
  struct Case {
    float custom;
    float measured;
    float eye;
    bool cut;
  };
  // In order: custom 2.5 wins over the measured 1 and counts as a cut; custom 0 does not, so the
  // measured 1 is used; 9 is held to the upper limit of 4; a measured -1 means none, giving the
  // automatic 0.75; a measured 0 does count and is raised to 0.1.
  const Case cases[] = {{2.5f, 1.0f, 2.5f, true}, {0.0f, 1.0f, 1.0f, false}, {-1.0f, 9.0f, 4.0f, false},
                        {-1.0f, -1.0f, 0.75f, false}, {0.0f, 0.0f, 0.1f, false}};
  for (const Case& c : cases) {
    // The cut flag starts as the opposite of what is expected, so the update has to write it in
    // every case.
    world_.SetEyeAccom(5.0f, !c.cut, c.custom);
    engine_.measured = c.measured;
    world_.UpdateEyeAccom(false, false, -1);
    EXPECT_EQ(world_.EyeAccommodation(), c.eye) << c.custom << " " << c.measured;
    EXPECT_EQ(world_.EyeAccommodationCut(), c.cut) << c.custom << " " << c.measured;
  }
}

TEST(R2TServerTest, TheServerKeepsItsSourcesAndNeverDrawsThem) {
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  // A null engine does not keep a source from being added; only drawing is left out.
  world.AddR2TSource(Ref<CameraEffect>(new ScreenEffect), nullptr, "mirror");
  world.DrawSceneR2T(nullptr, false, 0.5f);
  world.PrepareR2TSources(nullptr, 0.5f);
  ASSERT_EQ(world.R2TSourceCameras().size(), 1u);
  // Not even time is gathered, although half a second was passed in.
  EXPECT_EQ(world.R2TSourceCameras()[0].deltaT, 0.0f);
  EXPECT_EQ(world.R2TSourceCameras()[0].rtid, -1);
  // A reset drops sources added by scripts too, which leaving a vehicle does not.
  world.Reset();
  EXPECT_TRUE(world.R2TSourceCameras().empty());
}

}  // namespace
}  // namespace vorn::test
