// The mod list: the beta mods, the search list from its end, the launcher's
// choice with the registered mods, and the core configuration from the first
// mod that has one.

#include "app/mods/mod_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/addons/addon_config.h"
#include "app/mods/launcher_list.h"
#include "app/mods/mod_services.h"
#include "banks/bank_services.h"
#include "banks/fileserver/file_functions.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/app/data_folder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::DataFolder;

// Flattens a mod list to its directory names in list order, so one comparison checks content,
// order and duplicates together.
std::vector<std::string> Dirs(const ModList& list) {
  std::vector<std::string> dirs;
  for (int i = 0; i < list.Size(); ++i) dirs.emplace_back(list[i].directoryName.CStr());
  return dirs;
}

// Registered expansions as a registry would list them.
class FakeRegistry final : public ExpansionRegistry {
 public:
  // Installs itself while previous_ is being initialised. records_ is declared before previous_,
  // so it already exists when the registry becomes reachable. The registry that stood before is
  // kept for the destructor to put back, so fakes must go away in the reverse order of their
  // creation.
  FakeRegistry() : previous_(InstallExpansionRegistry(this)) {}
  ~FakeRegistry() override { InstallExpansionRegistry(previous_); }

  // One key serves as display name, registry name and directory name, so a test can find the
  // record by any of them. The record is only stored here; it reaches a mod list when
  // ReadExpansions is called. require is a list split at semicolons, such as "regB;regZ".
  void Register(const char* key, const std::string& folder, const char* require = "") {
    ModRecord record;
    record.name = key;
    record.registryName = key;
    record.directoryName = key;
    record.folder = folder.c_str();
    record.origin = ModOriginRegistry;
    record.enabled = true;
    record.AddRequired(require);
    records_.push_back(record);
  }
  // Adds the records in the order of the Register calls. Tests count on that when they index
  // lists_.registered.
  void ReadExpansions(ModList& registered) override {
    for (const ModRecord& record : records_) registered.Add(record);
  }

 private:
  std::vector<ModRecord> records_;
  ExpansionRegistry* previous_;
};

// Each test gets its own folder, inputs and lists. Build may run more than once in a test, and a
// test that does so assigns a fresh ModLists first, so that nothing from the earlier build is left
// in the result.
class ModListTest : public ::testing::Test {
 protected:
  ModListTest() {
    // One file inside is enough to make a mod folder exist. Names that tests use for mods that
    // cannot be found, such as @nowhere, @Gone and @missing, must stay out of this list.
    for (const char* mod : {"@A", "@B", "@C", "@D", "B1", "B2", "@Prod", "regA", "regB"})
      folder_.Write(std::string(mod) + "/readme.txt", "mod");
    // This sets just the path. A test that wants a launcher list writes Vorn.cfg itself.
    inputs_.settingsFile = folder_.DiskPath("Vorn.cfg");
  }

  // Runs the whole initialisation on the current inputs and returns the active list by name; the
  // full records stay in lists_ for closer checks.
  std::vector<std::string> Build() {
    InitMods(lists_, inputs_);
    return Dirs(lists_.active);
  }

  DataFolder folder_;
  ModListInputs inputs_;
  ModLists lists_;
};

// Beta mods go in front in the order given, while the search list is walked backwards: "@A;@B"
// yields @B, then @A. In the last case @A is already there as a beta mod, so the backward walk
// adds @B and passes over the second @A, giving @A, @B.
TEST_F(ModListTest, CommandLineAndBetaOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> beta;
    const char* search;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"search list walked from its end", {}, "@A;@B", {"@B", "@A"}},
      {"beta mods first, in order", {"B1;B2"}, "@A", {"B1", "B2", "@A"}},
      {"each beta value split", {"B2", "B1"}, "", {"B2", "B1"}},
      {"the same folder added once", {}, "@A;@A", {"@A"}},
      {"empty elements skipped", {";B1;"}, ";;@A;", {"B1", "@A"}},
      {"a beta mod also in the search list added once", {"@A"}, "@A;@B", {"@A", "@B"}},
  };
  for (const Case& c : cases) {
    // Starts the case from empty lists, so mods of the case before cannot count as already added.
    lists_ = ModLists();
    inputs_.betaValues = c.beta;
    inputs_.modSearchList = c.search;
    inputs_.modsFromCommandLine = true;
    EXPECT_EQ(Build(), c.expected) << c.what;
  }
}

