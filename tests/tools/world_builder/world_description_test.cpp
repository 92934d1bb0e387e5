/*
 * Builds small worlds from JSON text and checks what comes out: the terrain, textures and roads in
 * the Landscape, the objects and mountain tops in the BuiltWorld beside it. BuildWorld comes first
 * in nearly every test; the writing, environment and roadway steps then work on its two results,
 * and some of them add to the landscape, so the tests check it before and after. Bad descriptions
 * are checked by the start of their error text. The last test compares the stored sample world
 * file with a fresh build of its description.
 */
#include "tools/world_builder/world_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/value_pack.h"
#include "landscape/landscape.h"
#include "landscape/world_file/world_file.h"
#include "src/base_world/base_world.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/temp_dir.h"

namespace world_description_test {

using world_builder::BuiltWorld;

// Describe makes the JSON, Build expects it to be accepted and Refusal expects it to be turned
// down. Most tests pass only the members they are about, so the numbers they expect rest on the
// grid that Describe sets: changing it shifts cells, heights and error texts throughout.
class WorldDescriptionTest : public vorn::test::LandscapeFixture {
 protected:
  // A 4-cell world of 10 m, 8 terrain points a side, with the given
  // members added.
  static std::string Describe(const std::string& members) {
    // The members are pasted in as they are after a comma, so they must be whole "key": value
    // pairs with no comma at either end. The world is 4 * 10 = 40 m wide, and its 8 terrain points
    // a side lie 40 / 8 = 5 m apart.
    return R"({"landRange": 4, "terrainRange": 8, "landGrid": 10, "textures": ["a.paa", "b.paa"])" +
           (members.empty() ? std::string() : ", " + members) + "}";
  }
  // The caller passes in the BuiltWorld because the objects and mounts stay there, outside the
  // landscape. A failed build is reported with its error text but does not stop the test, as a
  // fatal assertion needs a function returning void.
  Landscape& Build(const std::string& json, BuiltWorld& built) {
    Landscape& landscape = NewLandscape();
    std::string error;
    EXPECT_TRUE(world_builder::BuildWorld(json, "test.json", landscape, built, error)) << error;
    return landscape;
  }
  // Hands back the error text so that the caller can compare it; a description that is accepted
  // fails here.
  std::string Refusal(const std::string& json) {
    world_builder::BuiltWorld built;
    std::string error;
    EXPECT_FALSE(world_builder::BuildWorld(json, "test.json", NewLandscape(), built, error));
    return error;
  }
};

TEST_F(WorldDescriptionTest, HeightFormulasShapeTheTerrain) {
  struct Case {
    const char* name;
    const char* heights;
    int x, z;  // a terrain point (5 m apart)
    float expected;
  };
  // Points are 5 m apart, so x 2 is 10 m: half of the 20 m ramp, 8 * 0.5 = 4, whatever z is. Point
  // 7 is 35 m, past the end, and keeps the full 8. The island's corner is about 28 m from its
  // center, outside the radius of 15, and lies at minus the depth. The ridge's second point is 10
  // m off the line, beyond the width of 5. A plateau raises ground to its height but never lowers
  // it: 1 becomes 4, while 7 stays.
  const Case cases[] = {
      {"flat", R"({"kind": "flat", "height": -3})", 6, 2, -3},
      {"ramp halfway", R"({"kind": "ramp", "from": [0, 0], "to": [20, 0], "rise": 8})", 2, 5, 4},
      {"ramp beyond its end", R"({"kind": "ramp", "from": [0, 0], "to": [20, 0], "rise": 8})", 7, 0, 8},
      {"island top", R"({"kind": "island", "center": [20, 20], "radius": 15, "height": 9, "depth": 3})", 4, 4, 9},
      {"island coast under the sea", R"({"kind": "island", "center": [20, 20], "radius": 15, "height": 9, "depth": 3})",
       0, 0, -3},
      {"ridge on its line", R"({"kind": "ridge", "from": [0, 10], "to": [35, 10], "width": 5, "height": 6})", 5, 2, 6},
      {"ridge beside it", R"({"kind": "ridge", "from": [0, 10], "to": [35, 10], "width": 5, "height": 6})", 5, 4, 0},
      {"plateau lifts", R"({"kind": "flat", "height": 1}, {"kind": "plateau", "center": [10, 10], "radius": 6, "height": 4})",
       2, 2, 4},
      {"plateau keeps higher ground",
       R"({"kind": "flat", "height": 7}, {"kind": "plateau", "center": [10, 10], "radius": 6, "height": 4})", 2, 2, 7},
      {"plateau outside its radius",
       R"({"kind": "flat", "height": 1}, {"kind": "plateau", "center": [10, 10], "radius": 6, "height": 4})", 6, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltWorld built;
    // The brackets are added here because a case may hold two formulas, the second working on the
    // ground the first has left.
    Landscape& landscape = Build(Describe(std::string(R"("heights": [)") + c.heights + "]"), built);
    EXPECT_NEAR(landscape.GetScenery().Height(c.x, c.z), c.expected, 1e-4);
  }
}

TEST_F(WorldDescriptionTest, NoiseDependsOnlyOnItsSeedAndStaysWithinItsAmplitude) {
  // Returns a copy of all heights from a new build, so that whole terrains can be compared after
  // further builds.
  const auto heights = [&](int seed) {
    BuiltWorld built;
    Landscape& landscape = Build(
        Describe(R"("heights": [{"kind": "noise", "seed": )" + std::to_string(seed) + R"(, "amplitude": 2, "scale": 7}])"),
        built);
    return landscape.GetScenery()._heights.Items();
  };
  const std::vector<float> first = heights(5);
  // Exact equality is meant: the same seed has to give the same floats again, not merely close
  // ones.
  EXPECT_EQ(first, heights(5));
  EXPECT_NE(first, heights(6));
  for (float height : first) EXPECT_LE(std::fabs(height), 2.0f);
  // A terrain of zeros would also stay within the amplitude, so some real spread is asked for as
  // well.
  EXPECT_GT(*std::max_element(first.begin(), first.end()) - *std::min_element(first.begin(), first.end()), 0.5f);
}

TEST_F(WorldDescriptionTest, TextureAreasPaintRectanglesAndLowGround) {
  BuiltWorld built;
  // The ramp climbs 1 m per metre. Column 0 spans heights 0 to 10 and column 1 starts at 10, so
  // the limit of 9.5 takes column 0 alone. The rectangle gives its corners in falling order, 3
  // then 2, and both corners are included.
  Landscape& landscape = Build(Describe(R"("heights": [{"kind": "ramp", "from": [0, 0], "to": [35, 0], "rise": 35}],
      "textureAreas": [{"texture": 1, "cells": [3, 3, 2, 2]}, {"texture": 1, "below": 9.5}])"),
                               built);
  const Scenery& scenery = landscape.GetScenery();
  // The low column (x 0 from 0 m up) is sand, the square of cells 2..3 too.
  for (int z = 0; z < 4; ++z) {
    for (int x = 0; x < 4; ++x) {
      const bool sand = x == 0 || (x >= 2 && z >= 2);
      EXPECT_EQ(scenery._texIndex.Get(x, z), sand ? 1 : 0) << x << "," << z;
    }
  }
  EXPECT_EQ(scenery._textures[1].name, "b.paa");
}

TEST_F(WorldDescriptionTest, ObjectsStandOnTheTerrainWithTheirIdsHeadingsAndRoads) {
  BuiltWorld built;
  // The three objects cover the ways to give a place. The first has no id or height and stands on
  // the ground at 2 m; the second is raised by 5 above the ground; the third gives its y outright.
  // Ids out of order, 9 before 4, show that they are kept as written.
  Landscape& landscape = Build(Describe(R"("heights": [{"kind": "flat", "height": 2}],
      "objects": [
        {"model": "a.p3d", "position": [12, 17], "heading": 90, "class": "house", "vehicleClass": "Land_a"},
        {"id": 9, "model": "b.p3d", "position": [12, 17], "height": 5, "shapeFlags": 3},
        {"id": 4, "model": "road.p3d", "position": [31, 2, 5], "road": [[30, 5], [32, 5]]}
      ],
      "mounts": [[20, 20], [1, 8, 1]])"),
                               built);
  // 12 / 10 and 17 / 10 both round down to 1, so the first two objects share cell (1, 1).
  const std::vector<WorldObject> cell = built.objects->CellObjects(1, 1);
  ASSERT_EQ(cell.size(), 2u);
  // With no id of its own, the first object takes 0.
  EXPECT_EQ(cell[0].fileId, 0);
  EXPECT_EQ(cell[0].transform.position, Vector3(12, 2, 17));
  // A heading is in degrees, and 90 turns the object to face along positive x.
  EXPECT_NEAR(cell[0].transform.orientation.Direction().x, 1.0f, 1e-6);
  EXPECT_EQ(cell[0].modelClass, "house");
  EXPECT_EQ(cell[1].fileId, 9);
  // "height" is measured from the ground: 2 + 5 = 7.
  EXPECT_EQ(cell[1].transform.position, Vector3(12, 7, 17));
  EXPECT_EQ(cell[1].shapeFlags, 3);

  // The writer places the object whose model's class the description
  // gives.
  EXPECT_TRUE(landscape._typedPlacements.empty());
  const vorn::test::TempDir folder;
  std::string error;
  // Writing the file also fills in the landscape's typed placements, which is why they are checked
  // as empty before the call and as one entry after it. Only the first object gives a vehicle
  // class.
  ASSERT_TRUE(world_builder::WriteWorldFile(landscape, built, folder.File("a.wrp").string(), error)) << error;
  ASSERT_EQ(landscape._typedPlacements.size(), 1u);
  EXPECT_EQ(landscape._typedPlacements[0].className, "Land_a");
  // Object ids are held as signed numbers, and these have the top bit set, so they read as
  // negative. The cast to uint64_t keeps the bits, and ObjectId then unpacks the cell and the
  // index from them.
  EXPECT_LT(cell[0].objectId, 0);
  EXPECT_EQ(landscape._typedPlacements[0].objectId, cell[0].objectId);
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(landscape._typedPlacements[0].objectId)).GridX(), 1u);

