/*
 * Checks how mission file names become paths below the mission folder, and how the XML readers,
 * the binary file streams and the entity casts behave on good and bad input. Paths are built from
 * the mission and world names of the fake world, so a test changes them through world_. Files are
 * written to a scratch folder and then opened through the mission functions, whose returned path
 * goes on to the XML loader. The stream tests need an economy to exist before a stream can find
 * its category.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "economy/economy_casts.h"
#include "economy/economy_file.h"
#include "economy/mission_paths.h"
#include "economy/storage_category.h"
#include "economy/xml_readers.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Mission files below a scratch folder that stands for the server's
// working folder.
class MissionFilesTest : public StorageFolderFixture {};

TEST_F(MissionFilesTest, AFoundFileHasTheFullPathAndAMissingOneTheRelativePath) {
  // The folder name is the mission name, a dot and the world name, with a trailing separator so
  // that a file name can be appended directly.
  EXPECT_EQ(MissionFolderName(), "M.W\\");
  EXPECT_EQ(MissionRelativePath("cfgLootSpawns.xml"), "M.W\\cfgLootSpawns.xml");
  // The second argument tells whether the file is to be created. With false, a missing file is
  // only reported, and its stamp stays at the default.
  MissionFileRecord missing = OpenMissionFile("cfgLootSpawns.xml", false);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.path, "M.W\\cfgLootSpawns.xml");
  EXPECT_EQ(missing.stamp, zrn::DateTime{});
  EXPECT_FALSE(MissionFileInfo("cfgLootSpawns.xml").found);
  // Unlike OpenMissionFile, this query leaves the path empty when the file is missing, so a caller
  // cannot use it for a message.
  EXPECT_TRUE(MissionFileInfo("cfgLootSpawns.xml").path.empty());

  dir_.Write("mpmissions/M.W/cfgLootSpawns.xml", "<x/>");
  const MissionFileRecord found = OpenMissionFile("cfgLootSpawns.xml", false);
  EXPECT_TRUE(found.found);
  // The file was written below a lower-case folder, yet it is found and reported with the spelling
  // MPMissions.
  EXPECT_EQ(found.path, "MPMissions\\M.W\\cfgLootSpawns.xml");
  EXPECT_GE(found.stamp.year, 2000);
  const MissionFileRecord info = MissionFileInfo("cfgLootSpawns.xml");
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.path, found.path);
  EXPECT_EQ(info.stamp, found.stamp);
  // A file in a sub-folder of the mission.
  dir_.Write("mpmissions/M.W/db/types.xml", "<types/>");
  EXPECT_EQ(OpenMissionFile("db\\types.xml", false).path, "MPMissions\\M.W\\db\\types.xml");
}

TEST_F(MissionFilesTest, CreatingMakesTheMissionFolderAndStampsNow) {
  const MissionFileRecord created = OpenMissionFile("spawnpoints_players.bin", true);
  // Opening for creation counts as found and gives the full path, although nothing existed before
  // the call.
  EXPECT_TRUE(created.found);
  EXPECT_EQ(created.path, "MPMissions\\M.W\\spawnpoints_players.bin");
  EXPECT_GE(created.stamp.year, 2000);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("mpmissions/M.W")));
  // Success here means the folder is there afterwards, so asking again for an existing one is no
  // error.
  EXPECT_TRUE(CreateMissionFolder());
}

TEST_F(MissionFilesTest, NamesThatCouldLeaveTheMissionFolderFindAndMakeNothing) {
  // These files really exist at the places some of the names lead to, so finding nothing has to
  // come from the refusal and not from a missing file.
  dir_.Write("mpmissions/secret.xml", "<x/>");
  dir_.Write("outside.xml", "<x/>");
  struct Case {
    const char* mission;
    const char* world;
    const char* file;
  };
  // One part is bad in each case: a parent step, an empty name, a separator or a drive colon in
  // the folder names, or a file name that climbs up or starts at a root.
  for (const Case c : {Case{"..", "W", "secret.xml"}, Case{"M", "", "x.xml"},
                       Case{"a/b", "W", "x.xml"}, Case{"M", "W\\..", "x.xml"},
                       Case{"C:", "W", "x.xml"}, Case{"M", "W", "..\\..\\outside.xml"},
                       Case{"M", "W", "\\outside.xml"}, Case{"M", "W", "/etc/passwd"}}) {
    SCOPED_TRACE(std::string(c.mission) + " " + c.world + " " + c.file);
    world_.missionName = c.mission;
    world_.worldName = c.world;
    EXPECT_FALSE(OpenMissionFile(c.file, false).found);
    EXPECT_FALSE(OpenMissionFile(c.file, true).found);
    EXPECT_FALSE(MissionFileInfo(c.file).found);
  }
  world_.missionName = "..";
  // An empty folder name is the sign of refusal, and the functions that build on it fail in turn.
  EXPECT_EQ(MissionFolderName(), "");
  EXPECT_FALSE(CreateMissionFolder());
  // The mission name .. joined to W by a dot would give the folder ...W, which must not be made.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("mpmissions/...W")));
  EXPECT_EQ(MissionDiskPath("storage_1\\x.bin"), std::nullopt);
}

TEST_F(MissionFilesTest, AFolderThroughALinkOutOfTheWorkingFolderIsRefused) {
  TempDir elsewhere;
  // The parent folder has to exist before the link can be made in it. The name M.W itself is
  // acceptable, so only following the link shows that it leads outside.
  std::filesystem::create_directories(dir_.File("mpmissions"));
  std::filesystem::create_symlink(elsewhere.Path(), dir_.File("mpmissions/M.W"));
  EXPECT_FALSE(CreateMissionFolder());
  EXPECT_FALSE(OpenMissionFile("a.xml", true).found);
}

TEST_F(MissionFilesTest, XmlValuesFallBackToTheirDefaults) {
  dir_.Write("mpmissions/M.W/cfg.xml",
             "<root count=\"12abc\" rate=\" 2.5x\" empty=\"\">"
             "<nominal>12abc</nominal><blank></blank><min>-7</min><huge>99999999999</huge>"
             "<lifetime>3.25</lifetime><item size=\"4\"/></root>");
  TiXmlDocument document;
  // The document owns its elements, so it has to stay alive for as long as root is read.
  const TiXmlElement* root = LoadXmlRoot(document, OpenMissionFile("cfg.xml", false).path);
  ASSERT_NE(root, nullptr);
  // Reading stops at the first character that does not fit, so 12abc gives 12. Leading spaces are
  // skipped, as the rate shows, and an empty or absent value gives the caller's default.
  EXPECT_EQ(ReadAttributeInt(root, "count", -1), 12);
  EXPECT_EQ(ReadAttributeInt(root, "empty", -1), -1);
  EXPECT_EQ(ReadAttributeInt(root, "none", -1), -1);
  EXPECT_FLOAT_EQ(ReadAttributeFloat(root, "rate", 0.0f), 2.5f);
  EXPECT_FLOAT_EQ(ReadAttributeFloat(root, "none", 1.5f), 1.5f);
  EXPECT_EQ(ReadChildTextInt(root, "nominal", -1), 12);
  EXPECT_EQ(ReadChildTextInt(root, "blank", -1), -1);
  EXPECT_EQ(ReadChildTextInt(root, "missing", -1), -1);
  EXPECT_EQ(ReadChildTextInt(root, "min", 0), -7);
  // A number too large for 32 bits is held at the largest int32_t and does not wrap round or fall
  // back to the default.
  EXPECT_EQ(ReadChildTextInt(root, "huge", 0), 2147483647);
  EXPECT_FLOAT_EQ(ReadChildTextFloat(root, "lifetime", 0.0f), 3.25f);
  EXPECT_EQ(ReadChildAttributeInt(root, "item", "size", 0), 4);
  EXPECT_EQ(ReadChildAttributeInt(root, "item", "none", 9), 9);
  EXPECT_EQ(ReadChildAttributeInt(root, "none", "size", 9), 9);
  // A null element also gives the default, so the result of a failed lookup can be passed on
  // without a check.
  EXPECT_EQ(ReadChildTextInt(nullptr, "nominal", 5), 5);
  EXPECT_EQ(ReadAttributeInt(nullptr, "count", 5), 5);
}

TEST_F(MissionFilesTest, ADocumentThatCannotBeReadHasNoRoot) {
  dir_.Write("mpmissions/M.W/broken.xml", "<root><open></root>");
  std::string nested;
  // The tags are balanced, so it is the depth of 300 levels that has to be refused.
  for (int i = 0; i < 300; ++i) nested += "<a>";
  for (int i = 0; i < 300; ++i) nested += "</a>";
  dir_.Write("mpmissions/M.W/nested.xml", nested);
  // The two bytes begin a three-byte UTF-8 character whose last byte is absent.
  dir_.Write("mpmissions/M.W/cut.xml", "<root>\xe2\x82</root>");
  for (const char* name : {"missing.xml", "broken.xml", "nested.xml", "cut.xml"}) {
    SCOPED_TRACE(name);
    TiXmlDocument document;
    // Opening with true gives even the missing file a full path, so the loader itself has to
    // return null for it.
    EXPECT_EQ(LoadXmlRoot(document, OpenMissionFile(name, true).path), nullptr);
  }
  TiXmlDocument document;
  EXPECT_EQ(LoadXmlRoot(document, "MPMissions\\..\\x.xml"), nullptr);
}

TEST_F(MissionFilesTest, FileStreamsWriteAndReadThroughTheirCategory) {
  // The call brings the economy into being. Without it the streams below would have no category,
  // as the next test shows.
  Economy();
  const std::string path = (dir_.Path() / "dynamic.bin").string();
  {
    // The inner block ends the writer's life, and so closes the file, before the reader opens the
    // same path.
    WRFileOut out(4);
    ASSERT_NE(out.Category(), nullptr);
    EXPECT_EQ(out.Category()->name, "dynamic");
    EXPECT_EQ(out.firstParameter, -1);
    EXPECT_EQ(out.secondParameter, -1);
    EXPECT_TRUE(out.IsClosed());
    EXPECT_EQ(out.Stream(), nullptr);
    ASSERT_TRUE(out.OpenFile(path));
    EXPECT_FALSE(out.IsClosed());
    EXPECT_EQ(out.Path(), path);
    int32_t version = 26;
    float lifetime = 3600.5f;
    // Transfer takes a variable by reference because the same call writes on an output stream and
    // fills the variable on an input stream.
    out.Stream()->Transfer(version);
    out.Stream()->Transfer(lifetime);
    // What a reset leaves behind is in the file already.
    out.ResetBuffer();
    int32_t more = -3;
    out.Stream()->Transfer(more);
  }
  WRFileIn in(4);
  ASSERT_TRUE(in.OpenFile(path));
  int32_t version = 0;
  float lifetime = 0.0f;
  int32_t more = 0;
  // The values have to be read in the order and with the types they were written.
  in.Stream()->Transfer(version);
  in.Stream()->Transfer(lifetime);
  in.Stream()->Transfer(more);
  EXPECT_EQ(version, 26);
  // 3600.5 has an exact float form, so it can be compared without a tolerance.
  EXPECT_EQ(lifetime, 3600.5f);
  EXPECT_EQ(more, -3);
  EXPECT_EQ(in.Stream()->GetError(), LSOK);
  WRFileDebugOut report(16);
  EXPECT_EQ(report.Category()->label, "Loot Map");
  WRFileIn missing(1);
  EXPECT_FALSE(missing.OpenFile((dir_.Path() / "none.bin").string()));
}

TEST_F(MissionFilesTest, StreamsWithoutAnEconomyHaveNoCategory) {
  const WRFileOut out(4);
  EXPECT_EQ(out.Category(), nullptr);
}

TEST_F(MissionFilesTest, CastsFollowTheWorldsClassTest) {
  FakeEntity animal;
  animal.classes = {EconomyEntityClass::kAnimal};
  FakeEntity infected;
  infected.classes = {EconomyEntityClass::kZombie, EconomyEntityClass::kSoldier};
  // A successful cast gives back the same pointer, and an entity with several classes passes the
  // cast for each of them.
  EXPECT_EQ(CastToAnimal(&AsEntity(animal)), &AsEntity(animal));
  EXPECT_EQ(CastToZombie(&AsEntity(animal)), nullptr);
  EXPECT_EQ(CastToSoldier(&AsEntity(infected)), &AsEntity(infected));
  EXPECT_EQ(CastToZombie(&AsEntity(infected)), &AsEntity(infected));
  EXPECT_EQ(CastToAnimal(nullptr), nullptr);
  // Installing a world returns the one it replaces. It is kept and put back at the end because the
  // fixture still uses it.
  IEconomyWorld* const fake = InstallEconomyWorld(nullptr);
  // With no world to ask for the class, even a matching entity gives null.
  EXPECT_EQ(CastToAnimal(&AsEntity(animal)), nullptr);
  InstallEconomyWorld(fake);
}

}  // namespace