// A mod that cannot be found still gets a record, marked ModOriginNotFound, so the list shows what
// was asked for.
TEST_F(ModListTest, RecordsOfFoundAndMissingFolders) {
  inputs_.modSearchList = "@nowhere;@a;%unknownKey";
  inputs_.modsFromCommandLine = true;
  // The last element comes first, and the percent sign that asks for a registered mod is not part
  // of the directory name.
  ASSERT_EQ(Build(), (std::vector<std::string>{"unknownKey", "@a", "@nowhere"}));

  const ModRecord& unknown = lists_.active[0];
  EXPECT_EQ(unknown.origin, ModOriginNotFound);
  EXPECT_TRUE(unknown.folder.IsEmpty());

  const ModRecord& found = lists_.active[1];
  EXPECT_EQ(found.origin, ModOriginGameDir);
  EXPECT_STREQ(found.name.CStr(), "@a") << "no definition: the name is the dir";
  // The search list says "@a" while the folder on disk is "@A": name and directoryName keep the
  // spelling asked for, and the path takes the one on disk.
  EXPECT_EQ(std::string(found.folder.CStr()), folder_.DiskPath("@A"))
      << "the full path takes the folder's case on disk";
  EXPECT_TRUE(found.enabled);
  EXPECT_FALSE(found.forced) << "the command line named the mods";

  EXPECT_EQ(lists_.active[2].origin, ModOriginNotFound);
}

// The registry key is matched without regard to case, and the record then carries the registry's
// own spelling, "regA" for "%REGA". A folder regA also exists among the fixture's mods, so the
// origin is what shows that the registry supplied the record.
TEST_F(ModListTest, PercentNameTakesTheRegisteredMod) {
  FakeRegistry registry;
  registry.Register("regA", folder_.DiskPath("regA"));
  inputs_.modSearchList = "%REGA";
  inputs_.modsFromCommandLine = true;
  ASSERT_EQ(Build(), std::vector<std::string>{"regA"});
  EXPECT_EQ(lists_.active[0].origin, ModOriginRegistry);
  EXPECT_EQ(std::string(lists_.active[0].folder.CStr()), folder_.DiskPath("regA"));
}

// @Mine exists below docs but not beside the fixture's other mods, so the lookup has to go on to
// the documents folder to find it.
TEST_F(ModListTest, FolderInTheDocumentsGameFolder) {
  folder_.Write("docs/@Mine/readme.txt", "mod");
  inputs_.documentsGameFolder = folder_.DiskPath("docs");
  inputs_.modSearchList = "@Mine";
  inputs_.modsFromCommandLine = true;
  ASSERT_EQ(Build(), std::vector<std::string>{"@Mine"});
  EXPECT_EQ(lists_.active[0].origin, ModOriginMyDocumentsDir);
  EXPECT_EQ(std::string(lists_.active[0].folder.CStr()), folder_.DiskPath("docs/@Mine"));
}

// The name comes from the class in CfgMods that is called like the directory's last element. alpha
// has such a class. sub/bravo has a definition with a class of another name, so it falls back to
// "bravo", although its directoryName remains the full "sub/bravo".
TEST_F(ModListTest, DefinitionGivesTheDisplayName) {
  folder_.Write("alpha/mod.cpp", "class CfgMods { class alpha { name = \"Alpha Mod\"; }; };\n");
  folder_.Write("sub/bravo/mod.cpp", "class CfgMods { class other { name = \"Other\"; }; };\n");
  inputs_.modSearchList = "alpha;sub/bravo";
  inputs_.modsFromCommandLine = true;
  ASSERT_EQ(Build(), (std::vector<std::string>{"sub/bravo", "alpha"}));
  // The flag tells that a mod.cpp exists, not that it named this mod.
  EXPECT_TRUE(lists_.active[0].hasDescriptionFile);
  EXPECT_STREQ(lists_.active[0].name.CStr(), "bravo")
      << "no class for the dir: the name is the dir's last element";
  EXPECT_STREQ(lists_.active[1].name.CStr(), "Alpha Mod");
}

