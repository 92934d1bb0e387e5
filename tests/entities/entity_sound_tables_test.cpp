// The sounds an entity type reads: the fixed sets, the crash lists, the
// environment table's groups, named and default lists with the loudest
// volume, the gear and equipment tables, and the lookups that choose a
// sound for a surface or a piece of gear.

#include "entities/entity_sound_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/param_file.h"
#include "core/name_hash_crc.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_sound_tables_test {

// Sound files are named without extension; the reader adds ".wss" and
// lowers the case.
const char* const kConfig =
    "class Walker {\n"
    "  soundEnviron[] = {\"env\", 0.3, 1};\n"
    "  soundEngine[] = {\"engine\", 2, 1, 500};\n"
    "  woodA[] = {\"woodA\", 1, 1}; woodB[] = {\"woodB\", 1, 1};\n"
    "  soundWoodCrash[] = {\"woodA\", 0.25, \"woodB\", 0.75, \"missing\", 1};\n"
    "  class SoundEnvironExt {\n"
    "    grass[] = {\n"
    "      {\"walk\", {\"grass_walk\", 0.5, 1, 30}},\n"
    "      {\"walk\", {\"grass_walk2\", 0.6, 1, 30}},\n"
    "      {\"sprint\", {\"left\", {\"grass_sprint_l\", 0.7, 1, 30}}},\n"
    "      {\"sprint\", {\"x\", 1, 2}},\n"
    "      {\"odd\", {1, 2, 3}},\n"
    "      {\"grass_default\", 0.4, 1, 30},\n"
    "      {\"grass_loud\", 0.9, 1, 30, 7}\n"
    "    };\n"
    "    crawl[] = {{\"crawl_default\", 0.2, 1, 30}};\n"
    "    Empty[] = {};\n"
    "    quiet[] = {{\"walk\", {\"\", 5, 1, 30}}, {\"a\", 1}};\n"
    "  };\n"
    "  class SoundGear {\n"
    "    boots[] = {{\"step\", {\"boot_step\", 1, 1, 20}}, {\"STEP\", {\"boot_step2\", 1, 1, 20}},\n"
    "               {\"\", {\"nameless\", 1, 1}}, {\"odd\", {\"x\", 1, 1}, 3}};\n"
    "    noName[] = {};\n"
    "  };\n"
    "  class SoundEquipment { vest[] = {{\"rustle\", {\"vest_rustle\", 1, 1, 20}}}; };\n"
    "};\n"
    "class Silent { class SoundEnvironExt {}; class SoundGear {}; class SoundEquipment {}; };\n";

// The fixture parses kConfig and loads Walker's tables before each test body, so tests can read
// walker_ at once. Tests needing another class load it from the same config_, which is declared
// ahead of walker_ and therefore destroyed after it.
class EntitySoundTablesTest : public entities_test::EntityTest {
 protected:
  EntitySoundTablesTest() {
    entities_test::ParseConfig(config_, kConfig);
    walker_.Load(config_.FindEntry("Walker"));
  }
  // This body runs before the members are destroyed, so config_ still exists while the type bank
  // lets go of its cached types.
  ~EntitySoundTablesTest() override { GVehicleTypeBank().ReleaseCache(); }
  static std::string Name(const SoundPars& sound) { return sound.name.CStr(); }
  // Gear lookups return a pointer that may be null. Mapping null to the text "null" lets a failed
  // lookup be compared as a string instead of being dereferenced.
  static std::string Name(const SoundPars* sound) { return sound != nullptr ? sound->name.CStr() : "null"; }

  ParamFile config_;
  EntitySoundTables walker_;
};

TEST_F(EntitySoundTablesTest, SetsAndCrashListsAreReadWithTheirParameters) {
  // Set 0 is soundEngine: its second value, 2, is the volume and its fourth, 500, the distance.
  // soundEnviron has only three values, so its distance comes from the volume instead: 0.3 x 1000
  // = 300.
  const SoundPars& engine = walker_.Set(0);
  EXPECT_NE(Name(engine).find("engine"), std::string::npos);
  EXPECT_EQ(engine.volume, 2.0f);
  EXPECT_EQ(engine.distance, 500.0f);
  EXPECT_EQ(walker_.Set(kSoundEnvironSet).distance, 0.3f * 1000.0f) << "no fourth value: 1000 x the volume";
  EXPECT_TRUE(walker_.Set(2).name.IsEmpty()) << "soundDammage is missing: the empty set";
  // The list holds names paired with probabilities. Each name is looked up as a sound array of the
  // class, so woodA with 0.25 and woodB with 0.75 stay, while the third pair has no array behind
  // it.
  const SoundProbabList& wood = walker_.Crashes(CrashSoundKind::Wood);
  ASSERT_EQ(wood.sounds.size(), 2u) << "a name that is no sound of the class is skipped";
  // The config spells it "woodB"; the search uses lower case because the reader lowers file names.
  EXPECT_NE(Name(wood.sounds[1]).find("woodb"), std::string::npos);
  EXPECT_EQ(wood.sounds[1].probability, 0.75f);
  EXPECT_EQ(wood.index, -1);
  EXPECT_TRUE(walker_.Crashes(CrashSoundKind::Armor).sounds.empty());
}

