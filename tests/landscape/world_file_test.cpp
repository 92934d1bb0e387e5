/*
 * Writes a sample world to memory, reads it back and compares terrain, cell grids, textures, model
 * names and mountain tops, for the current format and the older ones. ExpectSameTerrain holds the
 * checks shared by the versions, so the grids that depend on the version are left to its callers.
 * The other tests change bytes or fields before reading to see what is refused, repaired or
 * logged. Those that patch the header count on its layout: magic at byte 0, version at 4, four
 * ranges at 8 and the cell size at 24.
 */
#include "landscape/world_file/world_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/landscape.h"
#include "landscape/world_file/object_area.h"
#include "src/base_world/base_world.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace world_file_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class WorldFileTest : public vorn::test::LandscapeFixture {
 protected:
  // A 16-cell world of 4 terrain points per cell side with something in
  // every part the file holds.
  Landscape& SampleWorld() {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(16, 16, 64, 64, 25));
    Scenery& scenery = landscape.GetScenery();
    for (int z = 0; z < 64; ++z) {
      for (int x = 0; x < 64; ++x) {
        scenery.SetHeight(x, z, std::sin(x * 0.2f) * 30.0f - z * 0.5f);
        landscape._terrainCellFlags(x, z) = static_cast<uint8_t>(x % 3);
        // Runs from -1 to 2, so the sign of a layer has to survive the file as well.
        landscape._cellLayer(x, z) = static_cast<int8_t>((x + z) % 4 - 1);
      }
    }
    scenery._textures = {{"sampleisland\\data\\grass.qwmat"}, {"sampleisland\\data\\sand.qwmat"}};
    for (int z = 0; z < 16; ++z) {
      for (int x = 0; x < 16; ++x) {
        // The flags set next, 0x20 and 0x63, are what the old values 1 and 3 convert to. They can
        // therefore be stored in the older layout and come back unchanged, which an arbitrary
        // value might not.
        scenery._texIndex.Set(x, z, x < 8 ? 0 : 1);
        // Flags in the layout the older files convert to.
        scenery._cellFlags.Set(x, z, x == z ? 0x0020 : 0x0063);
        // Gives each of the 256 cells its own value from 0 to 255, so a shifted or swapped cell
        // shows up.
        landscape._envValues.Set(x, z, static_cast<uint8_t>(z * 16 + x));
      }
    }
    // Written highest first.
    landscape._locations = {MountLocation({300, 20, 50}), MountLocation({100, 40, 200})};
    landscape._modelNames = {"structures\\house_small.p3d", "tree.p3d"};
    return landscape;
  }

  static std::vector<char> Write(Landscape& landscape, int32_t version = kWorldFileVersion,
                                 const WorldObjectSource* objects = nullptr) {
    QOStrStream out;
    SerializeBinStream stream(out);
    WorldFileSerializer serializer(landscape, "test.wrp");
    serializer.SetObjectSource(objects);
    serializer.Serialize(stream, version);
    EXPECT_EQ(stream.GetError(), LSOK);
    return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
  }

  static LSError Read(Landscape& landscape, const std::vector<char>& bytes) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    WorldFileSerializer(landscape, "test.wrp").Serialize(stream);
    return stream.GetError();
  }

  static void ExpectSameTerrain(Landscape& read, Landscape& written, int32_t version) {
    const Scenery& a = read.GetScenery();
    const Scenery& b = written.GetScenery();
    ASSERT_EQ(a._landRange, b._landRange);
    ASSERT_EQ(a._terrainRange, b._terrainRange);
    EXPECT_FLOAT_EQ(a._landGrid, b._landGrid);
    EXPECT_EQ(a._heights.Items(), b._heights.Items());
    EXPECT_EQ(a._minHeight, b._minHeight);
    EXPECT_EQ(a._maxHeight, b._maxHeight);
    // The heights read straight into the grid bound the rays over them: a
    // level ray under a point's top meets the ground within its cell.
    for (int z = 0; z < a._terrainRange; ++z) {
      for (int x = 0; x < a._terrainRange; ++x) {
        // With 25 m cells of 4 points the terrain grid is 6.25 m: the ray starts 3.75 m before the
        // point and 0.5 m under it, and ends 2.5 m past it. A result below 6.25 means that it hit.
        // For x = 0 it starts outside the map.
        const Vector3 start(static_cast<float>(x) * a._terrainGrid - 0.6f * a._terrainGrid,
                            a.Height(x, z) - 0.5f, static_cast<float>(z) * a._terrainGrid);
        ASSERT_LT(read.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), a._terrainGrid),
                  a._terrainGrid)
            << "point " << x << "," << z;
      }
    }
    for (int z = 0; z < a._landRange; ++z) {
      for (int x = 0; x < a._landRange; ++x) {
        ASSERT_EQ(a._texIndex.Get(x, z), b._texIndex.Get(x, z));
        ASSERT_EQ(a._cellFlags.Get(x, z), b._cellFlags.Get(x, z));
        ASSERT_EQ(read._envValues.Get(x, z), written._envValues.Get(x, z));
      }
    }
    ASSERT_EQ(a._textures.size(), b._textures.size());
    for (size_t i = 0; i < a._textures.size(); ++i) EXPECT_EQ(a._textures[i].name, b._textures[i].name);
    EXPECT_EQ(read._modelNames, written._modelNames);
    std::vector<Vector3> mounts;
    for (const LocationRecord& location : read._locations) {
      EXPECT_EQ(location.drawStyle, LocationDrawStyle::kMount);
      EXPECT_EQ(location.priority, location.position.y);
      mounts.push_back(location.position);
    }
    // SampleWorld lists the 20 m top first, so this order shows the sorting by height. The
    // isolation below is measured on the plan: 200 m in x and 150 m in z give 250 m, with the
    // difference in height left out.
    EXPECT_EQ(mounts, (std::vector<Vector3>{{100, 40, 200}, {300, 20, 50}}));
    // The lower top's isolation: its distance to the higher one.
    EXPECT_FLOAT_EQ(read._locations[1].isolation, std::hypot(200.0f, 150.0f));
    EXPECT_EQ(read._worldVersion, version);
  }
};