// Covers the launcher's choice without command line mods. Both "REGB" in the disabled list and the
// origin "default" are written in a different case from the names they stand for and still match.
TEST_F(ModListTest, LauncherListWithDisabledAndDefaultEntries) {
  FakeRegistry registry;
  registry.Register("regA", folder_.DiskPath("regA"));
  registry.Register("regB", folder_.DiskPath("regB"));
  folder_.Write("Vorn.cfg",
                "class ModLauncherList {\n"
                "  disabled[] = {\"REGB\"};\n"
                "  class Mod1 { name = \"A\"; dir = \"@A\"; origin = \"GAME DIR\"; };\n"
                "  class Mod2 { name = \"D\"; dir = \"@D\"; origin = \"default\"; };\n"
                "  class Mod3 { name = \"Gone\"; dir = \"@Gone\"; origin = \"GAME DIR\"; };\n"
                "  class Mod4 { name = \"R\"; dir = \"regA\"; origin = \"REGISTRY\"; };\n"
                "};\n");
  // The command line flag is not set here, so the search list counts as the product's default mods
  // and is combined with the launcher's entries.
  inputs_.modSearchList = "@Prod";
  // The launcher's entries come in reverse, after them the default mods.
  EXPECT_EQ(Build(), (std::vector<std::string>{"regA", "@Gone", "@D", "@A", "@Prod"}));

  // Looks a record up by directory name. It must return a reference even on failure, so a missing
  // name records a failure and yields a static empty record, which outlives the call and lets the
  // remaining checks run.
  const auto find = [this](const char* dir) -> const ModRecord& {
    for (int i = 0; i < lists_.active.Size(); ++i) {
      if (lists_.active[i].directoryName == RString(dir)) return lists_.active[i];
    }
    static const ModRecord none;
    ADD_FAILURE() << dir << " not in the list";
    return none;
  };
  EXPECT_TRUE(find("@D").forced) << "origin DEFAULT";
  EXPECT_TRUE(find("@Prod").forced) << "a product default mod";
  EXPECT_FALSE(find("@A").forced);
  EXPECT_EQ(find("@Gone").origin, ModOriginNotFound);
  EXPECT_EQ(find("regA").origin, ModOriginRegistry) << "the registered mod replaced the entry";
  // Index 1 is regB, the second mod registered. The launcher's disabled list turned it off, which
  // is why it is absent from the active list above.
  EXPECT_TRUE(lists_.registered[1].disabled);
  EXPECT_FALSE(lists_.registered[1].enabled);
}

// The launcher's entries in reverse give @C, @Prod. The default mod @Prod is then already present,
// so no second record is added.
TEST_F(ModListTest, DefaultModNamedByTheLauncherTooIsAddedOnce) {
  folder_.Write("Vorn.cfg",
                "class ModLauncherList {\n"
                "  class Mod1 { name = \"P\"; dir = \"@Prod\"; origin = \"GAME DIR\"; };\n"
                "  class Mod2 { name = \"C\"; dir = \"@C\"; origin = \"GAME DIR\"; };\n"
                "};\n");
  inputs_.modSearchList = "@Prod";
  EXPECT_EQ(Build(), (std::vector<std::string>{"@C", "@Prod"}));
  // The existing record becomes forced although the launcher listed it with the ordinary origin
  // "GAME DIR".
  EXPECT_TRUE(lists_.active[1].forced);
}

