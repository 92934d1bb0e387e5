// The server's corpse pass as the server composes it: the World's pass
// over its lists with the characters' population installed, on a sample
// survivor killed by the test and a dead sample infected, with the game
// clock set by the test. A corpse with a player 19 m away waits however
// old it is; at 21 m it goes at the first pass after 600 game seconds, the
// item in its hands before it; a dead infected is never the pass's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server/character_population.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/man/man_type.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/support/source_tree.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_population.h"

namespace character_population_test {
namespace {

constexpr int64_t kStartMs = 1'000'000;

// A character that wears an item as the attach operations leave it.
class WearingMan final : public ::Man {
 public:
  explicit WearingMan(ManType& type) : ::Man(type, true, CreationRecord{}) {}
  void Wear(int32_t slot, EntityAI& item) {
    MutableAttachments().push_back({slot, Ref<EntityAI>(&item)});
    InventoryLocation location;
    location.SetAttachment(this, &item, slot);
    item.SetCurrentInventoryLocation(location);
  }
};

class CorpsePassTest : public light_ai_test::LightAITest {
 protected:
  CorpsePassTest()
      : world_(nullptr, false, &seams_.clock), previousPopulation_(InstallWorldPopulation(&population_)) {
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(
                                                     vorn::test::ReadSourceFile("data/sample/models/config.cpp")));
    bank_.SetConfig(&global_.Config());
    EnterSurvivorModel("structures\\survivor_sample");
    GlobalGameTime = Time(kStartMs);
  }
  ~CorpsePassTest() override {
    InstallWorldPopulation(previousPopulation_);
  }

  // A player's person where the pass sees it.
  void PlayerAt(const Vector3& position) {
    player_ = new vorn::test::TestEntity;
    player_->SetWorldOrigin(position);
    seams_.network.persons = {player_.Get()};
  }

  // A sample survivor killed at the origin, the sample's boots on its
  // feet; both networked.
  Ref<::Man> DeadSurvivor() {
    auto* const type = dynamic_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
    EXPECT_NE(type, nullptr);
    Ref<WearingMan> survivor(new WearingMan(*type));
    survivor->SetNetworkId(NetworkId{2, 10});
    // What the World's creation makes of a character.
    survivor->SetKind(ObjectKind::Vehicle);
    bootsType_ = new EntityAIType(global_.Config().FindEntry("CfgVehicles")->FindEntry("Boots_Sample"));
    bootsType_->Load(global_.Config().FindEntry("CfgVehicles")->FindEntry("Boots_Sample"), nullptr);
    boots_ = new EntityAI(nullptr, bootsType_.Get(), CreationRecord{});
    boots_->SetNetworkId(NetworkId{2, 11});
    boots_->SetKind(ObjectKind::Vehicle);
    survivor->Wear(1, *boots_);
    Place(*survivor);
    survivor->SetDead(true);
    return Ref<::Man>(survivor.Get());
  }

  void Place(Entity& entity) {
    world_.AddVehicle(entity);
    placed_.emplace_back(&entity);
  }

  // The passes at each game second given (from the start), as the world
  // frame runs them.
  void PassesAt(std::initializer_list<int64_t> seconds) {
    for (const int64_t second : seconds) {
      GlobalGameTime = Time(kStartMs + second * 1000);
      world_.PlayerCorpseScheduler();
    }
  }

  std::vector<uint32_t> DeletedIds() const {
    std::vector<uint32_t> ids;
    for (const NetworkId& id : entities_test::EntityTest::network_.deleted)
      if (std::find(ids.begin(), ids.end(), id.id) == ids.end()) ids.push_back(id.id);
    return ids;
  }

  // The item's parent classes are made in the global bank from the
  // sample's configuration, which goes before them: the bank lets them go
  // once the World and the test have let go of their entities.
  struct GlobalBankRelease {
    ~GlobalBankRelease() {
      GVehicleTypeBank().ReleaseCache();
      GVehicleTypeBank().Clear();
    }
  } bankRelease_;
  vorn::test::WorldSeams seams_;
  World world_;
  CharacterPopulation population_;
  WorldPopulation* previousPopulation_;
  Ref<vorn::test::TestEntity> player_;
  Ref<EntityAIType> bootsType_;
  Ref<EntityAI> boots_;
  std::vector<Ref<Entity>> placed_;
};

TEST_F(CorpsePassTest, WithAPlayerNineteenMetresAwayTheCorpseWaits) {
  PlayerAt(Vector3(19.0f, 0.0f, 0.0f));
  const Ref<::Man> corpse = DeadSurvivor();
  PassesAt({0, 13, 650, 1300});
  EXPECT_EQ(world_.WaitingCorpses(), 1);
  EXPECT_EQ(world_.DeletedCorpses(), 0);
  EXPECT_FALSE(corpse->IsMarkedDeleted());
  EXPECT_FALSE(boots_->IsMarkedDeleted());
}

TEST_F(CorpsePassTest, AtTwentyOneMetresItGoesAfterSixHundredGameSecondsItsItemFirst) {
  PlayerAt(Vector3(21.0f, 0.0f, 0.0f));
  const Ref<::Man> corpse = DeadSurvivor();
  // Its clock starts at the first pass that sees it dead.
  PassesAt({0, 13, 599});
  EXPECT_EQ(world_.WaitingCorpses(), 1);
  EXPECT_FALSE(corpse->IsMarkedDeleted());
  PassesAt({613});
  EXPECT_EQ(world_.DeletedCorpses(), 1);
  EXPECT_EQ(world_.WaitingCorpses(), 0);
  EXPECT_TRUE(corpse->IsMarkedDeleted());
  EXPECT_TRUE(boots_->IsMarkedDeleted());
  EXPECT_EQ(DeletedIds(), (std::vector<uint32_t>{11, 10})) << "the boots, then the survivor";
}

TEST_F(CorpsePassTest, ADeadInfectedIsNeverThePasses) {
  PlayerAt(Vector3(500.0f, 0.0f, 0.0f));
  const Ref<LightAI> infected = Make("ZombieM_Sample");
  ASSERT_TRUE(infected);
  infected->SetNetworkId(NetworkId{2, 20});
  Place(*infected);
  infected->SetDead(true);
  PassesAt({0, 700, 10'000});
  EXPECT_EQ(world_.WaitingCorpses(), 0) << "not counted either";
  EXPECT_EQ(world_.DeletedCorpses(), 0);
  EXPECT_FALSE(infected->IsMarkedDeleted());
}

}  // namespace
}  // namespace character_population_test
