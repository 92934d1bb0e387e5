/*
 * Checks how the list of multiplayer missions is built from the class CfgMissions and from each
 * mission's folder, and how a quoted value is scanned out of plain text. The scanner's tests work
 * on strings in memory. The others run in a fixture that makes a temporary folder the working
 * directory, so that relative paths such as mpmissions\raid.Island lead into it. Most of them
 * write files, pass config text to the global config and then enumerate; files and config have to
 * be in place by then, since entries are filled during that call. The global config, the string
 * tables and the current language belong to the process and are reset between tests.
 */
#include "missions/mission_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banks/streams/preprocessed_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_loader.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/quoted_value.h"
#include "platform/path_resolver.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Passes the key's full length; the tests of a shorter or longer one call the reader directly.
std::string Quoted(const std::string& text, const char* key) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  return ReadQuotedValue(in, key, static_cast<int>(std::strlen(key)));
}

TEST(ReadQuotedValue, ReadsTheValueOfTheFirstMatchOnlyAndOnlyInTheForm) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // The cases place the window's end at 4096 characters. After 4080 of padding the key fills 4080
  // to 4091, "=" and the quote take 4092 and 4093, and only "a" and "b" still fit. After 4090 the
  // twelve letters of the key would run to 4101, so it is not found.
  const std::string padding(4090, 'x');
  // A key that is found but not followed by blanks, "=" and a quote ends the search with an empty
  // value. That is why the name in the comment line hides the well-formed line below it.
  const Case cases[] = {
      {"any letter case, blanks", "BriefingName  =  \"Night raid\";\n", "Night raid"},
      {"no blanks", "briefingName=\"a\"", "a"},
      {"inside a longer word", "mybriefingnames = \"in word\"", ""},
      {"unquoted value", "briefingName = Night raid;", ""},
      {"a tab is not a blank", "briefingName\t= \"a\"", ""},
      {"a line end is not a blank", "briefingName\n= \"a\"", ""},
      {"only the first match counts", "// briefingName\nbriefingName = \"late\"", ""},
      {"unterminated value ends with the text", "briefingName = \"open", "open"},
      {"absent", "class Mission {};", ""},
      {"key past the window", padding + "briefingName = \"far\"", ""},
      {"key straddling the window's end", std::string(4090, 'y') + "briefingName", ""},
      {"value cut at the window's end", std::string(4080, 'z') + "briefingName=\"abcdef",
       "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text, "briefingName"), c.expected) << c.name;
  }
}

TEST(ReadQuotedValue, CutsALongValueTo1023Characters) {
  // The value starts at 16 and would end at 2016, well inside the window, so the cut to 1023 is a
  // limit of the value itself.
  const std::string value(2000, 'v');
  EXPECT_EQ(Quoted("briefingName = \"" + value + "\"", "briefingName"), value.substr(0, 1023));
}