// Two separate reasons to ignore the launcher's @C: mods named on the command line, and the skip
// flag.
TEST_F(ModListTest, LauncherListIgnoredForCommandLineModsAndTheSkipKey) {
  folder_.Write("Vorn.cfg",
                "class ModLauncherList { class Mod1 { name = \"C\"; dir = \"@C\"; "
                "origin = \"GAME DIR\"; }; };\n");
  inputs_.modSearchList = "@Prod;@A";
  inputs_.modsFromCommandLine = true;
  EXPECT_EQ(Build(), (std::vector<std::string>{"@A", "@Prod"}));

  lists_ = ModLists();
  // The flag is a member of ModLists, so it must be set after the reset above, which would
  // otherwise clear it.
  lists_.skipLauncherList = true;
  inputs_.modSearchList = "@Prod";
  inputs_.modsFromCommandLine = false;
  EXPECT_EQ(Build(), std::vector<std::string>{"@Prod"});
  EXPECT_TRUE(lists_.active[0].forced);

  // The call overwrites the flag set above instead of leaving it as it was.
  CheckStartupSkipKey(lists_);
  EXPECT_FALSE(lists_.skipLauncherList) << "a server's skip key is never held";
}

// regA asks for regB, which is registered, and regZ, which is not. The unknown name is dropped, so
// one requirement remains, and regA gets its three flags.
TEST_F(ModListTest, MissingRequirementDisablesTheRegisteredMod) {
  FakeRegistry registry;
  registry.Register("regA", folder_.DiskPath("regA"), "regB;regZ");
  registry.Register("regB", folder_.DiskPath("regB"));
  // Reads the registry without building an active list or reading a launcher list, so the disabled
  // flag checked below comes from the requirement alone.
  LoadRegisteredMods(lists_);
  ASSERT_EQ(lists_.registered.Size(), 2);
  EXPECT_TRUE(lists_.registered[0].missingRequirement);
  EXPECT_TRUE(lists_.registered[0].disabled);
  EXPECT_TRUE(lists_.registered[0].cannotBeDisabled);
  ASSERT_EQ(lists_.registered[0].required.Size(), 1);
  // regB is told of regA even though regA itself ended up disabled.
  ASSERT_EQ(lists_.registered[1].requiredBy.Size(), 1);
  EXPECT_STREQ(lists_.registered[1].requiredBy[0].CStr(), "regA");
}

// The requirements after resolving: each mod's whole chain, direct names
// first, unknown names dropped with the mod's three flags set, and each mod
// told who requires it.
struct RequirementCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> mods;  // name, its "REQUIRE"
  std::vector<std::string> required;                      // per mod, ';'-joined
  std::vector<std::string> requiredBy;
  // The same value is expected of missingRequirement, cannotBeDisabled and disabled, which are set
  // together.
  std::vector<bool> missing;
};

// Joins the names with semicolons in list order; an empty list gives an empty string.
std::string Joined(const AutoArray<RString>& names) {
  std::string text;
  for (const RString& name : names) text += (text.empty() ? "" : ";") + std::string(name.CStr());
  return text;
}

// In the chain, A requires B and B requires C. Closing first makes A's list "B;C", so C learns of
// both A and B. Noting the requirers before that would tell C of B alone. In the circle the
// closure ends once each name is present, which leaves each mod in its own lists.
TEST(ModRequirementsTest, RequirementsAreClosedBeforeTheirRequirersAreNoted) {
  const std::vector<RequirementCase> cases = {
      {"a chain", {{"A", "B"}, {"B", "C"}, {"C", ""}}, {"B;C", "C", ""}, {"", "A", "A;B"},
       {false, false, false}},
      {"an unregistered name", {{"A", "X;B"}, {"B", ""}}, {"B", ""}, {"", "A"}, {true, false}},
      {"a circle", {{"A", "B"}, {"B", "A"}}, {"B;A", "A;B"}, {"A;B", "A;B"}, {false, false}},
      {"names differing in case", {{"A", "b"}, {"B", "c"}, {"C", ""}}, {"b;c", "c", ""},
       {"", "A", "A;B"}, {false, false, false}},
      {"a requirement listed twice through the chain", {{"A", "B;C"}, {"B", "C"}, {"C", ""}},
       {"B;C", "C", ""}, {"", "A", "A;B"}, {false, false, false}},
  };
  for (const RequirementCase& c : cases) {
    ModList list;
    for (const auto& [name, require] : c.mods) {
      ModRecord record;
      record.name = name;
      record.registryName = name;
      record.directoryName = name;
      record.AddRequired(require);
      // The checks below use one index for the list and for the expectations, so a refused record
      // would shift all that follow.
      ASSERT_GE(list.Add(record), 0) << c.what;
    }
    ResolveModRequirements(list);
    for (int i = 0; i < list.Size(); ++i) {
      EXPECT_EQ(Joined(list[i].required), c.required[i]) << c.what << ", mod " << i;
      EXPECT_EQ(Joined(list[i].requiredBy), c.requiredBy[i]) << c.what << ", mod " << i;
      EXPECT_EQ(list[i].missingRequirement, c.missing[i]) << c.what << ", mod " << i;
      EXPECT_EQ(list[i].cannotBeDisabled, c.missing[i]) << c.what << ", mod " << i;
      EXPECT_EQ(list[i].disabled, c.missing[i]) << c.what << ", mod " << i;
    }
  }
}

