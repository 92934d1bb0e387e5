// Herds of the animal dynamic events: territory picks and their occupied
// marks, the herd's animals from the event's children, the group's event
// mark, and the economy's view of the spawner.

#include <map>
#include <tuple>

#include "economy/dynamic_events.h"
#include "economy/name_hash.h"
#include "persistence/ai_gameplay/ai_gameplay_module.h"
#include "persistence/ai_gameplay/economy_ai_spawner_link.h"
#include "tests/persistence/ai_gameplay/ai_gameplay_fixture.h"

namespace ai_gameplay_test {
namespace {

// Tests look a herd up by its class name without the Herd prefix, so HerdRedDeer is found as
// RedDeer. The name nothing matches neither listed file, so RedDeer can use the deer and wolves
// territories and Lost has none. Plain and Unknown both have deer territories and differ in the
// template: Plain's is added as a kind that places no animals, and NoSuch is not added at all.
constexpr const char* kHerdParams = R"(territoriesFiles[] = {"ai\deer.xml", "ai\wolves.xml"};
  class HerdRedDeer
  {
    usableTerritories[] = {"nothing", "deer", "wolves"};
    groupBehaviourTemplateName = "Herbivores";
  };
  class HerdLost { usableTerritories[] = {"nothing"}; groupBehaviourTemplateName = "Herbivores"; };
  class HerdPlain { usableTerritories[] = {"deer"}; groupBehaviourTemplateName = "Plain"; };
  class HerdUnknown { usableTerritories[] = {"deer"}; groupBehaviourTemplateName = "NoSuch"; };)";

class HerdSpawningTest : public AiGameplayFixture {
 protected:
  // territories of one zone each in the deer file, one in the wolves file.
  void ConfigureHerds(int deerTerritories) {
    // The fixture adds both templates here but leaves out NoSuch, which is what makes HerdUnknown
    // fail.
    ai_.AddTemplate("Herbivores", GroupKind::kHerd);
    ai_.AddTemplate("Plain", GroupKind::kPlain);
    std::vector<std::vector<ZoneAt>> deer;
    // One pass appends one territory with a single zone, so ConfigureHerds(199) and the one wolves
    // territory give RedDeer 200 to choose from.
    for (int i = 0; i < deerTerritories; ++i) deer.push_back({{static_cast<float>(i), 0, 10}});
    AddFile("ai\\deer.xml", TerritoryXml(deer));
    AddFile("ai\\wolves.xml", TerritoryXml({{{900, 900, 10}}}));
    // The files are written first because Configure is the step that makes their territories
    // visible to the spawner.
    Configure(kHerdParams);
  }
  // An Animal event whose children are the classes with their bounds.
  DynamicEventType& Event(std::vector<std::tuple<const char*, int32_t, int32_t>> children) {
    event_.SetName("AnimalRedDeer");
    for (const auto& [name, minimum, maximum] : children) {
      DynamicEventChild child;
      // The child is keyed by the hash of its class name, so a name without a class record can be
      // entered too, as Animal_Missing is.
      child.type = EconomyNameHash(name);
      child.minimum = minimum;
      child.maximum = maximum;
      // Children are appended to what the event already holds, so a test should call Event once
      // and give the whole list.
      event_.children.push_back(child);
    }
    return event_;
  }
  // The lookup is dereferenced unchecked, so the name must be one that Configure has loaded.
  const VXSpawner::HerdEntry& Herd(const char* name) { return *spawner_.FindHerdEntry(name); }
  // Counts the territories that carry a mark and does not add up the marks: one taken twice still
  // counts once, so 100 occupied after 100 herds means 100 different territories.
  int OccupiedTerritories() const {
    int occupied = 0;
    for (const TerritoryFile& file : spawner_.TerritoryFiles()) {
      for (const Ref<Territory>& territory : file.territories) occupied += territory->occupied != 0;
    }
    return occupied;
  }