  // The road object stands at x 31, z 5, which is cell (3, 0).
  const std::vector<WorldObject> roadCell = built.objects->CellObjects(3, 0);
  ASSERT_EQ(roadCell.size(), 1u);
  EXPECT_TRUE(roadCell[0].roadClass);
  ASSERT_NE(landscape._roadNet, nullptr);
  ASSERT_EQ(landscape._roadNet->Parts(3, 0).size(), 1u);
  const RoadPart& road = landscape._roadNet->Parts(3, 0)[0];
  // Road points are given as x and z only; their y of 2 is the height of the flat ground.
  EXPECT_EQ(road.points, (std::vector<Vector3>{{30, 2, 5}, {32, 2, 5}}));
  EXPECT_EQ(road.modelName, "road.p3d");
  // The index inside the object id is the id from the description.
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(road.objectId)).Index(), 4u);

  // The mountain tops become locations once the terrain's own are found.
  EXPECT_TRUE(landscape._locations.empty());
  // A mount of two numbers takes its y from the terrain, while one of three keeps the y it gives,
  // here 8 over ground at 2.
  EXPECT_EQ(built.mounts, (std::vector<Vector3>{{20, 2, 20}, {1, 8, 1}}));
  world_builder::ComputeWorldEnvironment(landscape, built);
  // The described mounts are added last and in their own order, so the final two entries are
  // theirs however many tops the terrain itself yields.
  ASSERT_GE(landscape._locations.size(), 2u);
  EXPECT_EQ(landscape._locations[landscape._locations.size() - 2].position, Vector3(20, 2, 20));
  EXPECT_EQ(landscape._locations.back().position, Vector3(1, 8, 1));
  // The road piece keeps its connection points in the network made again.
  ASSERT_EQ(landscape._roadNet->Parts(3, 0).size(), 1u);
  EXPECT_EQ(landscape._roadNet->Parts(3, 0)[0].points, (std::vector<Vector3>{{30, 2, 5}, {32, 2, 5}}));
}

