// The start-up step over the addon banks: merged configurations in order,
// patch banks, the default world, identity defaults, the user profile and
// texture headers.

#include "app/addons/addon_banks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/addons/addon_config.h"
#include "app/crash_report.h"
#include "app/difficulty.h"
#include "app/user_folders.h"
#include "banks/bank_registry.h"
#include "banks/bank_services.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/app/data_folder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::DataFolder;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

const char* const kCoreConfig =
    "class CfgWorlds { initWorld = \"Meadow\"; class Meadow {}; class Ridge {}; };\n"
    "class CfgVoiceTypes { class Gruff {}; class Soft {}; };\n"
    "class CfgVoiceMask { Muffled = 1; Clear = 2; };\n"
    "scriptsPath = \"scripts\\\";\n"
    "class CfgDefaultSettings { class UserInfo { blood = 1; headBob = 0.5; }; };\n"
    "class CfgDifficulties { class Regular { displayName = \"Regular\"; skillEnemy = 0.7; }; };\n";

class RecordingHeaders final : public TextureHeaderTable {
 public:
  RecordingHeaders() : previous_(InstallTextureHeaderTable(this)) {}
  ~RecordingHeaders() override { InstallTextureHeaderTable(previous_); }
  bool AddFile(const std::string& folder, const std::string& file, bool trusted) override {
    added.push_back(folder + "|" + file + (trusted ? "|trusted" : ""));
    return file.find("refused") == std::string::npos;
  }
  void Finish() override { ++finished; }

  std::vector<std::string> added;
  int finished = 0;

 private:
  TextureHeaderTable* previous_;
};

class AddonBanksTest : public ::testing::Test {
 protected:
  AddonBanksTest() : previousUserFolder_(UserDataFolder()), previousLanguage_(CurrentLanguage()) {
    SetCurrentLanguage(RString("English"));
    SetUserDataFolder(folder_.DiskPath("user"));
    folder_.Write("core.cpp", kCoreConfig);
    EXPECT_EQ(GlobalConfig().Parse(folder_.DiskPath("core.cpp").c_str()), LSOK);
    inputs_.userProfilePath = folder_.DiskPath("user/profiles/Admin.vornprofile");
  }
  ~AddonBanksTest() override {
    SetUserDataFolder(previousUserFolder_);
    SetCurrentLanguage(previousLanguage_);
  }

  void WriteAddons() {
    folder_.WriteBank("addons/beta",
                      {{"config.cpp",
                        "class CfgPatches { class Beta { requiredAddons[] = {\"Alpha\"}; }; };\n"
                        "class CfgWorlds { class Ridge { owner = \"beta\"; }; };\n"}});
    folder_.WriteBank("addons/alpha",
                      {{"config.cpp",
                        "class CfgPatches { class Alpha { requiredAddons[] = {}; }; };\n"
                        "class CfgWorlds { class Ridge { owner = \"alpha\"; }; };\n"},
                       {"stringtable.csv", "LANGUAGE,English\nSTR_ALPHA,Alpha text\n"},
                       {"data\\texHeaders.bin", "headers"}});
    folder_.WriteBank("addons/plain", {{"readme.txt", "no configuration"}});
  }

  DataFolder folder_;
  AddonWorldInputs inputs_;
  AddonWorldState state_;
  std::string previousUserFolder_;
  RString previousLanguage_;
};

