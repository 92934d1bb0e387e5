// The class registries: ids from names, one entry per id, the walk over
// every entry, and the group-behaviour templates of the configuration.

#include <set>

#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_open_map.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_agent_test {
namespace {

class AiClassRegistryTest : public AiAgentFixture {};

TEST_F(AiClassRegistryTest, OneNameInTwoRegistriesGivesTwoEntriesWithOneId) {
  // The same name goes to two registries of different kinds. The id is made from the name alone,
  // so the two ids are equal, and only the registry tells which class is meant.
  const auto hl = zrn::AIBehaviourHL::Entry::Init("AmbientLife", &zrn::MakeAIClass<zrn::AIBehaviourHLData, TestHLData>,
                                                  &zrn::MakeAIClass<zrn::AIBehaviourHL, TestHL>);
  const auto target = zrn::AITargetSystem::Entry::Init(
      "AmbientLife", &zrn::MakeAIClass<zrn::AITargetSystemData, zrn::AITargetSystemData>,
      &zrn::MakeAIClass<zrn::AITargetSystem, zrn::AITargetSystem>);
  EXPECT_TRUE(world_->HighLevelBehaviours().Register(hl));
  EXPECT_TRUE(world_->TargetSystems().Register(target));
  const int32_t id = zrn::AINameId("AmbientLife");
  ASSERT_NE(world_->HighLevelBehaviours().Find(id), nullptr);
  ASSERT_NE(world_->TargetSystems().Find(id), nullptr);
  EXPECT_EQ(world_->HighLevelBehaviours().Find(id)->id, world_->TargetSystems().Find(id)->id);
  // Each registry makes its own class.
  EXPECT_NE(dynamic_cast<TestHLData*>(world_->HighLevelBehaviours().CreateData(id).get()), nullptr);
  // The same id gives a target system here and high-level data above, so the entries do not
  // overwrite each other.
  EXPECT_NE(world_->TargetSystems().CreateObject(id), nullptr);
  // A second registration of an id keeps the first entry.
  EXPECT_FALSE(world_->HighLevelBehaviours().Register(
      zrn::AIBehaviourHL::Entry::Init("AmbientLife", nullptr, nullptr)));
  // The refused entry had no factories, so getting data here proves that the first entry is still
  // in place.
  EXPECT_NE(world_->HighLevelBehaviours().CreateData(id), nullptr);
  // An unknown id gives null from both factories and is not an error.
  EXPECT_EQ(world_->HighLevelBehaviours().CreateData(zrn::AINameId("Nobody")), nullptr);
  EXPECT_EQ(world_->HighLevelBehaviours().CreateObject(zrn::AINameId("Nobody")), nullptr);
}

TEST_F(AiClassRegistryTest, EntryAtWalksEveryClassOnceAcrossGrowth) {
  // A registry of its own, so the count starts at 0 and is not mixed with the classes the fixture
  // registers. The entries have no factories because only their names and ids are used.
  zrn::AIBehaviourRegistry registry;
  std::vector<zrn::AIBehaviour::Entry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back(zrn::AIBehaviour::Entry::Init("Class" + std::to_string(i), nullptr, nullptr));
  for (const zrn::AIBehaviour::Entry& entry : entries) {
    registry.Register(entry);
    // A multiset keeps duplicates and the set below drops them. Equal sizes mean that no class was
    // walked twice, and a size equal to Count that none was left out.
    std::multiset<std::string> walked;
    // The walk is repeated after each registration, so it is checked right before and after the
    // table grows, where an entry could get lost.
    for (size_t i = 0; i < registry.Count(); ++i) walked.insert(registry.EntryAt(i)->name);
    EXPECT_EQ(walked.size(), registry.Count());
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()).size(), registry.Count());
  }
  EXPECT_EQ(registry.Count(), 40u);
  // The first index past the end gives null, so a walk may also stop on that.
  EXPECT_EQ(registry.EntryAt(40), nullptr);
  for (const zrn::AIBehaviour::Entry& entry : entries) ASSERT_NE(registry.Find(entry.id), nullptr) << entry.name;
}

