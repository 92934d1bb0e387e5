/*
 * Tests the choice of a spawn point for a new character, from scoring single candidates up to
 * whole mission files. Candidates are scored by their distance to nearby objects and by a stored
 * score, then one is drawn from the better part. PlayerSpawnPoints supplies the areas: with a
 * ready storage it uses the mission's cache file, or generates it from the XML configuration when
 * the cache is absent, older or refused. The fake world counts its queries, which shows whether
 * points were generated or merely loaded.
 */
#include "persistence/player_spawn_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "persistence/player_spawn_file.h"
#include "persistence/player_spawn_generator.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/persistence/fake_spawn_world.h"

namespace {

std::vector<SpawnChoiceCandidate> WithScores(const std::vector<float>& scores) {
  std::vector<SpawnChoiceCandidate> candidates;
  for (const float score : scores) {
    SpawnChoiceCandidate& c = candidates.emplace_back();
    c.finalScore = score;
    c.position = Vector3{score, 0.0f, 0.0f};
  }
  return candidates;
}

TEST(PlayerSpawnChoice, ThreeOrFewerCandidatesTakeTheBest) {
  RandomGenerator random(7, 0);
  for (const std::vector<float>& scores :
       {std::vector<float>{0.4f}, {0.9f, 0.1f}, {0.2f, 0.95f, 0.5f}}) {
    std::vector<SpawnChoiceCandidate> candidates = WithScores(scores);
    const size_t chosen = ChooseScoredCandidate(candidates, random);
    // ChooseScoredCandidate reorders the vector by rising score and returns an index into the new
    // order. For {0.9, 0.1} it returns 1, and candidates[1] then holds 0.9.
    EXPECT_EQ(chosen, scores.size() - 1);
    EXPECT_EQ(candidates[chosen].finalScore, *std::max_element(scores.begin(), scores.end()));
  }
}

TEST(PlayerSpawnChoice, MoreCandidatesDrawFromTheLastBelowTheRmsUpward) {
  // 0.1 ... 1.0 shuffled: the RMS is about 0.62, so the last score below
  // it is 0.6 at position 5, and the draw covers positions 5 to 9.
  const std::vector<float> scores{0.7f, 0.1f, 1.0f, 0.4f, 0.2f, 0.9f, 0.3f, 0.6f, 0.5f, 0.8f};
  RandomGenerator random(12345, 0);
  std::set<size_t> seen;
  for (int draw = 0; draw < 300; ++draw) {
    // Drawing from a copy foretells the number the real call will use without advancing the shared
    // generator.
    RandomGenerator copy = random;
    const float r = copy.RandomFloat();
    // With r = 0.5 this is 5 + nearbyint(2.0) = 7, and with r = 0.95 it is 5 + nearbyint(4.25) =
    // 9. The clamp holds the ends of the range to valid positions.
    const auto expected = static_cast<size_t>(
        std::clamp(5.0f + std::nearbyint(r * 5.0f - 0.5f), 5.0f, 9.0f));
    // Rebuilt for each draw, since the previous call left its vector sorted.
    std::vector<SpawnChoiceCandidate> candidates = WithScores(scores);
    const size_t chosen = ChooseScoredCandidate(candidates, random);
    ASSERT_EQ(chosen, expected) << r;
    // In sorted order position 5 holds 0.6 and position 9 holds 1.0, hence chosen + 1 tenths.
    EXPECT_NEAR(candidates[chosen].finalScore, 0.1f * static_cast<float>(chosen + 1), 1e-6f);
    seen.insert(chosen);
  }
  EXPECT_EQ(seen, (std::set<size_t>{5, 6, 7, 8, 9}));
}

TEST(PlayerSpawnChoice, CandidatesScoreByTheRampsOfTheNearestBoxes) {
  NearObj objects;
  // Objects are boxes one metre wide, and distances run to the nearest face, not to the centre.
  // From the origin the player at z = 40.5 is therefore 40 m away.
  const Vector3 half{0.5f, 0.5f, 0.5f};
  const Vector3 infected{100.0f, 0.0f, 0.0f};
  objects.Add(SpawnObjectKind::kInfected, infected, infected - half, infected + half);
  const Vector3 player{0.0f, 0.0f, 40.5f};
  objects.Add(SpawnObjectKind::kPlayer, player, player - half, player + half);
  struct Case {
    Vector3 at;
    float infectedScore;
    float playerScore;
  };
  // The player's ramp starts at 25 m and is 45 m long, so 40 m gives 15/45. In the last case the
  // infected is 19.5 m away and scores 0, while the player is about 101 m away and is capped at 1.
  for (const Case c : {Case{Vector3{0.0f, 0.0f, 0.0f}, 1.0f, 15.0f / 45.0f},
                       // 50 m from the infected, hypot(49, 40) from the player's box.
                       Case{Vector3{49.5f, 0.0f, 0.0f}, 0.5f, (std::hypot(49.0f, 40.0f) - 25.0f) / 45.0f},
                       Case{Vector3{100.0f, 0.0f, 20.0f}, 0.0f, 1.0f}}) {
    std::vector<SpawnChoiceCandidate> candidates(1);
    candidates[0].position = c.at;
    candidates[0].storedScore = 0.6f;
    ScoreAgainstObjects(candidates, objects, kDefaultPlayerSpawnParams);
    const SpawnChoiceCandidate& s = candidates[0];
    EXPECT_NEAR(s.infectedScore, c.infectedScore, 1e-5f);
    EXPECT_NEAR(s.playerScore, c.playerScore, 1e-5f);
    // Without structures the distance is the most there is.
    EXPECT_EQ(s.structureDistance, kNoSpawnObjectDistance);
    EXPECT_EQ(s.structureScore, 1.0f);
    // The stored score is added with the same weight as the three distance scores, and the sum is
    // divided by 6, not by the number of terms. The first case gives (1 + 0.333 + 1 + 0.6) / 6,
    // about 0.489.
    EXPECT_NEAR(s.finalScore, (s.infectedScore + s.playerScore + 1.0f + 0.6f) / 6.0f, 1e-6f);
  }
}

TEST(PlayerSpawnChoice, WithNothingAroundTheStoredScoresDecide) {
  FakeSpawnWorld world;
  PlayerSpawnArea area;
  area.points = {Vector3{1.0f, 5.0f, 1.0f}, Vector3{2.0f, 5.0f, 2.0f}, Vector3{3.0f, 5.0f, 3.0f}};
  area.scores = {0.2f, 0.9f, 0.5f};
  RandomGenerator random(1, 0);
  Vector3 out;
  // Three points are few enough for the best to be taken outright, so the random generator cannot
  // sway the result: 0.9 belongs to the second point.
  ASSERT_TRUE(PickPointFromArea(area, kDefaultPlayerSpawnParams, out, world, random));
  // The chosen point keeps its x and z, but its stored height of 5 is replaced by 0.
  EXPECT_EQ(out, (Vector3{2.0f, 0.0f, 2.0f}));
  // The surroundings are queried once for the whole area, not once per point.
  EXPECT_EQ(world.sphereQueries, 1);
  EXPECT_FALSE(PickPointFromArea(PlayerSpawnArea{}, kDefaultPlayerSpawnParams, out, world, random));
}

// The spawn points of the mission "M" on the world "W" over a fake terrain:
// flat ground at 10 m east of x = 500, sea west of it.
class PlayerSpawnPointsTest : public StorageFolderFixture {
 protected:
  static float Terrain(float x, float) { return x < 500.0f ? -2.0f : 10.0f; }
  PlayerSpawnPointsTest() : world_(&Terrain) {}

