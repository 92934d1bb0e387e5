// The AI spawner's configuration: entries, chance tables and their draws,
// territory files, and what a configuration replaces.

#include <limits>

#include "persistence/ai_gameplay/ai_spawner_config.h"
#include "platform/fpu_mode.h"
#include "tests/persistence/ai_gameplay/ai_gameplay_fixture.h"

namespace ai_gameplay_test {
namespace {

using VXSpawner::ChanceTable;

// Each chance is divided by the smallest usable one and added to the sum before it. With {2, 6}
// the smallest is 2, the shares are 1 and 3, and the sums are 1 and 4.
TEST(ChanceTableTest, RunningSumsRelativeToTheSmallestChance) {
  // In the second case 0.5 is the smallest: it counts 0.5 / 0.5 = 1, and each of the two names
  // without a chance counts 1 / 0.5 = 2, which gives 1, 3, 5. In the third, 2 is the smallest,
  // because zero and the denormal are passed over as divisors though they still enter the sums.
  const struct {
    size_t count;
    std::vector<float> chances;
    std::vector<float> sums;
  } cases[] = {
      {2, {2.0f, 6.0f}, {1.0f, 4.0f}},
      // Names beyond the chances count 1, relative to the smallest.
      {3, {0.5f}, {1.0f, 3.0f, 5.0f}},
      // Zero and denormal chances are not the smallest.
      {3, {0.0f, 1e-39f, 2.0f}, {0.0f, 1e-39f / 2.0f, 1.0f + 1e-39f / 2.0f}},
      // No chances at all: each counts 1.
      {2, {}, {1.0f, 2.0f}},
      {2, {0.0f}, {0.0f, 1.0f}},
      {0, {3.0f}, {}},
  };
  for (const auto& c : cases) {
    const ChanceTable table = ChanceTable::Build(c.count, c.chances);
    // Asserted rather than expected, because the loop below indexes both vectors by the expected
    // size.
    ASSERT_EQ(table.sums.size(), c.sums.size());
    for (size_t i = 0; i < c.sums.size(); ++i) EXPECT_FLOAT_EQ(table.sums[i], c.sums[i]) << i;
  }
}

// The server simulates with denormals flushed to zero.
TEST(ChanceTableTest, AnEntryWithoutChancesIsDrawnUnderTheSimulationsFloatingPointMode) {
  // The floating-point mode belongs to the thread and not to the test, so it is saved here and
  // written back before the checks. The table is built and drawn from while the simulation's mode
  // is active.
  const platform::FpuMode before = platform::ReadFpuMode();
  platform::SetSimulationFpuMode();
  const ChanceTable table = ChanceTable::Build(2, {});
  // The sums are {1, 2}, so 0.1 asks for the first sum above 0.2 and 0.9 for the first above 1.8.
  const int32_t first = table.Draw(0.1f);
  const int32_t second = table.Draw(0.9f);
  platform::WriteFpuMode(before);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(ChanceTableTest, ADrawGivesTheFirstSumAboveItsShareOfTheLast) {
  const ChanceTable table = ChanceTable::Build(2, {2.0f, 6.0f});  // {1, 4}
  const struct {
    float r;
    int32_t index;
  } cases[] = {{0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.999f, 1}};
  for (const auto& c : cases) EXPECT_EQ(table.Draw(c.r), c.index) << c.r;
  EXPECT_EQ(ChanceTable{}.Draw(0.5f), -1);
  // Not a number of a chance answers none rather than a wrong index.
  EXPECT_EQ(ChanceTable::Build(1, {std::numeric_limits<float>::quiet_NaN()}).Draw(0.5f), -1);

  // Over many seeded draws the first type comes a quarter of the time.
  GlobalRandomGenerator().SetSeed(77);
  // The fixed seed makes the count repeatable. With 20000 draws at a quarter the standard
  // deviation is about 0.003, so the tolerance of 0.02 is wide enough for any sound generator and
  // still catches wrong weights.
  int first = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i)
    first += VXSpawner::AmbientLifeSpawnerHelper::GetSpawnChanceRandomIndex(table) == 0 ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(first) / kDraws, 0.25, 0.02);
}

TEST(ConfigPrefixTest, PrefixesIgnoreCase) {
  EXPECT_TRUE(VXSpawner::HasPrefixNoCase("ambientBirds", "Ambient"));
  EXPECT_TRUE(VXSpawner::HasPrefixNoCase("HERDDeer", "Herd"));
  EXPECT_TRUE(VXSpawner::HasPrefixNoCase("Economy", "Economy"));
  // A name shorter than the prefix must fail rather than match as far as it goes, and in the next
  // line a prefix found further inside the name does not count.
  EXPECT_FALSE(VXSpawner::HasPrefixNoCase("Ambien", "Ambient"));
  EXPECT_FALSE(VXSpawner::HasPrefixNoCase("MyHerd", "Herd"));
}

class AiSpawnerConfigureTest : public AiGameplayFixture {};

// Mixes good and bad input on purpose: a file that is never added, one with broken XML, a path
// with a leading backslash, a territory name without a file, an unknown template and classes named
// by the bare prefix. Values left out here are checked below as defaults.
constexpr const char* kParams = R"(
  territoriesFiles[] = {"ai\missing.xml", "ai\broken.xml", "\ai\birds.xml", "ai\deer.territories.xml"};
  class EconomyBirds { spawningCoefficient = 0.5; };
  class Economy { };
  class ambientBirds
  {
    usableTerritories[] = {"birds", "nothing"};
    globalCountMax = 9;
    zoneCountMax = 5;
    zoneCountMin = 3;
    playerSpawnRadiusNear = 20;
    playerSpawnRadiusFar = 80;
    economyTemplateName = "Birds";
    groupBehaviourTemplateName = "AmbientGroup";
    agentTypeSpawnChance[] = {2, 6};
    class AgentTypeHens { agentConfigName[] = {"Animal_Hen", "Animal_Rooster"}; agentSpawnChance[] = {0.5}; };
    class AgentTypeCrows { agentConfigName[] = {"Animal_Crow"}; };
  };
  class AmbientDeer
  {
    usableTerritories[] = {"deer.territories"};
    groupBehaviourTemplateName = "NoSuchTemplate";
  };
  class HerdRedDeer
  {
    usableTerritories[] = {"deer.territories"};
    groupBehaviourTemplateName = "Herbivores";
    herdsCount = 4;
    class AgentTypeStag { agentConfigName[] = {"Animal_Stag"}; countMin = 1; countMax = 2; };
    class AgentTypeHind { agentConfigName[] = {"Animal_Hind"}; };
  };
  class Herd { };
  class SomethingElse { globalCountMax = 1; };
)";