TEST(AiOpenMapTest, ErasedSlotsAreReusedAndEveryKeyStaysFindable) {
  AIOpenMap<int32_t, int, AIIdHash> map;
  // Round 0 uses the keys 0, 8, 16, 24, 32 and 40, round 1 uses 1, 9 and so on to 41. Never more
  // than six keys live at once, but 300 are inserted in all, so a table that did not reuse erased
  // slots would have to grow far past 16.
  for (int round = 0; round < 50; ++round) {
    for (int32_t key = 0; key < 6; ++key) EXPECT_TRUE(map.Insert(key * 8 + round, key));
    // All six are looked up only after the last insert, because a later insert could hide an
    // earlier key.
    for (int32_t key = 0; key < 6; ++key) ASSERT_NE(map.Find(key * 8 + round), nullptr);
    for (int32_t key = 0; key < 6; ++key) EXPECT_TRUE(map.Erase(key * 8 + round));
  }
  EXPECT_EQ(map.Count(), 0u);
  // Deleted slots are rebuilt away rather than growing the table.
  EXPECT_LE(map.SlotCount(), 16u);
}

TEST_F(AiClassRegistryTest, GroupTemplatesKeepTheFirstOfANameAndSkipUnknownTypes) {
  const ParamEntry& config = Parse(R"(
class GroupBehaviourTemplates
{
  class Herd { type = "WildHerbivores"; label = "first"; };
  class Pack { type = "Predators"; label = "unknown type"; };
  class Herd2 { type = "WildHerbivores"; label = "other"; };
};
class More { class Herd { type = "WildHerbivores"; label = "second"; }; };
)");
  world_->LoadGroupTemplates(*config.FindEntry("GroupBehaviourTemplates"));
  // A second load adds to the templates already there. Its "Herd" has the same name, so the label
  // "second" must not show up.
  world_->LoadGroupTemplates(*config.FindEntry("More"));
  // The cast relies on "WildHerbivores" being registered with the test's own data class.
  const auto* const herd = static_cast<const TestGroupBehaviourData*>(world_->FindGroupTemplate(zrn::AINameId("Herd")));
  ASSERT_NE(herd, nullptr);
  EXPECT_EQ(herd->label, "first");
  EXPECT_EQ(herd->typeId, zrn::AINameId("WildHerbivores"));
  EXPECT_EQ(herd->templateId, zrn::AINameId("Herd"));
  // "Predators" is not a registered type, so the class is passed over without a template.
  EXPECT_EQ(world_->FindGroupTemplate(zrn::AINameId("Pack")), nullptr);
  // "Herd2" stands after the skipped class, so finding it shows that loading went on. It also
  // shows that two templates may share one type.
  EXPECT_TRUE(world_->HasGroupBehaviourTemplate(CalcNameHash("Herd2")));
}

TEST(AiNamesTest, IdsAreTheNameHashesOfTheirNames) {
  const zrn::AINames& names = zrn::TheAINames();
  // The hash is cast to a signed 32-bit id; large hashes become negative ids, which are as valid
  // as others.
  EXPECT_EQ(names.messages.targetReached, static_cast<int32_t>(CalcNameHash("TargetReached")));
  EXPECT_EQ(names.messages.changeCircle, static_cast<int32_t>(CalcNameHash("ChangeCircle")));
  EXPECT_EQ(names.zoneKinds.graze, static_cast<int32_t>(CalcNameHash("Graze")));
  // The name is hashed as written, underscore included, and not in the form of the member's name.
  EXPECT_EQ(names.graphVariables.lookAround, static_cast<int32_t>(CalcNameHash("look_around")));
  // The same address both times: the names are made once and shared, so a reference to them may be
  // kept.
  EXPECT_EQ(&names, &zrn::TheAINames());
}

}  // namespace
}  // namespace ai_agent_test
