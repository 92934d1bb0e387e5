// The spawn-point commands as scripts call them, over a fake terrain and a
// scratch folder standing for the server's working folder with the mission
// "M" on the world "W".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "economy/economy_world.h"
#include "persistence/player_spawn_file.h"
#include "platform/path_resolver.h"
#include "tests/economy/economy_fixture.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/persistence/fake_spawn_world.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// Flat ground 10 m up east of x = 500, sea west of it.
float Terrain(float x, float) {
  // Height depends on x alone, and x = 500 itself is land. The areas at 600 and 700 therefore get
  // 10, and a point at x = 100 gets -2.
  return x < 500.0f ? -2.0f : 10.0f;
}

class SpawnPointCommandsTest : public GameCommandsTest {
 protected:
  SpawnPointCommandsTest() : terrain_(&Terrain) {}
  void SetUp() override {
    // Mission and world name together form the folder M.W, in which Table and TableExists look for
    // the result.
    economy_.missionName = "M";
    economy_.worldName = "W";
    previousEconomy_ = InstallEconomyWorld(&economy_);
    previousRoots_ = platform::DiskPaths().Roots();
    // Makes the scratch folder the sole root for disk paths, so what the commands write lands
    // there and not in the real working folder.
    platform::DiskPaths().SetRoots({dir_.Path().string()});
    InstallPlayerSpawnWorld(&terrain_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order. The worlds installed there are members of this fixture, so
    // none may stay installed once it is gone.
    InstallPlayerSpawnWorld(nullptr);
    platform::DiskPaths().SetRoots(previousRoots_);
    InstallEconomyWorld(previousEconomy_);
    GameCommandsTest::TearDown();
  }
  PlayerSpawnSet Table(const std::string& name) {
    PlayerSpawnSet set;
    // A failed load is reported but does not stop the test, so callers check the number of areas
    // before they index one.
    EXPECT_TRUE(LoadPlayerSpawnFile(set, "MPMissions\\M.W\\" + name));
    return set;
  }
  bool TableExists(const std::string& name) const {
    // Asks the file system directly, without the path resolver, so the folder name has to be in
    // lower case as it is on disk, unlike the game path used by Table.
    return std::filesystem::exists(dir_.File("mpmissions/M.W/" + name));
  }

  TempDir dir_;
  FakeEconomyWorld economy_;
  FakeSpawnWorld terrain_;

 private:
  IEconomyWorld* previousEconomy_ = nullptr;
  std::vector<std::string> previousRoots_;
};

// Nine numbers and the bracket that closes the parameter array. The caller writes the opening
// bracket and the file name, which makes ten elements in all.
constexpr const char* kParams = "0.5, 30, 30, 1, 40, 3, 10, -0.785398, 0.785398]";

TEST_F(SpawnPointCommandsTest, GenerateSpawnPointsWritesOneAreaPerElementIntoTheMissionFolder) {
  // The three elements are a single point, a polygon of four corners and a point in the sea, so
  // both ways of giving an area are covered.
  const std::string script =
      std::string("generateSpawnPoints [[[600, 600, 0], [[700, 700, 0], [700, 730, 0], "
                  "[730, 730, 0], [730, 700, 0]], [100, 100, 0]], [\"t.table\", ") +
      kParams + "]";
  EXPECT_TRUE(Run(script.c_str()).IsNull());
  EXPECT_EQ(Error(), EvalOK);
  const PlayerSpawnSet set = Table("t.table");
  ASSERT_EQ(set.areas.size(), 3u);
  // A density of 0.5 samples 3 by 3; the area over the sea stays empty.
  EXPECT_EQ(set.areas[0].points.size(), 9u);
  // The polygon is 30 m by 30 m, the same size as the area around a single point, and so gets the
  // same 3 by 3 samples.
  EXPECT_EQ(set.areas[1].points.size(), 9u);
  EXPECT_TRUE(set.areas[2].points.empty());
  for (const Vector3& p : set.areas[0].points) {
    // The area begins at the given point and is not centred on it: a centred one of 30 m would
    // reach down to x = 585.
    EXPECT_GE(p.x, 600.0f);
    EXPECT_LE(p.z, 630.0f);
    EXPECT_EQ(p.y, 10.0f);
  }
  for (const Vector3& p : set.areas[1].points) EXPECT_GE(p.z, 700.0f);
}

TEST_F(SpawnPointCommandsTest, AnotherParameterCountTakesTheDefaultsAndTheDefaultName) {
  Run("generateSpawnPoints [[[600, 600, 0]], [\"ignored.table\", 1]]");
  // The size error is raised, and yet a table is written. With two elements where ten are needed,
  // the whole parameter array is set aside, including the file name.
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_FALSE(TableExists("ignored.table"));
  const PlayerSpawnSet set = Table("spawnpoints.table");
  ASSERT_EQ(set.areas.size(), 1u);
  // The default density gives 6 by 6 samples, against 3 by 3 for the 0.5 used above.
  EXPECT_EQ(set.areas[0].points.size(), 36u);
}

TEST_F(SpawnPointCommandsTest, WrongShapesAndUnsafeNamesWriteNothing) {
  struct Case {
    std::string script;
    EvalError error;
  };
  const std::string p = std::string(kParams);
  // Wrong shapes and types raise an error. The last four have correct shapes but names with a
  // parent folder, a subfolder or a space; those raise no error and just write nothing.
  const std::vector<Case> cases{
      {"generateSpawnPoints [[], [\"a.table\", " + p + "]", EvalDim},
      {"generateSpawnPoints [[[600, 600]], [\"a.table\", " + p + "]", EvalDim},
      {"generateSpawnPoints [[[600, 600, 0]]]", EvalDim},
      {"generateSpawnPoints [[[600, 600, 0]], 5]", EvalType},
      {"generateSpawnPoints [[[600, 600, 0]], [7, " + p + "]", EvalType},
      {"generateSpawnPoints [[[600, 600, 0]], [\"a.table\", \"x\", 30, 30, 1, 40, 3, 10, 0, 1]]",
       EvalType},
      {"generateSpawnPoints [[[600, 600, 0]], [\"../a.table\", " + p + "]", EvalOK},
      {"generateSpawnPoints [[[600, 600, 0]], [\"sub/a.table\", " + p + "]", EvalOK},
      {"generateSpawnPoints [[[600, 600, 0]], [\"a table\", " + p + "]", EvalOK},
      {"generateSpawnPoints [[[600, 600, 0]], [\"..\", " + p + "]", EvalOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script.c_str());
    EXPECT_EQ(Error(), c.error);
  }
  // Nothing was written anywhere.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()) ||
              std::filesystem::is_empty(dir_.File("mpmissions/M.W")));
  // This is where "../a.table" would end up if it were joined to the mission folder unchecked.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("mpmissions/a.table")));
}

