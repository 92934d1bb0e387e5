// Inventory requests of players over the loopback interface, with the
// network server, its own client carrying them out and two headless
// clients: a hammer taken into a person's hands and dropped again reaches
// the other client as the server's commands; requests the server must not
// carry out leave the item where it was, the checked ones counted.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "game/inventory/world_inventory_access.h"
#include "bindings/scripting/entity_ai_inventory_operations.h"
#include "bindings/scripting/inventory_request_executor.h"
#include "bindings/scripting/person_hands.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace inventory_request_loopback_test {

using vorn::test::LoopbackServer;

// The message type by which Commands picks the server's inventory commands out of everything a
// client received.
constexpr int32_t kInventoryCommand = 208;
constexpr int32_t kCreateVehicleAI = 55;

// The crate's cargo is 4 by 4 and a hammer takes 1 by 2, so a hammer fits at cell 0, 0. When the
// crate later turns one away, the lock is the reason and not the size.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back"}; };
  class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 4}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
};)";

class BackSlot final : public InventorySlotTable {
 public:
  // A null name is replaced before the std::string is built, which must not be given null. Any
  // name but "Back" answers -1.
  int32_t FindSlot(const char* name) const override {
    return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1;
  }
};

// Accepts each script without running it, so joining players are not held up by a result from
// scripts that are not there.
class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// An id no object has, as a forged request names it.
class Nameless final : public NetworkObject {
 public:
  explicit Nameless(const NetworkId& id) : id_(id) {}
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  // The id is the one piece of real state here. The other overrides give fixed answers or do
  // nothing, so the object is good for being named in a request and for nothing more.
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return false; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }

 private:
  NetworkId id_;
};