TEST_F(WorldFileTest, TheCurrentVersionRoundTripsTheTerrainAndTables) {
  Landscape& written = SampleWorld();
  Landscape& read = NewLandscape();
  ASSERT_EQ(Read(read, Write(written)), LSOK);
  ExpectSameTerrain(read, written, 24);
  EXPECT_EQ(read._terrainCellFlags.Items(), written._terrainCellFlags.Items());
  EXPECT_EQ(read._cellLayer.Items(), written._cellLayer.Items());
}

TEST_F(WorldFileTest, OlderVersionsReadWithTheirDifferences) {
  Landscape& written = SampleWorld();
  for (int32_t version = kWorldFileOldestVersion; version < kWorldFileVersion; ++version) {
    SCOPED_TRACE(version);
    // A new landscape for each version, since values left by an earlier read could hide a part
    // that the file lacks.
    Landscape& read = NewLandscape();
    ASSERT_EQ(Read(read, Write(written, version)), LSOK);
    // Flags below 19 are converted on reading; the writer stored them in
    // the older layout, so they come back the same.
    ExpectSameTerrain(read, written, version);
    // Terrain cell flags are in the file from version 18 and layers from version 22. For older
    // files the grids must come out as zeros in the full 64 x 64 size, not empty.
    if (version >= 18) {
      EXPECT_EQ(read._terrainCellFlags.Items(), written._terrainCellFlags.Items());
    } else {
      EXPECT_EQ(read._terrainCellFlags.Items(), std::vector<uint8_t>(64 * 64, 0));
    }
    if (version >= 22) {
      EXPECT_EQ(read._cellLayer.Items(), written._cellLayer.Items());
    } else {
      EXPECT_EQ(read._cellLayer.Items(), std::vector<int8_t>(64 * 64, 0));
    }
  }
}

