// Configuration paths: which root the first word picks, how further words
// walk classes (base classes included), and the paths that name nothing.

#include <gtest/gtest.h>

#include <string>

#include "config/param_class.h"
#include "config/param_file.h"
#include "bindings/scripting/config_paths.h"

namespace game {
namespace {

// configfile
//   CfgVehicles { scope = 2; class Car { maxSpeed = 120; }; class Truck : Car {}; }
//   CfgWorlds { class SampleIsland { startDate = "10/06/2026"; }; }
// missionconfigfile { onLoadName = "Sample"; }
class ConfigPathFixture : public ::testing::Test {
 protected:
  ConfigPathFixture() {
    vehicles_ = main_.AddClass("CfgVehicles");
    vehicles_->AddInt("scope", 2);
    car_ = vehicles_->AddClass("Car");
    car_->AddInt("maxSpeed", 120);
    truck_ = vehicles_->AddClass("Truck");
    truck_->SetBase(car_);
    main_.AddClass("CfgWorlds")->AddClass("SampleIsland")->Add("startDate", "10/06/2026");
    mission_.Add("onLoadName", "Sample");
  }
  ~ConfigPathFixture() override {
    main_.Clear();
    mission_.Clear();
  }
  // Resolved both ways, copying every word and looking the last one up in
  // place; the two must agree.
  ConfigPathResult Resolve(const std::string& path) {
    const ConfigRoots roots{&main_, &mission_};
    ConfigPathResult copied = ResolveConfigPath(path, roots);
    const ConfigPathResult inPlace = ResolveConfigPath(path, roots, true);
    EXPECT_EQ(copied.entry.GetPointer(), inPlace.entry.GetPointer()) << path;
    EXPECT_EQ(copied.lookedIn.GetPointer(), inPlace.lookedIn.GetPointer()) << path;
    return copied;
  }

  ParamFile main_{"config"};
  ParamFile mission_{"description.ext"};
  ParamClass* vehicles_ = nullptr;
  ParamClass* car_ = nullptr;
  ParamClass* truck_ = nullptr;
};

TEST_F(ConfigPathFixture, WordsWalkFromTheRootTheFirstWordPicks) {
  struct Case {
    const char* path;
    const char* lookedIn;  // null: empty
    const char* entry;     // null: empty
  };
  const Case cases[] = {
      {"configfile", "config", "config"},
      {"CONFIGFILE", "config", "config"},
      {"configfile CfgVehicles", "config", "CfgVehicles"},
      {"CfgVehicles", "config", "CfgVehicles"},
      {"cfgvehicles car", "CfgVehicles", "Car"},
      {"missionconfigfile onLoadName", "description.ext", "onLoadName"},
      {"MissionConfigFile", "description.ext", "description.ext"},
      // Inherited members are found in the class named.
      {"configfile CfgVehicles Truck maxSpeed", "Truck", "maxSpeed"},
      {"CfgWorlds SampleIsland startDate", "SampleIsland", "startDate"},
      // A trailing space ends the path.
      {"configfile CfgVehicles ", "config", "CfgVehicles"},
      // Not found: the class looked in, no entry.
      {"configfile CfgVehicles Plane", "CfgVehicles", nullptr},
      {"CfgNothing", "config", nullptr},
      {"CfgVehicles Plane maxSpeed", "CfgVehicles", nullptr},
      // Two spaces make an empty word, which nothing holds.
      {"configfile  CfgVehicles", "config", nullptr},
      {" CfgVehicles", "config", nullptr},
      // A word after a value: nothing at all.
      {"configfile CfgVehicles scope more", nullptr, nullptr},
      {"CfgVehicles Car maxSpeed x", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const ConfigPathResult found = Resolve(c.path);
    SCOPED_TRACE(std::string("path \"") + c.path + "\"");
    if (c.lookedIn == nullptr) {
      EXPECT_FALSE(found.lookedIn);
    } else {
      ASSERT_TRUE(found.lookedIn);
      EXPECT_STREQ(found.lookedIn->GetName().CStr(), c.lookedIn);
    }
    if (c.entry == nullptr) {
      EXPECT_FALSE(found.entry);
    } else {
      ASSERT_TRUE(found.entry);
      EXPECT_STREQ(found.entry->GetName().CStr(), c.entry);
    }
  }
}

TEST_F(ConfigPathFixture, TheTwoSpellingsOfAClassNameTheSameEntry) {
  const ConfigPathResult alone = Resolve("CfgVehicles");
  const ConfigPathResult rooted = Resolve("configfile CfgVehicles");
  EXPECT_EQ(alone.entry.GetPointer(), vehicles_);
  EXPECT_EQ(rooted.entry.GetPointer(), vehicles_);
  EXPECT_EQ(alone.lookedIn.GetPointer(), rooted.lookedIn.GetPointer());
}

TEST_F(ConfigPathFixture, OverlongWordsAndPathsNameNothingRatherThanAnotherEntry) {
  // A class whose name is the first 255 characters of a longer word must not
  // be reached by cutting the word.
  const std::string fits(255, 'w');
  vehicles_->AddClass(fits.c_str())->AddInt("x", 1);
  EXPECT_TRUE(Resolve("CfgVehicles " + fits + " x").entry);
  const ConfigPathResult cut = Resolve("CfgVehicles " + fits + "w x");
  EXPECT_FALSE(cut.entry);
  EXPECT_FALSE(cut.lookedIn);

  // 64 words are walked; 65 are refused before any look-up.
  ParamClass* deep = &main_;
  std::string path = "configfile";
  for (int n = 1; n < 64; ++n) {
    deep = deep->AddClass(("c" + std::to_string(n)).c_str());
    path += " c" + std::to_string(n);
  }
  EXPECT_EQ(Resolve(path).entry.GetPointer(), deep);
  deep->AddClass("c64");
  EXPECT_FALSE(Resolve(path + " c64").entry);
  EXPECT_FALSE(Resolve(path + " c64").lookedIn);
}

TEST_F(ConfigPathFixture, WithoutARootNothingResolves) {
  EXPECT_FALSE(ResolveConfigPath("configfile", ConfigRoots{}).entry);
  EXPECT_FALSE(ResolveConfigPath("CfgVehicles", ConfigRoots{}).entry);
  EXPECT_FALSE(ResolveConfigPath("missionconfigfile onLoadName", ConfigRoots{&main_, nullptr}).entry);
}

}  // namespace
}  // namespace game