// Saving replaces the launcher class and keeps the other settings. If the present file cannot be
// read completely, the save is refused and the file stays as it was.
TEST_F(ModListTest, LauncherListSavedOnlyOverACompleteSettingsFile) {
  folder_.Write("Vorn.cfg", "language = \"German\";\nclass ModLauncherList { class Old {}; };\n");
  LauncherList list;
  list.disabled = {"regB"};
  list.entries.push_back({"Alpha", "@A", "GAME DIR", std::nullopt});
  list.entries.push_back({"Far", "@F", "CONFIG", std::string("/srv/far")});
  ASSERT_TRUE(SaveLauncherList(inputs_.settingsFile, list));

  LauncherList read;
  ASSERT_TRUE(ReadLauncherList(inputs_.settingsFile, read));
  EXPECT_EQ(read.disabled, list.disabled);
  // Two entries, so the class Old from the earlier launcher list did not survive the save.
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].dir, "@A");
  EXPECT_FALSE(read.entries[0].fullPath.has_value());
  EXPECT_EQ(read.entries[1].fullPath.value_or(""), "/srv/far");
  ParamFile settings;
  ASSERT_EQ(settings.Parse(inputs_.settingsFile.c_str()), LSOK);
  EXPECT_STREQ(settings.GetEntry("language")->GetValueString().CStr(), "German");

  // The class is never closed, so the text breaks off before the settings are complete.
  const std::string broken = "language = \"German\";\nclass ModLauncherList {\n";
  folder_.Write("Vorn.cfg", broken);
  // The file was read through the file server above and has just been rewritten on disk, so the
  // read handle is flushed before the next read.
  GFileServerFunctions->FlushReadHandle(inputs_.settingsFile.c_str());
  vorn::test::RecordingFrameFunctions recorder;
  EXPECT_FALSE(SaveLauncherList(inputs_.settingsFile, list));
  EXPECT_EQ(vorn::test::TempDir::Read(inputs_.settingsFile), broken);
}

// Core configurations: each mod's "bin\config.cpp" names its mod.
class CoreConfigTest : public ModListTest {
 protected:
  // Builds the list, installs it, and offers each mod in turn to LoadCoreConfig until one reports
  // success. The walk ends with the game itself, passed as a null mod, so the game's own
  // bin/config.cpp is the last resort. Returns the value of "from", or an empty string when the
  // configuration has none.
  std::string LoadedFrom() {
    InitMods(lists_, inputs_);
    InstalledModList installed(lists_.active);
    ForEachModUntil(
        lists_.active, [](ModEntry* mod, void*) { return LoadCoreConfig(mod, GlobalConfig()); },
        nullptr);
    const ParamEntryPtr from = GlobalConfig().FindEntry("from");
    return from ? from->GetValueString().CStr() : "";
  }
};

// GlobalConfig is not cleared between the three parts, so each load has to replace the "from"
// value of the one before. The first part expects B because "@A;@B" puts @B at the front.
TEST_F(CoreConfigTest, FirstModWithOneWins) {
  folder_.Write("@A/bin/config.cpp", "from = \"A\";\n");
  folder_.Write("@B/bin/config.cpp", "from = \"B\";\n");
  folder_.Write("bin/config.cpp", "from = \"game\";\n");
  inputs_.modsFromCommandLine = true;
  inputs_.modSearchList = "@A;@B";
  EXPECT_EQ(LoadedFrom(), "B");

  lists_ = ModLists();
  inputs_.modSearchList = "@A;@C";
  EXPECT_EQ(LoadedFrom(), "A") << "a mod without one is passed over";

  lists_ = ModLists();
  inputs_.modSearchList = "@C";
  EXPECT_EQ(LoadedFrom(), "game");
}