TEST_F(EntitySoundTablesTest, EnvironmentItemsAreSortedByTheirShape) {
  // The entries are grass, crawl, Empty and quiet, in config order. An array without items still
  // makes an entry.
  ASSERT_EQ(walker_.Environ().size(), 4u);
  const SoundEnvironEntry& grass = walker_.Environ()[0];
  EXPECT_EQ(std::string(grass.name.CStr()), "grass");
  ASSERT_EQ(grass.named.size(), 1u) << "[name, sound] pairs join one named list";
  EXPECT_EQ(grass.named[0].sounds.size(), 2u);
  ASSERT_EQ(grass.groups.size(), 1u);
  EXPECT_EQ(std::string(grass.groups[0].name.CStr()), "sprint");
  ASSERT_EQ(grass.groups[0].names.size(), 1u) << "a pair whose second has 3 values is skipped";
  // The four-value sound and the five-value one (told, still kept).
  ASSERT_EQ(grass.defaults.size(), 2u);
  // The five-value item is logged once and its extra value does not cost it its place: it follows
  // grass_default in the list.
  EXPECT_NE(Name(grass.defaults[1]).find("grass_loud"), std::string::npos);
  EXPECT_EQ(LoggedCount("4 items expected in "), 1);
  EXPECT_TRUE(Logged("SoundEnvironExt.grass, got 5"));
  EXPECT_EQ(walker_.LoudestEnvironVolume(), 0.9f) << "a sound without a file does not count";
}

