/*
 * Writes small worlds to memory, reads the bytes into a fresh landscape and compares the parts
 * tied to objects: records, road pieces, map objects and typed placements. World fills both a
 * landscape and objects_; Write takes the objects from objects_, not from the landscape. Object
 * records and map-object bytes are fetched from the file cell by cell, so CellRecords needs the
 * index of the landscape that was read together with the same bytes. Tests of bad input put a bad
 * piece or number into an otherwise good file and check the error, the log lines and what was
 * still read.
 */
#include <gtest/gtest.h>

#include <array>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/landscape.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"
#include "src/base_world/base_world.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace world_file_objects_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

Matrix4 Placed(float x, float y, float z) {
  Matrix4 m;
  // A turn other than zero keeps the matrix apart from the identity, so a lost orientation shows
  // up and the blank transform expected from version 15 differs from a placed one.
  m.SetRotationY(0.5f);
  m.position = Vector3(x, y, z);
  return m;
}

WorldObject Object(int32_t id, const char* model, float x, float z, const char* kind = "house", int32_t flags = 0) {
  WorldObject object;
  object.fileId = id;
  object.modelName = model;
  object.transform = Placed(x, 3.0f, z);
  object.shapeFlags = flags;
  object.modelClass = kind;
  return object;
}

class WorldFileObjectsTest : public vorn::test::LandscapeFixture {
 protected:
  // 8 by 8 land cells of 10 m on flat ground at 0, a few objects in three
  // cells (two models mixed in one), map objects in two, roads in two.
  Landscape& World() {
    Landscape& landscape = NewLandscape();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
    // return a reference.
    EXPECT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 10));
    landscape.GetScenery()._textures = {{"grass.paa"}};
    // With 10 m cells a position divided by 10 names the cell: (5, 5), (6, 4) and (4, 6) fall into
    // cell 0,0 and (75, 15) into 7,1. The tree is placed between two houses so that grouping by
    // model has an order to change.
    objects_.Add(Object(7, "house.p3d", 5, 5));
    objects_.Add(Object(3, "tree.p3d", 6, 4, "treehard", 2));
    objects_.Add(Object(12, "house.p3d", 4, 6));
    objects_.Add(Object(40, "crate.p3d", 75, 15, ""));
    WorldObject road = Object(41, "road.p3d", 35, 65, "road");
    road.roadClass = true;
    objects_.Add(road);
    objects_.AddMapObjects(0, 0, {1, 2, 3});
    objects_.AddMapObjects(7, 1, {9, 9});
    landscape._roadNet = std::make_unique<RoadNet>(8);
    RoadPart part;
    part.points = {{30, 0, 60}, {40, 0, 70}};
    part.pointBytes = {1, 2};
    // Needs more than 32 bits: an id cut to 32 bits would read back as 0x3456789A.
    part.objectId = 0x123456789A;
    part.modelName = "road.p3d";
    part.transform = Placed(35, 0, 65);
    landscape._roadNet->Add(3, 6, part);
    // Add has stored its own copy by now, so changing part makes a second piece and leaves the
    // first as it was.
    part.objectId = 5;
    landscape._roadNet->Add(3, 6, part);
    landscape._roadNet->Add(0, 1, part);
    landscape._typedPlacements = {{"Land_house", "house.p3d", {5, 3, 5}, 0x0000000700000001LL}};
    return landscape;
  }

  std::vector<char> Write(Landscape& landscape, int32_t version = kWorldFileVersion) {
    QOStrStream out;
    SerializeBinStream stream(out);
    WorldFileSerializer serializer(landscape, "test.wrp");
    serializer.SetObjectSource(&objects_);
    serializer.Serialize(stream, version);
    EXPECT_EQ(stream.GetError(), LSOK);
    return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
  }

  // Neither a version nor an object source is passed, since reading takes both the version and the
  // objects from the bytes. The result is the stream's error, left unchecked here so that a test
  // can also expect a refusal.
  static LSError Read(Landscape& landscape, const std::vector<char>& bytes) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    WorldFileSerializer(landscape, "test.wrp").Serialize(stream);
    return stream.GetError();
  }

  // Fetches one cell's records through the offsets in _objectIndex, which must not be null here.
  // The bytes must be those the landscape was read from, because the offsets mean nothing in
  // another file.
  static std::vector<ObjectRecord> CellRecords(const Landscape& landscape, const std::vector<char>& bytes, int x,
                                               int z) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    std::vector<ObjectRecord> records;
    EXPECT_TRUE(ReadCellObjectRecords(stream, *landscape._objectIndex, x, z, records));
    return records;
  }

  // Where the object area starts in a file of the world without objects:
  // after the model names and the empty placement count.
  static size_t ObjectAreaStart(const std::vector<char>& bytes, const std::string& lastModel) {
    // The closing zero byte is part of the search and is counted in name.size(); the 4 below skips
    // the placement count. The name has to occur in the file, as search otherwise returns the end
    // and the sum points past it.
    const std::string name = lastModel + '\0';
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    return static_cast<size_t>(at - bytes.begin()) + name.size() + 4;
  }

  ListedWorldObjects objects_{8, 10};
};