  // The flag is passed by pointer and read at each readiness check, so it has to outlive the
  // returned object. The world and the random generator are the fixture's own and are shared by
  // the objects made here.
  PlayerSpawnPoints Points(bool* ready) {
    return PlayerSpawnPoints(&world_, &random_, [ready] { return *ready; });
  }
  void WriteConfig(const std::string& bubbles) {
    dir_.Write("mpmissions/M.W/cfgPlayerSpawnPoints.xml",
               "<playerspawnpoints><generator_posbubbles>" + bubbles +
                   "</generator_posbubbles></playerspawnpoints>");
  }
  std::filesystem::path CachePath() const { return dir_.File("mpmissions/M.W/spawnpoints_players.bin"); }
  // A configured position is the corner of its area with the lowest x and z, and the area reaches
  // 30 m from there along both axes. The height has to be exactly 0.
  static bool Within(const Vector3& p, float x, float z) {
    return p.x >= x && p.x <= x + 30.0f && p.z >= z && p.z <= z + 30.0f && p.y == 0.0f;
  }

  FakeSpawnWorld world_;
  RandomGenerator random_{99, 0};
  bool ready_ = true;
};

TEST_F(PlayerSpawnPointsTest, TheFirstSpawnGeneratesTheCacheAndARestartReusesIt) {
  WriteConfig("<pos x='600' z='600'/><pos x='100' z='100'/>");
  PlayerSpawnPoints points = Points(&ready_);
  Vector3 out;
  ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
  // The area over the sea stays in the set, empty, and is never chosen.
  ASSERT_EQ(points.MissionSet().areas.size(), 2u);
  EXPECT_TRUE(points.MissionSet().areas[1].points.empty());
  EXPECT_TRUE(Within(out, 600.0f, 600.0f));
  // Repeated because the choice is random: one lucky draw would not show that the empty area is
  // left out.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
    EXPECT_TRUE(Within(out, 600.0f, 600.0f));
  }
  // Two queries for the two configured areas, and none added by the twenty further choices, so the
  // points were generated only once.
  EXPECT_EQ(world_.boxQueries, 2);
  ASSERT_TRUE(std::filesystem::exists(CachePath()));
  const std::string cache = Read("mpmissions/M.W/spawnpoints_players.bin");
  EXPECT_EQ(cache.size(), EncodePlayerSpawnSet(points.MissionSet()).size());