// The same mod holds the configuration twice, loose and in a bank. The switch decides: without
// file patching the loose file is passed over, with it the loose file wins over the mounted bank.
TEST_F(CoreConfigTest, WithoutFilePatchingTheModsBankIsUsed) {
  folder_.Write("@A/bin/config.cpp", "from = \"loose\";\n");
  folder_.WriteBank("@A/dta/bin", {{"config.cpp", "from = \"bank\";\n"}});
  inputs_.modsFromCommandLine = true;
  inputs_.modSearchList = "@A";
  SetFilePatchingAllowed(false);
  InitMods(lists_, inputs_);
  InstalledModList installed(lists_.active);
  // Takes no list, so it relies on the installed one. The bank it mounts shows up in the active
  // record, as the next check confirms.
  MountCoreDataBanks("dta");
  ASSERT_EQ(lists_.active[0].banks.Size(), 1);
  ASSERT_TRUE(LoadCoreConfig(&lists_.active[0], GlobalConfig()));
  EXPECT_STREQ(GlobalConfig().GetEntry("from")->GetValueString().CStr(), "bank");

  SetFilePatchingAllowed(true);
  ASSERT_TRUE(LoadCoreConfig(&lists_.active[0], GlobalConfig()));
  EXPECT_STREQ(GlobalConfig().GetEntry("from")->GetValueString().CStr(), "loose");
}

// A visitor that returns false lets the walk go on, and a walk nobody stopped returns false
// itself. The game follows the last mod as a null pointer, even when the list is empty.
TEST_F(ModListTest, ForEachModUntilEndsWithTheGame) {
  inputs_.modsFromCommandLine = true;
  inputs_.modSearchList = "@A;@B";
  InitMods(lists_, inputs_);
  std::vector<std::string> seen;
  // The lambda captures nothing; the vector to fill travels through the context pointer.
  const auto visit = [](ModEntry* mod, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(mod ? mod->directoryName.CStr()
                                                                   : "<game>");
    return false;
  };
  EXPECT_FALSE(ForEachModUntil(lists_.active, visit, &seen));
  EXPECT_EQ(seen, (std::vector<std::string>{"@B", "@A", "<game>"}));

  ModList empty;
  seen.clear();
  ForEachModUntil(empty, visit, &seen);
  EXPECT_EQ(seen, std::vector<std::string>{"<game>"});
}

// @missing has a name but no folder, and the nameless record has an origin but no name; both are
// refused before the loader is called. A null mod stands for the game and is loaded.
TEST_F(ModListTest, StringtablesSkippedForMissingOrNamelessMods) {
  // Load returns true for whatever it is given, so a false result from LoadModStringtablesFor
  // comes from its own checks.
  struct RecordingLoader : ModStringtableLoader {
    bool Load(const ModEntry* mod) override {
      loaded.push_back(mod ? mod->directoryName.CStr() : "<game>");
      return true;
    }
    std::vector<std::string> loaded;
  } recording;
  ModStringtableLoader* const previous = InstallModStringtableLoader(&recording);
  inputs_.modsFromCommandLine = true;
  inputs_.modSearchList = "@A;@missing";
  InitMods(lists_, inputs_);
  for (int i = 0; i < lists_.active.Size(); ++i) LoadModStringtablesFor(&lists_.active[i]);
  ModRecord nameless;
  nameless.origin = ModOriginGameDir;
  EXPECT_FALSE(LoadModStringtablesFor(&nameless));
  EXPECT_TRUE(LoadModStringtablesFor(nullptr));
  // The loader is a local object, so the previous one has to be back in place before this function
  // ends.
  InstallModStringtableLoader(previous);
  EXPECT_EQ(recording.loaded, (std::vector<std::string>{"@A", "<game>"}));
}

}  // namespace
