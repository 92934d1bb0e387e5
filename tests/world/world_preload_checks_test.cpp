/*
 * Drives the World's preload checks, its player-status screen and its option hand-over against
 * recording fakes. RecordingClient answers the World's questions from plain fields and notes the
 * loading steps in a log, while RecordingWorldUserInterface keeps what the status screen was told.
 * A test sets the fields, calls the World, then compares its answer with what the fakes recorded.
 * ClientInstalled puts the client in place for one test body and restores the former services when
 * it ends. Without it the World answers as a server, which the first test relies on.
 */
#include "world/world_preload_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"

#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// A game client's drawing side and user interface that records what the
// World asks of them.
class RecordingWorldUserInterface final : public WorldUserInterface {
 public:
  void Simulate(float deltaT) override { steps.push_back(deltaT); }
  std::vector<float> steps;
  // Input and result at once: a test may set the flag, and creating or deleting changes it, so a
  // later question in the same test sees the new state.
  bool HasPlayerStatus() override { return hasScreen; }
  void CreatePlayerStatus() override {
    hasScreen = true;
    ++creations;
  }
  void DeletePlayerStatus() override {
    hasScreen = false;
    ++deletions;
  }
  // The position is recorded even when the answer is false, so a refused call can be told from one
  // that was not made.
  bool ShowPlayerStatusAt(const Vector3& position) override {
    followed.push_back(position);
    return answer;
  }
  // Keeps the last call alone. Texts are joined by a bar, so "other" and "text" read back as
  // "other|text".
  bool ShowPlayerStatus(float first, float second, float third, const std::string& firstText,
                        const std::string& secondText) override {
    values = {first, second, third};
    texts = firstText + "|" + secondText;
    return answer;
  }

  bool hasScreen = false;
  bool answer = true;
  int creations = 0;
  int deletions = 0;
  std::vector<Vector3> followed;
  std::vector<float> values;
  std::string texts;
};

// The log holds the loading steps only. Questions about the camera, distances, drawn level and
// unit leave no entry, so a test can compare the whole log without listing them.
class RecordingClient final : public ClientPreloadServices {
 public:
  bool IsDedicatedServer() override { return false; }
  // The position is written whatever the result, so the returned false is the one sign that there
  // is no camera.
  bool SceneCameraPosition(Vector3& position) override {
    position = camera;
    return hasCamera;
  }
  int TerrainDetailLevel() override { return terrainDetail; }
  float ObjectViewDistance() override { return objectViewDistance; }
  float ViewDistance() override { return viewDistance; }
  float NearDistance() override { return nearDistance; }
  void FreeOnDemandMemory() override { log.push_back("free"); }
  bool PreloadCurrentWeapon(Entity&) override {
    log.push_back("entity");
    return entityReady;
  }
  // Levels are keyed by model, not by entity, so a vehicle and its unit can be at different levels
  // in one test. A model not in the map gives -1, drawn with no level.
  int DrawnLevel(Entity&, LODShape& model) override {
    const auto found = drawnLevels.find(&model);
    return found != drawnLevels.end() ? found->second : -1;
  }
  bool LevelTexturesReady(LODShape&, int level) override {
    log.push_back("textures " + std::to_string(level));
    return texturesReady;
  }
  Entity* BrainUnitEntity(Entity&) override { return unit; }
  LODShape* ModelForUnit(Entity&, Entity&) override { return unitModel; }
  bool UnitPreloaded(Entity&) override {
    log.push_back("unit");
    return unitReady;
  }
  // Overwrites the previous request, so after a loop the fields describe its last pass.
  bool PreloadLandscapeAt(Landscape&, const Vector3& position, float distance, float budget) override {
    log.push_back("landscape");
    preloadPosition = position;
    preloadDistance = distance;
    preloadBudget = budget;
    return landscapeDataReady;
  }
  bool LandscapePreloadFinished(Landscape&) override {
    log.push_back("finished");
    return landscapeFinished;
  }
  bool CameraUnitPosition(Entity&, Vector3& position) override {
    position = unitPosition;
    return hasUnit;
  }
  void ApplyOptionToUnit(Entity& entity) override { optionTargets.push_back(&entity); }
  WorldUserInterface* UserInterface() override { return ui; }

