/*
 * Pins down the binary format of player spawn areas and how it is written, read back and refused.
 * The tests encode a small sample set, change chosen bytes at fixed offsets and pass the result to
 * the parser or through a file in the fixture's folder. Since the offsets are derived from the
 * layout, a change to the encoding has to be matched in the constants here. Failures are checked
 * both by return value and by the line left in report_, which is cleared between cases.
 */
#include "persistence/player_spawn_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/economy/storage_folder_fixture.h"

namespace {

// Adds a substring search over the logged lines to the storage fixture, which supplies the folder,
// the world and the report.
class PlayerSpawnFileTest : public StorageFolderFixture {
 protected:
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// The scores ascend and agree with the other fields: the RMS is sqrt((0.0625 + 0.5625) / 2) =
// 0.559, and index 0 is the last score below it. The three weights at the end of spawnParams are
// not part of the encoding.
PlayerSpawnSet SampleSet() {
  PlayerSpawnSet set;
  set.spawnParams = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 2.0f, 2.0f, 1.0f};
  PlayerSpawnArea& first = set.areas.emplace_back();
  first.points = {Vector3{1.0f, 2.0f, 3.0f}, Vector3{-4.25f, 5.0f, 6.125f}};
  first.scores = {0.25f, 0.75f};
  first.scoreRms = 0.559f;
  first.thresholdIndex = 0;
  set.areas.emplace_back();  // an area that kept no point
  return set;
}

// Overwrites four bytes in place without a bounds check, so offset + 4 must lie within the buffer.
// The copy goes through memcpy because offsets such as 33 and 61 are not aligned for an int32_t.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}
void PutFloat(std::vector<uint8_t>& bytes, size_t offset, float value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Offsets in the encoding of SampleSet.
constexpr size_t kAreaCount = 61;
// The four-byte area count at 61 ends here, which is also the full size of a set without areas.
constexpr size_t kFirstArea = 65;
// Skips the area's RMS and threshold index, four bytes each, which puts the point count at 73 and
// the first point at 77.
constexpr size_t kFirstPointCount = kFirstArea + 8;

// The size adds up as 4 for the version, 2 for the magic's length, 27 for the magic, 4 for the
// parameter count, 6 * 4 for the parameters and 4 for the area count, 65 in all.
TEST_F(PlayerSpawnFileTest, AnEmptySetIsSixtyFiveBytesInTheFixedLayout) {
  PlayerSpawnSet set;
  const std::vector<uint8_t> bytes = EncodePlayerSpawnSet(set);
  ASSERT_EQ(bytes.size(), 65u);
  int32_t version = 0;
  int16_t length = 0;
  int32_t count = 0;
  std::memcpy(&version, bytes.data(), 4);
  std::memcpy(&length, bytes.data() + 4, 2);
  std::memcpy(&count, bytes.data() + 33, 4);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(length, 27);
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 33), "BINARIZED_SPAWNPOINT_EXPORT");
  EXPECT_EQ(count, 6);
  float minInfected = 0.0f;
  std::memcpy(&minInfected, bytes.data() + 37, 4);
  EXPECT_EQ(minInfected, 30.0f);
  int32_t areas = -1;
  std::memcpy(&areas, bytes.data() + kAreaCount, 4);
  EXPECT_EQ(areas, 0);
}

TEST_F(PlayerSpawnFileTest, WrittenSetsReadBackTheSameAndKeepTheReadersWeights) {
  const PlayerSpawnSet written = SampleSet();
  ASSERT_TRUE(WritePlayerSpawnFile(written, "spawnpoints.table"));
  PlayerSpawnSet read;
  // Set to a value other than the default before loading, so the check further down can tell a
  // weight left alone from one reset to its default.
  read.spawnParams[6] = 9.0f;
  ASSERT_TRUE(LoadPlayerSpawnFile(read, "spawnpoints.table"));
  ASSERT_EQ(read.areas.size(), 2u);
  EXPECT_EQ(read.areas[0].points, written.areas[0].points);
  EXPECT_EQ(read.areas[0].scores, written.areas[0].scores);
  EXPECT_EQ(read.areas[0].scoreRms, written.areas[0].scoreRms);
  EXPECT_EQ(read.areas[0].thresholdIndex, 0);
  EXPECT_TRUE(read.areas[1].points.empty());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read.spawnParams[i], written.spawnParams[i]);
  // The weights are not stored.
  EXPECT_EQ(read.spawnParams[6], 9.0f);
  EXPECT_TRUE(report_.lines.empty());

  // The mission's cache goes into its folder, made when missing.
  ASSERT_TRUE(SavePlayerSpawnCache(written));
  EXPECT_EQ(Read("mpmissions/M.W/spawnpoints_players.bin").size(),
            EncodePlayerSpawnSet(written).size());
  PlayerSpawnSet cached;
  ASSERT_TRUE(LoadNamedPlayerSpawnFile(cached, "MPMissions\\M.W\\spawnpoints_players.bin"));
  // Loading by name also records the path in the set, in the caller's spelling.
  EXPECT_EQ(cached.fileName, "MPMissions\\M.W\\spawnpoints_players.bin");
  EXPECT_EQ(cached.areas.size(), 2u);
}

