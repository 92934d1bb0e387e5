// The hand grenade: what it offers the person holding it, what the server
// makes of an unpinned grenade by where it is, the fuse, the explosion and
// the spent grenade, and its update message as a client receives it.

#include "game/weapons/item_grenade.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "entities/entity_effects_link.h"
#include "entities/entity_user_actions.h"
#include "game/inventory/inventory_moves.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/game/inventory/inventory_move_fixture.h"

namespace item_grenade_test {
namespace {

// Takes a hand grenade through its states, from pinned to spent, on a server and on a client. Each
// test builds grenades from these classes, places them in a person's hands, in a container or on
// the ground, and then changes them by an action, a direct SetState, simulation steps or a
// received message. The fixture's side_ decides which role the machine plays, and a test can
// switch it halfway. Grenades read their type and the type reads the parsed configuration, so
// teardown has to go in that order.
constexpr const char* kGrenadeConfig = R"(
class CfgVehicles {
  class Grenade { scope = 2; simulation = "handgrenade"; model = ""; itemSize[] = {1, 1}; ammoType = "";
    havePin = 1; fuseDelay = 4; timeToLive = 10; unpinAction = ""; effectsSmoke = ""; smokeColor[] = {1, 1, 1, 1}; };
  class Lighter : Grenade { havePin = 0; };
  class Instant : Grenade { fuseDelay = 0; timeToLive = 0; };
  class Dud : Grenade { fuseDelay = -1; };
  class Smoker : Grenade { fuseDelay = 0; effectsSmoke = "GrenadeSmoke"; smokeColor[] = {0.1, 0.2, 0.3, 0.4}; };
};)";
// The smoke's effects class, looked up in the program's configuration.
constexpr const char* kSmokeConfig = R"(class GrenadeSmoke { class Puff { simulation = "particles"; type = "Puff"; }; };)";

// Records the smoke effects the grenade makes and their steps.
class RecordingEffects final : public EntityEffectsFactory {
 public:
  class Link final : public EntityEffectsLink {
   public:
    explicit Link(RecordingEffects& owner) : owner_(owner) {}
    void Simulate(Entity&, float, std::span<const float> values, bool enabled) override {
      // Copies the values, because a span only refers to the caller's memory and may not outlive
      // the call.
      owner_.steps.emplace_back(values.begin(), values.end());
      owner_.enabled = enabled;
    }

   private:
    RecordingEffects& owner_;
  };
  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) override {
    // A null entry is recorded as an empty name instead of being dropped, so made and sets stay
    // the same length and match by index.
    made.push_back(effects ? effects->GetName().CStr() : "");
    sets.push_back(variableSet);
    return std::make_unique<Link>(*this);
  }
  std::vector<std::string> made;
  std::vector<int32_t> sets;
  std::vector<std::vector<float>> steps;
  bool enabled = false;
};

class GrenadeSide final : public ObjectNetwork {
 public:
  // Answers from a plain field, so a test can turn the machine into a client between two steps of
  // the same grenade.
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Outlives the fixture's persons and world, which may still hold grenades
// whose types read its classes.
struct GrenadeConfig {
  ParamFile grenadeConfig_;
};

// The order of the bases matters: bases are destroyed in reverse, so GrenadeConfig, listed first,
// goes after the fixture with its persons and world.
class ItemGrenadeTest : protected GrenadeConfig, public inventory_move_fixture::InventoryMovesTest {
 protected:
  ItemGrenadeTest() {
    InstallObjectNetwork(&side_);
    entities_test::ParseConfig(grenadeConfig_, kGrenadeConfig);
  }
  ~ItemGrenadeTest() override {
    // Grenades go before the types they were made from, and both before the network and effects
    // globals are reset, so nothing is destroyed against a global that has already gone.
    grenades_.clear();
    grenadeTypes_.clear();
    InstallObjectNetwork(nullptr);
    InstallEntityEffectsFactory(nullptr);
    // The smoke test fills the program's configuration; emptying it here keeps those classes out
    // of the next test.
    GlobalConfig().Clear();
  }
  // Every call makes a type of its own and loads it before the grenade is built on it. The
  // reference returned stays valid when more grenades are added, because the vectors hold counted
  // pointers and only those move.
  ItemGrenade& Grenade(const char* className = "Grenade") {
    const ParamEntryPtr entry = grenadeConfig_.FindEntry("CfgVehicles")->FindEntry(className);
    grenadeTypes_.emplace_back(new ItemGrenadeType(entry));
    grenadeTypes_.back()->Load(entry, nullptr);
    grenades_.emplace_back(new ItemGrenade(grenadeTypes_.back().Get()));
    return *grenades_.back();
  }
  // The grenade has to lie in the world first, as it is taken from there into the hands. The hands
  // must be free, so a test that calls this again first moves the earlier grenade elsewhere.
  ItemGrenade& Held(const char* className = "Grenade") {
    ItemGrenade& grenade = Grenade(className);
    OnGround(grenade);
    EXPECT_TRUE(TakeEntityToHands(*person_, grenade));
    EXPECT_EQ(person_->GetEntityInHands(), &grenade);
    return grenade;
  }
  std::vector<int32_t> Offered(ItemGrenade& grenade, EntityAI* person) {
    std::vector<int32_t> types;
    grenade.GetActions([&](const UIAction& entry) { types.push_back(entry.action->Type()); }, person);
    // Drops the general inventory actions a grenade also offers and keeps only the pin and ignite
    // range, so the expected lists name nothing else.
    std::erase_if(types, [](int32_t type) {
      return type < action_type::kUnpinGrenade || type > action_type::kIgniteGrenade;
    });
    return types;
  }
  // Goes straight to the action without asking whether it is offered, so a test can perform one
  // that the holder would not see.
  void Perform(ItemGrenade& grenade, int32_t type) { grenade.PerformAction(ActionBasic(type, &grenade), person_.Get()); }
  static void Steps(ItemGrenade& grenade, int count, float deltaT = 0.5f) {
    for (int i = 0; i < count; ++i) grenade.Simulate(deltaT, 0);
  }