  bool hasCamera = true;
  Vector3 camera{10.0f, 2.0f, 20.0f};
  int terrainDetail = 0;
  float objectViewDistance = 500.0f;
  float viewDistance = 1000.0f;
  float nearDistance = 0.0f;
  bool entityReady = true;
  std::map<const LODShape*, int> drawnLevels;
  bool texturesReady = true;
  // Borrowed pointers: the test's own Ref objects keep the unit and its model alive. With a null
  // unit the World logs no unit step.
  Entity* unit = nullptr;
  LODShape* unitModel = nullptr;
  bool unitReady = true;
  bool landscapeDataReady = true;
  bool landscapeFinished = true;
  bool hasUnit = true;
  Vector3 unitPosition{1.0f, 2.0f, 3.0f};
  Vector3 preloadPosition;
  // Starts below zero, a value that no expected distance takes, so a request that was not made
  // cannot pass for a right one.
  float preloadDistance = -1.0f;
  float preloadBudget = -1.0f;
  WorldUserInterface* ui = nullptr;
  std::vector<std::string> log;
  std::vector<Entity*> optionTargets;
};

// Scope guard around the installed services. Locals are destroyed in reverse order, so a landscape
// declared after it is gone before the former services return. Copying is deleted because a second
// copy would restore them twice.
class ClientInstalled {
 public:
  explicit ClientInstalled(ClientPreloadServices& client) : previous_(InstallClientPreloadServices(&client)) {}
  ~ClientInstalled() { InstallClientPreloadServices(previous_); }
  ClientInstalled(const ClientInstalled&) = delete;
  ClientInstalled& operator=(const ClientInstalled&) = delete;

 private:
  ClientPreloadServices* previous_;
};

class PreloadChecksTest : public ::testing::Test {
 protected:
  // Declared before the World, which is given the address of its clock: members are built in this
  // order and destroyed in reverse, so the clock outlives the World.
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  RecordingClient client_;
  RecordingWorldUserInterface ui_;
  Ref<TestEntity> soldier_{new TestEntity()};
};

TEST_F(PreloadChecksTest, TheServerIsReadyAtOnceWithoutCameraOrLandscape) {
  // Checked first, since the readiness below is meant to hold with no landscape at all.
  ASSERT_EQ(world_.ObjectLandscape(), nullptr);
  EXPECT_TRUE(world_.IsPreloadDone(0.045f));
  EXPECT_TRUE(world_.IsCameraEntityPreloaded());
  EXPECT_TRUE(world_.IsLandscapePreloaded());
  // The server has no player-status screen to show or drop.
  EXPECT_FALSE(world_.ShowPlayerStatus(false, 1.0f, 2.0f, 3.0f, "a", "b"));
  // These two calls return nothing to compare. The test is that they can be made with no client
  // installed and no camera entity.
  world_.DropPlayerStatusPanel();
  world_.ApplyOptionToUnit();
}

TEST_F(PreloadChecksTest, AClientWithoutAPlacedSceneCameraIsReady) {
  const ClientInstalled installed(client_);
  WorldOnLandscape landscape(world_);
  world_.SwitchCameraTo(soldier_.Get(), WorldCameraType::kExternal, false);
  // Would make the whole check fail if the camera entity were asked, so a true result must come
  // from the camera test before it.
  client_.entityReady = false;
  client_.hasCamera = false;
  EXPECT_TRUE(world_.IsPreloadDone(0.045f));
  client_.hasCamera = true;
  // A camera is reported this time, but at an x of -2.0e30 it counts as not placed, just like no
  // camera.
  client_.camera = {-2.0e30f, 0.0f, 0.0f};
  EXPECT_TRUE(world_.IsPreloadDone(0.045f));
  // Not even "free" was logged, so the camera is looked at before memory is freed.
  EXPECT_TRUE(client_.log.empty());
}