// Each case spoils one thing in a valid encoding, so the refusal can be traced to that change. A
// wrong version gets its own message asking to regenerate; the other faults share the invalid
// format line.
TEST_F(PlayerSpawnFileTest, RefusedContentAddsNoAreaAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* line;
  };
  // Must outlive the cases, which keep pointers into it from c_str().
  const std::string invalid = "!!! Failed to load Spawn data file \"bad.bin\" - Invalid format!";
  // Some numbers behind the cases: the magic's length becomes 0x7F7F, or 32639 bytes. The cut at
  // 83 leaves 6 of the first point's 12 bytes. At 12 bytes a point and 4 a score, 1 << 28 points
  // need 2^32 bytes, which would wrap to 0 in 32-bit arithmetic. The infinite score sits at 73 + 4
  // + 24 = 101, right behind the two points. Empty input has no version to read, so it is reported
  // as -1.
  const std::vector<Case> cases{
      {"version 2", [](auto& b) { PutInt32(b, 0, 2); },
       "!!! Failed to load Spawn data file \"bad.bin\" - version 2, expected 1... Please regenerate!"},
      {"five parameters", [](auto& b) { PutInt32(b, 33, 5); }, invalid.c_str()},
      {"other magic", [](auto& b) { b[6] = 'b'; }, invalid.c_str()},
      {"magic longer than the file", [](auto& b) { b[4] = 0x7F; b[5] = 0x7F; }, invalid.c_str()},
      {"cut inside a point", [](auto& b) { b.resize(kFirstPointCount + 10); }, invalid.c_str()},
      {"more points than bytes", [](auto& b) { PutInt32(b, kFirstPointCount, 1 << 28); },
       invalid.c_str()},
      {"more areas than bytes", [](auto& b) { PutInt32(b, kAreaCount, 0x7FFFFFFF); },
       invalid.c_str()},
      {"a point that is no number", [](auto& b) { PutFloat(b, kFirstPointCount + 8, NAN); },
       invalid.c_str()},
      {"an infinite score", [](auto& b) { PutFloat(b, kFirstPointCount + 4 + 24, INFINITY); },
       invalid.c_str()},
      {"a parameter that is no number", [](auto& b) { PutFloat(b, 41, NAN); }, invalid.c_str()},
      {"an RMS that is no number", [](auto& b) { PutFloat(b, kFirstArea, NAN); },
       invalid.c_str()},
      {"empty", [](auto& b) { b.clear(); },
       "!!! Failed to load Spawn data file \"bad.bin\" - version -1, expected 1... Please regenerate!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report_.lines.clear();
    std::vector<uint8_t> bytes = EncodePlayerSpawnSet(SampleSet());
    c.spoil(bytes);
    PlayerSpawnSet set;
    EXPECT_FALSE(ParsePlayerSpawnData(bytes, set, "bad.bin"));
    // Areas read before the fault was met must not remain, and neither must the sample's
    // parameters, which differ from the defaults.
    EXPECT_TRUE(set.areas.empty());
    EXPECT_EQ(set.spawnParams, kDefaultPlayerSpawnParams);
    EXPECT_TRUE(Logged(c.line));
    // A file holding it still opened, and the line names it.
    report_.lines.clear();
    dir_.Write("bad.bin", std::string(bytes.begin(), bytes.end()));
    // The result of loading tells whether the file opened, not whether its content was accepted. A
    // caller that needs to know the latter has to look at the areas or the log.
    EXPECT_TRUE(LoadPlayerSpawnFile(set, "bad.bin"));
    EXPECT_TRUE(set.areas.empty());
    EXPECT_TRUE(Logged(c.line));
  }
}

// A count below zero is accepted as an empty set, unlike a count too large for the remaining
// bytes, which is refused.
TEST_F(PlayerSpawnFileTest, ANegativeAreaCountReadsAsNoArea) {
  std::vector<uint8_t> bytes = EncodePlayerSpawnSet(PlayerSpawnSet{});
  PutInt32(bytes, kAreaCount, -1);
  PlayerSpawnSet set;
  EXPECT_TRUE(ParsePlayerSpawnData(bytes, set));
  EXPECT_TRUE(set.areas.empty());
  // Cut right after the parameters, the count reads as -1 too.
  bytes.resize(kAreaCount);
  EXPECT_TRUE(ParsePlayerSpawnData(bytes, set));
}

// Writing to a plain path does not create a missing folder, in contrast to the mission cache,
// which makes its own.
TEST_F(PlayerSpawnFileTest, FilesThatCannotBeOpenedOrMadeFailWithOneLine) {
  PlayerSpawnSet set;
  EXPECT_FALSE(LoadPlayerSpawnFile(set, "missing.bin"));
  EXPECT_TRUE(Logged(
      "!!! Failed to load spawn data from file \"missing.bin\" - failed to open the file."));

  // Shares its file name with the failing write below, so the final read shows that the write did
  // not fall back to the root folder.
  dir_.Write("kept.table", "old");
  EXPECT_FALSE(WritePlayerSpawnFile(SampleSet(), "no_folder/kept.table"));
  EXPECT_TRUE(Logged(
      "!!! Failed to save spawn data to file \"no_folder/kept.table\" - failed to open the file."));
  // A folder where the file should be is never replaced.
  std::filesystem::create_directories(dir_.File("taken.table"));
  EXPECT_FALSE(WritePlayerSpawnFile(SampleSet(), "taken.table"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("taken.table")));
  EXPECT_EQ(Read("kept.table"), "old");

  // No mission folder can be made under this name, so saving the cache returns false and reports
  // the folder rather than the file.
  world_.missionName = "..";
  report_.lines.clear();
  EXPECT_FALSE(SavePlayerSpawnCache(SampleSet()));
  EXPECT_TRUE(Logged("ERROR : could not create mission folder, save spawnpoints for players failed!"));
}

}  // namespace
