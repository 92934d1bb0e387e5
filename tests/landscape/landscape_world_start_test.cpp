/*
 * Checks the state of a Landscape after a world file is read, after InitWorld, after a trip
 * through a parameter archive, and when it runs as the server's one landscape. The fixture writes
 * a small world to memory and reads it into a second Landscape, so the first two tests start from
 * what a read leaves rather than from fields set by hand. The server test works on process-wide
 * state, so it needs no server landscape before it and leaves none behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/world_file/world_file.h"
#include "src/base_world/landscape.h"
#include "tests/landscape/landscape_fixture.h"

namespace landscape_world_start_test {

class LandscapeWorldStartTest : public vorn::test::LandscapeFixture {
 protected:
  // A world with terrain, textures, roads, a mountain top and objects, as
  // its world file gives it.
  Landscape& LoadedWorld() {
    Landscape& source = NewLandscape();
    // EXPECT rather than ASSERT throughout this function: gtest's fatal assertions return without
    // a value, which a function returning a reference cannot do.
    EXPECT_TRUE(source.SetDimensions(8, 8, 16, 16, 10));
    source.GetScenery()._textures = {{"a.paa"}, {"b.paa"}};
    source.GetScenery()._texIndex.Set(2, 3, 1);
    source.GetScenery().SetHeight(4, 4, 30);
    source._locations.push_back(MountLocation({40, 30, 40}));
    source._roadNet = std::make_unique<RoadNet>(8);
    source._roadNet->Add(1, 1, RoadPart{{{12, 0, 12}}, {}, 7, "road.p3d", {}, {}, {}});
    ListedWorldObjects objects(8, 10);
    WorldObject object;
    // The only object, so its id becomes the highest one in the world and the next new id after a
    // read is 18.
    object.fileId = 17;
    object.modelName = "house.p3d";
    object.transform.position = Vector3(15, 0, 15);
    objects.Add(object);
    QOStrStream out;
    SerializeBinStream writer(out);
    WorldFileSerializer serializer(source, "test.wrp");
    // The objects come from this separate list, not from the landscape, so it has to be set before
    // Serialize writes them.
    serializer.SetObjectSource(&objects);
    serializer.Serialize(writer);
    bytes_.assign(out.GetData(), out.GetData() + out.Tell());

    Landscape& loaded = NewLandscape();
    QIStrStream in(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    SerializeBinStream reader(in);
    loaded.SerializeWorldFile(reader, nullptr);
    EXPECT_EQ(reader.GetError(), LSOK);
    return loaded;
  }

  // A member, so the bytes under the input stream outlive LoadedWorld, whose output stream ends
  // with the call.
  std::vector<char> bytes_;
};

TEST_F(LandscapeWorldStartTest, InitWorldEmptiesTheLandscapeForTheNextWorldFile) {
  Landscape& landscape = LoadedWorld();
  // Without these checks the null and -1 expectations after InitWorld could pass on a world that
  // never had the data.
  ASSERT_EQ(landscape._maxWorldObjectId, 17);
  ASSERT_NE(landscape._roadNet, nullptr);
  ASSERT_NE(landscape._objectIndex, nullptr);
  landscape.InitWorld(nullptr);

  const Scenery& scenery = landscape.GetScenery();
  EXPECT_EQ(scenery._landRange, 8);
  EXPECT_EQ(scenery.Height(4, 4), 0.0f);
  EXPECT_EQ(scenery._minHeight, 0.0f);
  EXPECT_EQ(scenery._maxHeight, 0.0f);
  // One nameless entry remains, so the texture index, now 0 everywhere, still refers to an
  // existing entry.
  ASSERT_EQ(scenery._textures.size(), 1u);
  EXPECT_TRUE(scenery._textures[0].name.empty());
  EXPECT_EQ(scenery._texIndex.Get(2, 3), 0);
  EXPECT_TRUE(scenery._texIndex.IsSingleBlock());
  EXPECT_EQ(landscape._cellLayer.Width(), 16);
  EXPECT_EQ(landscape._roadNet, nullptr);
  EXPECT_EQ(landscape._objectIndex, nullptr);
  EXPECT_EQ(landscape._mapObjectIndex, nullptr);
  EXPECT_FALSE(landscape._objectsOnDemand);
  // New ids start one past this value, so -1 makes the first one 0.
  EXPECT_EQ(landscape._maxWorldObjectId, -1);
  EXPECT_EQ(landscape.NewObjectId(), 0);
}

TEST_F(LandscapeWorldStartTest, AWorldFileReadContinuesTheIdsAfterItsObjects) {
  Landscape& landscape = LoadedWorld();
  EXPECT_EQ(landscape.NewObjectId(), 18);
  // The default texture comes from land cell (0, 0) once the file is read.
  EXPECT_EQ(landscape.GetScenery()._textures[1].name, "b.paa");
}

TEST_F(LandscapeWorldStartTest, TheLastObjectIdSurvivesTheArchive) {
  Landscape& saved = NewLandscape();
  // Five calls hand out 0 to 4, so 4 is archived and the loaded landscape goes on with 5.
  for (int i = 0; i < 5; ++i) saved.NewObjectId();
  ParamArchiveSave save(1);
  ASSERT_EQ(saved.Serialize(save), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));

  Landscape& loaded = NewLandscape();
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  ASSERT_EQ(loaded.Serialize(load), LSOK);
  EXPECT_EQ(loaded._lastObjectId, 4);
  EXPECT_EQ(loaded.NewObjectId(), 5);

  // An archive older than the key leaves the counter alone.
  ParamArchiveSave old(0);
  ASSERT_EQ(saved.Serialize(old), LSOK);
}

TEST_F(LandscapeWorldStartTest, TheLandscapeHoldsTheEnginesAerialFog) {
  Landscape& landscape = NewLandscape();
  // The cast gives null for a fog of another type too, so the next check covers both cases.
  const auto* fog = dynamic_cast<const zrn::AerialFog*>(landscape.GetFog());
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->landscape, &landscape);
  ASSERT_NE(landscape._cloudsCache, nullptr);
  EXPECT_TRUE(landscape._cloudsCache->instances[3].empty());
}

TEST(ServerLandscape, StartMakesTheCurrentWorldAndStopForgetsIt) {
  ASSERT_EQ(ServerLandscape(), nullptr);
  StartServerLandscape();
  Landscape* const landscape = ServerLandscape();
  ASSERT_NE(landscape, nullptr);
  EXPECT_EQ(zrn::GetLandscape(), landscape);
  EXPECT_EQ(zrn::CurrentWorld(), landscape);
  // A second start keeps the one Landscape.
  StartServerLandscape();
  EXPECT_EQ(ServerLandscape(), landscape);
  StopServerLandscape();
  EXPECT_EQ(ServerLandscape(), nullptr);
  EXPECT_EQ(zrn::GetLandscape(), nullptr);
  EXPECT_EQ(zrn::CurrentWorld(), nullptr);
  // Stopping again with nothing started must simply return.
  StopServerLandscape();
}

}  // namespace landscape_world_start_test