// A request travels from a headless client to the server, whose checks either refuse and count it
// or pass it to the server's own client. The executor there moves the real entities, and the
// installed transfer sends the result to the clients as commands. Tests read the entities
// directly, and the clients and drop counters through the helpers.
class InventoryRequestLoopbackTest : public ::testing::Test {
 protected:
  InventoryRequestLoopbackTest() {
    RegisterEntityMessageFormats();
    InstallEntityWorld(&entityWorld_);
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallEntityAILocationTransfer(&locations_);
    game::InstallInventoryOperations(&inventory_);
    game::InstallPersonOperations(&personHands_);
    entities_test::ParseConfig(config_, kConfig);
    storage_.nextCharacter = NetworkId{};
    // The frames are pumped only if the server could be created, and created_ is true only once it
    // is playing. Fatal assertions cannot be used in a constructor, so each test asserts created_
    // first.
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      // The entity network is built on the manager, so it can be installed only once the loop has
      // been created. The executor likewise needs the server's own client to exist.
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
      loop_.LocalClient().SetRequestExecutor(&executor_);
    }
  }
  ~InventoryRequestLoopbackTest() override {
    // Both this and the constructor's counterpart depend on created_, as there may be no local
    // client to reach after a failed start.
    if (created_) loop_.LocalClient().SetRequestExecutor(nullptr);
    // Items out of their holders first, so that no holder keeps one alive.
    for (const Ref<EntityAI>& entity : entities_) {
      if (entity->HierParent() != nullptr) RemoveOwnedEntity(*entity);
    }
    // Entities go before the types they were made from, and the cached types of the bank last.
    entities_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    // The hooks are removed in the reverse of the order in which they were installed, and only
    // after the entities are gone, so that taking items out of their holders still runs with all
    // of them. They point at members and must not stay installed past this destructor.
    InstallEntityNetwork(nullptr);
    game::InstallPersonOperations(nullptr);
    game::InstallInventoryOperations(nullptr);
    InstallEntityAILocationTransfer(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

  // Called from the initialiser of loop_, so it may use only members declared before it: storage_,
  // scripts_ and access_.
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "inventory-request-loopback";
    // The moves tell the process's network manager, as the running server's do.
    options.processManager = true;
    // The old adjust function is copied into the lambda before the new one is assigned over it. It
    // runs first, so that the inventory access set afterwards is the one that stays.
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      if (base) base(environment);
      environment.game.inventory = &access_;
    };
    return options;
  }

  // Makes a new type at each call, so two hammers have two type objects of the same class. types_
  // keeps them alive until the fixture ends. The class must be one of those in kConfig, as the
  // entry found is used unchecked.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }

  // An entity of the server's own client at a place; `placed` puts it
  // where it is before the clients hear of it.
  template <class Made>
  Made& Make(Ref<Made> made, const Vector3& at, const std::function<void(Made&)>& placed = {}) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    made->SetTransform(transform);
    // Runs after the transform is set and before the object is announced, so the creation sent to
    // the clients already carries the place.
    if (placed) placed(*made);
    EXPECT_TRUE(loop_.LocalClient().Objects().CreateVehicle(made.Get(), 0, "", -1));
    // The reference kept here makes the returned one valid until the fixture ends, and brings the
    // entity into the comparisons made with Places.
    entities_.emplace_back(made.Get());
    return *made;
  }
  Person& MakePerson(const Vector3& at) {
    return Make(Ref<Person>(new Person(nullptr, Type("Survivor"), CreationRecord{})), at);
  }
  // Lays the hammer on the ground as an inventory location as well as by its transform. Without
  // that it would have a position but no ground place of its own, from which a take has to start.
  EntityAI& MakeHammer(const Vector3& at) {
    return Make<EntityAI>(Ref<EntityAI>(new InventoryItem(Type("Hammer"))), at, [&](EntityAI& hammer) {
      Matrix4 transform = kIdentityMatrix4;
      transform.position = at;
      InventoryLocation ground;
      ground.SetGround(&hammer, transform);
      EXPECT_TRUE(LocationAddEntity(ground));
    });
  }
  EntityAI& MakeCrate(const Vector3& at) {
    return Make(Ref<EntityAI>(new EntityAI(nullptr, Type("Crate"), CreationRecord{})), at);
  }

  // A client in the game whose camera stands at `at`.
  HeadlessClient* Play(const std::string& name, const std::string& uid, const Vector3& at) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = LoopbackServer::Id(client);
    // Waits until both sides agree: the server's record has the player in the game and the client
    // says so too. The record can be missing during the first frames.
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    // Null tells the caller that the client did not get into the game in time; the tests assert on
    // it before using the pointer.
    if (!playing) return nullptr;
    loop_.Server().FindPlayerInfo(id)->cameraPosition = at;
    return &client;
  }
  // The person handed to the client, once the client knows it.
  bool Select(HeadlessClient& client, Person& person) {
    // The server assigns the person, then frames run until the client reports it as its own.
    // TakeToHands and DropItem are given just the item, so the client has to know its person
    // before they are called.
    loop_.Server().Requests()->SelectPlayer(LoopbackServer::Id(client), person.GetNetworkId());
    return PumpUntil([&] { return client.OwnPerson() == person.GetNetworkId(); });
  }
  // The server's frames as the World runs them: its own client's
  // end-of-frame sends first.
  bool PumpUntil(const std::function<bool()>& done) {
    // The sends happen inside the condition, so each check first flushes what the server's own
    // client has to tell and then looks at the result.
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }
  // For showing that something does not happen there is no condition to wait for, so a fixed
  // number of frames is run to give a late message or a second count the time to appear.
  void Settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      loop_.Frame();
    }
  }
  bool Holds(HeadlessClient& client, const EntityAI& entity) {
    return PumpUntil([&] { return client.RemoteObject(entity.GetNetworkId()) != nullptr; });
  }
  // The client's own copy of the entity, which its request calls take as their argument. It is
  // null until the creation has arrived, so tests wait with Holds first.
  NetworkObject* Remote(HeadlessClient& client, const EntityAI& entity) {
    RemoteObjects::Entry* const entry = client.RemoteObject(entity.GetNetworkId());
    return entry != nullptr ? entry->object.Get() : nullptr;
  }
  // Counts all inventory commands since the client connected, so tests note the number beforehand
  // and compare the difference.
  size_t Commands(const HeadlessClient& client) const {
    size_t count = 0;
    for (const RecordedMessage& message : client.Received()) count += message.type == kInventoryCommand ? 1 : 0;
    return count;
  }
  // Requests of this client that the server's checks turned down. NotCarriedOut counts those that
  // passed the checks and then failed when the server's own client tried them; a request is
  // expected in one of the two at most.
  uint64_t Refused(const HeadlessClient& client) const {
    return loop_.Dropped(LoopbackServer::Id(client), request_drop::kRefused);
  }
  uint64_t NotCarriedOut(const HeadlessClient& client) const {
    return loop_.Dropped(LoopbackServer::Id(client), request_drop::kNotCarriedOut);
  }

  entities_test::RecordingEntityWorld entityWorld_;
  BackSlot slots_;
  PersonInventory hands_;
  InventoryLocationNetworkTransfer locations_;
  game::EntityAIInventoryOperations inventory_;
  game::PersonHands personHands_;
  game::InventoryRequestExecutor executor_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> entities_;
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  // The lambda uses loop_, which is declared after this member. That works because it is merely
  // stored here and looks at loop_ when it is called.
  WorldInventoryAccess access_{[this](const NetworkId& id) { return loop_.Manager().GetObject(id); }};
  LoopbackServer loop_{Options()};
  // Declared after loop_ and so destroyed before it, since it refers to the loop's manager.
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  bool created_ = false;
};

