/*
 * Checks two sides of the objects in a world file: writing and reading them back cell by cell, and
 * turning typed models into placements. The first test fills a landscape, serializes it to memory,
 * loads the bytes into a second landscape and reads the records of single cells through its object
 * index. The parameterized test gives CollectTypedPlacements one object at a time and compares
 * both the placements and the logged lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "core/object_id.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "landscape/world_file/landscape_world_objects.h"
#include "landscape/world_file/world_file.h"
#include "models/shape_bank.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace landscape_world_objects_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Builds an unrotated transform at the given position. Setting the identity first matters because
// the position alone would leave the rest of the matrix undefined by this helper.
Matrix4 StandingAt(float x, float y, float z) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = Vector3(x, y, z);
  return transform;
}

class LandscapeWorldObjectsTest : public vorn::test::LandscapeFixture {};

TEST_F(LandscapeWorldObjectsTest, AWrittenWorldHoldsTheGridsStaticObjectsInTheirCells) {
  Landscape& landscape = NewLandscape();
  // Eight land cells of 10 m make an 80 m side, so a coordinate divided by 10 gives the cell: (75,
  // 15) falls in cell (7, 1).
  ASSERT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 10.0f));
  landscape.GetScenery()._textures = {{"grass.paa"}};
  landscape.ObjectCreate(7, "data\\House.p3d", 2, StandingAt(5, 0, 5), 0, 0, true);
  landscape.ObjectCreate(3, "data\\tree.p3d", 18, StandingAt(6, 0, 4), 0, 0, true);
  landscape.ObjectCreate(40, "data\\crate.p3d", 2, StandingAt(75, 0, 15), 7, 1, true);
  // Made at run time: neither a moving object nor one without a model is
  // the world file's.
  const Ref<LODShape> crate(GShapeBank().New("data\\crate.p3d", 2));
  // The run-time objects carry ids above 40, so the highest id checked after writing would show if
  // either had been counted.
  Ref<Object> moving(new PlainStaticObject(crate.Get(), {50, 51}));
  moving->SetKind(ObjectKind::Vehicle);
  moving->SetTransform(StandingAt(15, 0, 15));
  landscape.AddObject(*moving, nullptr, nullptr, false);
  Ref<Object> unnamed(new PlainStaticObject(nullptr, {60, 61}));
  unnamed->SetTransform(StandingAt(16, 0, 16));
  landscape.AddObject(*unnamed, nullptr, nullptr, false);

  QOStrStream out;
  SerializeBinStream writing(out);
  landscape.SerializeWorldFile(writing, nullptr);
  ASSERT_EQ(writing.GetError(), LSOK);
  EXPECT_EQ(landscape._maxWorldObjectId, 40);

  // The input stream reads from this buffer, so it has to stay alive while the cell records are
  // read further down.
  const std::vector<char> bytes(out.GetData(), out.GetData() + out.Tell());
  Landscape& read = NewLandscape();
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reading(in);
  WorldFileSerializer(read, "test.wrp").Serialize(reading);
  ASSERT_EQ(reading.GetError(), LSOK);
  ASSERT_NE(read._objectIndex, nullptr);
  // The names come back in lower case, House.p3d as house.p3d. Their order matters, since a record
  // refers to its model by position in this list.
  EXPECT_EQ(read._modelNames, (std::vector<std::string>{"data\\house.p3d", "data\\tree.p3d", "data\\crate.p3d"}));
  // Reads one cell's records from the same stream through the index built on loading, so the
  // stream must still be open when this runs.
  const auto records = [&](int x, int z) {
    std::vector<ObjectRecord> found;
    EXPECT_TRUE(ReadCellObjectRecords(reading, *read._objectIndex, x, z, found));
    return found;
  };
  // The load flags the objects were made with are their records' shape
  // flags; the cell of (15, 15) holds nothing of the world file.
  EXPECT_EQ(records(0, 0), (std::vector<ObjectRecord>{{7, 0, StandingAt(5, 0, 5), 2}, {3, 1, StandingAt(6, 0, 4), 18}}));
  EXPECT_EQ(records(7, 1), (std::vector<ObjectRecord>{{40, 2, StandingAt(75, 0, 15), 2}}));
  EXPECT_TRUE(records(1, 1).empty());
}

// One model and simulation class with the expected outcome. A case may expect a placement, a
// report line or neither, so the two are held separately.
struct PlacementCase {
  const char* name;
  const char* model;
  const char* simulation;
  bool placed;
  const char* line;  // the report line, or null
};

class TypedPlacements : public vorn::test::LandscapeFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(TypedPlacements, FollowTheVehicleClassesAndTheSimulationClass) {
  const PlacementCase& c = GetParam();
  ParamFile vehicles;
  // No class exists for the church or the crate, which the cases on missing classes rely on.
  for (const char* name : {"Land_house", "Land_shed", "Land_bush"}) vehicles.AddClass(name);
  ObjectCells cells;
  WorldObject object;
  object.fileId = 4;
  object.modelName = c.model;
  object.modelClass = c.simulation;
  object.transform = StandingAt(1, 2, 3);
  // A negative id shows that the object's own id reaches the placement unchanged, and that it is
  // not the file id 4.
  object.objectId = -77;
  cells.cells.push_back({0, 0, {object}});
  RecordingFrameFunctions recorder;
  const std::vector<TypedObjectPlacement> placements = CollectTypedPlacements(cells, &vehicles);
  if (c.placed) {
    ASSERT_EQ(placements.size(), 1u);
    // The class name is Land_ followed by the model's file name without folder and extension, so
    // data\house.p3d gives Land_house.
    EXPECT_EQ(placements[0], (TypedObjectPlacement{"Land_house", c.model, Vector3(1, 2, 3), -77}));
  } else {
    EXPECT_TRUE(placements.empty());
  }
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  // The whole list is compared, so a null line means that nothing may be logged.
  EXPECT_EQ(lines, c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{});
}

// A placement needs both a matching class and a suitable simulation: the bush has its class but is
// passed over silently. The simulation is compared with letter case, so "church" reports the
// missing class while "Church" says nothing. The case names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Classes, TypedPlacements,
    ::testing::Values(
        PlacementCase{"aHouseOfAClass", "data\\house.p3d", "house", true, nullptr},
        PlacementCase{"aClassWithoutSimulation", "data\\shed.p3d", "", false,
                      "Class Land_shed exists, but there is no property class in data\\shed.p3d"},
        PlacementCase{"aBushOfAClass", "data\\bush.p3d", "bushsoft", false, nullptr},
        PlacementCase{"aChurchWithoutClass", "data\\church.p3d", "church", false,
                      "data\\church.p3d: church, config class 'Land_church' missing"},
        PlacementCase{"otherLetterCase", "data\\church.p3d", "Church", false, nullptr},
        PlacementCase{"aThingWithoutClass", "data\\crate.p3d", "thing", false, nullptr}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace landscape_world_objects_test