TEST_F(AiSpawnerConfigureTest, EntriesTerritoriesAndSpawnersFromTheParams) {
  ai_.AddTemplate("AmbientGroup", GroupKind::kAmbientLife);
  ai_.AddTemplate("Herbivores", GroupKind::kHerd);
  // The closing tags are missing, so the parse fails. The missing file of the list is simply not
  // added.
  AddFile("ai\\broken.xml", "<t><territory>");
  // Two territories with two zones and one, so the birds' spawner should gather three. The file is
  // added without the leading backslash that the configuration writes, so the lookup has to cope
  // with it.
  AddFile("ai\\birds.xml", TerritoryXml({{{10, 10, 5}, {20, 20, 5}}, {{30, 30, 5}}}));
  AddFile("ai\\deer.territories.xml", TerritoryXml({{{100, 100, 50}}}));
  Configure(kParams);

  // The file that does not parse is skipped and the next one read.
  ASSERT_EQ(spawner_.TerritoryFiles().size(), 2u);
  EXPECT_EQ(spawner_.TerritoryFiles()[0].name, "birds");
  // Only the last extension is cut from the file name, which keeps the inner dot. The
  // usableTerritories entries have to be written the same way.
  EXPECT_EQ(spawner_.TerritoryFiles()[1].name, "deer.territories");
  EXPECT_EQ(spawner_.FindTerritoryFile(CalcNameHash("birds")), &spawner_.TerritoryFiles()[0]);
  EXPECT_EQ(spawner_.FindTerritoryFile(CalcNameHash("broken")), nullptr);

  ASSERT_EQ(spawner_.EconomyEntries().size(), 2u);
  EXPECT_EQ(spawner_.EconomyEntries()[0].nameHash, CalcNameHash("Birds"));
  EXPECT_FLOAT_EQ(spawner_.EconomyEntries()[0].spawningCoefficient, 0.5f);
  // A class named by the prefix alone is kept as an entry of its own, with the coefficient at its
  // default of 1.
  EXPECT_EQ(spawner_.EconomyEntries()[1].nameHash, 0u);
  EXPECT_FLOAT_EQ(spawner_.EconomyEntries()[1].spawningCoefficient, 1.0f);

  // The lower-case "ambient" is an ambient entry; other classes are not.
  ASSERT_EQ(spawner_.AmbientEntries().size(), 2u);
  const VXSpawner::AmbientEntry& birds = spawner_.AmbientEntries()[0];
  EXPECT_EQ(birds.globalCountMax, 9);
  EXPECT_EQ(birds.playerSpawnRadiusNear, 20.0f);
  EXPECT_EQ(birds.playerSpawnRadiusFar, 80.0f);
  // Not set in the parameters, so this is the default period.
  EXPECT_EQ(birds.zoneTouchDisableEditPeriod, 30.0f);
  EXPECT_EQ(birds.economyTemplate, CalcNameHash("Birds"));
  EXPECT_EQ(birds.groupBehaviourTemplate, CalcNameHash("AmbientGroup"));
  ASSERT_EQ(birds.agentTypes.size(), 2u);
  EXPECT_EQ(birds.agentTypes[0].agentConfigNames,
            (std::vector<std::string>{"Animal_Hen", "Animal_Rooster"}));
  // Two names share one given chance: 0.5 / 0.5 = 1 for the hen and 1 / 0.5 = 2 for the rooster,
  // so the sums are 1 and 3.
  EXPECT_EQ(birds.agentTypes[0].chances.sums, (std::vector<float>{1.0f, 3.0f}));
  EXPECT_EQ(birds.agentTypeChances.sums, (std::vector<float>{1.0f, 4.0f}));
  const VXSpawner::AmbientEntry& deer = spawner_.AmbientEntries()[1];
  // The template was never added to the AI world, so the reference stays empty, but the entry
  // itself is kept and still gets a spawner.
  EXPECT_FALSE(deer.groupBehaviourTemplate.has_value());
  EXPECT_EQ(deer.globalCountMax, 0);
  EXPECT_EQ(deer.economyTemplate, 0u);

  ASSERT_EQ(spawner_.HerdEntries().size(), 2u);
  const VXSpawner::HerdEntry& herd = *spawner_.FindHerdEntry("RedDeer");
  EXPECT_EQ(herd.herdsCount, 4);
  EXPECT_EQ(herd.groupBehaviourTemplateName, "Herbivores");
  EXPECT_EQ(herd.groupBehaviourTemplate, CalcNameHash("Herbivores"));
  ASSERT_EQ(herd.agentTypes.size(), 2u);
  EXPECT_EQ(herd.agentTypes[0].name, "Stag");
  EXPECT_EQ(herd.agentTypes[0].countMax, 2);
  // The hind gives no counts, so its range falls back to 0 to 10.
  EXPECT_EQ(herd.agentTypes[1].countMin, 0);
  EXPECT_EQ(herd.agentTypes[1].countMax, 10);
  EXPECT_EQ(spawner_.HerdEntries()[1].name, "");
  EXPECT_EQ(spawner_.HerdEntries()[1].herdsCount, 10);
  // Looking up a herd by name is case-sensitive, unlike the matching of the class prefixes.
  EXPECT_EQ(spawner_.FindHerdEntry("Reddeer"), nullptr);

  // One spawner per ambient entry: the birds' zones of both territories of
  // their file, limits halved by their economy entry and truncated.
  ASSERT_EQ(spawner_.Spawners().size(), 2u);
  VXSpawner::AmbientLifeSpawnerHelper& birdSpawner = *spawner_.Spawners()[0];
  // The coefficient of 0.5 turns 9 into 4.5, 5 into 2.5 and 3 into 1.5, and the fractions are
  // dropped: 4, 2 and 1.
  EXPECT_EQ(birdSpawner.GlobalCountMax(), 4);
  EXPECT_EQ(birdSpawner.ZoneCountMax(), 2);
  EXPECT_EQ(birdSpawner.ZoneCountMin(), 1);
  ASSERT_EQ(birdSpawner.Zones().size(), 3u);
  // Zones keep file order across territories, so the third is the only zone of the second
  // territory.
  EXPECT_EQ(birdSpawner.Zones()[2].zone->centre.x, 30.0f);
  for (const VXSpawner::AmbientZone& zone : birdSpawner.Zones()) {
    // At least the minimum, below the maximum.
    EXPECT_EQ(zone.target, 1);
    EXPECT_EQ(zone.group, nullptr);
  }
  EXPECT_EQ(spawner_.Spawners()[1]->Zones().size(), 1u);
}