// Where every test entity is, to tell that a request changed nothing.
std::vector<InventoryLocation> Places(const std::vector<Ref<EntityAI>>& entities) {
  std::vector<InventoryLocation> places;
  for (const Ref<EntityAI>& entity : entities) places.push_back(entity->CurrentLocation());
  return places;
}

// Compares by position in the list, so both lists must come from the same entities in the same
// order, with none made in between.
bool SamePlaces(const std::vector<InventoryLocation>& a, const std::vector<InventoryLocation>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

TEST_F(InventoryRequestLoopbackTest, AHammerTakenIntoTheHandsAndDroppedAgainReachesTheOtherClient) {
  ASSERT_TRUE(created_);
  const Vector3 at(100.0f, 0.0f, 100.0f);
  HeadlessClient* const ann = Play("Ann", "76561190000000201", at);
  HeadlessClient* const bob = Play("Bob", "76561190000000202", at + Vector3(20.0f, 0.0f, 0.0f));
  ASSERT_NE(ann, nullptr);
  ASSERT_NE(bob, nullptr);
  Person& person = MakePerson(at);
  const Vector3 ahead = person.GetVisualState().Orientation().Direction();
  EntityAI& hammer = MakeHammer(at + ahead);
  ASSERT_TRUE(Select(*ann, person));
  ASSERT_TRUE(Holds(*ann, person) && Holds(*ann, hammer) && Holds(*bob, hammer)) << "the creations";
  // The creation already told where the hammer lies.
  const std::optional<HeadlessClient::RemoteInventoryPlace> lying = bob->LastInventoryPlace(hammer.GetNetworkId());
  ASSERT_TRUE(lying.has_value());
  EXPECT_EQ(lying->type, InventoryPlace::kGround);

  const size_t commandsBefore = Commands(*bob);
  // A result of 0 or more says that the request went out, not that it succeeded. The outcome is
  // awaited on the server's own entities.
  ASSERT_GE(ann->TakeToHands(hammer.GetNetworkId()), 0);
  ASSERT_TRUE(PumpUntil([&] { return person.GetEntityInHands() == &hammer; })) << "the server's move";
  EXPECT_EQ(hammer.HierParent(), &person);
  std::optional<HeadlessClient::RemoteInventoryPlace> seen;
  // Waits for the latest place the other client has heard of, as the command arrives some frames
  // after the server's move.
  ASSERT_TRUE(PumpUntil([&] {
    seen = bob->LastInventoryPlace(hammer.GetNetworkId());
    return seen.has_value() && seen->type == InventoryPlace::kHands;
  })) << "the other client never heard of the take";
  EXPECT_EQ(seen->parent, person.GetNetworkId());
  EXPECT_EQ(seen->item, hammer.GetNetworkId());
  // Exactly one more command, so the move is not announced twice. The drop below brings the total
  // to two more.
  EXPECT_EQ(Commands(*bob), commandsBefore + 1);

  ASSERT_GE(ann->DropItem(hammer.GetNetworkId()), 0);
  ASSERT_TRUE(PumpUntil([&] { return hammer.CurrentLocation().type == InventoryPlace::kGround; })) << "the drop";
  EXPECT_EQ(person.GetEntityInHands(), nullptr);
  EXPECT_EQ(hammer.HierParent(), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    seen = bob->LastInventoryPlace(hammer.GetNetworkId());
    return seen.has_value() && seen->type == InventoryPlace::kGround;
  })) << "the other client never heard of the drop";
  // The place told to the client is compared with where the hammer lies on the server, with a
  // small tolerance for the way over the network.
  const Vector3 dropped = hammer.GetVisualState().Position();
  EXPECT_NEAR(seen->pos.x, dropped.x, 1e-3f);
  EXPECT_NEAR(seen->pos.z, dropped.z, 1e-3f);
  // Ahead of the person, a short way off.
  const Vector3 offset = dropped - at;
  // A positive dot product means the drop lies on the side the person faces. With ahead at (0, 0,
  // 1) and an offset of (0, 0, 1) it is 1, and the length checked next is 1 as well. Height is
  // left out of both.
  EXPECT_GT(offset.x * ahead.x + offset.z * ahead.z, 0.0f);
  EXPECT_LT(std::sqrt(offset.x * offset.x + offset.z * offset.z), 2.5f);
  EXPECT_EQ(Commands(*bob), commandsBefore + 2);
}