  GrenadeSide side_;
  std::vector<Ref<ItemGrenadeType>> grenadeTypes_;
  std::vector<Ref<ItemGrenade>> grenades_;
};

using Types = std::vector<int32_t>;

TEST_F(ItemGrenadeTest, TheHolderIsOfferedThePinActionsByStateAndTypeAndNobodyElseIsOfferedAny) {
  struct Case {
    const char* className;
    GrenadeState state;
    Types offered;
  };
  // A grenade with a pin can be unpinned and pinned again. One without a pin is ignited directly,
  // and in the unpinned state it has nothing to offer, as there is no pin to put back.
  const Case cases[] = {
      {"Grenade", GrenadeState::Pinned, {action_type::kUnpinGrenade}},
      {"Grenade", GrenadeState::Unpinned, {action_type::kPinGrenade}},
      {"Grenade", GrenadeState::Ignited, {}},
      {"Grenade", GrenadeState::Exploded, {}},
      {"Lighter", GrenadeState::Pinned, {action_type::kIgniteGrenade}},
      {"Lighter", GrenadeState::Unpinned, {}},
  };
  for (const Case& c : cases) {
    ItemGrenade& grenade = Held(c.className);
    grenade.SetState(c.state);
    // An explosion ruins the grenade, which then offers nothing at all.
    EXPECT_EQ(Offered(grenade, person_.Get()), c.state == GrenadeState::Exploded ? Types{} : c.offered)
        << c.className << " in state " << static_cast<int>(c.state);
    std::vector<int32_t> regardless;
    // With the last argument true the holder is not checked: even a null person gets the same
    // list, which leaves state and type as the only things that decide.
    grenade.CollectGrenadeActions([&](const UIAction& entry) { regardless.push_back(entry.action->Type()); },
                                  nullptr, true);
    EXPECT_EQ(regardless, c.state == GrenadeState::Exploded ? Types{} : c.offered) << c.className;
    // Empties the hands for the next case.
    ASSERT_TRUE(LocationRemoveEntity(grenade.CurrentLocation()));
  }

  // Lying on the ground, or asked by no one, it offers nothing.
  ItemGrenade& lying = Grenade();
  OnGround(lying);
  EXPECT_EQ(Offered(lying, person_.Get()), Types{});
  EXPECT_EQ(Offered(lying, nullptr), Types{});
  // Ruined while pinned: nothing.
  ItemGrenade& ruined = Held();
  // The state is still pinned here, so it is the damage alone that silences the actions.
  ruined.SetDamage(1.0f, true);
  EXPECT_EQ(Offered(ruined, person_.Get()), Types{});
}

TEST_F(ItemGrenadeTest, ThePinActionsSetTheStateWithoutTouchingTheFuseAndMarkTheUpdate) {
  ItemGrenade& grenade = Held();
  Perform(grenade, action_type::kUnpinGrenade);
  EXPECT_EQ(grenade.State(), GrenadeState::Unpinned);
  // The phase is 1 with the pin in and 0 with it out.
  EXPECT_FLOAT_EQ(grenade.PinPhase(), 0.0f);
  Perform(grenade, action_type::kPinGrenade);
  EXPECT_EQ(grenade.State(), GrenadeState::Pinned);
  EXPECT_FLOAT_EQ(grenade.PinPhase(), 1.0f);
  // This action is not offered for a grenade that has its pin, yet performing it sets the state
  // all the same: the rule about who may do what lies in the offer, not in the action.
  Perform(grenade, action_type::kIgniteGrenade);
  EXPECT_EQ(grenade.State(), GrenadeState::Ignited);
  EXPECT_FLOAT_EQ(grenade.FuseTime(), 4.0f) << "performing never burns the fuse";
}

TEST_F(ItemGrenadeTest, AnUnpinnedGrenadeIgnitesOnTheServerOnceItLeavesItsHoldersHands) {
  // Kept in the hands: never.
  ItemGrenade& kept = Held();
  Perform(kept, action_type::kUnpinGrenade);
  // Twenty steps of half a second make 10 s, far more than the 4 s fuse, so a fuse that burned in
  // the hands would show.
  Steps(kept, 20);
  EXPECT_EQ(kept.State(), GrenadeState::Unpinned);
  EXPECT_FLOAT_EQ(kept.FuseTime(), 4.0f);

  // Put into the holder's backpack: at the next step.
  ASSERT_TRUE(InventoryLocationMove(kept.CurrentLocation(), Cargo(*backpack_, kept, 0, 0), false));
  Steps(kept, 1);
  EXPECT_EQ(kept.State(), GrenadeState::Ignited);

  // Into a crate lying in the world, with no person above it: it stays.
  ItemGrenade& crated = Held();
  Perform(crated, action_type::kUnpinGrenade);
  ASSERT_TRUE(InventoryLocationMove(crated.CurrentLocation(), Cargo(*crate_, crated, 0, 0), false));
  Steps(crated, 4);
  EXPECT_EQ(crated.State(), GrenadeState::Unpinned);

  // Dropped: lying in the world it ignites.
  ItemGrenade& dropped = Held();
  Perform(dropped, action_type::kUnpinGrenade);
  // Taken out of the hands before it is placed on the ground, so that it is never in two locations
  // at once.
  ASSERT_TRUE(LocationRemoveEntity(dropped.CurrentLocation()));
  OnGround(dropped);
  Steps(dropped, 1);
  EXPECT_EQ(dropped.State(), GrenadeState::Ignited);

  // A client only burns the fuse it was told of.
  side_.server = false;
  ItemGrenade& remote = Grenade();
  remote.SetState(GrenadeState::Unpinned);
  Steps(remote, 3);
  EXPECT_EQ(remote.State(), GrenadeState::Unpinned);
}

TEST_F(ItemGrenadeTest, TheFuseBurnsOnlyWhileLitAndTheGrenadeExplodesAsItRunsOutThenIsSpent) {
  ItemGrenade& grenade = Grenade();
  OnGround(grenade);
  grenade.SetState(GrenadeState::Ignited);
  Steps(grenade, 7);  // 3.5 s of the 4
  EXPECT_EQ(grenade.State(), GrenadeState::Ignited);
  // Seven steps burn 3.5 s, and the phase is the burnt share, 3.5 / 4 = 0.875.
  EXPECT_NEAR(grenade.FusePhase(), 3.5f / 4.0f, 1e-5f);
  // The step that burns the fuse down to 0 leaves it lit; the next, which
  // would take it below, explodes it.
  Steps(grenade, 1);
  EXPECT_EQ(grenade.State(), GrenadeState::Ignited);
  EXPECT_FALSE(grenade.IsDestroyed());
  Steps(grenade, 1);
  EXPECT_EQ(grenade.State(), GrenadeState::Exploded);
  EXPECT_TRUE(grenade.IsDestroyed()) << "the explosion ruins it";
  EXPECT_FLOAT_EQ(grenade.FusePhase(), 1.0f);
  // Ten seconds after the blast it is spent.
  Steps(grenade, 20);
  EXPECT_EQ(grenade.State(), GrenadeState::Exploded);
  Steps(grenade, 1);
  EXPECT_EQ(grenade.State(), GrenadeState::Spent);

  struct Case {
    const char* className;
    int steps;
    GrenadeState after;
  };
  const Case cases[] = {
      {"Instant", 1, GrenadeState::Exploded},  // a fuse of 0: the first step
      {"Instant", 2, GrenadeState::Spent},     // a time to live of 0: the next
      {"Dud", 50, GrenadeState::Ignited},      // a negative fuse never runs out
  };
  // Each case takes a new grenade, so the step counts start from a full fuse and do not add up
  // across rows.
  for (const Case& c : cases) {
    ItemGrenade& lit = Grenade(c.className);
    OnGround(lit);
    lit.SetState(GrenadeState::Ignited);
    Steps(lit, c.steps);
    EXPECT_EQ(lit.State(), c.after) << c.className << " after " << c.steps;
  }
  ItemGrenade& dud = Grenade("Dud");
  // A negative fuse reads as fully burnt even on a grenade that was never lit, although in the
  // table above it never goes off.
  EXPECT_FLOAT_EQ(dud.FusePhase(), 1.0f);
}

TEST_F(ItemGrenadeTest, AReceivedStateIsTakenThroughTheStateChangeAndOneOutOfRangeIsRefused) {
  side_.server = false;
  ItemGrenade& sender = Grenade();
  sender.SetState(GrenadeState::Exploded);
  const Ref<NetworkMessage> record(NetworkMessageUpdateItemGrenade::Create());
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(sender.TransferMsg(sending), 1);
  // The state travels as its number, and Exploded is 3.
  EXPECT_EQ(static_cast<NetworkMessageUpdateItemGrenade&>(*record).state, 3);
  // Sender and record agree on the state, so the grenade adds nothing to the error of its base
  // class.
  EXPECT_EQ(sender.CalculateKindError(*record, NMCUpdateGeneric), sender.InventoryItem::CalculateKindError(*record, NMCUpdateGeneric));

  ItemGrenade& receiver = Grenade();
  // A differing state adds 10000, enough to outweigh small differences elsewhere and get the
  // update sent early.
  EXPECT_GE(receiver.CalculateKindError(*record, NMCUpdateGeneric), 10000.0f);
  NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  // The received state goes through the same change as a local one, which is why the copy ends up
  // ruined and not merely labelled as exploded.
  ASSERT_LE(receiver.TransferMsg(receiving), 1);
  EXPECT_EQ(receiver.State(), GrenadeState::Exploded);
  EXPECT_TRUE(receiver.IsDestroyed()) << "a client's copy is ruined too";

  // The values just below and just above the range, and one far outside it. The message as a whole
  // is still accepted; only the state is ignored, so the grenade stays pinned and whole.
  for (const int32_t bad : {-1, 5, 1 << 30}) {
    ItemGrenade& kept = Grenade();
    static_cast<NetworkMessageUpdateItemGrenade&>(*record).state = bad;
    NetworkMessageContext refused(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    ASSERT_LE(kept.TransferMsg(refused), 1);
    EXPECT_EQ(kept.State(), GrenadeState::Pinned) << bad;
    EXPECT_FALSE(kept.IsDestroyed()) << bad;
  }

  const Ref<NetworkMessage> other(NetworkMessageUpdateItemGrenade::Create());
  static_cast<NetworkMessageUpdateItemGrenade&>(*other).state = 2;
  static_cast<NetworkMessageUpdateItemGrenade&>(*record).state = 2;
  // Taken with equal states, this is whatever the other fields contribute. Subtracting it below
  // leaves the part that comes from the state alone, 10000.
  const float same = record->CalculateError(*other);
  static_cast<NetworkMessageUpdateItemGrenade&>(*other).state = 3;
  EXPECT_FLOAT_EQ(record->CalculateError(*other) - same, 10000.0f);
}

TEST_F(ItemGrenadeTest, TheBlastStartsTheSmokeOfItsClassWhichFollowsTheGrenadeWithItsColourAndSpeed) {
  RecordingEffects effects;
  InstallEntityEffectsFactory(&effects);
  // Has to be parsed before the smoker goes off, because the effects class is looked up by name at
  // the moment of the blast.
  entities_test::ParseConfig(GlobalConfig(), kSmokeConfig);
  ItemGrenade& plain = Grenade();
  OnGround(plain);
  plain.SetState(GrenadeState::Exploded);
  EXPECT_TRUE(effects.made.empty()) << "a grenade without smoke makes none";

  ItemGrenade& smoker = Grenade("Smoker");
  OnGround(smoker);
  smoker.SetState(GrenadeState::Ignited);
  // This class has a fuse of 0, so a single step is enough to explode it.
  Steps(smoker, 1);
  ASSERT_EQ(smoker.State(), GrenadeState::Exploded);
  ASSERT_EQ(effects.made, std::vector<std::string>{"GrenadeSmoke"});
  EXPECT_EQ(effects.sets, std::vector<int32_t>{7});
  EXPECT_TRUE(smoker.Smokes());
  // Each step after the blast: the four colour values, then the speed of
  // a grenade lying still.
  Steps(smoker, 2);
  ASSERT_GE(effects.steps.size(), 2u);
  EXPECT_EQ(effects.steps.back(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.0f}));
  EXPECT_TRUE(effects.enabled);

  // A client told of the blast smokes as well.
  side_.server = false;
  ItemGrenade& remote = Grenade("Smoker");
  remote.SetState(GrenadeState::Exploded);
  // One from the server's smoker and one from this copy: the change of state itself starts the
  // smoke, with no simulation step needed on the client.
  EXPECT_EQ(effects.made.size(), 2u);
  EXPECT_TRUE(remote.IsDestroyed());
}

}  // namespace
}  // namespace item_grenade_test