TEST_F(WorldFileObjectsTest, TheCurrentVersionRoundTripsRecordsPlacementsRoadsAndMapObjects) {
  Landscape& written = World();
  const std::vector<char> bytes = Write(written);
  // Writing works this out from the objects, whose highest fileId is 41. The ids of road pieces
  // and typed placements do not count, though some are far larger.
  EXPECT_EQ(written._maxWorldObjectId, 41);
  Landscape& read = NewLandscape();
  ASSERT_EQ(Read(read, bytes), LSOK);
  // The table follows the first use of each model, and the second value of an ObjectRecord is an
  // index into it: house 0, tree 1, crate 2, road 3.
  EXPECT_EQ(read._modelNames, (std::vector<std::string>{"house.p3d", "tree.p3d", "crate.p3d", "road.p3d"}));
  ASSERT_NE(read._objectIndex, nullptr);
  EXPECT_TRUE(read._objectsOnDemand);

  // Objects of one model are adjacent, in the order they were placed.
  const std::vector<ObjectRecord> cell00 = CellRecords(read, bytes, 0, 0);
  ASSERT_EQ(cell00.size(), 3u);
  EXPECT_EQ(cell00[0], (ObjectRecord{7, 0, Placed(5, 3, 5), 0}));
  EXPECT_EQ(cell00[1], (ObjectRecord{12, 0, Placed(4, 3, 6), 0}));
  EXPECT_EQ(cell00[2], (ObjectRecord{3, 1, Placed(6, 3, 4), 2}));
  EXPECT_EQ(CellRecords(read, bytes, 7, 1), (std::vector<ObjectRecord>{{40, 2, Placed(75, 3, 15), 0}}));
  EXPECT_EQ(CellRecords(read, bytes, 3, 6), (std::vector<ObjectRecord>{{41, 3, Placed(35, 3, 65), 0}}));
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) {
      const bool filled = (x == 0 && z == 0) || (x == 7 && z == 1) || (x == 3 && z == 6);
      EXPECT_EQ(read._objectIndex->HasRecords(x, z), filled) << x << "," << z;
    }
  }

  EXPECT_EQ(read._objectCellFlags(0, 0), 16);  // a house; trees add nothing
  EXPECT_EQ(read._objectCellFlags(7, 1), 0);   // an empty simulation class
  EXPECT_EQ(read._objectCellFlags(3, 6), 4);   // a road
  EXPECT_EQ(read._maxWorldObjectId, 41);
  EXPECT_EQ(read.NewObjectId(), 42);
  EXPECT_EQ(read._typedPlacements, written._typedPlacements);

  ASSERT_NE(read._roadNet, nullptr);
  ASSERT_EQ(read._roadNet->Parts(3, 6).size(), 2u);
  const RoadPart& part = read._roadNet->Parts(3, 6)[0];
  EXPECT_EQ(part.points, written._roadNet->Parts(3, 6)[0].points);
  EXPECT_EQ(part.pointBytes, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(part.objectId, 0x123456789A);
  EXPECT_EQ(part.modelName, "road.p3d");
  EXPECT_EQ(part.transform, Placed(35, 0, 65));
  EXPECT_EQ(read._roadNet->Parts(0, 1).size(), 1u);
  // The mirror of cell 0,1: if writing and reading disagreed about the order of x and z, the lone
  // piece would turn up here.
  EXPECT_TRUE(read._roadNet->Parts(1, 0).empty());

  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  std::vector<uint8_t> mapBytes;
  // One stream serves the three reads, so each has to find its cell through the index instead of
  // going on from where the last one ended.
  ASSERT_TRUE(ReadCellMapObjectBytes(stream, *read._mapObjectIndex, 0, 0, mapBytes));
  EXPECT_EQ(mapBytes, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(ReadCellMapObjectBytes(stream, *read._mapObjectIndex, 7, 1, mapBytes));
  EXPECT_EQ(mapBytes, (std::vector<uint8_t>{9, 9}));
  // mapBytes still holds {9, 9} at this point; a cell without map objects succeeds and has to
  // empty it.
  ASSERT_TRUE(ReadCellMapObjectBytes(stream, *read._mapObjectIndex, 3, 6, mapBytes));
  EXPECT_TRUE(mapBytes.empty());
}

// Where each end of each piece is joined, as (cell x, cell z, index) of
// the piece joined there (-1s for an open end), piece by piece.
std::vector<std::array<int, 3>> RoadJoins(const RoadNet& net) {
  // Finds a piece by its address, hence the reference to the network's own vector: a copy would
  // never match. An open end is null, matches nothing and falls through to the -1s. Places instead
  // of pointers let the joins of two networks be compared.
  const auto locate = [&net](const RoadPart* target) {
    for (int x = 0; x < net.LandRange(); ++x) {
      for (int z = 0; z < net.LandRange(); ++z) {
        const std::vector<RoadPart>& parts = net.Parts(x, z);
        for (size_t i = 0; i < parts.size(); ++i) {
          if (&parts[i] == target) return std::array<int, 3>{x, z, static_cast<int>(i)};
        }
      }
    }
    return std::array<int, 3>{-1, -1, -1};
  };
  std::vector<std::array<int, 3>> joins;
  for (int x = 0; x < net.LandRange(); ++x) {
    for (int z = 0; z < net.LandRange(); ++z) {
      for (const RoadPart& part : net.Parts(x, z)) {
        for (const RoadPart* const link : part.links) joins.push_back(locate(link));
      }
    }
  }
  return joins;
}

TEST_F(WorldFileObjectsTest, ARoadNetworkReadBackJoinsAsItWasWrittenWithItsEndKinds) {
  Landscape& written = World();
  written.ConnectRoadNet(false);
  const std::vector<std::array<int, 3>> joins = RoadJoins(*written._roadNet);
  // The two pieces of one cell share both ends; the lone piece is open.
  ASSERT_EQ(joins.size(), 6u);
  const std::vector<char> bytes = Write(written);
  Landscape& read = NewLandscape();
  ASSERT_EQ(Read(read, bytes), LSOK);
  // Links are pointers into one network, so they have to be made again after reading.
  read.ConnectRoadNet(false);
  EXPECT_EQ(RoadJoins(*read._roadNet), joins);
  for (const RoadPart& part : read._roadNet->Parts(3, 6)) {
    EXPECT_EQ(part.pointBytes, (std::vector<uint8_t>{1, 2}));
  }
  const std::vector<RoadPart>& pair = read._roadNet->Parts(3, 6);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].links[0], &pair[1]);
  EXPECT_EQ(pair[1].links[1], &pair[0]);
  EXPECT_EQ(read._roadNet->Parts(0, 1)[0].links[0], nullptr);
}