TEST_F(InventoryRequestLoopbackTest, RequestsTheChecksRefuseChangeNothingAndAreCountedOnce) {
  ASSERT_TRUE(created_);
  const Vector3 at(100.0f, 0.0f, 100.0f);
  HeadlessClient* const ann = Play("Ann", "76561190000000203", at);
  HeadlessClient* const bob = Play("Bob", "76561190000000204", at + Vector3(20.0f, 0.0f, 0.0f));
  ASSERT_NE(ann, nullptr);
  ASSERT_NE(bob, nullptr);
  Person& annsPerson = MakePerson(at);
  Person& bobsPerson = MakePerson(at + Vector3(20.0f, 0.0f, 0.0f));
  // One metre from the first person, so within reach: the cases that use this hammer must be
  // refused for their other argument, be it the taker, the ground place or the parent.
  EntityAI& near = MakeHammer(at + Vector3(0.0f, 0.0f, 1.0f));
  EntityAI& far = MakeHammer(at + Vector3(5.0f, 0.0f, 0.0f));
  EntityAI& bobsHammer = MakeHammer(at + Vector3(20.0f, 0.0f, 1.0f));
  // Done on the server directly and not by a request, so it adds nothing to the counters of either
  // client.
  ASSERT_TRUE(TakeEntityToHands(bobsPerson, bobsHammer));
  ASSERT_TRUE(Select(*ann, annsPerson) && Select(*bob, bobsPerson));
  for (const EntityAI* entity : std::vector<const EntityAI*>{&annsPerson, &bobsPerson, &near, &far, &bobsHammer}) {
    ASSERT_TRUE(Holds(*ann, *entity)) << entity->GetDebugName();
  }
  // Lets the commands of the setup arrive, so that they are not counted in the first case.
  Settle();
  Nameless forged(NetworkId(2, 987654));

  // The request is kept as a function, so it is sent inside the loop, after the state before it
  // has been noted.
  struct Case {
    const char* what;
    std::function<int32_t()> send;
  };
  const Case cases[] = {
      {"an item 5 m away", [&] { return ann->TakeToHands(far.GetNetworkId()); }},
      {"another player's hands", [&] { return ann->TakeToHands(bobsHammer.GetNetworkId()); }},
      {"another player's person as the taker",
       [&] { return ann->Requests().AskForTakeItemToHands(Remote(*ann, bobsPerson), Remote(*ann, near)); }},
      {"a ground place 11 m away",
       [&] {
         InventoryRequestPlace place;
         place.type = InventoryPlace::kGround;
         place.item = Remote(*ann, near);
         place.pos = at + Vector3(11.0f, 0.0f, 0.0f);
         return ann->MoveItemTo(place);
       }},
      {"a forged parent id",
       [&] { return ann->Requests().AskForTakeItemToCargoEx(&forged, Remote(*ann, near), 0, 0); }},
  };
  for (const Case& c : cases) {
    const std::vector<InventoryLocation> before = Places(entities_);
    const uint64_t refused = Refused(*ann);
    const size_t commands = Commands(*bob);
    ASSERT_GE(c.send(), 0) << c.what;
    EXPECT_TRUE(PumpUntil([&] { return Refused(*ann) > refused; })) << c.what << ": never refused";
    // The wait above ends at the first refusal. These further frames would let a second count, a
    // late move or a stray command show before the exact comparisons.
    Settle();
    EXPECT_EQ(Refused(*ann), refused + 1) << c.what;
    EXPECT_TRUE(SamePlaces(Places(entities_), before)) << c.what << ": something moved";
    EXPECT_EQ(Commands(*bob), commands) << c.what;
  }
  EXPECT_EQ(bobsPerson.GetEntityInHands(), &bobsHammer);
  EXPECT_EQ(annsPerson.GetEntityInHands(), nullptr);
}