  // After a restart the cache serves; nothing is generated.
  FakeSpawnWorld restarted(&Terrain);
  // A new object has no areas in memory, so it must read the cache. Its world starts with a zero
  // query count, which stays zero if nothing is generated.
  PlayerSpawnPoints again(&restarted, &random_, [] { return true; });
  ASSERT_TRUE(again.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
  EXPECT_EQ(restarted.boxQueries, 0);
  EXPECT_EQ(again.MissionSet().areas.size(), 2u);
  EXPECT_TRUE(Within(out, 600.0f, 600.0f));
}

TEST_F(PlayerSpawnPointsTest, ANewerConfigurationRegeneratesTheCache) {
  WriteConfig("<pos x='600' z='600'/>");
  {
    PlayerSpawnPoints points = Points(&ready_);
    Vector3 out;
    ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
  }
  // The configuration edited after the cache was made.
  WriteConfig("<pos x='700' z='700'/>");
  const auto now = std::filesystem::file_time_type::clock::now();
  // Both times are set by hand, an hour apart, so the outcome does not hang on how finely the file
  // system records writes made in quick succession.
  std::filesystem::last_write_time(CachePath(), now - std::chrono::hours(2));
  std::filesystem::last_write_time(dir_.File("mpmissions/M.W/cfgPlayerSpawnPoints.xml"),
                                   now - std::chrono::hours(1));
  PlayerSpawnPoints points = Points(&ready_);
  Vector3 out;
  ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
  EXPECT_TRUE(Within(out, 700.0f, 700.0f));
  PlayerSpawnSet saved;
  // Reads the file back to show that the cache on disk was replaced too, not just the set in
  // memory. The old area ended at x = 630, so a point from it would fail the check below.
  ASSERT_TRUE(LoadPlayerSpawnFile(saved, "MPMissions\\M.W\\spawnpoints_players.bin"));
  ASSERT_EQ(saved.areas.size(), 1u);
  for (const Vector3& p : saved.areas[0].points) EXPECT_GE(p.x, 700.0f);
}

TEST_F(PlayerSpawnPointsTest, ARefusedCacheIsGeneratedAgainFromTheConfiguration) {
  WriteConfig("<pos x='600' z='600'/>");
  dir_.Write("mpmissions/M.W/spawnpoints_players.bin", std::string(65, '\2'));
  // The cache is newer than the configuration but of another version.
  const auto now = std::filesystem::file_time_type::clock::now();
  // Only the configuration is dated back. The cache therefore passes as up to date and is rejected
  // for its content, not for its age.
  std::filesystem::last_write_time(dir_.File("mpmissions/M.W/cfgPlayerSpawnPoints.xml"),
                                   now - std::chrono::hours(1));
  PlayerSpawnPoints points = Points(&ready_);
  Vector3 out;
  ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
  EXPECT_TRUE(Within(out, 600.0f, 600.0f));
  bool refused = false;
  for (const std::string& line : report_.lines) refused |= line.find("Please regenerate!") != std::string::npos;
  EXPECT_TRUE(refused);
  // The refused file has been overwritten with one that loads.
  PlayerSpawnSet saved;
  ASSERT_TRUE(LoadPlayerSpawnFile(saved, "MPMissions\\M.W\\spawnpoints_players.bin"));
  EXPECT_EQ(saved.areas.size(), 1u);
}

TEST_F(PlayerSpawnPointsTest, ASpawnKeepsAwayFromInfectedNearItsArea) {
  WriteConfig("<pos x='600' z='600'/>");
  // An infected at one corner: the points within 30 m of it score nothing
  // for infected.
  world_.Place(SpawnObjectKind::kInfected, Vector3{601.0f, 10.0f, 601.0f}, 0.5f);
  PlayerSpawnPoints points = Points(&ready_);
  for (int i = 0; i < 50; ++i) {
    Vector3 out;
    ASSERT_TRUE(points.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
    // Measured on the ground plane, since the chosen point has height 0 and the infected stands at
    // 10. The area's far corner is about 41 m from the infected, so there is room beyond 30 m.
    const float distance = std::hypot(out.x - 601.0f, out.z - 601.0f);
    EXPECT_GT(distance, 30.0f) << out.x << " " << out.z;
  }
}

TEST_F(PlayerSpawnPointsTest, WithoutAReadyStorageTheNamedFileServesAndIsLoadedOnce) {
  ready_ = false;
  WriteConfig("<pos x='600' z='600'/>");
  PlayerSpawnPoints points = Points(&ready_);
  Vector3 out;
  // The configuration exists, but without a ready storage it is not used: the call looks for the
  // named file, finds none and generates nothing.
  EXPECT_FALSE(points.ChoosePlayerSpawnPoint("spawnpoints.table", kDefaultPlayerSpawnParams, out));
  EXPECT_EQ(world_.boxQueries, 0);
  EXPECT_TRUE(points.MissionSet().areas.empty());

  PlayerSpawnSet table;
  table.areas.emplace_back();
  // Fills the table through the generator directly, as the object under test does not generate
  // while the storage is not ready.
  ASSERT_TRUE(GeneratePlayerSpawnArea(SpawnGeneratorParams{}, GroundRectangle(800.0f, 800.0f, 30.0f, 30.0f),
                                      table.areas.back(), world_));
  ASSERT_TRUE(WritePlayerSpawnFile(table, "MPMissions\\M.W\\other.table"));
  ASSERT_TRUE(points.ChoosePlayerSpawnPoint("other.table", kDefaultPlayerSpawnParams, out));
  EXPECT_TRUE(Within(out, 800.0f, 800.0f));
  // Loaded by name once: the file's removal changes nothing.
  std::filesystem::remove(dir_.File("mpmissions/M.W/other.table"));
  // The set stays in memory under its name, so the second choice succeeds with the file gone.
  EXPECT_TRUE(points.ChoosePlayerSpawnPoint("other.table", kDefaultPlayerSpawnParams, out));
}

TEST_F(PlayerSpawnPointsTest, NoPointFoundGivesTheOriginWithOneLine) {
  // The only area lies in the sea west of x = 500, so generation yields no points.
  WriteConfig("<pos x='100' z='100'/>");
  PlayerSpawnPoints points = Points(&ready_);
  PlayerSpawnPicker picker(points);
  // The picker has no way to report failure to its caller: it returns the origin and writes a
  // report line instead.
  EXPECT_EQ(picker.PickPlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams),
            (Vector3{0.0f, 0.0f, 0.0f}));
  size_t lines = 0;
  for (const std::string& line : report_.lines) {
    if (line.find("No spawn point for a new character") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1u);
  // Without a configuration or cache there is nothing to load.
  std::filesystem::remove(dir_.File("mpmissions/M.W/cfgPlayerSpawnPoints.xml"));
  // A new object, so no set loaded earlier can answer the call.
  PlayerSpawnPoints bare = Points(&ready_);
  Vector3 out;
  EXPECT_FALSE(bare.ChoosePlayerSpawnPoint("spawnpoints_players.bin", kDefaultPlayerSpawnParams, out));
}

}  // namespace