// Whether the sound is one of the alternatives ("a|b").
bool IsOneOf(const std::string& sound, const std::string& alternatives) {
  size_t start = 0;
  while (true) {
    const size_t bar = alternatives.find('|', start);
    if (sound.find(alternatives.substr(start, bar - start)) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// The grass entry's default list.
constexpr const char* kGrassDefaults = "grass_default|grass_loud";

// Each row stops the search at a different step. Where the default list of grass answers, the pick
// is random, so the row accepts either of its two sounds.
TEST_F(EntitySoundTablesTest, EnvironmentLookupFallsThroughInItsOrder) {
  struct Case {
    const char* environ;
    const char* sound;
    const char* sub;
    const char* expected;
  };
  const Case cases[] = {
      {"GRASS", "sprint", "Left", "grass_sprint_l"},  // group and sub name, case ignored
      {"grass", "sprint", "right", kGrassDefaults},  // group without the sub name: to the default list
      {"grass", "odd", nullptr, kGrassDefaults},     // a skipped item made no list
      {"rock", "crawl", nullptr, "crawl_default"},    // no entry: the entry named like the sound
      {"crawl", "walk", nullptr, "crawl_default"},    // no list: the entry's default list
      {"Empty", "walk", nullptr, "env"},              // nothing: the soundEnviron set
      {"quiet", "walk", nullptr, ""},                 // a named list ends the search, even with a fileless sound
  };
  for (const Case& c : cases) {
    const std::string found = Name(walker_.GetEnvironSound(c.environ, c.sound, c.sub));
    // An empty alternative would be found in any string, so the case that expects no file is
    // checked with empty() instead of IsOneOf.
    if (c.expected[0] == '\0') {
      EXPECT_TRUE(found.empty()) << c.environ << " " << c.sound << ": " << found;
    } else {
      EXPECT_TRUE(IsOneOf(found, c.expected)) << c.environ << " " << c.sound << ": " << found;
    }
  }
  // The caller hashes the sound name, so the spelling must match the config's. "sprint" finds the
  // group; "SPRINT" gives another hash, finds neither group nor named list, and ends in the
  // default list.
  EXPECT_NE(Name(walker_.GetEnvironSoundByHash("grass", CalcNameHash("sprint"), "left")).find("grass_sprint_l"),
            std::string::npos);
  EXPECT_TRUE(IsOneOf(Name(walker_.GetEnvironSoundByHash("grass", CalcNameHash("SPRINT"), "left")), kGrassDefaults))
      << "by hash the sound's case counts";
}

TEST_F(EntitySoundTablesTest, RandomChoiceSpreadsOverTheList) {
  // A fixed seed makes the counts repeatable. Two equally likely sounds over 2000 draws give 1000
  // each with a standard deviation of about 22, so a margin of 120 catches a skewed choice without
  // being tight.
  GlobalRandomGenerator().SetSeed(4321);
  std::map<std::string, int> chosen;
  for (int i = 0; i < 2000; ++i) ++chosen[Name(walker_.GetEnvironSound("grass", "walk", nullptr))];
  ASSERT_EQ(chosen.size(), 2u);
  for (const auto& [name, count] : chosen) EXPECT_NEAR(count, 1000, 120) << name;
  // A list of one sound must give that sound on each draw, and an empty list gives null rather
  // than an index into nothing.
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(Name(walker_.GetEnvironSound("crawl", "crawl", nullptr)).find("crawl_default"), std::string::npos);
  }
  EXPECT_EQ(ChooseRandomSound(SoundList{}), nullptr);
}

TEST_F(EntitySoundTablesTest, GearLookupsFindTheNameOrGiveNull) {
  ASSERT_EQ(walker_.Gear().size(), 2u) << "one entry per member";
  // "step" and "STEP" become one name holding both sounds, which is why one name with two sounds
  // is expected.
  ASSERT_EQ(walker_.Gear()[0].names.size(), 1u) << "names join case-insensitively; nameless and odd items skipped";
  EXPECT_EQ(walker_.Gear()[0].names[0].sounds.size(), 2u);
  struct Case {
    // The lookup is static and takes the table as an argument, so one case list can cover both
    // gear and equipment.
    const SoundGearTable* table;
    const char* entry;
    const char* sound;
    bool found;
  };
  const Case cases[] = {
      {&walker_.Gear(), "Boots", "step", true},     {&walker_.Gear(), "boots", "run", false},
      {&walker_.Gear(), "gloves", "step", false},   {&walker_.Gear(), "noName", "step", false},
      {&walker_.Equipment(), "vest", "RUSTLE", true}, {&walker_.Equipment(), "boots", "step", false},
  };
  for (const Case& c : cases) {
    // Entry and sound names both match without regard to case, as "Boots" and "RUSTLE" show. An
    // unknown entry, an unknown sound and an entry without names all give null.
    EXPECT_EQ(EntitySoundTables::GetGearSound(*c.table, c.entry, c.sound) != nullptr, c.found)
        << c.entry << " " << c.sound;
  }
}

// Silent declares the three table classes without content, while Bare lacks them altogether.
// Loading must cope with both and leave empty tables.
TEST_F(EntitySoundTablesTest, ATypeWithoutEnvironmentSoundsIsSilentAndMissingTablesAreEmpty) {
  EntitySoundTables silent;
  silent.Load(config_.FindEntry("Silent"));
  EXPECT_EQ(silent.LoudestEnvironVolume(), 0.0f);
  EXPECT_TRUE(silent.Environ().empty());
  EXPECT_TRUE(silent.Set(kSoundEnvironSet).name.IsEmpty());
  // With no entry and no soundEnviron set to fall back on, the lookup still returns a sound
  // object, one with an empty name, so callers test the name and not a pointer.
  EXPECT_TRUE(silent.GetEnvironSound("grass", "walk", nullptr).name.IsEmpty());

  ParamFile bare;
  entities_test::ParseConfig(bare, "class Bare {};");
  EntitySoundTables none;
  none.Load(bare.FindEntry("Bare"));
  EXPECT_TRUE(none.Environ().empty());
  EXPECT_TRUE(none.Gear().empty());
  EXPECT_TRUE(none.Equipment().empty());
}

// The same tables reached through the entity type: Load fills them, and the type's own lookups
// must give the answers that the tables gave directly.
TEST_F(EntitySoundTablesTest, TheTypeLoadsItsTablesAndAnswersTheLookups) {
  const Ref<EntityAIType> type(new EntityAIType(config_.FindEntry("Walker")));
  type->Load(config_.FindEntry("Walker"), nullptr);
  EXPECT_EQ(type->Sounds().LoudestEnvironVolume(), 0.9f);
  EXPECT_NE(Name(type->GetEnvironSound("grass", "sprint", "left")).find("grass_sprint_l"), std::string::npos);
  EXPECT_NE(Name(EntityAIType::GetGearSound(type->Sounds().Gear(), "boots", "step")), "null");
}

}  // namespace entity_sound_tables_test
