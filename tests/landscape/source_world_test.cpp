/*
 * Writes small worlds into memory, loads them and compares the landscape with the description they
 * were written from. Files of the older family, versions 2 to 8, go through LoadWorldObjects,
 * which returns 0 or an error number; version 3 of the other layout goes through
 * SerializeWorldFile, which leaves its error in the stream. One shared description supplies the
 * terrain and objects, and a walk over the cells gives the objects found. The last group puts real
 * model files into a temporary data root to check when a binarized copy is preferred.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "platform/path_resolver.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/source_world_writer.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tools/model_builder/model_builder.h"

namespace source_world_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::SourceWorld;
using vorn::test::SourceWorldObject;

// The orientation is the identity, so the position alone tells objects apart.
Matrix4 At(float x, float y, float z) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = Vector3(x, y, z);
  return transform;
}

// Heights on the 0.045 m steps the 16-bit versions store.
SourceWorld Describe(int land, int terrain) {
  // land and terrain are cells per side. The land cell is 50 m wide, so Describe(4, 16) is a world
  // of 200 m with four terrain cells along each land cell.
  SourceWorld world;
  world.landRange = land;
  world.terrainRange = terrain;
  world.landGrid = 50;
  for (int z = 0; z < terrain; ++z) {
    // Each height is a whole number of steps, so 16-bit storage loses nothing: (1,0) is 13 steps
    // or 0.585 m, (0,1) is -4 steps or -0.18 m. The different factors for x and z expose a swapped
    // grid, and the negative values test the sign.
    for (int x = 0; x < terrain; ++x) world.heights.push_back(0.045f * static_cast<float>(10 * x - 7 * z + 3));
  }
  // Stays within 0 to 2, the indices of the three textures below.
  for (int i = 0; i < land * land; ++i) world.texIndex.push_back(static_cast<int16_t>(i % 3));
  world.textures = {"data\\sand.paa", "data\\grass.paa", "data\\rock.paa"};
  // A quarter of the world's width: 50 m for 4 land cells, 100 m for 8. The house then falls into
  // cell (1,1) or (2,2) and the tree into (2,3) or (4,6), so a walk by rows meets them in the
  // order of this list.
  const float step = 50.0f * static_cast<float>(land) / 4;
  world.objects = {SourceWorldObject{4, "data\\house.p3d", At(step + 10, 2, step + 10)},
                   SourceWorldObject{9, "data\\tree.p3d", At(2 * step + 10, 1, 3 * step + 10)}};
  return world;
}

struct ObjectSeen {
  std::string model;
  int32_t fileId;
  Vector3 position;
  // Positions are compared exactly, which works because values such as 60 or 110 are stored as
  // floats without rounding.
  bool operator==(const ObjectSeen&) const = default;
};

class SourceWorldTest : public vorn::test::LandscapeFixture {
 protected:
  // Lists what the grid holds by rows of z, then x, then the order within the cell. Expected lists
  // must follow that order, not the order of ids. A cell without a list is skipped.
  static std::vector<ObjectSeen> Objects(Landscape& landscape) {
    std::vector<ObjectSeen> seen;
    const int range = landscape.GetScenery()._landRange;
    for (int z = 0; z < range; ++z) {
      for (int x = 0; x < range; ++x) {
        const ObjectListRef list = landscape.UseObjects(x, z, 0);
        if (list.IsNull()) continue;
        for (const Ref<Object>& object : list->Objects()) {
          seen.push_back({object->GetShape()->name.CStr(), object->CreationId(),
                          object->GetVisualState().Transform().position});
        }
      }
    }
    return seen;
  }
  // A failed ASSERT leaves only this helper; the calling test runs on. The sizes come first
  // because the loops below index by them.
  static void ExpectTerrain(const Landscape& landscape, const SourceWorld& world) {
    const Scenery& scenery = landscape.GetScenery();
    ASSERT_EQ(scenery._landRange, world.landRange);
    ASSERT_EQ(scenery._terrainRange, world.terrainRange);
    EXPECT_EQ(scenery._landGrid, world.landGrid);
    for (int z = 0; z < world.terrainRange; ++z) {
      for (int x = 0; x < world.terrainRange; ++x) {
        // The tolerance covers the float rounding of a 16-bit step count multiplied back by 0.045.
        ASSERT_NEAR(scenery.Height(x, z), world.heights[static_cast<size_t>(z * world.terrainRange + x)], 1e-4)
            << x << "," << z;
      }
    }
    for (int z = 0; z < world.landRange; ++z) {
      for (int x = 0; x < world.landRange; ++x) {
        EXPECT_EQ(scenery._texIndex.Get(x, z), world.texIndex[static_cast<size_t>(z * world.landRange + x)]);
      }
    }
    ASSERT_GE(scenery._textures.size(), world.textures.size());
    // Starts at 1: the name of entry 0 is not compared, and the loaded table may be longer than
    // the written one.
    for (size_t i = 1; i < world.textures.size(); ++i) EXPECT_EQ(scenery._textures[i].name, world.textures[i]);
  }
  // Gives back the loader's result, 0 for success. The stream reads straight from bytes, so they
  // must last until the call returns. A prefix makes the loader look for binarized models below
  // it.
  int Load(Landscape& landscape, const std::vector<char>& bytes, const char* prefix = nullptr) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return landscape.LoadWorldObjects(in, nullptr, prefix);
  }
};

class OlderVersions : public SourceWorldTest, public ::testing::WithParamInterface<int> {};

TEST_P(OlderVersions, LoadWithTheWrittenHeightsTexturesAndObjects) {
  const int version = GetParam();
  // Before version 5 both grids have one size.
  const SourceWorld world = version <= 4 ? Describe(8, 8) : Describe(4, 16);
  Landscape& landscape = NewLandscape();
  ASSERT_EQ(Load(landscape, vorn::test::WriteOlderWorld(world, version)), 0);
  ExpectTerrain(landscape, world);
  const std::vector<ObjectSeen> objects = Objects(landscape);
  ASSERT_EQ(objects.size(), 2u);
  // Versions 2 and 3 store no ids, so objects are numbered from 0 in file order: house 0 and tree
  // 1, where later versions give 4 and 9.
  const bool storedIds = version >= 4;
  std::vector<ObjectSeen> expected;
  for (size_t i = 0; i < world.objects.size(); ++i) {
    expected.push_back({world.objects[i].model, storedIds ? world.objects[i].fileId : static_cast<int32_t>(i),
                        world.objects[i].transform.position});
  }
  // Version 2 places objects by cellX and cellZ, which the shared description leaves at 0, so here
  // only their number is checked.
  if (version != 2) {
    EXPECT_EQ(objects, expected);
  }
  // The environment of a world in source form is computed.
  EXPECT_EQ(landscape._worldVersion, 0);
}

// The end of Range is excluded, so this runs versions 2 to 8.
INSTANTIATE_TEST_SUITE_P(Versions, OlderVersions, ::testing::Range(2, 9));

TEST_F(SourceWorldTest, Version2PlacesObjectsByCellOnTheTerrain) {
  SourceWorld world = Describe(8, 8);
  // 2.5 and 3.0 cells of 50 m give x = 125 and z = 150. The transform stays empty because version
  // 2 does not write one.
  world.objects = {SourceWorldObject{0, "data\\tree.p3d", {}, 2.5f, 1.5f, 3.0f, 0.0f}};
  Landscape& landscape = NewLandscape();
  ASSERT_EQ(Load(landscape, vorn::test::WriteOlderWorld(world, 2)), 0);
  const std::vector<ObjectSeen> objects = Objects(landscape);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_NEAR(objects[0].position.x, 125, 1e-3);
  EXPECT_NEAR(objects[0].position.z, 150, 1e-3);
  // The stored 1.5 is a height above the ground, so the expected y depends on the surface at that
  // spot.
  EXPECT_NEAR(objects[0].position.y, landscape.SurfaceY(125, 150) + 1.5f, 1e-3);
}

TEST_F(SourceWorldTest, BadTextureIdsBeforeVersion6AreReportedAndBecome0) {
  SourceWorld world = Describe(4, 16);
  // With four cells to a row, index 1 is cell (1,0) and index 6 is cell (2,1).
  world.texIndex[1] = -2;
  world.texIndex[6] = 600;
  for (const int version : {5, 6}) {
    Landscape& landscape = NewLandscape();
    // A recorder for each version, so the lines of one load are not counted for the other.
    RecordingFrameFunctions recorder;
    ASSERT_EQ(Load(landscape, vorn::test::WriteOlderWorld(world, version)), 0);
    std::vector<std::string> expected{"Bad texture ID -2 on landscape (1,0)"};
    // Version 5 has a fixed table of 512 names, which 600 exceeds. From version 6 the file gives
    // its own count, and only the negative index is reported this way.
    if (version == 5) expected.push_back("Bad texture ID 600 on landscape (2,1)");
    EXPECT_EQ(recorder.Texts(Slot::ErrF), expected) << version;
    EXPECT_EQ(landscape.GetScenery()._texIndex.Get(1, 0), 0);
    EXPECT_EQ(landscape.GetScenery()._texIndex.Get(2, 1), 0);
    // Version 6 keeps 600, past its table of three: the land texture line.
    EXPECT_EQ(recorder.Contains(Slot::LstF, "Bad land texture on 2,1"), version == 6);
  }
}

TEST_F(SourceWorldTest, AnotherMagicOrACutHeaderFails) {
  const std::vector<char> good = vorn::test::WriteOlderWorld(Describe(4, 16), 6);
  struct Case {
    std::vector<char> bytes;
    const char* what;
  };
  std::vector<char> otherMagic = good;
  otherMagic[0] = '9';
  std::vector<char> otherLetters = good;
  otherLetters[3] = 'R';
  // Ten bytes end inside the second land size, which occupies bytes 8 to 11.
  const std::vector<char> cutHeader(good.begin(), good.begin() + 10);
  // The header takes 24 bytes: magic, four sizes and the cell width. The 16 bytes left hold 8 of
  // the 256 heights at two bytes each.
  const std::vector<char> cutHeights(good.begin(), good.begin() + 40);
  // A land cell of a millimetre.
  std::vector<char> tinyCells = good;
  const float tiny = 0.001f;
  // Offset 20 is the cell width, after the 4-byte magic and four 4-byte sizes.
  std::memcpy(tinyCells.data() + 20, &tiny, 4);
  std::vector<char> oprw = good;
  std::memcpy(oprw.data(), "OPRW", 4);
  for (const Case& c : {Case{otherMagic, "9WWQ"}, Case{otherLetters, "6WWR"}, Case{cutHeader, "cut header"},
                        Case{cutHeights, "cut heights"}, Case{tinyCells, "tiny cells"}, Case{oprw, "OPRW"}, Case{{}, "empty"}}) {
    Landscape& landscape = NewLandscape();
    // Each of these inputs must give the same error number, 12, including no data at all and the
    // magic of the other layout.
    EXPECT_EQ(Load(landscape, c.bytes), 12) << c.what;
  }
}

TEST_F(SourceWorldTest, ObjectRecordsEndAtAnEmptyNameOrTheEndOfTheData) {
  SourceWorld world = Describe(4, 16);
  world.objects.push_back(SourceWorldObject{12, "", At(10, 0, 10)});
  // Follows the record with the empty name, so it must not be loaded although it is complete.
  world.objects.push_back(SourceWorldObject{13, "data\\late.p3d", At(20, 0, 20)});
  std::vector<char> bytes = vorn::test::WriteOlderWorld(world, 7);
  Landscape& landscape = NewLandscape();
  ASSERT_EQ(Load(landscape, bytes), 0);
  EXPECT_EQ(Objects(landscape).size(), 2u);
  // Cut inside the second record: nothing of it.
  world.objects.resize(2);
  bytes = vorn::test::WriteOlderWorld(world, 7);
  // The tree's record is 48 bytes of transform, 4 of id, 4 of length and 13 of name, 69 in all.
  // Without the last 30 it breaks off inside the transform. The load still succeeds, with the
  // house alone.
  bytes.resize(bytes.size() - 30);
  Landscape& cut = NewLandscape();
  ASSERT_EQ(Load(cut, bytes), 0);
  EXPECT_EQ(Objects(cut).size(), 1u);
}

TEST_F(SourceWorldTest, WithABinarizedPrefixEachObjectSaysWhichModelItUses) {
  const SourceWorld world = Describe(4, 16);
  Landscape& landscape = NewLandscape();
  RecordingFrameFunctions recorder;
  ASSERT_EQ(Load(landscape, vorn::test::WriteOlderWorld(world, 8), "bin\\"), 0);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "id: 4, processing object \"data\\house.p3d\", (using non-binarized object)"));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "id: 9, processing object \"data\\tree.p3d\", (using non-binarized object)"));
  EXPECT_EQ(Objects(landscape).size(), 2u);
}

TEST_F(SourceWorldTest, Version3LoadsItsGridsConvertsItsCellFlagsAndCreatesItsObjects) {
  SourceWorld world = Describe(4, 16);
  world.models = {"data\\house.p3d", "data\\tree.p3d"};
  // One value for each of the 4 * 4 land cells, with no flag set; flags found later were computed
  // by the load.
  world.cellFlags.assign(16, 0);
  world.envValues.assign(16, 0);
  // The two objects use models 0 and 1 of the table above.
  const std::vector<char> bytes = vorn::test::WriteSourceOprw(world, {0, 1});
  Landscape& landscape = NewLandscape();
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reading(in);
  landscape.SerializeWorldFile(reading, nullptr);
  ASSERT_EQ(reading.GetError(), LSOK);
  EXPECT_EQ(landscape._worldVersion, 3);
  ExpectTerrain(landscape, world);
  std::vector<ObjectSeen> expected;
  for (const SourceWorldObject& object : world.objects) {
    expected.push_back({object.model, object.fileId, object.transform.position});
  }
  EXPECT_EQ(Objects(landscape), expected);
  // The larger of the two stored ids, 4 and 9.
  EXPECT_EQ(landscape._maxWorldObjectId, 9);
  EXPECT_EQ(landscape._objectIndex, nullptr);
  // Its cell flags are computed from the objects.
  EXPECT_NE(landscape.GetScenery()._cellFlags.Get(1, 1) & cell_flags::kHasObjects, 0);
  EXPECT_EQ(landscape.GetScenery()._cellFlags.Get(3, 3) & cell_flags::kHasObjects, 0);
}

TEST_F(SourceWorldTest, Version3FlagsDropBit3AndTakeTheOldGroundLayout) {
  // ((u >> 1) & ~7) | (u & 7), then the ground kind of the two low bits
  // moves to bits 5-6 and spreads.
  struct Case {
    int32_t stored;
    uint16_t read;
  };
  // For 0x21, the shift gives 0x10 and the low bits add 1, making 0x11; the kind 1 then moves to
  // 0x20 and leaves the low bits clear, so 0x30 is read. Kind 3 becomes 0x60 and spreads back into
  // both low bits, 0x63; kind 2 becomes 0x40 and sets only bit 0, 0x41.
  const Case cases[] = {{0x0, 0x0}, {0x8, 0x0}, {0x10, 0x8}, {0x3, 0x63}, {0x2, 0x41}, {0x21, 0x30}};
  for (const Case& c : cases) {
    SourceWorld world = Describe(4, 16);
    world.objects.clear();
    world.cellFlags.assign(16, 0);
    // Index 5 in rows of four is cell (1,1), the one read back below.
    world.cellFlags[5] = c.stored;
    // A mountain top in the file: the environment is not computed again,
    // so the flags stay as read.
    world.mounts = {Vector3(20, 5, 20)};
    const std::vector<char> bytes = vorn::test::WriteSourceOprw(world, {});
    Landscape& landscape = NewLandscape();
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream reading(in);
    landscape.SerializeWorldFile(reading, nullptr);
    ASSERT_EQ(reading.GetError(), LSOK);
    EXPECT_EQ(landscape.GetScenery()._cellFlags.Get(1, 1), c.read) << std::hex << c.stored;
  }
}


// Models on disk below a configured data root, with binarized copies below
// "bin\"; each case names its own model so that no case finds another's in
// the shape bank.
struct BinarizedCase {
  // The bare name, without folder or extension; the test adds both.
  const char* model;
  std::optional<int> binarizedAgeHours;  // none: no binarized copy
  std::optional<int> modelAgeHours;      // none: no model file
  bool usesBinarized;
};

class BinarizedModels : public SourceWorldTest, public ::testing::WithParamInterface<BinarizedCase> {
 protected:
  void SetUp() override {
    SourceWorldTest::SetUp();
    // The roots belong to the whole process, so the old ones are kept here and put back in
    // TearDown. Otherwise later tests would search a directory that is gone.
    roots_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({data_.Path().string()});
  }
  void TearDown() override {
    platform::DiskPaths().SetRoots(roots_);
    SourceWorldTest::TearDown();
  }
  // A real model file at the path below the data root, as old as given.
  void WriteModel(const std::string& path, int ageHours) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]}]})", path.c_str(), error);
    ASSERT_TRUE(model) << error;
    const std::filesystem::path file = data_.File(path);
    // The model goes into subfolders such as bin/data, which do not exist in a new temporary
    // directory.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(model_builder::SaveModel(*model, file.string().c_str(), 53, error)) << error;
    // Set after saving, because writing the file sets its time to now.
    std::filesystem::last_write_time(file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(ageHours));
  }

  vorn::test::TempDir data_;
  std::vector<std::string> roots_;
};

TEST_P(BinarizedModels, AreUsedWhenAtLeastAsNewAsTheModel) {
  const BinarizedCase& c = GetParam();
  const std::string model = std::string("data\\") + c.model + ".p3d";
  // The files must be in place before the load, which looks for them and compares their times.
  if (c.binarizedAgeHours) WriteModel(std::string("bin/data/") + c.model + ".p3d", *c.binarizedAgeHours);
  if (c.modelAgeHours) WriteModel(std::string("data/") + c.model + ".p3d", *c.modelAgeHours);
  SourceWorld world = Describe(4, 16);
  world.objects = {SourceWorldObject{7, model, At(30, 1, 30)}};

  Landscape& landscape = NewLandscape();
  RecordingFrameFunctions recorder;
  ASSERT_EQ(Load(landscape, vorn::test::WriteOlderWorld(world, 8), "bin\\"), 0);
  // With a binarized copy the log line ends after the comma and space; otherwise the note follows.
  const std::string line = "id: 7, processing object \"" + model + "\", " +
                           (c.usesBinarized ? "" : "(using non-binarized object)");
  EXPECT_TRUE(recorder.Contains(Slot::LstF, line.c_str())) << line;
  const std::vector<ObjectSeen> objects = Objects(landscape);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].model, c.usesBinarized ? "bin\\" + model : model);
  EXPECT_EQ(objects[0].fileId, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinarizedModels,
    ::testing::Values(BinarizedCase{"only_binarized", 1, std::nullopt, true}, BinarizedCase{"newer", 1, 5, true},
                      BinarizedCase{"older", 5, 1, false}, BinarizedCase{"only_model", std::nullopt, 1, false}));

}  // namespace source_world_test