TEST_F(AddonBanksTest, AddonsMergedInDependencyOrder) {
  WriteAddons();
  RecordingFrameFunctions recorder;
  SetLogsSilenced(false);
  EXPECT_EQ(LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig()), "Meadow");
  SetLogsSilenced(true);

  std::vector<std::string> merged;
  for (const std::string& line : recorder.Texts(Slot::LstF)) {
    if (line.rfind("Addon ", 0) == 0) merged.push_back(line);
  }
  EXPECT_EQ(merged, (std::vector<std::string>{"Addon Alpha merged from alpha/config.cpp",
                                      "Addon Beta merged from beta/config.cpp"}));
  EXPECT_STREQ(
      GlobalConfig().GetEntry("CfgWorlds")->GetEntry("Ridge")->GetEntry("owner")->GetValueString().CStr(),
      "beta");
  EXPECT_STREQ(FindLocalizedText("STR_ALPHA").CStr(), "Alpha text");
  EXPECT_TRUE(TheAddonConfigs().empty());
  size_t count = 0;
  const AddonSource* const loaded = LoadedAddons(count);
  ASSERT_GE(count, 2u);
  EXPECT_STREQ(loaded[count - 2].name, "Alpha");
  EXPECT_STREQ(loaded[count - 1].path, "beta\\config.cpp");
  EXPECT_STREQ(ThePatchRegistry().Find("Alpha").prefix.CStr(), "alpha\\");

  int patchBanks = 0;
  for (int i = 0; i < GetBankCount(); ++i) {
    const bool expected = GetBankPrefix(i) != RString("plain\\");
    EXPECT_EQ(GetBank(i)->IsPatchBank(), expected) << GetBankPrefix(i).CStr();
    patchBanks += GetBank(i)->IsPatchBank() ? 1 : 0;
  }
  EXPECT_EQ(patchBanks, 2);
}

TEST_F(AddonBanksTest, WithoutOpeningAddonBanksTheIdentityStillLoads) {
  WriteAddons();
  inputs_.openAddonBanks = false;
  LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());
  EXPECT_EQ(GetBankCount(), 0);
  EXPECT_EQ(state_.identity.speaker, "Gruff");
  EXPECT_EQ(state_.scriptsPath, "scripts\\");
}

TEST_F(AddonBanksTest, MissionBanksOnlyWithSeparateMissionData) {
  folder_.WriteBank("MPMissions/patrol", {{"mission.sqm", "mission"}});
  const auto missionBankOpen = [] {
    for (int i = 0; i < GetBankCount(); ++i) {
      if (GetBankPrefix(i) == RString("patrol\\")) return true;
    }
    return false;
  };
  LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());
  EXPECT_FALSE(missionBankOpen());
  inputs_.separateMissionData = true;
  LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());
  EXPECT_TRUE(missionBankOpen());
}

TEST_F(AddonBanksTest, DefaultWorldByOption) {
  struct Case {
    const char* option;
    const char* expected;
  };
  const Case cases[] = {{"", "Meadow"}, {"Ridge", "Ridge"}, {"ridge", "ridge"}, {"Nowhere", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDefaultWorld(GlobalConfig(), c.option), c.expected) << c.option;
  }
  ParamFile empty;
  EXPECT_EQ(ChooseDefaultWorld(empty, "Ridge"), "") << "no CfgWorlds names no world";

  inputs_.worldOption = "Nowhere";
  inputs_.openAddonBanks = false;
  EXPECT_EQ(LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig()), "");
  EXPECT_TRUE(state_.defaultWorld.Empty());
}

TEST(DefaultWorldName, NeverOverrunsItsMember) {
  DefaultWorldName name;
  EXPECT_TRUE(name.Set(std::string(95, 'w')));
  EXPECT_EQ(std::string(name.CStr()), std::string(95, 'w'));
  RecordingFrameFunctions recorder;
  EXPECT_FALSE(name.Set(std::string(96, 'x')));
  EXPECT_TRUE(name.Empty()) << "a cut name would name another world";
}

TEST_F(AddonBanksTest, FirstStartWritesTheProfileFromUserInfo) {
  inputs_.openAddonBanks = false;
  state_.productContentMarker = 7;
  LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());

  EXPECT_EQ(state_.identity.face, "Default");
  EXPECT_EQ(state_.identity.glasses, "None");
  EXPECT_EQ(state_.identity.speaker, "Gruff");
  EXPECT_EQ(state_.identity.mask, "Muffled");
  EXPECT_FLOAT_EQ(state_.identity.pitch, 1.0f);
  EXPECT_EQ(state_.options.blood, 1);
  EXPECT_EQ(state_.productContentMarker, 7) << "kept on a first start";
  ASSERT_EQ(TheDifficultySettings().Records().size(), 1u);

  ParamFile written;
  ASSERT_EQ(written.Parse(inputs_.userProfilePath.c_str()), LSOK);
  EXPECT_EQ(written.GetEntryCount(), 2);
  EXPECT_FLOAT_EQ(written.GetEntry("headBob")->GetFloat(), 0.5f);
}