TEST_F(WorldFileObjectsTest, OlderVersionsKeepTheObjectAreaWithTheirRoadDifferences) {
  Landscape& written = World();
  // The files of every version are the world file fuzz target's seeds.
  const char* const seeds = std::getenv("VORN_WRITE_FUZZ_SEEDS");
  for (int32_t version = kWorldFileOldestVersion; version < kWorldFileVersion; ++version) {
    SCOPED_TRACE(version);
    const std::vector<char> bytes = Write(written, version);
    if (seeds != nullptr) {
      const std::filesystem::path folder = std::filesystem::path(seeds) / "world_file_fuzz_seeds";
      std::filesystem::create_directories(folder);
      // Binary mode keeps newline bytes as they are. The unnamed stream is closed at the end of
      // the statement, before the next version is written.
      std::ofstream(folder / ("version_" + std::to_string(version)), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Landscape& read = NewLandscape();
    ASSERT_EQ(Read(read, bytes), LSOK);
    EXPECT_EQ(CellRecords(read, bytes, 0, 0).size(), 3u);
    EXPECT_EQ(read._typedPlacements, written._typedPlacements);
    const RoadPart& part = read._roadNet->Parts(3, 6)[1];
    EXPECT_EQ(part.objectId, 5);
    EXPECT_EQ(part.points.size(), 2u);
    // Files before version 24 carry no end kinds: every end reads as joined.
    EXPECT_EQ(part.pointBytes, std::vector<uint8_t>(2, kRoadEndJoined));
    // Version 15 leaves model and transform to the road object.
    EXPECT_EQ(part.modelName, version == 15 ? "" : "road.p3d");
    EXPECT_EQ(part.transform, version == 15 ? Matrix4{} : Placed(35, 0, 65));
  }
}

TEST_F(WorldFileObjectsTest, APieceOfFiveEndsRefusesOnlyTheRoadBlock) {
  Landscape& written = World();
  // A copy, so growing it to five ends leaves the piece in cell 0,1 with its two.
  RoadPart crowded = written._roadNet->Parts(0, 1)[0];
  crowded.points.resize(5, Vector3(1, 0, 12));
  crowded.pointBytes.resize(5, kRoadEndJoined);
  written._roadNet->Add(2, 5, crowded);
  const std::vector<char> bytes = Write(written);
  Landscape& read = NewLandscape();
  RecordingFrameFunctions recorder;
  ASSERT_EQ(Read(read, bytes), LSOK);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "World file test.wrp: road block refused, road connection point count 5 "
                                            "of cell 2,5 is above 4"));
  EXPECT_EQ(recorder.Texts(Slot::LstF).size(), 1u);
  // The network is made from the road objects once the world is complete;
  // what follows the block is read as written.
  EXPECT_TRUE(read._roadNetFromObjects);
  ASSERT_NE(read._roadNet, nullptr);
  // The good pieces of cells 0,1 and 3,6 are dropped along with the bad one, so half a network is
  // not taken for a whole one.
  EXPECT_TRUE(read._roadNet->Empty());
  EXPECT_EQ(read._typedPlacements, written._typedPlacements);
  EXPECT_EQ(CellRecords(read, bytes, 3, 6).size(), 1u);

  // A whole block read next clears the mark.
  written._roadNet = std::make_unique<RoadNet>(8);
  Landscape& again = NewLandscape();
  ASSERT_EQ(Read(again, Write(written)), LSOK);
  EXPECT_FALSE(again._roadNetFromObjects);
}