// Writes the spawner's three notices into one list, so that their order across kinds can be
// compared. A spawner is told apart by its global limit, which the test makes different for each.
struct ListenerLog {
  std::vector<std::string> calls;
  static void Created(void* user, VXSpawner::AmbientLifeSpawnerHelper& spawner) {
    static_cast<ListenerLog*>(user)->calls.push_back("created " +
                                                     std::to_string(spawner.GlobalCountMax()));
  }
  static void Destroyed(void* user, VXSpawner::AmbientLifeSpawnerHelper& spawner) {
    static_cast<ListenerLog*>(user)->calls.push_back("destroyed " +
                                                     std::to_string(spawner.GlobalCountMax()));
  }
  static void Loaded(void* user, const std::vector<TerritoryFile>& files) {
    static_cast<ListenerLog*>(user)->calls.push_back("loaded " + std::to_string(files.size()));
  }
};

TEST_F(AiSpawnerConfigureTest, ASecondConfigurationReplacesAllButTheEconomyEntries) {
  AddFile("ai\\a.xml", TerritoryXml({{{0, 0, 1}}}));
  ListenerLog log;
  spawner_.spawnerCreated.Add(&log, &ListenerLog::Created);
  spawner_.spawnerDestroyed.Add(&log, &ListenerLog::Destroyed);
  spawner_.territoriesLoaded.Add(&log, &ListenerLog::Loaded);
  // Neither ambient class names an economy template, so their limits stay unscaled and serve as
  // labels in the log, despite the coefficient of 2 in EconomyA.
  Configure(R"(territoriesFiles[] = {"ai\a.xml"};
    class EconomyA { spawningCoefficient = 2; };
    class AmbientOne { globalCountMax = 1; };
    class AmbientTwo { globalCountMax = 2; };)");
  Configure(R"(class EconomyB { };
    class AmbientThree { globalCountMax = 3; };)");
  // The old spawners go first and in reverse order of creation, then the files are replaced, and
  // only then are new spawners made. The loaded notice comes even when no files are named. The
  // destroyed notice can still read its spawner's limit, so it is sent while that spawner is
  // alive.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"loaded 1", "created 1", "created 2",
                                                 "destroyed 2", "destroyed 1", "loaded 0",
                                                 "created 3"}));
  EXPECT_TRUE(spawner_.TerritoryFiles().empty());
  // EconomyA survives the second configuration and EconomyB is added to it, while the ambient
  // entries are down to the new one.
  EXPECT_EQ(spawner_.EconomyEntries().size(), 2u);
  EXPECT_EQ(spawner_.AmbientEntries().size(), 1u);

  // A spawner class without AISpawnerParams changes nothing.
  const std::string path = dir_.Write("other.cpp", "class Other { class Nothing {}; };\n").string();
  ParamFile other;
  ASSERT_EQ(other.Parse(path.c_str()), LSOK);
  spawner_.Configure(*other.FindEntry("Other"));
  EXPECT_EQ(spawner_.Spawners().size(), 1u);
  // Still the seven notices from before: neither a loaded nor a destroyed notice was sent.
  EXPECT_EQ(log.calls.size(), 7u);
  // The log is a local while the spawner belongs to the fixture and lives longer, with one ambient
  // spawner still in it. A later notice would otherwise be written through a dangling pointer.
  spawner_.spawnerCreated.Remove(&log);
  spawner_.spawnerDestroyed.Remove(&log);
  spawner_.territoriesLoaded.Remove(&log);
}

// Two listeners are needed: when the first removes itself, the second must not be skipped in the
// same round.
TEST_F(AiSpawnerConfigureTest, AListenerMayRemoveItselfWhileCalled) {
  struct SelfRemoving {
    VXSpawner::AISpawner* spawner;
    int calls = 0;
    static void Loaded(void* user, const std::vector<TerritoryFile>&) {
      auto* const self = static_cast<SelfRemoving*>(user);
      ++self->calls;
      self->spawner->territoriesLoaded.Remove(self);
    }
  };
  SelfRemoving first{&spawner_};
  SelfRemoving second{&spawner_};
  spawner_.territoriesLoaded.Add(&first, &SelfRemoving::Loaded);
  spawner_.territoriesLoaded.Add(&second, &SelfRemoving::Loaded);
  // The first configuration calls both listeners and each leaves. The second must reach neither,
  // so both counts stay at 1.
  Configure("");
  Configure("");
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_TRUE(spawner_.territoriesLoaded.Empty());
}

}  // namespace
}  // namespace ai_gameplay_test