  // A member and not a local of Event, because the animals' economy links keep its address.
  DynamicEventType event_;
};

TEST_F(HerdSpawningTest, AHerdIsOneMarkedGroupInAFreeTerritoryWithTheChildrensAnimals) {
  ConfigureHerds(199);
  AddPublicClass("Animal_Stag");
  AddPublicClass("Animal_Hind");
  // Without this position the herd's behaviour has no place for its animals and every spawn here
  // would return 0.
  ai_.groupSpawnPosition = Vector3(5.0f, 0.0f, 6.0f);
  // Two or three stags and one hind make herds of 3 or 4. If the missing class were counted, its 5
  // would show up as sizes 8 and 9.
  DynamicEventType& event =
      Event({{"Animal_Stag", 2, 3}, {"Animal_Missing", 5, 5}, {"Animal_Hind", 1, 1}});
  CapturedReportLog log;
  std::map<int32_t, int> herdsOfSize;
  // Half of the 200 territories, so that every pick finds a free one.
  constexpr int kHerds = 100;
  for (int herd = 0; herd < kHerds; ++herd) {
    // The number before the call is kept so that the returned count can be checked against the
    // objects really created.
    const size_t before = world_.created.size();
    const int32_t animals = spawner_.SpawnHerd(Herd("RedDeer"), event);
    ASSERT_EQ(static_cast<size_t>(animals), world_.created.size() - before);
    ++herdsOfSize[animals];
  }
  // A stag count of 2 or 3, each about half the time, and one hind; the
  // child without a class record is skipped.
  ASSERT_EQ(herdsOfSize.size(), 2u);
  // 100 / 8 is 12 in integer division, so 38 to 62 herds of either size pass.
  EXPECT_NEAR(herdsOfSize[3], kHerds / 2, kHerds / 8);
  EXPECT_NEAR(herdsOfSize[4], kHerds / 2, kHerds / 8);
  EXPECT_TRUE(log.Has("  spawning 1 of Animal_Hind"));
  // Each herd holds a territory of its own, its group marked with the
  // event's name hash, as the animal spawner's recount finds them.
  EXPECT_EQ(OccupiedTerritories(), kHerds);
  EXPECT_EQ(ai_.CountGroupsWithEventMark(event.nameHash), kHerds);
  const FakeGroup& first = ai_.groups.front();
  ASSERT_TRUE(first.behaviour.territory);
  EXPECT_EQ(first.behaviour.territory->occupied, 1);
  EXPECT_EQ(first.templateHash, CalcNameHash("Herbivores"));
  EXPECT_EQ(first.home, Vector3(5.0f, 0.0f, 6.0f));
  // The animals belong to the event as animals.
  EXPECT_EQ(world_.created.front().link.event, &event);
  EXPECT_EQ(world_.created.front().link.sourceKind, EconomyLink::kAnimal);
  // The store must hold the very group that the AI world made, hence the comparison by address.
  EXPECT_EQ(store_.groups.front(), &AsAIGroup(ai_.groups.front()));
}

// Nothing sets groupSpawnPosition here, so no animal can be placed. RedDeer has two territories,
// one deer and one wolves. The first two calls each take one, make a group and delete it again,
// but leave the mark on the territory, so the third call finds nothing to pick.
TEST_F(HerdSpawningTest, AGroupThatGotNoAnimalIsDeletedAndItsTerritoryStaysOccupied) {
  ConfigureHerds(1);
  AddPublicClass("Animal_Stag");
  DynamicEventType& event = Event({{"Animal_Stag", 2, 2}});
  // The behaviour finds no place in the territory.
  EXPECT_EQ(spawner_.SpawnHerd(Herd("RedDeer"), event), 0);
  EXPECT_EQ(spawner_.SpawnHerd(Herd("RedDeer"), event), 0);
  // The fake keeps deleted groups in its list: the size counts the groups ever made, LiveGroups
  // those that are left.
  ASSERT_EQ(ai_.groups.size(), 2u);
  EXPECT_EQ(ai_.LiveGroups(), 0u);
  EXPECT_EQ(OccupiedTerritories(), 2);
  EXPECT_EQ(ai_.CountGroupsWithEventMark(event.nameHash), 0);
  // Both taken: no third group is even asked for.
  EXPECT_EQ(spawner_.SpawnHerd(Herd("RedDeer"), event), 0);
  EXPECT_EQ(ai_.groups.size(), 2u);
}

TEST_F(HerdSpawningTest, TheModuleRegistersItsTypesAndItsMissionRestartFreesTheTerritories) {
  ai_.AddTemplate("Herbivores", GroupKind::kHerd);
  // The params name the wolves file as well, but only the deer file is written, so the single deer
  // territory is the one the herd has to take.
  AddFile("ai\\deer.xml", TerritoryXml({{{0, 0, 10}}}));
  AddPublicClass("Animal_Stag");
  ai_.groupSpawnPosition = Vector3(1.0f, 0.0f, 1.0f);
  // The module brings its own spawner, so this test configures that one and leaves the fixture's
  // spawner_ alone.
  VXAIGameplay module;
  module.Init(ai_);
  EXPECT_EQ(ai_.registered.size(), 25u);
  for (const auto& type : {std::pair(AiRegistry::kActivity, std::string("Path")),
                           std::pair(AiRegistry::kGroupBehaviour, std::string("AmbientLifeGroup")),
                           std::pair(AiRegistry::kTargetSystem, std::string("VXBase"))}) {
    EXPECT_NE(std::find(ai_.registered.begin(), ai_.registered.end(), type), ai_.registered.end())
        << type.second;
  }
  // The module looks for AISpawnerParams inside the class it is handed, so the params are wrapped
  // in S and S is what goes to Configure.
  const std::string path =
      dir_.Write("herds.cpp", std::string("class S { class AISpawnerParams {") + kHerdParams + "}; };\n")
          .string();
  ASSERT_EQ(config_.Parse(path.c_str()), LSOK);
  module.Configure(*config_.FindEntry("S"));
  VXSpawner::AISpawner& spawner = module.Spawner();
  DynamicEventType& event = Event({{"Animal_Stag", 1, 1}});
  ASSERT_EQ(spawner.SpawnHerd(*spawner.FindHerdEntry("RedDeer"), event), 1);
  // The reference is held over both restarts: the mark must be cleared on this same object, not on
  // a reloaded copy.
  const Territory& territory = *spawner.TerritoryFiles()[0].territories[0];
  // On the network server only.
  module.OnMissionRestart(false);
  EXPECT_EQ(territory.occupied, 1);
  module.OnMissionRestart(true);
  EXPECT_EQ(territory.occupied, 0);
}

TEST_F(HerdSpawningTest, HerdsWithoutTerritoriesOrATemplateWithASpawnableBehaviourPlaceNothing) {
  ConfigureHerds(3);
  AddPublicClass("Animal_Stag");
  // With a place available, the zeros below come from the herd entry or the refused group and not
  // from a missing position.
  ai_.groupSpawnPosition = Vector3(1.0f, 0.0f, 1.0f);
  DynamicEventType& event = Event({{"Animal_Stag", 1, 1}});
  // Three deer territories and one of the wolves; the name nothing adds none.
  EXPECT_EQ(spawner_.CountHerdTerritories(Herd("RedDeer")), 4);
  EXPECT_EQ(spawner_.CountHerdTerritories(Herd("Lost")), 0);
  // 500 draws over no territory.
  EXPECT_EQ(spawner_.PickTerritory(0, Herd("Lost")), nullptr);
  EXPECT_EQ(spawner_.SpawnHerd(Herd("Lost"), event), 0);
  // Unknown has free territories and fails for its template alone. Like Lost, it must stop before
  // a group is made.
  EXPECT_EQ(spawner_.SpawnHerd(Herd("Unknown"), event), 0);
  EXPECT_TRUE(ai_.groups.empty());
  // A group whose behaviour does not place animals is made, gets none and
  // goes again.
  EXPECT_EQ(spawner_.SpawnHerd(Herd("Plain"), event), 0);
  ASSERT_EQ(ai_.groups.size(), 1u);
  EXPECT_TRUE(ai_.groups[0].deleted);
  // Without the AI world's group nothing is marked.
  ai_.refuseGroups = true;
  // The earlier calls may have left marks, so the count is compared with its own value before the
  // refused spawn and not with zero.
  const int occupied = OccupiedTerritories();
  EXPECT_EQ(spawner_.SpawnHerd(Herd("RedDeer"), event), 0);
  EXPECT_EQ(OccupiedTerritories(), occupied);
}

TEST_F(HerdSpawningTest, ThePickWalksTheUsableFilesInOrderAndFindsTheFreeOne) {
  ConfigureHerds(1);
  const VXSpawner::HerdEntry& herd = Herd("RedDeer");
  Territory* const deer = spawner_.TerritoryFiles()[0].territories[0].Get();
  Territory* const wolves = spawner_.TerritoryFiles()[1].territories[0].Get();
  deer->occupied = 1;
  // The first argument is the herd's number of territories, one deer and one wolves. A pick that
  // ignored the mark would hit the free one half of the time, so twenty repeats let it pass only
  // about once in a million runs. Picking sets no mark itself, or the second round would find
  // nothing.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(spawner_.PickTerritory(2, herd), wolves);
  wolves->occupied = 1;
  EXPECT_EQ(spawner_.PickTerritory(2, herd), nullptr);
}

TEST_F(HerdSpawningTest, TheEconomySeesTheTerritoryFilesAndTheHerds) {
  ai_.AddTemplate("Herbivores", GroupKind::kHerd);
  AddFile("ai\\zombie_territories.xml",
          R"(<t><territory><zone name="InfectedCity" x="10" z="20" r="30" smin="1" smax="2" dmin="3" dmax="4"/>
             <zone x="1"/></territory></t>)");
  AddFile("ai\\deer.xml", TerritoryXml({{{0, 0, 10}}}));
  // The link is made before the spawner is configured, so it must look into the spawner at each
  // call: the same lookup gives null now and a list after Configure.
  EconomyAiSpawnerLink link(spawner_);
  EXPECT_EQ(link.FindTerritoryFile(CalcNameHash("zombie_territories")), nullptr);
  Configure(R"(territoriesFiles[] = {"ai\zombie_territories.xml", "ai\deer.xml"};
    class HerdRedDeer { usableTerritories[] = {"deer"}; groupBehaviourTemplateName = "Herbivores"; };)");
  // A file is found by the hash of its name without folder and extension.
  const std::vector<EconomyTerritory>* const zombies =
      link.FindTerritoryFile(CalcNameHash("zombie_territories"));
  ASSERT_NE(zombies, nullptr);
  ASSERT_EQ(zombies->size(), 1u);
  ASSERT_EQ((*zombies)[0].zones.size(), 2u);
  const EconomyTerritoryZone& zone = (*zombies)[0].zones[0];
  EXPECT_EQ(zone.nameHash, CalcNameHash("InfectedCity"));
  EXPECT_EQ(zone.x, 10.0f);
  EXPECT_EQ(zone.z, 20.0f);
  EXPECT_EQ(zone.r, 30.0f);
  EXPECT_EQ(zone.smin, 1);
  EXPECT_EQ(zone.dmax, 4);
  // The second zone gives only x, so its radius is the default of 1.
  EXPECT_EQ((*zombies)[0].zones[1].r, 1.0f);

  EXPECT_TRUE(link.HasHerdEntry("RedDeer"));
  EXPECT_FALSE(link.HasHerdEntry("Wolf"));
  AddPublicClass("Animal_Stag");
  ai_.groupSpawnPosition = Vector3(1.0f, 0.0f, 1.0f);
  DynamicEventType& event = Event({{"Animal_Stag", 3, 3}});
  // Unlike the fixture's Herd, the link has to cope with an unknown name and answers 0.
  EXPECT_EQ(link.SpawnHerd("Wolf", event), 0);
  EXPECT_EQ(link.SpawnHerd("RedDeer", event), 3);
  EXPECT_EQ(link.CountHerds(event.nameHash), 1);
  EXPECT_EQ(link.CountHerds(event.nameHash + 1), 0);
}

}  // namespace
}  // namespace ai_gameplay_test