TEST_F(SpawnPointCommandsTest, RespawnDeadNPCKeepsAwayFromInfectedOrKeepsThePlace) {
  // Placed exactly on the spot of the death, so distance from the infected and distance from the
  // death are the same number below.
  terrain_.Place(SpawnObjectKind::kInfected, Vector3{600.0f, 10.0f, 600.0f}, 0.5f);
  // Infected within 5 to 20 m score lower; the area is 30 m around the death.
  const std::string script =
      "respawnDeadNPC [[600, 600, 0], [0.2, 30, 30, 10, 40, 3, 10, -0.785398, 0.785398, 5, 20, "
      "100, 250]]";
  // Repeated so that the distance limits have to hold for more than one pick.
  for (int i = 0; i < 20; ++i) {
    const GameValue place = Run(script.c_str());
    ASSERT_EQ(Error(), EvalOK);
    const GameArrayType& xyz = place.GetArray();
    ASSERT_EQ(xyz.Size(), 3);
    // The answer's height is 0 and not the 10 that the terrain has there.
    EXPECT_EQ(xyz[2].GetScalar(), 0.0f);
    const float distance = std::hypot(xyz[0].GetScalar() - 600.0f, xyz[1].GetScalar() - 600.0f);
    EXPECT_GT(distance, 10.0f);
    // Here the area is centred on the death, so its corners lie 15 times the square root of 2,
    // about 21.2 m, away; 22 leaves a little room.
    EXPECT_LE(distance, 22.0f);
  }
  // Over the sea nothing survives: the death position comes back.
  EXPECT_EQ(Text("respawnDeadNPC [[100, 200, 3], [0.2, 30, 30, 10, 40, 3, 10, -0.785398, "
                 "0.785398, 5, 20, 100, 250]]"),
            "[100,200,3]");
  // Another parameter count raises the size error and takes the defaults.
  Run("respawnDeadNPC [[100, 200, 3], []]");
  EXPECT_EQ(Error(), EvalDim);
  // A position with two elements is no place to fall back on, so the answer is null. The call
  // above had a full position and could use the defaults.
  EXPECT_TRUE(Run("respawnDeadNPC [[100, 200], []]").IsNull());
  EXPECT_EQ(Error(), EvalDim);
  // All thirteen parameters are present, so this is no case for the defaults: one wrong type ends
  // the command with a null answer.
  EXPECT_TRUE(Run("respawnDeadNPC [[100, 200, 0], [0.2, 30, 30, 10, 40, 3, 10, 0, 1, 5, 20, 100, \"x\"]]")
                  .IsNull());
  EXPECT_EQ(Error(), EvalType);
}

}  // namespace
}  // namespace vorn::test