TEST_F(InventoryRequestLoopbackTest, RequestsThatFindTheItemElsewhereMoveNothingTwice) {
  ASSERT_TRUE(created_);
  const Vector3 at(100.0f, 0.0f, 100.0f);
  HeadlessClient* const ann = Play("Ann", "76561190000000205", at);
  HeadlessClient* const bob = Play("Bob", "76561190000000206", at + Vector3(1.5f, 0.0f, 0.0f));
  ASSERT_NE(ann, nullptr);
  ASSERT_NE(bob, nullptr);
  Person& annsPerson = MakePerson(at);
  Person& bobsPerson = MakePerson(at + Vector3(1.5f, 0.0f, 0.0f));
  // Midway between the two persons, who stand 1.5 m apart: 0.75 m aside and 0.5 m ahead make about
  // 0.9 m to either, so distance does not decide who gets it.
  EntityAI& hammer = MakeHammer(at + Vector3(0.75f, 0.0f, 0.5f));
  EntityAI& other = MakeHammer(at + Vector3(0.0f, 0.0f, 1.0f));
  EntityAI& crate = MakeCrate(at + Vector3(-1.0f, 0.0f, 0.0f));
  crate.LockInventory(EntityAI::kKeyLock);
  ASSERT_TRUE(Select(*ann, annsPerson) && Select(*bob, bobsPerson));
  for (const EntityAI* entity : std::vector<const EntityAI*>{&hammer, &other, &crate}) {
    ASSERT_TRUE(Holds(*ann, *entity) && Holds(*bob, *entity)) << entity->GetDebugName();
  }
  Settle();

  // Both ask for the hammer in one frame: the first request moves it, the
  // second finds it in the first person's hands and is refused.
  const uint64_t refusedBefore = Refused(*ann) + Refused(*bob);
  // The two sums and differences are taken over both clients because the test does not fix which
  // request comes first.
  const size_t commandsBefore = Commands(*bob);
  ASSERT_GE(ann->TakeToHands(hammer.GetNetworkId()), 0);
  ASSERT_GE(bob->TakeToHands(hammer.GetNetworkId()), 0);
  ASSERT_TRUE(PumpUntil([&] { return Refused(*ann) + Refused(*bob) > refusedBefore; }));
  Settle();
  // If the first person does not hold the hammer the second is taken to be the winner, and the
  // expectations that follow check that this is so.
  Person* const winner = annsPerson.GetEntityInHands() == &hammer ? &annsPerson : &bobsPerson;
  Person* const loser = winner == &annsPerson ? &bobsPerson : &annsPerson;
  EXPECT_EQ(winner->GetEntityInHands(), &hammer);
  EXPECT_EQ(loser->GetEntityInHands(), nullptr);
  EXPECT_EQ(hammer.HierParent(), winner);
  EXPECT_EQ(Refused(*ann) + Refused(*bob), refusedBefore + 1);
  EXPECT_TRUE(PumpUntil([&] { return Commands(*bob) == commandsBefore + 1; })) << "the winner's take";
  HeadlessClient& holder = winner == &annsPerson ? *ann : *bob;

  // What the checks let through but the move itself refuses or finds
  // already done: the item stays where it is, once. A take into the hands
  // that hold it goes through both ends again and is announced once more
  // (the move to where the item already is); the others announce nothing
  // and are counted once for their sender as not carried out.
  struct Case {
    const char* what;
    std::function<int32_t()> send;
    size_t announced;
    uint64_t notCarriedOut;
  };
  const Case cases[] = {
      {"the same take again", [&] { return holder.TakeToHands(hammer.GetNetworkId()); }, 1, 0},
      {"a drop of an item the person does not hold", [&] { return holder.DropItem(other.GetNetworkId()); }, 0, 1},
      {"into a locked crate",
       [&] { return holder.Requests().AskForTakeItemToCargoEx(Remote(holder, crate), Remote(holder, other), 0, 0); },
       0, 1},
  };
  // The player who lost the hammer sends nothing in the cases below, so the counter for requests
  // not carried out must stay at 0 for that client.
  HeadlessClient& bystander = &holder == ann ? *bob : *ann;
  for (const Case& c : cases) {
    const std::vector<InventoryLocation> before = Places(entities_);
    const size_t commands = Commands(*bob);
    const uint64_t notCarriedOut = NotCarriedOut(holder);
    const uint64_t refused = Refused(holder);
    ASSERT_GE(c.send(), 0) << c.what;
    // Waits for whichever counter the case is expected to raise; a wait for the other one would
    // run until it gave up. Both are compared exactly after settling.
    if (c.announced > 0) {
      EXPECT_TRUE(PumpUntil([&] { return Commands(*bob) == commands + c.announced; })) << c.what;
    } else {
      EXPECT_TRUE(PumpUntil([&] { return NotCarriedOut(holder) > notCarriedOut; })) << c.what << ": never counted";
    }
    Settle(20);
    EXPECT_TRUE(SamePlaces(Places(entities_), before)) << c.what << ": something moved";
    EXPECT_EQ(Commands(*bob), commands + c.announced) << c.what;
    EXPECT_EQ(NotCarriedOut(holder), notCarriedOut + c.notCarriedOut) << c.what;
    // Unchanged, which tells the failure of the move apart from a refusal by the checks: the
    // latter would have raised this counter instead.
    EXPECT_EQ(Refused(holder), refused) << c.what << ": the checks let it through";
    EXPECT_EQ(NotCarriedOut(bystander), 0u) << c.what << ": counted for the wrong player";
    EXPECT_EQ(winner->GetEntityInHands(), &hammer) << c.what;
    EXPECT_EQ(loser->GetEntityInHands(), nullptr) << c.what;
  }
  EXPECT_EQ(winner->GetEntityInHands(), &hammer);
  // The crate is still empty of the other hammer, so the lock held on the server although the
  // client's request named a cell that was free.
  EXPECT_FALSE(crate.HasEntityInCargo(&other));
}

}  // namespace inventory_request_loopback_test