TEST(ReadQuotedValue, ComparesOnlyTheGivenLengthOfTheKey) {
  const std::string text = "briefingDescription = \"d\"";
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  // "briefing" matches, then "D" is neither blank nor "=".
  EXPECT_EQ(ReadQuotedValue(in, "briefingName", 8), "");
  // A new stream for each call, because the reader starts at the stream's position and not at the
  // beginning of the text.
  QIStrStream again(text.data(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(ReadQuotedValue(again, "briefingDescription", 19), "d");
  QIStrStream none(text.data(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(ReadQuotedValue(none, "ab", 5), "") << "a length beyond the key";
}

TEST(ReadQuotedValue, ReadsFromTheStreamPosition) {
  const std::string text = "briefingName = \"first\" briefingName = \"second\"";
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  // Position 10 is the "m" of the first "briefingName", so that key is no longer whole and the
  // second one is the first match.
  in.Seek(10);
  EXPECT_EQ(ReadQuotedValue(in, "briefingName", 12), "second");
}

// Gives each test an empty folder as working directory and a cleared global config. Tests that set
// a language or load a table can leave them behind, as TearDown resets both.
class MissionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    GlobalConfig().Clear();
    SetCurrentLanguage("English");
  }
  void TearDown() override {
    GlobalConfig().Clear();
    UnloadStringtable("Mission");
    UnloadStringtable("global");
    SetCurrentLanguage("English");
    // Leaves the temporary folder before dir_ is destroyed; some platforms refuse to remove a
    // folder that is the working directory.
    std::filesystem::current_path(previous_);
  }
  // Replaces the whole config, so a test can't add to an earlier text by a second call. A failed
  // ASSERT here returns from this helper only, and the test body goes on.
  void Config(const std::string& text) {
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  }
  // Fills a new list on each call, so a second enumeration shows the present state of the files
  // without entries of the first.
  MissionList List() {
    MissionList list;
    EnumerateMPMissions(list);
    return list;
  }

  TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(MissionListTest, AMissionWithoutFilesGetsItsNamesFromTheClassAndTheDirectory) {
  Config("class CfgMissions { class MPMissions { class abc { directory = \"mpmissions\\abc.b.w\"; "
         "}; }; };");
  const MissionList list = List();
  ASSERT_EQ(list.size(), 1u);
  const MissionListEntry& entry = list[0];
  EXPECT_EQ(entry.placement, kConfiguredMissionPlacement);
  EXPECT_EQ(entry.missionName, "abc");
  // The world is what follows the last dot of the directory, so abc.b.w gives "w" and not "b.w".
  EXPECT_EQ(entry.worldName, "w");
  // The fallback name joins the class name and the world, "abc" and "w"; the "b" of the directory
  // does not appear in it.
  EXPECT_STREQ(entry.displayName.text.CStr(), "abc.w");
  EXPECT_EQ(entry.displayName.kind, LocalizedString::kPlainText);
  EXPECT_EQ(entry.gameType, "Unknown");
  // Without a description file each number is -1, which keeps "not given" apart from a real 0.
  EXPECT_EQ(entry.minPlayers, -1);
  EXPECT_EQ(entry.maxPlayers, -1);
  EXPECT_EQ(entry.bandwidthPerClient, -1);
  EXPECT_EQ(entry.playerCountMultipleOf, -1);
  EXPECT_EQ(entry.overviewFile, "");
  EXPECT_STREQ(entry.description.text.CStr(), "");
}

TEST_F(MissionListTest, AFolderMissionGivesItsHeaderBriefingAndOverview) {
  dir_.Write("mpmissions/raid.Island/description.ext",
             "class Header { gameType = \"COOP\"; minPlayers = 2; maxPlayers = 8; "
             "bandwidthPerClient = 64; playerCountMultipleOf = 2; };\n");
  // The key is written in lower case here, since the scan takes any letter case.
  dir_.Write("mpmissions/raid.Island/mission.sqm",
             "class Mission { class Intel { briefingname = \"Night raid\";\n"
             "briefingDescription = \"Take the hill\"; }; };\n");
  dir_.Write("mpmissions/raid.Island/overview.html", "<html/>");
  // NoDot names no world and is left out, so Named moves up to index 1. It shares Raid's folder,
  // so its different name can only come from its own class.
  Config("class CfgMissions { class MPMissions {\n"
         "  class Raid { directory = \"mpmissions\\raid.Island\"; };\n"
         "  class NoDot { directory = \"mpmissions\\nodot\"; };\n"
         "  class Named { directory = \"mpmissions\\raid.Island\"; briefingName = \"Configured\"; };\n"
         "}; };");
  const MissionList list = List();
  ASSERT_EQ(list.size(), 2u) << "the directory without a dot gives no entry";
  const MissionListEntry& raid = list[0];
  EXPECT_EQ(raid.missionName, "Raid");
  EXPECT_EQ(raid.worldName, "Island");
  EXPECT_EQ(raid.gameType, "COOP");
  EXPECT_EQ(raid.minPlayers, 2);
  EXPECT_EQ(raid.maxPlayers, 8);
  EXPECT_EQ(raid.bandwidthPerClient, 64);
  EXPECT_EQ(raid.playerCountMultipleOf, 2);
  EXPECT_STREQ(raid.displayName.text.CStr(), "Night raid");
  EXPECT_STREQ(raid.description.text.CStr(), "Take the hill");
  EXPECT_EQ(raid.overviewFile, "mpmissions\\raid.Island\\overview.html");
  EXPECT_STREQ(list[1].displayName.text.CStr(), "Configured") << "the class's name wins";
}

TEST_F(MissionListTest, ABinarizedMissionFileGivesTheIntelTexts) {
  ParamFile mission;
  // The description is present but empty, which has to give the same result as a missing one.
  const std::string text =
      "class Mission { class Intel { briefingName = \"Binarized\"; briefingDescription = \"\"; }; "
      "};";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(mission.ParseStream(in), LSOK);
  std::filesystem::create_directories("mpmissions/bin.Island");
  ASSERT_TRUE(mission.SaveBin("mpmissions/bin.Island/mission.sqm"));
  MissionList list;
  // Called directly, without a config class, so the entry depends on the folder alone.
  AddMissionEntry("bin.Island", "mpmissions\\bin.Island", kConfiguredMissionPlacement, list,
                  nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Binarized");
  EXPECT_STREQ(list[0].description.text.CStr(), "") << "an empty text keeps the default";
}

// Only the signature sends a file to the binarized reader; one it refuses
// is still scanned as text.
TEST_F(MissionListTest, AMissionFileWithTheSignatureThatDoesNotLoadIsScannedAsText) {
  // The length 4 is needed because the text begins with a null character and would otherwise be
  // taken as empty. The space after the last \xff ends that escape; without it the "b" of the key
  // would be read as another hex digit.
  dir_.Write("mpmissions/damaged.Island/mission.sqm",
             std::string("\0raP", 4) + "\xff\xff\xff\xff briefingName = \"Scanned\";\n");
  MissionList list;
  AddMissionEntry("damaged.Island", "mpmissions\\damaged.Island", kConfiguredMissionPlacement,
                  list, nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Scanned");
  // The lookup of a single path falls back to the text scan in the same way as the list.
  EXPECT_EQ(FindMissionBriefingNameText("mpmissions\\damaged.Island"), "Scanned");
}

TEST_F(MissionListTest, ConditionsNameLoadedAddons) {
  // CfgPatches declares First only. All names of an array must be loaded, so TwoNames fails on its
  // second. A condition that is neither text nor an array asks for nothing, and an empty array has
  // no name that could fail, so Number and Empty stay.
  Config("class CfgPatches { class First {}; };\n"
         "class CfgMissions { class MPMissions {\n"
         "  class TwoNames { condition[] = {\"First\", \"Missing\"}; directory = \"m\\a.w\"; };\n"
         "  class Text { condition = \"First\"; directory = \"m\\b.w\"; };\n"
         "  class MissingText { condition = \"Missing\"; directory = \"m\\c.w\"; };\n"
         "  class Number { condition = 0; directory = \"m\\d.w\"; };\n"
         "  class Empty { condition[] = {}; directory = \"m\\e.w\"; };\n"
         "}; };");
  std::vector<std::string> names;
  for (const MissionListEntry& entry : List()) names.push_back(entry.missionName);
  EXPECT_EQ(names, (std::vector<std::string>{"Text", "Number", "Empty"}));
}

TEST_F(MissionListTest, KeyedNamesAreLocalizedByTheTableThatHoldsThem) {
  dir_.Write("mpmissions/own.w/stringtable.csv", "LANGUAGE,English\nSTR_OWN,Own text\n");
  dir_.Write("global.csv", "LANGUAGE,English\nSTR_SHARED,Shared text\n");
  ASSERT_TRUE(LoadStringtable("global", "global.csv", 1.0f, true));
  Config("class CfgMissions { class MPMissions {\n"
         "  class Own { directory = \"mpmissions\\own.w\"; briefingName = \"@STR_OWN\"; };\n"
         "  class Shared { directory = \"mpmissions\\shared.w\"; briefingName = \"@STR_SHARED\"; };\n"
         "}; };");
  const ReportLinesWhileSilenced reported;
  // The recorder has to exist before the enumeration, because the line about the key is reported
  // while the entry is made.
  RecordingFrameFunctions recorded;
  const MissionList list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Own text");
  // The mission's own table is present only while its entry is made, so its text is resolved at
  // once and stored as plain text.
  EXPECT_EQ(list[0].displayName.kind, LocalizedString::kPlainText);
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, "mpmissions\\own.w: string @STR_OWN cannot be localized client-side"));
  EXPECT_STREQ(list[1].displayName.text.CStr(), "STR_SHARED");
  // A key held by the global table stays a key, without its "@", and is looked up when Get is
  // called; no line is reported for it.
  EXPECT_EQ(list[1].displayName.kind, LocalizedString::kStringtableKey);
  EXPECT_FALSE(recorded.Contains(Slot::LstF, "@STR_SHARED"));
  EXPECT_STREQ(list[1].displayName.Get().CStr(), "Shared text");
}

// The table "Mission" is the listed mission's own: one without a table is
// never localized by the strings of the mission listed before it.
TEST_F(MissionListTest, AMissionWithoutAStringTableKeepsNoneOfThePreviousMissions) {
  dir_.Write("mpmissions/own.w/stringtable.csv", "LANGUAGE,English\nSTR_OWN,Own text\n");
  Config("class CfgMissions { class MPMissions {\n"
         "  class Own { directory = \"mpmissions\\own.w\"; briefingName = \"@STR_OWN\"; };\n"
         "  class Bare { directory = \"mpmissions\\bare.w\"; briefingName = \"@STR_OWN\"; };\n"
         "}; };");
  const ReportLinesWhileSilenced reported;
  // Own stands first in the config, so its table is in place just before Bare's turn. In the other
  // order a table left behind would not show.
  const MissionList list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Own text");
  EXPECT_STREQ(list[1].displayName.text.CStr(), "") << "not the previous mission's text";
}

TEST_F(MissionListTest, TheOverviewInTheCurrentLanguageComesFirst) {
  dir_.Write("m/x.w/overview.html", "plain");
  SetCurrentLanguage("German");
  // No German file exists yet, so the plain name is the fallback. The argument ends in a backslash
  // because the file name is joined straight onto it.
  EXPECT_EQ(FindOverviewFile("m\\x.w\\"), "m\\x.w\\overview.html");
  dir_.Write("m/x.w/overview.German.html", "german");
  EXPECT_EQ(FindOverviewFile("m\\x.w\\"), "m\\x.w\\overview.German.html");
  EXPECT_EQ(FindOverviewFile("m\\none.w\\"), "");
}

TEST_F(MissionListTest, TheBriefingNameOfAPathReadsTheFolderAndDropsItsTable) {
  EXPECT_STREQ(FindMissionBriefingName("mpmissions\\abc.w").text.CStr(), "abc.w");
  EXPECT_EQ(FindMissionBriefingName("mpmissions\\abc.w").kind, LocalizedString::kPlainText);
  dir_.Write("mpmissions/named.w/stringtable.csv", "LANGUAGE,English\nSTR_NAME,Named\n");
  // The file has no class around the value; the text scan doesn't need one.
  dir_.Write("mpmissions/named.w/mission.sqm", "briefingName = \"@STR_NAME\";\n");
  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions recorded;
  // The key is resolved while the folder's table is loaded, and the returned text remains after
  // the table is gone.
  EXPECT_EQ(FindMissionBriefingNameText("mpmissions\\named.w"), "Named");
  EXPECT_TRUE(FindLocalizedText("STR_NAME").IsNull()) << "the table \"Temporary\" is removed";
}

TEST_F(MissionListTest, OverlongFolderPathsAreRefusedNotCut) {
  // The prefix, the letters and the ending make 11 + 1010 + 2 = 1023 characters, so the directory
  // is just at the limit and any file name added to it goes beyond.
  const std::string directory = "mpmissions\\" + std::string(1010, 'd') + ".w";
  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions recorded;
  MissionList list;
  AddMissionEntry("long.w", directory, kConfiguredMissionPlacement, list, nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "longer than 1023"));
}

// The server confines its paths to its data folders, and the resolver then
// answers from the folder listings it keeps: files written, rewritten or
// removed after a listing was read are seen by the next one.
class ConfinedPaths {
 public:
  // The roots are saved in the initializer, before SetRoots replaces them. Copying is deleted
  // because a second object would put the roots back while the first still needs its own.
  explicit ConfinedPaths(const std::filesystem::path& root)
      : previous_(platform::DiskPaths().Roots()) {
    platform::DiskPaths().SetRoots({root.string()});
  }
  ~ConfinedPaths() { platform::DiskPaths().SetRoots(previous_); }
  ConfinedPaths(const ConfinedPaths&) = delete;
  ConfinedPaths& operator=(const ConfinedPaths&) = delete;

 private:
  std::vector<std::string> previous_;
};

TEST_F(MissionListTest, WithinTheDataFolderTheListSeesEveryChangeToAMissionFolder) {
  // Declared in the test body, so the roots are restored before TearDown changes the folder.
  const ConfinedPaths confined(dir_.Path());
  Config("class CfgMissions { class MPMissions {\n"
         "  class Raid { directory = \"mpmissions\\raid.Island\"; };\n"
         "}; };");
  dir_.Write("mpmissions/raid.Island/mission.sqm", "briefingName = \"First\";\n");
  // This first enumeration makes the resolver read the folder's listing; the writes below have to
  // show in spite of it.
  MissionList list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "First");
  EXPECT_EQ(list[0].gameType, "Unknown");
  EXPECT_EQ(list[0].overviewFile, "");

  // Written after the folder was first read, two of them in another case.
  dir_.Write("mpmissions/raid.Island/Description.EXT", "class Header { gameType = \"CTI\"; };\n");
  dir_.Write("mpmissions/raid.Island/stringtable.csv", "LANGUAGE,English\nSTR_RAID,Raid text\n");
  dir_.Write("mpmissions/raid.Island/OVERVIEW.html", "<html/>");
  // The key's table did not exist at the first enumeration either, so both the rewritten file and
  // the new table have to be noticed for the text to appear.
  dir_.Write("mpmissions/raid.Island/mission.sqm", "briefingName = \"@STR_RAID\";\n");
  const ReportLinesWhileSilenced reported;
  list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].gameType, "CTI");
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Raid text");
  // The path carries the name that was asked for, in lower case, not OVERVIEW.html as it is
  // stored.
  EXPECT_EQ(list[0].overviewFile, "mpmissions\\raid.Island\\overview.html");

  std::filesystem::remove(dir_.File("mpmissions/raid.Island/mission.sqm"));
  std::filesystem::remove(dir_.File("mpmissions/raid.Island/Description.EXT"));
  list = List();
  ASSERT_EQ(list.size(), 1u);
  // With the mission file gone the name falls back to class and world; the string table still
  // there has no key to resolve.
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Raid.Island");
  EXPECT_EQ(list[0].gameType, "Unknown");

  // The folder's listing answers which names it holds, in any case.
  std::filesystem::remove(dir_.File("mpmissions/raid.Island/stringtable.csv"));
  std::filesystem::remove(dir_.File("mpmissions/raid.Island/OVERVIEW.html"));
  dir_.Write("mpmissions/raid.Island/StringTable.CSV", "LANGUAGE,English\nSTR_RAID,Raid again\n");
  dir_.Write("mpmissions/raid.Island/Overview.English.HTML", "<html/>");
  dir_.Write("mpmissions/raid.Island/mission.sqm", "briefingName = \"@STR_RAID\";\n");
  list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].displayName.text.CStr(), "Raid again");
  // The English file replaces the plain one removed above, again under the requested spelling and
  // not the stored one.
  EXPECT_EQ(list[0].overviewFile, "mpmissions\\raid.Island\\overview.English.html");
}

}  // namespace