TEST_F(WorldDescriptionTest, ModelsMissingFromTheBanksFolderAreNamedByTheirKey) {
  const vorn::test::TempDir banks;
  const std::filesystem::path& folder = banks.Path();
  std::filesystem::create_directories(folder / "sub");
  // The content is no real model: the lookup needs only a file at the right place. Each temporary
  // stream closes at the end of its statement, so the files are complete before the search.
  std::ofstream(folder / "here.p3d") << "x";
  std::ofstream(folder / "sub" / "deep.p3d") << "x";
  BuiltWorld built;
  // The raw string keeps both backslashes, and JSON reads them as one, so the model names hold
  // single backslashes like the expected texts below.
  Build(Describe(R"("objects": [{"model": "structures\\here.p3d", "position": [1, 1]},
      {"model": "structures\\gone.p3d", "position": [1, 1]},
      {"model": "structures\\sub\\deep.p3d", "position": [1, 1]},
      {"model": "other\\here.p3d", "position": [1, 1]}])"),
        built);
  // The prefix "structures" stands for the folder itself, and what follows it is looked up below,
  // subfolders included. The last object is reported although a here.p3d exists, because its
  // prefix is another one. The number in the key is the object's place in the list, counted from
  // 0.
  EXPECT_EQ(world_builder::MissingModels(built, "structures", folder.string()),
            (std::vector<std::string>{
                "objects[1].model: model structures\\gone.p3d is not among the models of \"structures\" in " +
                    folder.string(),
                "objects[3].model: model other\\here.p3d is not among the models of \"structures\" in " +
                    folder.string()}));
}