TEST_F(PreloadChecksTest, TheLandscapeIsAskedWithinAtMost600Metres) {
  const ClientInstalled installed(client_);
  WorldOnLandscape landscape(world_);
  struct Case {
    int terrainDetail;
    float objectViewDistance;
    float viewDistance;
    float nearDistance;
    float expected;
  };
  // Detail 0 gives min(object, 600). Higher detail gives min(max(object, max(view, 100) + near),
  // 600). With {1, 10, 20, 30} the view distance 20 is raised to 100, the near distance makes it
  // 130, and 130 beats the object distance 10. With {2, 100, 900, 10} the sum 910 is cut to 600.
  const Case cases[] = {
      {0, 500.0f, 3000.0f, 0.0f, 500.0f},   // terrain detail 0: the object distance alone
      {0, 2000.0f, 0.0f, 0.0f, 600.0f},     // above 600 m passed as 600 m
      {1, 200.0f, 300.0f, 50.0f, 350.0f},   // the view distance plus the near distance
      {1, 200.0f, 20.0f, 30.0f, 200.0f},    // a view distance below 100 counts as 100
      {1, 10.0f, 20.0f, 30.0f, 130.0f},
      {2, 100.0f, 900.0f, 10.0f, 600.0f},
  };
  for (const Case& c : cases) {
    client_.terrainDetail = c.terrainDetail;
    client_.objectViewDistance = c.objectViewDistance;
    client_.viewDistance = c.viewDistance;
    client_.nearDistance = c.nearDistance;
    EXPECT_TRUE(world_.IsPreloadDone(0.045f));
    EXPECT_FLOAT_EQ(client_.preloadDistance, c.expected) << c.terrainDetail << " " << c.objectViewDistance;
  }
  // The camera's position and the caller's budget reach the client unchanged. The values seen here
  // are those of the last case.
  EXPECT_EQ(client_.preloadPosition, client_.camera);
  EXPECT_FLOAT_EQ(client_.preloadBudget, 0.045f);
}

TEST_F(PreloadChecksTest, TheChecksRunInOrderAndStopAtTheFirstThatFails) {
  const ClientInstalled installed(client_);
  WorldOnLandscape landscape(world_);
  // Gives the World a camera entity; without one the "entity" step would not appear in the log.
  world_.SwitchCameraTo(soldier_.Get(), WorldCameraType::kExternal, false);
  using Log = std::vector<std::string>;

  EXPECT_TRUE(world_.IsPreloadDone(0.01f));
  // No texture entry, because the soldier has no level in drawnLevels, and no unit entry, because
  // the client names no unit.
  EXPECT_EQ(client_.log, (Log{"free", "entity", "landscape", "finished"}));

  client_.log.clear();
  client_.entityReady = false;
  EXPECT_FALSE(world_.IsPreloadDone(0.01f));
  // Memory is freed before the first check, so it happens even on a pass that fails at once.
  EXPECT_EQ(client_.log, (Log{"free", "entity"}));

  client_.log.clear();
  client_.entityReady = true;
  client_.landscapeDataReady = false;
  EXPECT_FALSE(world_.IsPreloadDone(0.01f));
  // Whether the preload has finished is asked only once the landscape data is reported ready, so
  // "finished" is absent here.
  EXPECT_EQ(client_.log, (Log{"free", "entity", "landscape"}));

  client_.log.clear();
  client_.landscapeDataReady = true;
  client_.landscapeFinished = false;
  EXPECT_FALSE(world_.IsPreloadDone(0.01f));
  // The log matches that of the successful pass; only the last answer differs, and it alone turns
  // the result to false.
  EXPECT_EQ(client_.log, (Log{"free", "entity", "landscape", "finished"}));
}

TEST_F(PreloadChecksTest, WithoutACameraEntityOnlyTheLandscapeIsWaitedFor) {
  const ClientInstalled installed(client_);
  // Would fail the check if the client were asked, so the true below shows that it was not.
  client_.entityReady = false;
  EXPECT_TRUE(world_.IsCameraEntityPreloaded());
  // No Landscape either: nothing to wait for.
  EXPECT_TRUE(world_.IsPreloadDone(0.01f));
  // The camera is placed, so the pass gets as far as freeing memory and then finds neither entity
  // nor landscape to ask about.
  EXPECT_EQ(client_.log, (std::vector<std::string>{"free"}));
}

// A model level that is not in memory and does not load when asked.
class AbsentLevel final : public ShapeRef {
 public:
  AbsentLevel() : ShapeRef(nullptr) {}
  void Lock() override {}
  void Unlock() override {}
  bool IsLocked() const override { return false; }
  bool IsLoaded() const override { return false; }
  // Refusing the request keeps the level absent however often it is asked for, so a check cannot
  // make itself pass by asking.
  bool RequestLoading(bool) override { return false; }
  void UpdateFromGeometry(Shape&) override {}
};

