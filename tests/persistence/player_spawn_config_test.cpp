/*
 * Checks how the XML text of a player spawn configuration becomes spawn parameters, generator
 * parameters and a list of ground origins. The tests feed text through the fixture's Parse into
 * three members that start at their defaults, then compare those members and the lines gathered in
 * report_. A missing parameter block costs a warning, while missing origins or a number that is
 * not finite refuse the whole file. The last test goes through LoadPlayerSpawnConfig instead, so
 * the text comes from a folder on disk.
 */
#include "persistence/player_spawn_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/economy/storage_folder_fixture.h"

namespace {

// Holds the three outputs of a parse as members, so a test that parses more than once sees what
// the previous call left unless it resets them.
class PlayerSpawnConfigTest : public StorageFolderFixture {
 protected:
  // The file name is passed for the messages; the text itself comes from the argument, so no file
  // needs to exist.
  bool Parse(const std::string& text) {
    return ParsePlayerSpawnConfig(text, "cfgPlayerSpawnPoints.xml", set_, generator_, origins_);
  }
  // Matches a part of a line, so a test can name just the words that matter and ignore the rest of
  // the message.
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  PlayerSpawnSet set_;
  SpawnGeneratorParams generator_;
  std::vector<GroundCorner> origins_;
};

// min_dist_static and max_dist_static occur in both parameter blocks with different values, 1 and
// 3 against 4 and 12, so reading them from the wrong block would show.
constexpr const char* kFull = R"(<?xml version="1.0"?>
<playerspawnpoints>
  <spawn_params>
    <min_dist_zombie>10</min_dist_zombie><max_dist_zombie>20</max_dist_zombie>
    <min_dist_player>11</min_dist_player><max_dist_player>21</max_dist_player>
    <min_dist_static>1</min_dist_static><max_dist_static>3</max_dist_static>
  </spawn_params>
  <generator_params>
    <grid_density>0.5</grid_density><grid_width>40</grid_width><grid_height>50</grid_height>
    <min_dist_water>2</min_dist_water><max_dist_water>30</max_dist_water>
    <min_dist_static>4</min_dist_static><max_dist_static>12</max_dist_static>
    <min_steepness>-0.5</min_steepness><max_steepness>0.5</max_steepness>
  </generator_params>
  <generator_posbubbles>
    <pos x="100" z="200"/>
    <pos x="300.5"/>
    <other x="9" z="9"/>
    <pos z="7"/>
  </generator_posbubbles>
</playerspawnpoints>)";

TEST_F(PlayerSpawnConfigTest, AFullFileSetsEveryValueAndTheOriginsInOrder) {
  ASSERT_TRUE(Parse(kFull));
  // The first six values are the minimum and maximum pairs in file order. The last three, 2, 2 and
  // 1, have no element in the text and are what the set held before the parse.
  const PlayerSpawnParams expected{10.0f, 20.0f, 11.0f, 21.0f, 1.0f, 3.0f, 2.0f, 2.0f, 1.0f};
  EXPECT_EQ(set_.spawnParams, expected);
  EXPECT_EQ(generator_.gridDensity, 0.5f);
  EXPECT_EQ(generator_.gridWidth, 40.0f);
  EXPECT_EQ(generator_.gridHeight, 50.0f);
  EXPECT_EQ(generator_.minWaterDistance, 2.0f);
  EXPECT_EQ(generator_.maxWaterDistance, 30.0f);
  EXPECT_EQ(generator_.minStructureDistance, 4.0f);
  EXPECT_EQ(generator_.maxStructureDistance, 12.0f);
  EXPECT_EQ(generator_.minSteepness, -0.5f);
  EXPECT_EQ(generator_.maxSteepness, 0.5f);
  // A missing attribute reads 0; other elements are not origins.
  ASSERT_EQ(origins_.size(), 3u);
  EXPECT_EQ(origins_[0].x, 100.0f);
  EXPECT_EQ(origins_[0].z, 200.0f);
  EXPECT_EQ(origins_[1].x, 300.5f);
  EXPECT_EQ(origins_[1].z, 0.0f);
  EXPECT_EQ(origins_[2].x, 0.0f);
  EXPECT_EQ(origins_[2].z, 7.0f);
  EXPECT_TRUE(report_.lines.empty());
}