TEST_F(WorldDescriptionTest, TheModelFolderTellsWhichModelsHaveARoadwayLevel) {
  // The returned test is bound to the prefix and the folder and is called with full model names.
  const world_builder::RoadwayModelTest roadway =
      world_builder::ModelFolderRoadways("structures", VORN_SAMPLE_MODEL_FOLDER);
  // The answer is false, not an error, for a model with no file, one under another prefix and one
  // with no prefix at all, even when its file name matches a roadway model.
  const struct {
    const char* model;
    bool roadway;
  } cases[] = {{"structures\\bridge_deck.p3d", true}, {"structures\\road_piece.p3d", true},
               {"structures\\tree.p3d", false},       {"structures\\gone.p3d", false},
               {"other\\bridge_deck.p3d", false},     {"bridge_deck.p3d", false}};
  for (int pass = 0; pass < 2; ++pass) {  // the second pass from what the first read
    for (const auto& c : cases) EXPECT_EQ(roadway(c.model), c.roadway) << c.model;
  }
}

TEST_F(WorldDescriptionTest, OnlyTheCellsOfRoadwayObjectsGetTheRoadwayFlag) {
  BuiltWorld built;
  // The decks stand in cells (1, 0) and (3, 3), the post in (0, 2).
  Landscape& landscape = Build(Describe(R"("objects": [{"model": "a\\deck.p3d", "position": [15, 5]},
      {"model": "a\\post.p3d", "position": [5, 25]}, {"model": "a\\deck.p3d", "position": [35, 35]}])"),
                               built);
  Scenery& scenery = landscape.GetScenery();
  // A different bit is set beforehand to show that marking adds to the flags: 0x0010 with 0x4000
  // gives 0x4010.
  scenery._cellFlags.Set(1, 0, 0x0010);
  std::vector<std::string> asked;
  // Each question is noted down, so the number of calls can be checked as well as their effect.
  world_builder::MarkRoadwayCells(landscape, [&](const std::string& model) {
    asked.push_back(model);
    return model == "a\\deck.p3d";
  });
  for (int z = 0; z < 4; ++z) {
    for (int x = 0; x < 4; ++x) {
      const bool roadway = (x == 1 && z == 0) || (x == 3 && z == 3);
      EXPECT_EQ(scenery._cellFlags.Get(x, z) & 0x4000, roadway ? 0x4000 : 0) << x << "," << z;
    }
  }
  // The flags already there stay.
  EXPECT_EQ(scenery._cellFlags.Get(1, 0), 0x4010);
  // Three objects but two different models: the question is put once per object, so a costly test
  // has to remember its own answers.
  EXPECT_EQ(asked.size(), 3u);
  // Without a test, models not loaded have no roadway.
  BuiltWorld plain;
  Landscape& other = Build(Describe(R"("objects": [{"model": "a\\deck.p3d", "position": [15, 5]}])"), plain);
  world_builder::MarkRoadwayCells(other, nullptr);
  EXPECT_EQ(other.GetScenery()._cellFlags.Get(1, 0), 0);
}

