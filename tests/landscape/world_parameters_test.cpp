/*
 * Applies world classes from a parsed configuration to a Landscape and checks the values,
 * textures, locations, sounds and grid entities that result. Most tests build a class on top of
 * DefaultWorld with WorldWith, pass it to InitWorld and then read the landscape's fields or the
 * lines caught by recorder_. WorldWith parses the whole configuration again, so an entry obtained
 * earlier must not be used after the next call. Tests that need sounds or entities create the
 * landscape with a RecordingWorld of their own and finish with ForgetWorld.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/plain_static_object.h"
#include "tests/landscape/world_parameters_fixture.h"

namespace world_parameters_test {
namespace {

using vorn::test::Slot;

// The reference points into the global configuration and is good only until that is parsed again,
// so callers pass it on at once and do not keep it.
const ParamEntry& DefaultWorld() { return *GlobalConfig().GetEntry("CfgWorlds")->GetEntry("DefaultWorld"); }

TEST_F(WorldParametersTest, TheDefaultWorldSetsEveryValueWithoutAMissingKey) {
  // No InitWorld call follows: creating the landscape has already applied the default world.
  Landscape& landscape = NewLandscape();
  // The message indexes the first missing key, which is fine because it is evaluated only when the
  // check fails and the list is therefore not empty.
  EXPECT_TRUE(MissingKeys().empty()) << MissingKeys()[0];
  EXPECT_FLOAT_EQ(landscape._hazeDistCoef, 0.02f);
  EXPECT_FLOAT_EQ(landscape._hazeFogCoef, 0.5f);
  EXPECT_FLOAT_EQ(landscape._clutterGrid, 1.25f);
  EXPECT_FLOAT_EQ(landscape._clutterDist, 50);
  EXPECT_FLOAT_EQ(landscape._noDetailDist, 300);
  EXPECT_FLOAT_EQ(landscape._fullDetailDist, 20);
  EXPECT_FLOAT_EQ(landscape._satelliteNormalBlendStart, 100);
  EXPECT_FLOAT_EQ(landscape._satelliteNormalBlendEnd, 400);
  ASSERT_TRUE(landscape._midDetailTexture);
  // The configuration spells it Data\Mid.PAA; names are brought to lower case before loading.
  EXPECT_STREQ(landscape._midDetailTexture->GetName().CStr(), "data\\mid.paa");
  ASSERT_TRUE(landscape._seaMaterial);
  EXPECT_STREQ(landscape._seaMaterial->GetName().CStr(), "data\\sea.qwmat");
  EXPECT_FALSE(landscape._shoreMaterial);
  ASSERT_TRUE(landscape._rainTexture);
  EXPECT_TRUE(landscape._perlinTexture);
  // The default world has no key for these two textures. They are optional, so they stay null and
  // add nothing to MissingKeys.
  EXPECT_FALSE(landscape._terrainNormalTexture);
  EXPECT_FALSE(landscape._envTexture);
  // These values come from the Water class in CfgSurfaces, not from the world class.
  EXPECT_STREQ(landscape._waterSurface.files.CStr(), "water_*");
  EXPECT_FLOAT_EQ(landscape._waterSurface.rough, 0.25f);
  EXPECT_FLOAT_EQ(landscape._waterSurface.dust, 0.5f);
  EXPECT_STREQ(landscape._waterSurface.soundEnviron.CStr(), "water");
  EXPECT_EQ(landscape._minTreesInForestSquare, 0);
  // Without "Names": no locations and no isolation pass.
  EXPECT_TRUE(landscape._locations.empty());
  EXPECT_EQ(landscape._isolationPasses, 0);
  EXPECT_EQ(landscape._lastObjectId, -1);
}

TEST_F(WorldParametersTest, AMissingKeyIsReportedByTheConfiguration) {
  Landscape& landscape = NewLandscape();
  // Parsed into a file of its own, so Broken has no DefaultWorld to inherit the absent keys from.
  // The file has to outlive the InitWorld call that reads its entry.
  ParamFile file;
  ParseInto(file, "class Broken { hazeFogCoef = 1; class Rain { texture = \"r.paa\"; }; class Clutter {}; };");
  landscape.InitWorld(&*file.GetEntry("Broken"));
  const std::vector<std::string> missing = MissingKeys();
  ASSERT_FALSE(missing.empty());
  // The landscape was created from the complete default world, so the first line reported belongs
  // to Broken.
  EXPECT_NE(missing[0].find("hazeDistCoef"), std::string::npos) << missing[0];
}

TEST_F(WorldParametersTest, NamesGiveLocationsRankedInEntryOrderAndTheirIsolation) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", R"(
    class Names {
      class First { name = "First"; position[] = {0, 0}; };
      class Second { name = "Second"; position[] = {300, 400}; };
      class Third { name = "Third"; position[] = {0, 100}; type = "City"; };
    };)"));
  ASSERT_EQ(landscape._locations.size(), 3u);
  // The priority is the type's importance plus a share that falls with the entry's place: 3/3, 2/3
  // and 1/3 for three names. The first two have no type and count from 0; the third is a City with
  // importance 3, which gives 3 + 1/3.
  EXPECT_FLOAT_EQ(landscape._locations[0].priority, 1.0f);
  EXPECT_FLOAT_EQ(landscape._locations[1].priority, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(landscape._locations[2].priority, 3.0f + 1.0f / 3.0f);
  EXPECT_EQ(landscape._locations[1].text, "Second");
  // The two configured numbers are x and z; the height stays 0.
  EXPECT_EQ(landscape._locations[1].position, Vector3(300, 0, 400));
  EXPECT_EQ(landscape._locations[1].drawStyle, LocationDrawStyle::kName);
  ASSERT_TRUE(landscape._locations[1].location);
  EXPECT_EQ(landscape._isolationPasses, 1);
  // The second is 500 m from the first, which ranks above it; the city
  // ranks above both.
  EXPECT_FLOAT_EQ(landscape._locations[1].isolation, std::sqrt(300.0f * 300.0f + 300.0f * 300.0f));
  EXPECT_FLOAT_EQ(landscape._locations[0].isolation, 100.0f);
}

struct TextureNameCase {
  const char* configured;
  const char* loaded;
};

class TextureNames : public ::testing::TestWithParam<TextureNameCase> {};

TEST_P(TextureNames, ReadTgaAndPngAsPaa) {
  EXPECT_EQ(WorldTextureName(GetParam().configured), GetParam().loaded);
}

// Only a real extension is exchanged: "data\png" has no dot and stays, and so does .jpg. The first
// case also shows the change to lower case.
INSTANTIATE_TEST_SUITE_P(Cases, TextureNames,
                         ::testing::Values(TextureNameCase{"Data\\Normal.PNG", "data\\normal.paa"},
                                           TextureNameCase{"data\\n.tga", "data\\n.paa"},
                                           TextureNameCase{"data\\n.jpg", "data\\n.jpg"},
                                           TextureNameCase{"data\\png", "data\\png"},
                                           TextureNameCase{"", ""}));

TEST_F(WorldParametersTest, TheTerrainNormalTextureLoadsThePaaNameAndSaysSo) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", R"(terrainNormalTexture = "Data\Normal.png";)"));
  ASSERT_TRUE(landscape._terrainNormalTexture);
  EXPECT_STREQ(landscape._terrainNormalTexture->GetName().CStr(), "data\\normal.paa");
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Terrain normal texture loaded (data\\normal.paa)..."));
  // An empty texture name releases the texture of the world before, whereas an empty material name
  // keeps the material.
  landscape.InitWorld(&WorldWith("Plain", R"(terrainNormalTexture = "";)"));
  EXPECT_FALSE(landscape._terrainNormalTexture);
}

TEST_F(WorldParametersTest, ASecondWorldReplacesOrKeepsTheFirstWorldsValuesAsConfigured) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", R"(envTexture = "Data\Env.tga"; minTreesInForestSquare = 5;
      minRocksInRockSquare = 2; shoreMaterial = "data\shore.qwmat"; seaMaterial = "data\other.qwmat";)"));
  ASSERT_TRUE(landscape._envTexture);
  EXPECT_STREQ(landscape._envTexture->GetName().CStr(), "data\\env.paa");
  EXPECT_EQ(landscape._minTreesInForestSquare, 5);
  EXPECT_EQ(landscape._minRocksInRockSquare, 2);
  // A reference of the test's own, so that the later comparison shows the very same object was
  // kept and not one loaded again under the same name.
  const Ref<TexMaterial> shore = landscape._shoreMaterial;
  ASSERT_TRUE(shore);

  landscape.InitWorld(&DefaultWorld());
  // Absent keys: released and 0; an empty material name keeps the material.
  EXPECT_FALSE(landscape._envTexture);
  EXPECT_EQ(landscape._minTreesInForestSquare, 0);
  EXPECT_EQ(landscape._minRocksInRockSquare, 0);
  EXPECT_EQ(landscape._shoreMaterial.Get(), shore.Get());
  // The default world does name a sea material, so the one from Island is replaced.
  EXPECT_STREQ(landscape._seaMaterial->GetName().CStr(), "data\\sea.qwmat");
}

TEST_F(WorldParametersTest, AShortCloudListLeavesTheMissingSlotsEmptyWithOneLine) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", R"(clouds[] = {"", ""};)"));
  for (const Ref<Object>& cloud : landscape._clouds) EXPECT_FALSE(cloud);
  const std::vector<std::string> lines = recorder_.Texts(Slot::LstF);
  int named = 0;
  // Other lines may be logged as well, so only those that name the world class are counted.
  for (const std::string& line : lines) named += line.find("Island") != std::string::npos ? 1 : 0;
  EXPECT_EQ(named, 1);
}

TEST_F(WorldParametersTest, NamesOutsideTheDataAreNotOpened) {
  Landscape& landscape = NewLandscape();
  // One name climbs out with "..", the other starts at a drive. The default world names a sea
  // texture too, so the null below also shows that a refused name does not leave the earlier
  // texture in place.
  landscape.InitWorld(&WorldWith("Island", R"(seaTexture = "..\..\etc\passwd"; envTexture = "C:\x.paa";)"));
  EXPECT_FALSE(landscape._seaTexture);
  EXPECT_FALSE(landscape._envTexture);
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "lies outside the data"));
}

// Records the class names and time steps it is given and answers a fixed sea level offset, so that
// a test can tell the calls apart from their effect.
class SteppedWeather final : public Weather {
 public:
  void ReadWorldParameters(const ParamEntry& worldClass) override { read.push_back(worldClass.GetName().CStr()); }
  void Simulate(float dt) override { steps.push_back(dt); }
  std::vector<std::string> read;
  float SeaLevelOffset() const override { return 1.5f; }
  std::vector<float> steps;
};

TEST_F(WorldParametersTest, SimulateWeatherStepsTheWeatherAndTakesTheSeaLevel) {
  Landscape& landscape = NewLandscape();
  Ref<SteppedWeather> weather(new SteppedWeather);
  landscape.InstallWeather(weather);
  landscape._seaLevelBase = 2;
  landscape.SimulateWeather(0);
  EXPECT_TRUE(weather->steps.empty());
  // A step of 0 does not reach Simulate, yet the sea level is still taken: base 2 plus offset 1.5.
  EXPECT_FLOAT_EQ(landscape._seaLevel, 3.5f);
  landscape.SimulateWeather(0.25f);
  EXPECT_EQ(weather->steps, std::vector<float>{0.25f});
  // A world's class is the weather's to read first.
  landscape.InitWorld(&WorldWith("Island", ""));
  // Just one name, because the weather was installed after the landscape had taken the default
  // world.
  EXPECT_EQ(weather->read, std::vector<std::string>{"Island"});
}

// A World that records the sound sources it is given and lists entities.
class RecordingWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  void AddWorldSoundSource(const std::string& simulation, const Vector3& position) const override {
    sounds.push_back({simulation, position});
  }
  void ForEachGridEntity(const std::function<void(Object&)>& visit) const override {
    for (Object* entity : entities) visit(*entity);
  }
  struct Sound {
    std::string simulation;
    Vector3 position;
  };
  mutable std::vector<Sound> sounds;
  // Bare pointers: the test has to hold references to the entities for as long as the world may
  // list them.
  std::vector<Object*> entities;
};

TEST_F(WorldParametersTest, EverySoundsEntryBecomesASourceOnTheGround) {
  RecordingWorld world;
  // The world is declared first so that it is destroyed after the landscape that was given it.
  LandscapeHandle landscape = CreateLandscape(nullptr, &world);
  landscape->GetScenery().SetHeight(2, 2, 8);
  const ParamEntry& island = WorldWith("Island", R"(
    class Sounds { sounds[] = {"Sea", "Birds"};
      class Sea { simulation = "seasound"; position[] = {100, 100}; };
      class Birds { simulation = "birds"; position[] = {0, 0}; };
    };)");
  landscape->CreateWorldSoundSources(&*island.GetEntry("Sounds"));
  ASSERT_EQ(world.sounds.size(), 2u);
  EXPECT_EQ(world.sounds[0].simulation, "seasound");
  // The configuration gives only x and z. The height 8 is that of the ground point (2, 2) raised
  // above, which lies at (100, 100).
  EXPECT_EQ(world.sounds[0].position, Vector3(100, 8, 100));
  EXPECT_EQ(world.sounds[1].simulation, "birds");
  // A world without a Sounds class passes null, which adds no source.
  landscape->CreateWorldSoundSources(nullptr);
  EXPECT_EQ(world.sounds.size(), 2u);
  zrn::ForgetWorld(landscape.get());
}

TEST_F(WorldParametersTest, EveryEntityOfTheWorldsListsGoesBackIntoTheEmptiedGrid) {
  RecordingWorld world;
  LandscapeHandle landscape = CreateLandscape(nullptr, &world);
  Ref<LODShape> shape(new LODShape);
  std::vector<Ref<Object>> entities;
  for (int i = 0; i < 3; ++i) {
    Ref<Object> entity(new PlainStaticObject(shape.Get(), {-1, 100 + i}));
    Matrix4 at;
    at.SetIdentity();
    // Cells are 50 m wide here, so x = 75, 125 and 175 fall into cells 1, 2 and 3, all in row 1.
    at.SetTranslation(Vector3(75.0f + 50.0f * static_cast<float>(i), 0, 75));
    entity->SetTransform(at);
    entities.push_back(entity);
    world.entities.push_back(entity.Get());
  }
  // The entities were listed after the landscape was created, so it is this call that has to fetch
  // them through ForEachGridEntity. A size of 1 in each cell shows that none was entered twice.
  landscape->InitWorld(&DefaultWorld());
  for (int i = 0; i < 3; ++i) {
    const ObjectListFull* list = landscape->_objectGrid.Get(1 + i, 1);
    ASSERT_NE(list, nullptr) << i;
    EXPECT_EQ(list->Size(), 1u) << i;
  }
  for (const Ref<Object>& entity : entities) landscape->RemoveObject(*entity);
  zrn::ForgetWorld(landscape.get());
}

TEST_F(WorldParametersTest, AWorldFileOfAnotherSizeKeepsTheWorldsEntitiesInItsGrid) {
  Landscape& source = NewLandscape();
  // Cells of 10 m, unlike those of the landscape that will read the file; the entity's cell
  // therefore depends on which size is used.
  ASSERT_TRUE(source.SetDimensions(8, 8, 16, 16, 10));
  QOStrStream out;
  SerializeBinStream writer(out);
  source.SerializeWorldFile(writer, nullptr);
  const std::vector<char> bytes(out.GetData(), out.GetData() + out.Tell());

  RecordingWorld world;
  LandscapeHandle loaded = CreateLandscape(nullptr, &world);
  Ref<LODShape> shape(new LODShape);
  Ref<Object> entity(new PlainStaticObject(shape.Get(), {-1, 100}));
  Matrix4 at;
  at.SetIdentity();
  at.SetTranslation(Vector3(25, 0, 35));
  entity->SetTransform(at);
  world.entities.push_back(entity.Get());
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reader(in);
  loaded->SerializeWorldFile(reader, nullptr);
  ASSERT_EQ(reader.GetError(), LSOK);
  // At 10 m a cell, (25, 35) falls into (2, 3). The entity has to be entered after the file's
  // dimensions are taken, or it would sit in a cell worked out from the old size.
  const ObjectListFull* list = loaded->_objectGrid.Get(2, 3);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Size(), 1u);
  loaded->RemoveObject(*entity);
  // Removing the last object of a cell takes its list out of the grid as well.
  EXPECT_EQ(loaded->_objectGrid.Get(2, 3), nullptr);
  zrn::ForgetWorld(loaded.get());
}

}  // namespace
}  // namespace world_parameters_test
