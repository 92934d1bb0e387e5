/*
 * Exercises VornAddonManager with addons built by hand and with definitions read from an in-memory
 * CfgMods tree. Addons are added first and CheckDependencies then works on the whole list, placing
 * each after its dependencies and dropping those with one missing. The outcome is read from the
 * remaining order, the name lookups, the recorded log lines and the mounts removed. The log lines
 * collect in a global that the fixture clears around each test, so a test sees only its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/addons/vorn_addon_manager.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"

namespace {

struct LogLine {
  int level;
  uint32_t channel;
  std::string text;
};
// Global because the log callback is a plain function with no context argument through which to
// reach the fixture.
std::vector<LogLine> gLogLines;

// Stores the text as a std::string, so the recorded line does not depend on the caller's buffer.
void RecordLog(int level, uint32_t channel, const char* text) {
  gLogLines.push_back({level, channel, text});
}

std::vector<std::string> LogTexts() {
  std::vector<std::string> texts;
  for (const LogLine& line : gLogLines) texts.push_back(line.text);
  return texts;
}

// Builds the exact line expected when an addon is dropped. In a chain, the dependency named is the
// one directly asked for, even if it was itself present at first.
std::string MissingMessage(const std::string& addon, const std::string& dependency) {
  return "!!! AddonManager:: Addon \"" + addon + "\" missing dependency \"" + dependency +
         "\" and will not be loaded!";
}

// Accepts each removal and notes the name, which shows which dropped addons had their mounts taken
// away.
class RecordingFileSystem final : public zrn::AddonMountRemover {
 public:
  bool RemoveMount(const char* name) override {
    removed.emplace_back(name);
    return true;
  }
  std::vector<std::string> removed;
};

// A manager whose log lines are recorded.
class AddonManagerTest : public ::testing::Test {
 protected:
  // The manager is given a pointer to fileSystem, which is declared before it and so outlives it.
  AddonManagerTest() {
    gLogLines.clear();
    manager.SetLog(&RecordLog);
    manager.SetFileSystem(&fileSystem);
  }
  ~AddonManagerTest() override { gLogLines.clear(); }

  void AddAddon(const char* id, std::vector<const char*> dependencies = {}) {
    auto addon = std::make_unique<zrn::CAddon>();
    addon->id = id;
    for (const char* dependency : dependencies)
      addon->dependencies.push_back(zrn::ShortString::FromChars(dependency, -1));
    // The manager takes ownership, so the addon can afterwards be reached only through its lookups
    // and lists.
    manager.AddAddon(std::move(addon));
  }

  std::vector<std::string> AddonIds() const {
    std::vector<std::string> ids;
    for (const auto& addon : manager.Addons()) ids.emplace_back(addon->id.Chars());
    return ids;
  }

  RecordingFileSystem fileSystem;
  VornAddonManager manager;
};

struct AddonSpec {
  const char* id;
  std::vector<const char*> dependencies;
};

struct OrderCase {
  const char* name;
  std::vector<AddonSpec> addons;
  std::vector<std::string> order;
};

TEST_F(AddonManagerTest, EachAddonFollowsItsDependencies) {
  // The expected orders are those of a depth-first walk of the list in which dependencies are
  // placed before their dependent. In the diamond, D comes first and asks for B, which asks for A,
  // so A and B are placed; then C, whose A is already there; then D. B thus precedes C although C
  // was listed first.
  const OrderCase cases[] = {
      {"chain listed backwards", {{"C", {"B"}}, {"B", {"A"}}, {"A", {}}}, {"A", "B", "C"}},
      {"already in order", {{"A", {}}, {"B", {"A"}}, {"C", {"B"}}}, {"A", "B", "C"}},
      {"independent keep their order", {{"Z", {}}, {"X", {}}, {"Y", {}}}, {"Z", "X", "Y"}},
      {"dependencies in the order named",
       {{"D", {"B", "A"}}, {"A", {}}, {"B", {}}},
       {"B", "A", "D"}},
      {"diamond", {{"D", {"B", "C"}}, {"C", {"A"}}, {"B", {"A"}}, {"A", {}}}, {"A", "B", "C", "D"}},
      {"names without regard to case", {{"b", {"A"}}, {"a", {}}}, {"a", "b"}},
      {"depending on itself", {{"A", {"A"}}, {"B", {"A"}}}, {"A", "B"}},
      {"late dependency of the first",
       {{"A", {"E"}}, {"B", {}}, {"C", {}}, {"E", {}}},
       {"E", "A", "B", "C"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh manager, since addons would otherwise pile up from one case to the
    // next. It is given no file system, as none of these cases drops an addon.
    VornAddonManager local;
    local.SetLog(&RecordLog);
    gLogLines.clear();
    for (const AddonSpec& wanted : c.addons) {
      auto addon = std::make_unique<zrn::CAddon>();
      addon->id = wanted.id;
      for (const char* d : wanted.dependencies)
        addon->dependencies.push_back(zrn::ShortString::FromChars(d, -1));
      local.AddAddon(std::move(addon));
    }
    local.CheckDependencies();
    std::vector<std::string> ids;
    for (const auto& addon : local.Addons()) ids.emplace_back(addon->id.Chars());
    EXPECT_EQ(ids, c.order);
    // No case may log, not even the addon that depends on itself: that is not treated as a cycle.
    EXPECT_TRUE(gLogLines.empty());
  }
}

TEST_F(AddonManagerTest, CyclesEndInADefinedOrderAndAreLogged) {
  AddAddon("A", {"B"});
  AddAddon("B", {"C"});
  AddAddon("C", {"A"});
  AddAddon("D", {"C"});
  AddAddon("E", {});
  // The walk goes from A to B to C and meets A again while A is still unfinished. C is placed
  // without it, then B and A as the walk returns, and D finds C already placed.
  manager.CheckDependencies();
  // C closes the cycle back to A, so it is placed first of the three.
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"C", "B", "A", "D", "E"}));
  // One line for the whole cycle, naming the link that was broken. D depends on a member of the
  // cycle without belonging to it and adds no line.
  ASSERT_EQ(gLogLines.size(), 1u);
  EXPECT_EQ(gLogLines[0].text,
            "!!! AddonManager:: Addon \"C\" depends on \"A\" in a dependency cycle and is loaded "
            "before it!");
  EXPECT_EQ(gLogLines[0].level, 4);
  EXPECT_EQ(gLogLines[0].channel, 2u);
  // A cycle costs no addon its place, so no mount is removed.
  EXPECT_TRUE(fileSystem.removed.empty());
}

TEST_F(AddonManagerTest, MissingDependencyDropsTheAddon) {
  // Base exists, though listed later; a single missing dependency is enough to drop the addon.
  AddAddon("Needy", {"Base", "Gone"});
  AddAddon("Base", {});
  manager.CheckDependencies();
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"Base"}));
  ASSERT_EQ(gLogLines.size(), 1u);
  EXPECT_EQ(gLogLines[0].text, MissingMessage("Needy", "Gone"));
  EXPECT_EQ(gLogLines[0].level, 4);
  EXPECT_EQ(gLogLines[0].channel, 2u);
  // The addon must be gone from the name lookup as well as from the list. The lookup ignores case,
  // so the lower-case name would have found it.
  EXPECT_EQ(manager.FindPlugin("needy"), nullptr);
  EXPECT_EQ(fileSystem.removed, (std::vector<std::string>{"Needy"}));
}

TEST_F(AddonManagerTest, DroppingIsTransitiveWhereverTheDependentStands) {
  // C stands before B and D after it, so the drop has to travel both ways along the list: B lacks
  // Missing, C then lacks B, and D then lacks C.
  AddAddon("C", {"B"});
  AddAddon("B", {"Missing"});
  AddAddon("D", {"C"});
  AddAddon("Keep", {});
  manager.CheckDependencies();
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"Keep"}));
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{MissingMessage("B", "Missing"), MissingMessage("C", "B"),
                                      MissingMessage("D", "C")}));
  std::vector<std::string> removed = fileSystem.removed;
  // Sorted because the order in which mounts are removed is not part of what is tested; the order
  // of the log lines above is.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"B", "C", "D"}));
  for (const char* id : {"B", "C", "D"}) EXPECT_EQ(manager.FindPlugin(id), nullptr) << id;
}

TEST_F(AddonManagerTest, FirstAddonIsDroppedLikeAnyOther) {
  AddAddon("First", {"Nowhere"});
  AddAddon("Second", {});
  AddAddon("Third", {"Second"});
  manager.CheckDependencies();
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{MissingMessage("First", "Nowhere")}));
}

TEST_F(AddonManagerTest, DroppedAddonLeavesItsNameToAnotherWithTheSameId) {
  AddAddon("Shared", {"Missing"});
  AddAddon("shared", {});
  // The two ids are one name to the lookup, which gives the first addon added.
  ASSERT_EQ(manager.FindAddon("SHARED"), manager.Addons()[0].get());
  manager.CheckDependencies();
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"shared"}));
  // Once the first addon is dropped, the name has to lead to the survivor and not to nothing. The
  // exact spelling of the id on the next line proves which of the two answered.
  ASSERT_NE(manager.FindAddon("Shared"), nullptr);
  EXPECT_STREQ(manager.FindAddon("Shared")->id.Chars(), "shared");
}

// mod.cpp
//   CfgMods
//     <id> { type = <type>; ... }
class ModDescription {
 public:
  // mods_ points into file_, which owns the class, so the description has to outlive its use.
  ModDescription() { mods_ = file_.AddClass("CfgMods"); }

  // A null type leaves the member out altogether, and an empty dependency list adds no array. The
  // returned class belongs to file_ and can be given more members before it is loaded.
  ParamClass& Add(const char* id, const char* type, std::vector<const char*> dependencies = {}) {
    ParamClass* const definition = mods_->AddClass(id);
    if (type != nullptr) definition->Add("type", type);
    if (!dependencies.empty()) {
      const ParamEntryPtr array = definition->AddArray("dependencies");
      for (const char* d : dependencies) array->AddValue(d);
    }
    file_.SetFile(&file_);
    return *definition;
  }
  const ParamFile& File() const { return file_; }

 private:
  ParamFile file_{"mod.cpp"};
  ParamClass* mods_ = nullptr;
};

TEST_F(AddonManagerTest, AddonDependingOnAModIsDropped) {
  ModDescription description;
  // ServerMod is loaded and known, but as a mod, so it does not satisfy MapAddon's dependency.
  // BaseAddon has no type and counts as an addon, so it does satisfy ExtAddon's.
  manager.LoadAddonDefinitions("P:\\mods\\@Server", description.Add("ServerMod", "mod"));
  manager.LoadAddonDefinitions("P:\\mods\\@Map",
                               description.Add("MapAddon", "addon", {"ServerMod"}));
  manager.LoadAddonDefinitions("P:\\mods\\@Base", description.Add("BaseAddon", nullptr));
  manager.LoadAddonDefinitions("P:\\mods\\@Ext",
                               description.Add("ExtAddon", "addon", {"BaseAddon"}));
  manager.CheckDependencies();
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{MissingMessage("MapAddon", "ServerMod")}));
  EXPECT_EQ(AddonIds(), (std::vector<std::string>{"BaseAddon", "ExtAddon"}));
  // Dropping the dependent leaves the mod itself in place.
  ASSERT_EQ(manager.Mods().size(), 1u);
  EXPECT_STREQ(manager.Mods()[0]->id.Chars(), "ServerMod");
}

TEST_F(AddonManagerTest, ModsTakeNoPartInTheCheck) {
  ModDescription description;
  // The missing dependency would drop an addon; a mod stays enabled and nothing is logged.
  manager.LoadAddonDefinitions("P:\\mods\\@M", description.Add("M", "mod", {"Missing"}));
  manager.CheckDependencies();
  ASSERT_EQ(manager.Mods().size(), 1u);
  EXPECT_TRUE(manager.Mods()[0]->enabled);
  EXPECT_TRUE(gLogLines.empty());
}

TEST_F(AddonManagerTest, TypeDecidesBetweenAddonAndMod) {
  struct TypeCase {
    const char* id;
    const char* type;  // null: no "type" member
    bool addon;
  };
  // The type is compared exactly: a missing member or "addon" makes an addon, while "Addon" with a
  // capital makes a mod.
  const TypeCase cases[] = {
      {"NoType", nullptr, true}, {"Lower", "addon", true}, {"Capital", "Addon", false},
      {"Mod", "mod", false},     {"Empty", "", false},
  };
  ModDescription description;
  for (const TypeCase& c : cases)
    manager.LoadAddonDefinitions("P:\\mods\\@X", description.Add(c.id, c.type));
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.id);
    // FindPlugin answers for both kinds and FindAddon for addons alone, so the pair tells which
    // kind was recorded.
    const zrn::CPlugin* const record = manager.FindPlugin(c.id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->IsAddon(), c.addon);
    EXPECT_EQ(record->IsMod(), !c.addon);
    EXPECT_EQ(manager.FindAddon(c.id) != nullptr, c.addon);
    if (!c.addon) {
      // The cast relies on the record being a mod, which is the kind expected in this branch. The
      // folder is kept as it was passed in.
      EXPECT_STREQ(static_cast<const zrn::CMod*>(record)->folder.Chars(), "P:\\mods\\@X");
    }
  }
  EXPECT_EQ(manager.Addons().size(), 2u);
  EXPECT_EQ(manager.Mods().size(), 3u);
}

TEST_F(AddonManagerTest, DescriptionFieldsAndDefinitions) {
  ModDescription description;
  // The members are added through the returned reference before loading, because
  // LoadAddonDefinitions reads the class at the time of the call.
  ParamClass& definition = description.Add("Weapons", nullptr, {"Core", "Sounds"});
  definition.Add("author", "Kestrel Works");
  definition.Add("authorID", "7656");
  definition.Add("version", "1.2");
  definition.Add("name", "Weapon Pack");
  definition.AddInt("extra", 3);
  ParamClass* const defs = definition.AddClass("defs");
  ParamClass* const game = defs->AddClass("gameScriptModule");
  game->Add("value", "");
  const ParamEntryPtr gameFiles = game->AddArray("files");
  gameFiles->AddValue("Weapons/Scripts/3_Game");
  gameFiles->AddValue("Weapons/Scripts/Common");
  ParamClass* const world = defs->AddClass("worldScriptModule");
  world->AddArray("files")->AddValue("Weapons/Scripts/4_World");
  // A plain value among the module classes. It must be passed over, which leaves two definitions
  // and makes the search for "note" fail.
  defs->Add("note", "not a module");

  EXPECT_TRUE(manager.LoadAddonDefinitions("P:\\mods\\@Weapons", definition));
  // Found by a lower-case name, while the id keeps the spelling of the description.
  const zrn::CAddon* const addon = manager.FindAddon("weapons");
  ASSERT_NE(addon, nullptr);
  EXPECT_STREQ(addon->id.Chars(), "Weapons");
  EXPECT_STREQ(addon->author.Chars(), "Kestrel Works");
  EXPECT_STREQ(addon->authorID.Chars(), "7656");
  EXPECT_STREQ(addon->version.Chars(), "1.2");
  EXPECT_STREQ(addon->name.Chars(), "Weapon Pack");
  EXPECT_EQ(addon->extra, 3);
  EXPECT_TRUE(addon->enabled);
  ASSERT_EQ(addon->dependencies.size(), 2u);
  EXPECT_STREQ(addon->dependencies[0].Chars(), "Core");
  EXPECT_STREQ(addon->dependencies[1].Chars(), "Sounds");

  ASSERT_EQ(addon->defs.size(), 2u);
  const zrn::AddonDef* const gameDef = addon->FindDef("gameScriptModule");
  ASSERT_NE(gameDef, nullptr);
  // A value member that is present gives a non-null field; the world module below has none, and
  // its field is null.
  EXPECT_FALSE(gameDef->value.IsNull());
  ASSERT_EQ(gameDef->files.size(), 2u);
  EXPECT_STREQ(gameDef->files[0].Chars(), "Weapons/Scripts/3_Game");
  EXPECT_STREQ(gameDef->files[1].Chars(), "Weapons/Scripts/Common");
  const zrn::AddonDef* const worldDef = addon->FindDef("worldScriptModule");
  ASSERT_NE(worldDef, nullptr);
  EXPECT_TRUE(worldDef->value.IsNull());
  ASSERT_EQ(worldDef->files.size(), 1u);
  EXPECT_STREQ(worldDef->files[0].Chars(), "Weapons/Scripts/4_World");
  // Unlike the lookup of addons, the lookup of a definition within one heeds case.
  EXPECT_EQ(addon->FindDef("GameScriptModule"), nullptr);
  EXPECT_EQ(addon->FindDef("note"), nullptr);
}

TEST_F(AddonManagerTest, AbsentMembersLeaveFieldsEmpty) {
  ModDescription description;
  manager.LoadAddonDefinitions("P:\\mods\\@Bare", description.Add("Bare", nullptr));
  const zrn::CAddon* const addon = manager.FindAddon("Bare");
  ASSERT_NE(addon, nullptr);
  // A class with no members still loads as an addon. Its absent texts stay null, its number is 0
  // and its lists are empty.
  EXPECT_TRUE(addon->author.IsNull());
  EXPECT_TRUE(addon->authorID.IsNull());
  EXPECT_TRUE(addon->version.IsNull());
  EXPECT_TRUE(addon->name.IsNull());
  EXPECT_EQ(addon->extra, 0);
  EXPECT_TRUE(addon->dependencies.empty());
  EXPECT_TRUE(addon->defs.empty());
}

TEST_F(AddonManagerTest, ModDescriptionIsFoundByDirectoryName) {
  ModDescription description;
  description.Add("ServerPack", "addon");
  // The directory name is matched against the class names without regard to case.
  EXPECT_TRUE(
      manager.LoadModDescription("P:\\mods\\@ServerPack", "serverpack", description.File()));
  EXPECT_NE(manager.FindAddon("ServerPack"), nullptr);
  // The two failures differ: here the file has classes but none of that name, while the file below
  // has no CfgMods at all.
  EXPECT_FALSE(manager.LoadModDescription("P:\\mods\\@Other", "Other", description.File()));
  const ParamFile empty("mod.cpp");
  EXPECT_FALSE(manager.LoadModDescription("P:\\mods\\@Other", "Other", empty));
  // A failed load adds nothing, so the count is still that of the first call.
  EXPECT_EQ(manager.Addons().size(), 1u);
}

}  // namespace