// A model whose level 0 is in memory and level 1 is not.
Ref<LODShape> TwoLevelModel() {
  Ref<LODShape> model = new LODShape;
  // Both slots are first filled with a real Shape; then the second is replaced by the level that
  // reports itself as not loaded.
  model->AddLevel(Ref<Shape>(new Shape).Get(), 1.0f);
  model->AddLevel(Ref<Shape>(new Shape).Get(), 2.0f);
  model->levels[1] = new AbsentLevel;
  return model;
}

// An entity with a model chosen by the test. The model may be null, as it is for the commander
// further down.
class ModelEntity final : public Entity {
 public:
  explicit ModelEntity(LODShape* model) : Entity(model, TestEntityType(), CreationRecord{}) {}
};

TEST_F(PreloadChecksTest, TheCameraEntityWaitsForTheLevelItIsDrawnWithAndItsTextures) {
  const ClientInstalled installed(client_);
  const Ref<LODShape> model = TwoLevelModel();
  const Ref<ModelEntity> tank(new ModelEntity(model.Get()));
  world_.SwitchCameraTo(tank.Get(), WorldCameraType::kExternal, false);
  using Log = std::vector<std::string>;
  struct Case {
    int drawnLevel;
    bool texturesReady;
    bool ready;
    Log log;
  };
  // Two kinds of false: level 0 with its textures not ready, and level 1 which is not in memory.
  // In both the client's own entity test is still asked, so one failure does not cut the rest
  // short.
  const Case cases[] = {
      {-1, false, true, {"entity"}},               // drawn with no level: nothing to wait for
      {127, false, true, {"entity"}},              // nor with a level the model lacks
      {0, true, true, {"textures 0", "entity"}},   // in memory with its textures
      {0, false, false, {"textures 0", "entity"}},
      {1, true, false, {"entity"}},                // not in memory: its textures are not asked
  };
  for (const Case& c : cases) {
    client_.log.clear();
    client_.drawnLevels[model.Get()] = c.drawnLevel;
    client_.texturesReady = c.texturesReady;
    EXPECT_EQ(world_.IsCameraEntityPreloaded(), c.ready) << c.drawnLevel << " " << c.texturesReady;
    EXPECT_EQ(client_.log, c.log) << c.drawnLevel << " " << c.texturesReady;
  }
}

TEST_F(PreloadChecksTest, TheBrainsUnitModelAndItsOwnTestMustPassTooAndEveryPartIsAsked) {
  const ClientInstalled installed(client_);
  const Ref<LODShape> model = TwoLevelModel();
  const Ref<LODShape> unitModel = TwoLevelModel();
  const Ref<ModelEntity> tank(new ModelEntity(model.Get()));
  // Has no model of its own, so the level tested for the unit can only be that of the model the
  // client names for it.
  const Ref<ModelEntity> commander(new ModelEntity(nullptr));
  world_.SwitchCameraTo(tank.Get(), WorldCameraType::kExternal, false);
  client_.unit = commander.Get();
  client_.unitModel = unitModel.Get();
  struct Case {
    int tankLevel;
    int unitLevel;
    bool unitReady;
    bool ready;
  };
  // Each failing row breaks one part: {0, 0, false} the unit's own test, {0, 1, true} the level of
  // the unit's model, {1, 0, true} the level of the tank's model.
  const Case cases[] = {{0, 0, true, true}, {0, 0, false, false}, {0, 1, true, false}, {1, 0, true, false}};
  for (const Case& c : cases) {
    client_.log.clear();
    client_.drawnLevels[model.Get()] = c.tankLevel;
    client_.drawnLevels[unitModel.Get()] = c.unitLevel;
    client_.unitReady = c.unitReady;
    EXPECT_EQ(world_.IsCameraEntityPreloaded(), c.ready) << c.tankLevel << " " << c.unitLevel << " " << c.unitReady;
    // The last entry is "unit" in the failing rows too, so this check runs to its end, unlike
    // IsPreloadDone, which stops at the first failure.
    EXPECT_EQ(client_.log.back(), "unit") << "asked even when the camera entity is not ready";
  }
  client_.unitModel = nullptr;  // no model named for the unit: its own test alone
  // The last row left the tank at level 1, which is not in memory; unless it is put back, the
  // check would fail for that reason.
  client_.drawnLevels[model.Get()] = 0;
  client_.unitReady = true;
  EXPECT_TRUE(world_.IsCameraEntityPreloaded());
}