TEST_F(AddonBanksTest, ProfileValuesOverTheDefaults) {
  struct Case {
    int freelook;
    int expected;
  };
  for (const Case& c : {Case{5, 1}, Case{-3, 0}, Case{1, 1}}) {
    // A file of its own each time: the file server keeps what it read.
    const std::string profile = "user/profiles/Admin" + std::to_string(c.freelook) + ".vornprofile";
    inputs_.userProfilePath = folder_.DiskPath(profile);
    folder_.Write(profile,
                  "class Identity { face = \"Scarred\"; speaker = \"Soft\"; pitch = 0.9; };\n"
                  "blood = 0;\nvehicleFreelook = " + std::to_string(c.freelook) + ";\n");
    inputs_.openAddonBanks = false;
    LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());
    EXPECT_EQ(state_.options.vehicleFreelook, c.expected) << c.freelook;
    EXPECT_EQ(state_.identity.face, "Scarred");
    EXPECT_EQ(state_.identity.glasses, "None");
    EXPECT_EQ(state_.identity.speaker, "Soft");
    EXPECT_FLOAT_EQ(state_.identity.pitch, 0.9f);
    EXPECT_EQ(state_.options.blood, 0);
    EXPECT_FLOAT_EQ(state_.options.headBob, 1.0f);
    EXPECT_EQ(state_.productContentMarker, 0);
  }
}

TEST_F(AddonBanksTest, UnreadableProfileIsNotReplaced) {
  const std::string broken = "class Identity { face = \"Scarred\";\n";
  folder_.Write("user/profiles/Admin.vornprofile", broken);
  inputs_.openAddonBanks = false;
  RecordingFrameFunctions recorder;
  LoadAddonsAndWorldConfig(state_, inputs_, GlobalConfig());
  EXPECT_EQ(vorn::test::TempDir::Read(inputs_.userProfilePath), broken);
  EXPECT_EQ(state_.identity.face, "Default");
  EXPECT_EQ(TheDifficultySettings().Records().size(), 1u);
}

TEST(ProductContent, MarkerFromThePatches) {
  DataFolder folder;
  struct Case {
    const char* patches;
    int expected;
  };
  const Case cases[] = {{"class vorn {};", 1},
                        {"class vorn_weapons {};", 2},
                        {"class Vorn_weapons {};", 0},
                        {"", 0}};
  int file = 0;
  for (const Case& c : cases) {
    // A file of its own each time: the file server keeps what it read.
    const std::string name = "c" + std::to_string(++file) + ".cpp";
    folder.Write(name, std::string("class CfgPatches { ") + c.patches + " };\n");
    ParamFile config;
    ASSERT_EQ(config.Parse(folder.DiskPath(name).c_str()), LSOK);
    EXPECT_EQ(ProductContentMarker(config), c.expected) << c.patches;
  }
}

TEST_F(AddonBanksTest, TextureHeadersRegisteredForTheBankPrefix) {
  WriteAddons();
  folder_.WriteBank("addons/refusing", {{"refusedTexHeaders.bin", "x"}});
  inputs_.openAddonBanks = false;
  BankFolderOptions options;
  options.subfolder = "addons";
  options.prefixFromName = true;
  OpenAllModBanks(options);

  RecordingHeaders headers;
  RecordingFrameFunctions recorder;
  SetLogsSilenced(false);
  LoadTextureHeaders(true);
  SetLogsSilenced(true);
  EXPECT_EQ(headers.added, (std::vector<std::string>{"alpha\\data\\|alpha\\data\\texheaders.bin|trusted",
                                                     "refusing\\refused|refusing\\refusedtexheaders.bin|trusted"}));
  EXPECT_EQ(headers.finished, 1);
  EXPECT_TRUE(recorder.Contains(Slot::LstF,
                                "Failed adding texture headers from file \"refusing\\refusedtexheaders.bin\""));

  headers.added.clear();
  LoadTextureHeaders(false);
  EXPECT_TRUE(headers.added.empty());
}

}  // namespace