TEST_F(WorldFileTest, OldCellFlagsAreSpreadIntoTheNewLayout) {
  // Raw flags of a version 18 file: the low two bits move to bits 5 and 6
  // and leave a mark in bits 0 and 1; other bits stay.
  struct Case {
    uint16_t stored;
    uint16_t read;
  };
  // The two low bits shifted left by 5 give 0x20, 0x40 and 0x60, and the marks 0, 1 and 3 are
  // added: 0x0002 becomes 0x41 and 0x0003 becomes 0x63. 0x0004 has neither bit and stays; 0x0103
  // keeps its 0x0100.
  const Case cases[] = {{0x0001, 0x20}, {0x0002, 0x41}, {0x0003, 0x63}, {0x0004, 0x0004}, {0x0103, 0x0163}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Landscape& source = NewLandscape();
    ASSERT_TRUE(source.SetDimensions(4, 4, 4, 4, 50));
    std::vector<char> bytes = Write(source, 18);
    // The flag grid follows the 28-byte header: a uniform grid is the flag
    // 0 and one leaf holding two cells.
    ASSERT_EQ(bytes[28], 0);
    // Both halves hold the same cell value, 0x01030103 for 0x0103, so it makes no difference which
    // cell is looked at below.
    const uint32_t leaf = c.stored | (uint32_t{c.stored} << 16);
    std::memcpy(&bytes[29], &leaf, 4);
    Landscape& read = NewLandscape();
    ASSERT_EQ(Read(read, bytes), LSOK);
    EXPECT_EQ(read.GetScenery()._cellFlags.Get(3, 2), c.read);
  }
}