// The user interface manager, where one exists, is stepped with the frame.
TEST_F(PreloadChecksTest, TheUserInterfaceIsSteppedEveryFrameWhereThereIsOne) {
  const ClientInstalled installed(client_);
  // This frame runs while the client has no user interface, so the two frames together leave one
  // recorded step.
  RunFrame(world_, 0.05f);
  client_.ui = &ui_;
  RunFrame(world_, 0.05f);
  ASSERT_EQ(ui_.steps.size(), 1u);
  EXPECT_FLOAT_EQ(ui_.steps[0], 0.05f);
}

TEST_F(PreloadChecksTest, DroppingThePanelDeletesOnlyAScreenThatExists) {
  const ClientInstalled installed(client_);
  world_.DropPlayerStatusPanel();  // no UI manager: nothing happens
  client_.ui = &ui_;
  world_.DropPlayerStatusPanel();  // a manager without a screen
  // No deletion was asked for, so the World looks for a screen before dropping it.
  EXPECT_EQ(ui_.deletions, 0);
  ui_.hasScreen = true;
  world_.DropPlayerStatusPanel();
  EXPECT_EQ(ui_.deletions, 1);
  EXPECT_FALSE(ui_.hasScreen);
}

TEST_F(PreloadChecksTest, ThePlayerStatusScreenIsMadeOnceAndGivenTheValues) {
  const ClientInstalled installed(client_);
  EXPECT_FALSE(world_.ShowPlayerStatus(false, 1.0f, 2.0f, 3.0f, "a", "b"));  // no UI manager
  client_.ui = &ui_;
  // There is no screen yet, so this call creates one. Creating sets hasScreen, and the next call
  // reuses the screen but hands it new values.
  EXPECT_TRUE(world_.ShowPlayerStatus(false, 1.0f, 2.0f, 3.0f, "name", "state"));
  EXPECT_TRUE(world_.ShowPlayerStatus(false, 4.0f, 5.0f, 6.0f, "other", "text"));
  EXPECT_EQ(ui_.creations, 1);
  EXPECT_EQ(ui_.values, (std::vector<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(ui_.texts, "other|text");
  // The screen exists and is given its values, so the false below is the user interface's own
  // answer passed on.
  ui_.answer = false;
  EXPECT_FALSE(world_.ShowPlayerStatus(false, 0.0f, 0.0f, 0.0f, "", ""));
}

TEST_F(PreloadChecksTest, FollowingTheUnitNeedsAUnitAndAScreenAndNeverMakesOne) {
  const ClientInstalled installed(client_);
  client_.ui = &ui_;
  // With the first argument true the screen follows the unit's position, and the numbers and texts
  // are not what it shows. The steps below remove one obstacle at a time until the call succeeds.
  EXPECT_FALSE(world_.ShowPlayerStatus(true, 0.0f, 0.0f, 0.0f, "", ""));  // no camera entity
  world_.SwitchCameraTo(soldier_.Get(), WorldCameraType::kExternal, false);
  EXPECT_FALSE(world_.ShowPlayerStatus(true, 0.0f, 0.0f, 0.0f, "", ""));  // no screen
  // Unlike the form with false, this one does not create a screen when none exists.
  EXPECT_EQ(ui_.creations, 0);
  ui_.hasScreen = true;
  client_.hasUnit = false;
  EXPECT_FALSE(world_.ShowPlayerStatus(true, 0.0f, 0.0f, 0.0f, "", ""));
  client_.hasUnit = true;
  EXPECT_TRUE(world_.ShowPlayerStatus(true, 0.0f, 0.0f, 0.0f, "", ""));
  // One position in the list: the three refused calls ended before the user interface was asked to
  // show anything.
  EXPECT_EQ(ui_.followed, (std::vector<Vector3>{client_.unitPosition}));
}

TEST_F(PreloadChecksTest, AChangedOptionReachesTheCameraEntityOnly) {
  const ClientInstalled installed(client_);
  // There is no camera entity yet, so the client is not called at all, not even with a null.
  world_.ApplyOptionToUnit();
  EXPECT_TRUE(client_.optionTargets.empty());
  world_.SwitchCameraTo(soldier_.Get(), WorldCameraType::kExternal, false);
  world_.ApplyOptionToUnit();
  EXPECT_EQ(client_.optionTargets, (std::vector<Entity*>{soldier_.Get()}));
}

}  // namespace
}  // namespace vorn::test
