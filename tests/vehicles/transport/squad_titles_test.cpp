// A vehicle type's squad titles: the colour and selection its
// "SquadTitles" class names, the font of the configuration's
// "fontClanName", and the selection found in each level as it loads.

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/squad_titles.h"
#include "vehicles/transport/transport_type.h"

namespace {

// The title's plate in the first level only.
constexpr const char* kTitledModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]},
                                  {"min": [0.5, 0.5, 0.5], "max": [0.9, 0.9, 0.9], "selection": "clan"}]},
    {"resolution": 2.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]}
  ]
})";

class SquadTitlesTest : public vehicles_test::VehicleTest {
 protected:
  // The three classes share one model, so their differences come from the configuration alone: a
  // complete title, no title class, and an empty one. The font key stands beside CfgVehicles
  // rather than inside it, so the whole configuration is written out here.
  SquadTitlesTest() {
    EnterModel("data\\titled", kTitledModel);
    UseConfig(std::string("fontClanName = \"ClanFont\"; class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Titled : VehicleBase { scope = 2; model = \"data\\titled\";"
              "   class SquadTitles { color[] = {1, 0, 0, 0.5}; name = \"Clan\"; }; };"
              " class Untitled : VehicleBase { scope = 2; model = \"data\\titled\"; };"
              " class Broken : VehicleBase { scope = 2; model = \"data\\titled\"; class SquadTitles {}; }; };");
  }
};

TEST_F(SquadTitlesTest, TheTitleTakesItsColourSelectionAndFontAndEachLevelFindsTheSelection) {
  // Type gives a const type, but unloading and loading a level below changes it.
  auto* const titled = const_cast<TransportType*>(Type("Titled"));
  ASSERT_NE(titled, nullptr);
  // A reference into the type, so the later checks see its levels come and go.
  const SquadTitles& titles = titled->squadTitles;
  ASSERT_TRUE(titles.IsConfigured());
  // The value is packed as alpha, red, green, blue: the alpha 0.5 becomes 0x80 and the red 1
  // becomes 0xFF.
  EXPECT_EQ(titles.Color().value, 0x80FF0000u);
  EXPECT_STREQ(titles.SelectionName().CStr(), "Clan");
  EXPECT_STREQ(titles.Font().name.CStr(), "ClanFont") << "no font of the language stands for it";
  // A found selection is an index from 0 up, so 0 is a valid answer and only -1 means none.
  EXPECT_GE(titles.LevelSelection(0), 0) << "names compare without case";
  EXPECT_EQ(titles.LevelSelection(1), -1) << "a level without the plate";
  EXPECT_EQ(titles.LevelSelection(7), -1) << "past the levels";

  // Only level 0 is unloaded; the configured name stays, which lets InitLevel search again.
  titled->DeinitLevel(0);
  EXPECT_EQ(titles.LevelSelection(0), -1) << "let go with its level";
  titled->InitLevel(0);
  EXPECT_GE(titles.LevelSelection(0), 0) << "found again as the level loads again";
}

TEST_F(SquadTitlesTest, WithoutATitleClassOrItsKeysTheVehicleShowsNone) {
  const TransportType* const untitled = Type("Untitled");
  ASSERT_NE(untitled, nullptr);
  EXPECT_FALSE(untitled->squadTitles.IsConfigured());
  EXPECT_EQ(untitled->squadTitles.LevelSelection(0), -1);
  EXPECT_FALSE(Logged("SquadTitles")) << "the class is optional";

  const TransportType* const broken = Type("Broken");
  ASSERT_NE(broken, nullptr);
  // The presence of the class decides this, not its keys: an empty class is configured, and the
  // missing keys fall back to the defaults below.
  EXPECT_TRUE(broken->squadTitles.IsConfigured());
  EXPECT_EQ(broken->squadTitles.LevelSelection(0), -1) << "no name, no selection";
  EXPECT_EQ(broken->squadTitles.Color().value, 0xFFFFFFFFu) << "no colour, opaque white";
}

}  // namespace