// An empty element inside a present block keeps its default without a warning; the warning belongs
// to a block that is absent altogether. The origins are given both times because the parse would
// fail without them.
TEST_F(PlayerSpawnConfigTest, MissingParameterBlocksWarnAndKeepDefaults) {
  ASSERT_TRUE(Parse("<r><spawn_params><max_dist_zombie/></spawn_params>"
                    "<generator_posbubbles><pos x='1' z='2'/></generator_posbubbles></r>"));
  EXPECT_EQ(set_.spawnParams, kDefaultPlayerSpawnParams);
  EXPECT_EQ(generator_.gridDensity, 0.2f);
  EXPECT_EQ(generator_.maxSteepness, 0.785398f);
  EXPECT_FALSE(Logged("spawn_params"));
  EXPECT_TRUE(Logged("WARN : SPAWN : failed to parse generator_params in cfgPlayerSpawnPoints.xml "
                     "file, using defaults for player spawn points generator"));
  // The lines of the first parse are dropped so that the next check can be met by the second parse
  // alone.
  report_.lines.clear();
  ASSERT_TRUE(Parse("<r><generator_posbubbles><pos x='1' z='2'/></generator_posbubbles></r>"));
  EXPECT_TRUE(Logged("WARN : SPAWN : failed to parse spawn_params in cfgPlayerSpawnPoints.xml "
                     "file, using defaults for player spawn points params"));
}

// A refused file must leave all outputs as they were, even when some of its values were readable.
// The first case shows this: its min_dist_zombie of 5 is valid, but without origins it must not
// reach the set.
TEST_F(PlayerSpawnConfigTest, RefusedFilesChangeNothing) {
  struct Case {
    const char* text;
    const char* line;
  };
  // The cases cover an absent origin block, a block without any pos element, nan and inf as
  // parameters, a coordinate of 1e39, which is beyond the float maximum of about 3.4e38, and XML
  // that is not well formed.
  for (const Case c : {
           Case{"<r><spawn_params><min_dist_zombie>5</min_dist_zombie></spawn_params></r>",
                "ERROR : SPAWN : failed to parse generator_posbubbles in cfgPlayerSpawnPoints.xml file"},
           Case{"<r><generator_posbubbles><p x='1'/></generator_posbubbles></r>",
                "ERROR : SPAWN : failed to parse generator_posbubbles"},
           Case{"<r><spawn_params><min_dist_zombie>nan</min_dist_zombie></spawn_params>"
                "<generator_posbubbles><pos x='1'/></generator_posbubbles></r>",
                "min_dist_zombie of spawn_params"},
           Case{"<r><generator_params><grid_density>inf</grid_density></generator_params>"
                "<generator_posbubbles><pos x='1'/></generator_posbubbles></r>",
                "grid_density of generator_params"},
           Case{"<r><generator_posbubbles><pos x='1e39'/></generator_posbubbles></r>",
                "is not a finite position"},
           Case{"<r><unclosed>", "[mission][spawn] error :: failed to read player spawn points "
                                 "configuration file (cfgPlayerSpawnPoints.xml)"},
       }) {
    SCOPED_TRACE(c.text);
    report_.lines.clear();
    // Each case starts from defaults, so a value leaked by one case cannot be blamed on the next
    // and the comparisons with defaults below hold their meaning.
    set_ = PlayerSpawnSet{};
    generator_ = SpawnGeneratorParams{};
    origins_.clear();
    EXPECT_FALSE(Parse(std::string("<?xml version='1.0'?>") + c.text));
    EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(set_.spawnParams, kDefaultPlayerSpawnParams);
    EXPECT_EQ(generator_.gridDensity, 0.2f);
    EXPECT_TRUE(origins_.empty());
  }
}

TEST_F(PlayerSpawnConfigTest, TheMissionsFileIsReadFromItsFolder) {
  // The file is written with a lower-case folder and forward slashes but loaded with MPMissions
  // and backslashes, so the loader has to bring both spellings to the same file.
  dir_.Write("mpmissions/M.W/cfgPlayerSpawnPoints.xml", kFull);
  ASSERT_TRUE(LoadPlayerSpawnConfig("MPMissions\\M.W\\cfgPlayerSpawnPoints.xml", set_, generator_,
                                    origins_));
  EXPECT_EQ(origins_.size(), 3u);
  // The message for a file that cannot be read carries the path just as the caller gave it,
  // backslashes included.
  EXPECT_FALSE(LoadPlayerSpawnConfig("MPMissions\\M.W\\missing.xml", set_, generator_, origins_));
  EXPECT_TRUE(Logged("[mission][spawn] error :: failed to read player spawn points configuration "
                     "file (MPMissions\\M.W\\missing.xml)"));
}

}  // namespace