// The area map is the landscape's area-flag form, one cell a land cell
// over the world's square; a later area is written over an earlier one.
TEST_F(WorldDescriptionTest, TheAreaMapIsWrittenBesideTheWorldInTheLandscapesForm) {
  BuiltWorld built;
  // Cell (2, 2) lies in both areas, which makes it the place where their order shows. The value
  // 768 does not fit in 8 bits, so it also proves that the 16-bit cells are read back whole.
  Build(Describe(R"("areaMap": {"file": "areas.map", "bits": 16, "areas": [
      {"cells": [1, 1, 2, 2], "flags": 768}, {"cells": [3, 3, 2, 2], "flags": 5}]})"),
        built);
  vorn::test::TempDir folder;
  std::string error;
  ASSERT_TRUE(world_builder::WriteAreaMapFile(built, folder.Path().string(), error)) << error;
  const std::string bytes = vorn::test::TempDir::Read(folder.File("areas.map"));
  ValuePackReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  WRLoot_AreaFlagMap map;
  ASSERT_TRUE(map.ReadLayer(reader, AreaFlagLayerForm::kAreaFlags));
  // Nothing may follow the layer in the file; leftover bytes would mean that writer and reader
  // disagree on its form.
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(map.Width(), 4);
  // 4 cells of 10 m.
  EXPECT_EQ(map.WorldSizeX(), 40.0f);
  // Queries take metres, not cells: (15, 12) is in cell (1, 1), which only the first area covers.
  EXPECT_EQ(map.ValueAt(15.0f, 12.0f), 768);
  // In the shared cell (2, 2) the later area's 5 replaces 768; the flags are not combined.
  EXPECT_EQ(map.ValueAt(25.0f, 25.0f), 5);
  // A cell outside both areas holds 0.
  EXPECT_EQ(map.ValueAt(35.0f, 5.0f), 0);

  // Without one, nothing is written.
  BuiltWorld plain;
  Build(Describe(""), plain);
  vorn::test::TempDir empty;
  // Having no area map counts as success, so callers need not check for one first.
  ASSERT_TRUE(world_builder::WriteAreaMapFile(plain, empty.Path().string(), error));
  EXPECT_TRUE(std::filesystem::is_empty(empty.Path()));
}