TEST_F(WorldFileObjectsTest, CellsSharingOneOffsetHaveNoRecords) {
  Landscape& written = NewLandscape();
  ASSERT_TRUE(written.SetDimensions(8, 8, 8, 8, 10));
  const std::vector<char> bytes = Write(written);
  Landscape& read = NewLandscape();
  ASSERT_EQ(Read(read, bytes), LSOK);
  ASSERT_NE(read._objectIndex, nullptr);
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_FALSE(read._objectIndex->HasRecords(x, z));
      EXPECT_TRUE(CellRecords(read, bytes, x, z).empty());
    }
  }
}

TEST_F(WorldFileObjectsTest, BrokenOffsetsAndSizesAreRefusedOrDropTheIndex) {
  Landscape& empty = NewLandscape();
  ASSERT_TRUE(empty.SetDimensions(8, 8, 8, 8, 10));
  // Gives ObjectAreaStart a name to search for, as this world has no objects that would bring one.
  empty._modelNames = {"last.p3d"};
  const std::vector<char> whole = Write(empty);
  // The object area of a world without objects: uniform offset grids (the
  // flag 0 and one leaf), the objects end, the map-object size.
  const size_t area = ObjectAreaStart(whole, "last.p3d");
  // Both flags being 0 confirms the places used below. Counted from area, the first flag is at 0,
  // its leaf at 1 to 4, the objects end at 5 to 8, the second flag at 9, its leaf at 10 to 13 and
  // the map-object size at 14.
  ASSERT_EQ(whole[area], 0);
  ASSERT_EQ(whole[area + 9], 0);

  struct Case {
    const char* name;
    size_t at;
    int32_t value;
    LSError error;
    const char* report;
  };
  const Case cases[] = {
      {"negative objects end", area + 5, -1, LSOK, nullptr},
      {"offset beyond the records", area + 1, 60, LSBadFile, "object offset 60 of cell 0,0"},
      {"objects end outside the file", area + 5, 1 << 20, LSBadFile, "objects end 1048576 lies outside the file"},
      {"map area outside the file", area + 14, 1 << 20, LSBadFile, "map-object area size 1048576"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> bytes = whole;
    std::memcpy(&bytes[c.at], &c.value, 4);
    Landscape& read = NewLandscape();
    RecordingFrameFunctions recorder;
    EXPECT_EQ(Read(read, bytes), c.error);
    if (c.report != nullptr) {
      EXPECT_TRUE(recorder.Contains(Slot::LstF, std::string("World file test.wrp: ") + c.report));
    } else {
      // A negative objects end is no error: the world still loads, but without an index and with
      // objects on demand switched off.
      EXPECT_EQ(read._objectIndex, nullptr);
      EXPECT_FALSE(read._objectsOnDemand);
    }
  }
}

TEST(WorldObjectFlags, EachSimulationClassGivesItsCellFlagByte) {
  struct Case {
    const char* kind;
    bool road;
    uint8_t flags;
  };
  const Case cases[] = {{"house", false, 16},   {"forest", false, 8}, {"treesoft", false, 0}, {"bushhard", false, 0},
                        {"church", false, 3},   {"", false, 0},       {"house", true, 4},     {"House", false, 3}};
  // roadClass wins over the class name and gives a house 4 instead of 16. Names are compared with
  // their case, so House gets the same 3 as church, while an empty name gives 0.
  for (const Case& c : cases) {
    WorldObject object;
    object.modelClass = c.kind;
    object.roadClass = c.road;
    EXPECT_EQ(ObjectCellFlagByte(object), c.flags) << c.kind;
  }
  RecordingFrameFunctions recorder;
  WorldObject late;
  late.modelClass = "road";
  EXPECT_EQ(ObjectCellFlagByte(late), 0);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Late road detection"));
}

TEST_F(WorldFileObjectsTest, ObjectsFarFromTheSurfaceAreReportedWhenWritten) {
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(8, 8, 8, 8, 10));
  objects_.Add(Object(1, "high.p3d", 5, 5));
  objects_.Add(Object(2, "fine.p3d", 15, 5));
  WorldObject high = Object(3, "high.p3d", 25, 5);
  // 600 and -150 are reported, the objects left at 3 m are not. Object 1 shares its model with
  // this one and stays unreported, so the position is judged and not the model. Write still
  // expects LSOK: a report does not stop the writing.
  high.transform.position.y = 600;
  objects_.Add(high);
  WorldObject low = Object(4, "low.p3d", 35, 5);
  low.transform.position.y = -150;
  objects_.Add(low);
  RecordingFrameFunctions recorder;
  Write(landscape);
  EXPECT_EQ(recorder.Texts(Slot::LstF), (std::vector<std::string>{"3:high.p3d - Bad position 25,600,5 (surface 0.0)",
                                                                   "4:low.p3d - Bad position 35,-150,5 (surface 0.0)"}));
}

}  // namespace world_file_objects_test