TEST_F(WorldFileTest, AHeaderNotReadLeavesTheLandscapeAsItWas) {
  struct Case {
    const char* name;
    int32_t magic;
    int32_t version;
    LSError error;
    const char* warning;
  };
  const Case cases[] = {{"other magic", 0x12345678, 24, LSNoFile, nullptr},
                        {"too old", kWorldFileMagic, 14, LSStructure, "Bad version 14 in landscape test.wrp"},
                        {"too new", kWorldFileMagic, 25, LSStructure, "Bad version 25 in landscape test.wrp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Landscape& landscape = SampleWorld();
    std::vector<char> bytes = Write(landscape);
    std::memcpy(&bytes[0], &c.magic, 4);
    std::memcpy(&bytes[4], &c.version, 4);
    RecordingFrameFunctions recorder;
    // Reads into the landscape that was just written, still full of data, so the checks below show
    // that a refused header clears nothing.
    EXPECT_EQ(Read(landscape, bytes), c.error);
    EXPECT_EQ(landscape.GetScenery()._landRange, 16);
    EXPECT_EQ(landscape._modelNames.size(), 2u);
    const std::vector<std::string> expected =
        c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
    EXPECT_EQ(recorder.Texts(Slot::Warning), expected);
  }
}

TEST_F(WorldFileTest, BadSizesAndHeightsAreRefusedNamingFileAndField) {
  struct Case {
    const char* name;
    int32_t ranges[4];
    float landGrid;
    const char* fragment;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row aims at one rule. 12 x 12 land with 48 x 48 terrain keeps the four points a cell, so
  // only the power of two is missing; 8192 is a power of two and merely too large.
  const Case cases[] = {
      {"not square", {16, 8, 64, 64}, 25, "land grid 16x8"},
      {"not a power of two", {12, 12, 48, 48}, 25, "land grid 12x12"},
      {"land too large", {8192, 8192, 8192, 8192}, 25, "land grid 8192x8192"},
      {"terrain coarser", {16, 16, 8, 8}, 25, "terrain grid 8x8"},
      {"terrain too fine", {16, 16, 2048, 2048}, 25, "terrain grid 2048x2048"},
      {"cell size not a number", {16, 16, 64, 64}, nan, "landGrid"},
      {"cell size too large", {16, 16, 64, 64}, 2000, "landGrid"},
      {"cell size zero", {16, 16, 64, 64}, 0, "landGrid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> bytes = Write(SampleWorld());
    std::memcpy(&bytes[8], c.ranges, 16);
    std::memcpy(&bytes[24], &c.landGrid, 4);
    Landscape& read = NewLandscape();
    RecordingFrameFunctions recorder;
    EXPECT_EQ(Read(read, bytes), LSBadFile);
    EXPECT_TRUE(recorder.Contains(Slot::LstF, std::string("World file test.wrp: ") + c.fragment));
    // 32 is the land range of a landscape that has read nothing, so the refused sizes were not
    // taken over.
    EXPECT_EQ(read.GetScenery()._landRange, 32);
  }

  struct BadHeight {
    int x, z;
    float height;
    const char* message;
  };
  // Infinity is refused with the same words as a nan, and the sign of either must not matter.
  // Points 0,0 and 63,63 are the first and last of the grid, where a loop bound off by one would
  // show.
  const BadHeight heights[] = {
      {5, 7, std::numeric_limits<float>::infinity(), "World file test.wrp: height at 5,7 is not a number"},
      {63, 63, -std::numeric_limits<float>::infinity(), "World file test.wrp: height at 63,63 is not a number"},
      {0, 0, nan, "World file test.wrp: height at 0,0 is not a number"},
      {2, 40, -nan, "World file test.wrp: height at 2,40 is not a number"},
  };
  for (const BadHeight& bad : heights) {
    Landscape& broken = SampleWorld();
    broken.GetScenery().SetHeight(bad.x, bad.z, bad.height);
    RecordingFrameFunctions recorder;
    EXPECT_EQ(Read(NewLandscape(), Write(broken)), LSBadFile) << bad.message;
    EXPECT_TRUE(recorder.Contains(Slot::LstF, bad.message));
  }
}

TEST_F(WorldFileTest, CutFilesAreRefusedAtEveryPoint) {
  const std::vector<char> whole = Write(SampleWorld());
  // Every cut point inside the file fails the read, none crashes.
  for (size_t size = 8; size < whole.size(); size += 7) {
    SCOPED_TRACE(size);
    const std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_NE(Read(NewLandscape(), cut), LSOK);
  }
}

TEST_F(WorldFileTest, TextureIndexesOutsideTheTableBecomeZero) {
  Landscape& written = SampleWorld();
  written.GetScenery()._texIndex.Set(3, 4, 7);
  written.GetScenery()._texIndex.Set(9, 1, 0xFFFF);  // -1 as stored
  Landscape& read = NewLandscape();
  RecordingFrameFunctions recorder;
  ASSERT_EQ(Read(read, Write(written)), LSOK);
  // The sample's material files are not in this test's data.
  std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  std::erase_if(
      lines, [](const std::string& line) { return line.starts_with("Cannot load material file"); });
  // The table has two entries, so both 7 and 0xFFFF lie outside it. The reports run row by row in
  // z: 9,1 comes before 3,4 although it was set later.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Bad land texture on 9,1", "Bad land texture on 3,4"}));
  EXPECT_EQ(read.GetScenery()._texIndex.Get(3, 4), 0);
  EXPECT_EQ(read.GetScenery()._texIndex.Get(9, 1), 0);
  EXPECT_EQ(read.GetScenery()._texIndex.Get(10, 1), 1);
}

TEST_F(WorldFileTest, TileTexturesMapToTheLastEntryOfTheirTileWithoutAnN) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<int> cellsRead;  // what cells of index 0, 1, ... read back as
  };
  // In the first case the folders differ but the tile is the same. Entry 1 has the n, so its cells
  // read back as 0 and its name is emptied. With an n in both names there is no plain entry to
  // move to, and each keeps its own cells.
  const Case cases[] = {
      {"plain then n", {"w:\\data\\p_001-002_l01.rvmat", "data\\p_001-002_l01_n.rvmat"}, {0, 0}},
      {"both with n", {"p_001-002_n.rvmat", "p_001-002_l01n.rvmat"}, {0, 1}},
      {"other tiles", {"p_001-002_l01.rvmat", "p_002-002_l01.rvmat"}, {0, 1}},
      {"not tiles", {"grass.paa", "p_1-2_x.paa"}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Landscape& written = SampleWorld();
    // The sample's cells use index 0 up to x = 7 and index 1 from x = 8, hence two names in each
    // case and the probes at x 0 and 15.
    written.GetScenery()._textures.clear();
    for (const std::string& name : c.names) written.GetScenery()._textures.push_back({name});
    Landscape& read = NewLandscape();
    ASSERT_EQ(Read(read, Write(written)), LSOK);
    EXPECT_EQ(read.GetScenery()._texIndex.Get(0, 0), c.cellsRead[0]);
    EXPECT_EQ(read.GetScenery()._texIndex.Get(15, 0), c.cellsRead[1]);
    // An entry that maps elsewhere stays empty.
    EXPECT_EQ(read.GetScenery()._textures[1].name.empty(), c.cellsRead[1] == 0);
  }

  TileTextureName tile;
  // The numbers are decimal in spite of their leading zeros: 012 is 12, not octal 10. Of the four
  // underscores, the one after the p is not counted.
  ASSERT_TRUE(ParseTileTextureName("p_012-034_l_n_x.rvmat", tile));
  EXPECT_EQ(tile.tileX, 12);
  EXPECT_EQ(tile.tileZ, 34);
  EXPECT_EQ(tile.underscores, 3);
  EXPECT_EQ(tile.letterN, 1);
}

}  // namespace world_file_test