TEST_F(WorldDescriptionTest, ABadDescriptionIsRefusedNamingTheKey) {
  struct Case {
    std::string json;
    // Only the beginning of the message, so a case can leave out a wording it does not depend on.
    const char* error;
  };
  // Each entry breaks one rule, and the expected text names the key's path. The limits follow from
  // Describe: two textures allow indices 0 to 1, cell corners run from 0 to 3, and a position of
  // 41 is past the 40 m edge. With 8 bits, flags end at 255. The repeated id arises because the
  // first object was given 0 by default before the second asks for it. A model x\a.p3d has the
  // class Land_a, so naming Land_b is refused.
  const Case cases[] = {
      {"[1]", "test.json: (top): not an object"},
      {"{", "test.json: not JSON at byte 1"},
      {R"({"landRange": 6, "terrainRange": 8, "landGrid": 10, "textures": ["a"]})", "test.json: landRange: not a power of two"},
      {R"({"landRange": 8192, "terrainRange": 8192, "landGrid": 10, "textures": ["a"]})",
       "test.json: landRange: not a whole number from 1 to 4096"},
      {R"({"landRange": 4, "terrainRange": 2, "landGrid": 10, "textures": ["a"]})", "test.json: terrainRange: not a power"},
      {R"({"landRange": 4, "terrainRange": 8, "landGrid": 0, "textures": ["a"]})", "test.json: landGrid: not above 0"},
      {R"({"landRange": 4, "terrainRange": 8, "landGrid": 10})", "test.json: textures: missing"},
      {Describe(R"("heights": [{"kind": "volcano"}])"), "test.json: heights[0].kind: \"volcano\" is none of"},
      {Describe(R"("heights": [{"kind": "flat"}])"), "test.json: heights[0].height: missing"},
      {Describe(R"("heights": [{"kind": "flat", "height": 1, "hieght": 2}])"),
       "test.json: heights[0].hieght: not a key of this place"},
      {Describe(R"("heights": [{"kind": "noise", "seed": 1, "amplitude": 1, "scale": 0}])"),
       "test.json: heights[0].scale: not above 0"},
      {Describe(R"("textureAreas": [{"texture": 2}])"), "test.json: textureAreas[0].texture: not a whole number from 0 to 1"},
      {Describe(R"("textureAreas": [{"texture": 1, "cells": [0, 0, 4, 1]}])"),
       "test.json: textureAreas[0].cells: a corner outside the land grid"},
      {Describe(R"("objects": [{"position": [1, 1]}])"), "test.json: objects[0].model: missing"},
      {Describe(R"("objects": [{"model": "a", "position": [1]}])"), "test.json: objects[0].position: not [x, z]"},
      {Describe(R"("objects": [{"model": "a", "position": [41, 1]}])"),
       "test.json: objects[0].position: outside the land grid"},
      {Describe(R"("objects": [{"model": "a", "position": [1, 1]}, {"id": 0, "model": "b", "position": [1, 1]}])"),
       "test.json: objects[1].id: used by an earlier object"},
      {Describe(R"("objects": [{"model": "a", "position": [1, 1], "id": -1}])"), "test.json: objects[0].id: not a whole"},
      {Describe(R"("objects": [{"model": "a", "position": [1, 1], "road": [[1, 1]]}])"),
       "test.json: objects[0].road: not an array of 2 to 4"},
      {Describe(R"("objects": [{"model": "x\\a.p3d", "position": [1, 1], "vehicleClass": "Land_b"}])"),
       "test.json: objects[0].vehicleClass: not the model's class \"Land_a\""},
      {Describe(R"("mounts": [[1, 1], [50, 1]])"), "test.json: mounts[1]: outside the land grid"},
      {Describe(R"("colour": 1)"), "test.json: colour: not a key of this place"},
      {Describe(R"("areaMap": {"file": "a.map", "bits": 3, "areas": []})"),
       "test.json: areaMap.bits: leaves cells of a row outside its words"},
      {Describe(R"("areaMap": {"file": "a.map", "bits": 33, "areas": []})"),
       "test.json: areaMap.bits: not a whole number from 1 to 32"},
      {Describe(R"("areaMap": {"file": "../a.map", "bits": 8, "areas": []})"),
       "test.json: areaMap.file: not a plain file name"},
      {Describe(R"("areaMap": {"file": "a.map", "bits": 8, "areas": [{"cells": [0, 0, 1, 1], "flags": 256}]})"),
       "test.json: areaMap.areas[0].flags: not a whole number from 0 to 255"},
      {Describe(R"("areaMap": {"file": "a.map", "bits": 8, "areas": [{"cells": [0, 0, 4, 1], "flags": 1}]})"),
       "test.json: areaMap.areas[0].cells: a corner outside the land grid"},
      {Describe(R"("areaMap": {"file": "a.map", "bits": 8, "areas": [], "scale": 2})"),
       "test.json: areaMap.scale: not a key of this place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string error = Refusal(c.json);
    // A search backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// Whoever changes the sample description, or how the compared parts are built, has to write the
// sample file anew, or this test fails.
TEST_F(WorldDescriptionTest, TheSampleWorldFileReadsBackAsItsDescription) {
  std::ifstream description(VORN_SAMPLE_WORLD_DESCRIPTION, std::ios::binary);
  std::stringstream text;
  text << description.rdbuf();
  BuiltWorld built;
  Landscape& expected = Build(text.str(), built);

  std::ifstream file(VORN_SAMPLE_WORLD_FILE, std::ios::binary);
  ASSERT_TRUE(file) << VORN_SAMPLE_WORLD_FILE;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Landscape& read = NewLandscape();
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  WorldFileSerializer(read, "sampleisland.wrp").Serialize(stream);
  // Fatal, since everything below looks into what was read.
  ASSERT_EQ(stream.GetError(), LSOK);

  // From here on, a is the terrain read from the file and b the one built from the description.
  const Scenery& a = read.GetScenery();
  const Scenery& b = expected.GetScenery();
  // The sizes are fatal too, because the loops below index 16 by 16 cells.
  ASSERT_EQ(a._landRange, 16);
  ASSERT_EQ(a._terrainRange, 128);
  // Compared without a tolerance: the heights must pass through the file unrounded.
  EXPECT_EQ(a._heights.Items(), b._heights.Items());
  // An island: a coast below the sea and ground well above it.
  EXPECT_LT(a._minHeight, -5.0f);
  EXPECT_GT(a._maxHeight, 20.0f);
  ASSERT_EQ(a._textures.size(), 3u);
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(a._texIndex.Get(x, z), b._texIndex.Get(x, z));
  }
  EXPECT_EQ(a._texIndex.Get(0, 0), 2);  // sand in the sea
  EXPECT_EQ(a._texIndex.Get(8, 8), 1);  // grass inland

  size_t objects = 0;
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      std::vector<ObjectRecord> records;
      // The object records are fetched cell by cell from the same stream, at the places the object
      // index gives. The stream and the bytes under it must therefore outlive the read of the
      // world itself.
      ASSERT_TRUE(ReadCellObjectRecords(stream, *read._objectIndex, x, z, records));
      const std::vector<WorldObject> described = built.objects->CellObjects(x, z);
      // Equal counts, together with a match for each record below, keep extra objects from going
      // unnoticed on either side.
      ASSERT_EQ(records.size(), described.size()) << x << "," << z;
      for (const ObjectRecord& record : records) {
        // Records are paired by file id, so their order within a cell does not matter.
        const auto match = std::find_if(described.begin(), described.end(),
                                        [&](const WorldObject& object) { return object.fileId == record.fileId; });
        ASSERT_NE(match, described.end());
        // A record holds only an index into the world's table of model names, so the name is
        // looked up there.
        EXPECT_EQ(read._modelNames[static_cast<size_t>(record.modelIndex)], match->modelName);
        EXPECT_EQ(record.transform, match->transform);
        // The object was made in the cell its record is written in.
        const ObjectId id(static_cast<uint64_t>(match->objectId));
        EXPECT_LT(match->objectId, 0);
        EXPECT_EQ(std::make_pair(id.GridX(), id.GridZ()),
                  std::make_pair(static_cast<uint32_t>(x), static_cast<uint32_t>(z)));
      }
      objects += records.size();
    }
  }
  // The total over all cells makes sure the loop compared something; two empty worlds would agree
  // as well.
  EXPECT_EQ(objects, 16u);
  // Every model the sample world names is one of the sample models.
  EXPECT_EQ(world_builder::MissingModels(built, "structures", VORN_SAMPLE_MODEL_FOLDER), std::vector<std::string>{});
  EXPECT_EQ(read._maxWorldObjectId, 16);
  ASSERT_NE(read._roadNet, nullptr);
  // The loop's four pieces; the spur lies in the cell south of them.
  EXPECT_EQ(read._roadNet->Parts(7, 9).size(), 4u);
  EXPECT_EQ(read._roadNet->Parts(7, 8).size(), 1u);
  // Ends keep the kinds of their places: begin, end, a junction's side.
  const auto junction = std::find_if(read._roadNet->Parts(7, 9).begin(), read._roadNet->Parts(7, 9).end(),
                                     [](const RoadPart& part) { return part.points.size() == 3; });
  ASSERT_NE(junction, read._roadNet->Parts(7, 9).end());
  EXPECT_EQ(junction->pointBytes, (std::vector<uint8_t>{kRoadEndBegin, kRoadEndEnd, kRoadEndJunctionLeft}));
  // The ridge's own tops, found from the terrain, then the description's.
  ASSERT_GE(read._locations.size(), 2u);
  // The described mount at (330, 430) lies within the ridge's bounds, so it is excluded by its
  // exact place. Otherwise it could pass for a top found from the terrain.
  bool ridgeTop = false;
  for (const LocationRecord& location : read._locations) {
    EXPECT_EQ(location.drawStyle, LocationDrawStyle::kMount);
    // The ridge runs from (230, 300) to (430, 560).
    ridgeTop = ridgeTop || (location.position.x > 230 && location.position.x < 430 && location.position.y > 20 &&
                            !(location.position.x == 330 && location.position.z == 430));
  }
  EXPECT_TRUE(ridgeTop);
  // The file keeps them highest first.
  EXPECT_EQ(std::count_if(read._locations.begin(), read._locations.end(),
                          [](const LocationRecord& location) {
                            return location.position.x == 330 && location.position.z == 430;
                          }),
            1);
  // Environment values where the trees and the coast are, none inland.
  auto level = [&](int x, int z, EnvType type) { return (read._envValues.Get(x, z) >> (2 * type)) & 3; };
  EXPECT_EQ(level(0, 0, EnvSea), 3);
  EXPECT_GE(level(6, 7, EnvForest), 2);
  EXPECT_EQ(level(8, 8, EnvSea), 0);
  EXPECT_EQ(level(13, 2, EnvForest), 0);
  // The cell flags: water at the corner, objects where the house stands.
  EXPECT_NE(a._cellFlags.Get(0, 0) & cell_flags::kWaterLowMask, 0);
  EXPECT_NE(a._cellFlags.Get(11, 6) & cell_flags::kHasObjects, 0);
  // The map objects of the trees are in the file.
  EXPECT_NE(read._mapObjectIndex, nullptr);
  EXPECT_TRUE(read._mapObjectIndex->HasRecords(6, 7));
  // The house's and the church's models have their classes among the
  // vehicle classes.
  ASSERT_EQ(read._typedPlacements.size(), 2u);
  EXPECT_EQ(read._typedPlacements[0].className, "Land_house_small");
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(read._typedPlacements[0].objectId)).Index(), 1u);
  EXPECT_EQ(read._typedPlacements[1].className, "Land_church");
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(read._typedPlacements[1].objectId)).Index(), 16u);
}

}  // namespace world_description_test
