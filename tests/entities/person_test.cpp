// The person: its wire forms and the server's limits on a remote owner's
// update, the player identity and voice, the quick bar, the id history,
// statistics, collision damage and the storage record.

#include "entities/person.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <limits>

#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/value_pack.h"
#include "entities/entity_type_classes.h"
#include "entities/person_hands.h"
#include "entities/person_identity.h"
#include "network/messages/network_links.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"

namespace person_test {
namespace {

using entities_test::FakeServer;

class FakePlayers final : public IPersonPlayers {
 public:
  // Player 7 is the one player known here. The line break in the name is there to be cleaned, and
  // any other number stands for a player whose identity cannot be found.
  bool FindIdentity(int32_t player, PersonPlayerIdentity& identity) const override {
    if (player != 7) return false;
    identity.name = "Seven\nEvil";
    identity.face = "Face7";
    identity.speaker = "Male02";
    identity.pitch = 0.9f;
    return true;
  }
  // Notes the flag of each call, so a test sees how often and in which form the subscriptions were
  // sent again.
  void ResendSubscriptions(bool empty) override { resends.push_back(empty); }
  bool HasClient() const override { return client; }
  bool HasServer() const override { return server; }
  int32_t LocalPlayerId() const override { return localPlayer; }
  std::vector<bool> resends;
  bool client = false;
  bool server = false;
  int32_t localPlayer = 0;
};

class PersonTest : public entities_test::EntityTest {
 protected:
  PersonTest() : type_(new EntityAIType(ParamEntryPtr())), person_(new Person(nullptr, type_.Get(), CreationRecord{})) {
    SetPersonPlayers(&players_);
  }
  // Runs before the members are destroyed, so person_ goes with no players and no network
  // installed. It also takes back the network that a test installed from a local variable.
  ~PersonTest() override {
    SetPersonPlayers(nullptr);
    InstallObjectNetwork(nullptr);
  }
  // Applies a record to the person directly. The limits for a remote owner are not part of this
  // path; a test that wants them calls AcceptsRemoteUpdate first.
  void Receive(NetworkMessage& message, int32_t messageClass) {
    NetworkMessageContext context(&message, nullptr, messageClass, NetworkTransferDirection::RecordToObject);
    person_->TransferMsg(context);
  }
  // The opposite direction of Receive: the person fills the record.
  void Send(NetworkMessage& message, int32_t messageClass) {
    NetworkMessageContext context(&message, nullptr, messageClass, NetworkTransferDirection::ObjectToRecord);
    person_->TransferMsg(context);
  }

  FakePlayers players_;
  Ref<EntityAIType> type_;
  Ref<Person> person_;
};

TEST_F(PersonTest, MessageTypesByClass) {
  struct Case {
    int32_t updateClass;
    int32_t type;
  };
  // Class 3 has no message for a person, which is answered with -1.
  for (const Case c : {Case{-1, 58}, Case{0, 59}, Case{1, 83}, Case{2, 46}, Case{4, 47}, Case{3, -1}})
    EXPECT_EQ(person_->GetNMType(c.updateClass), c.type) << c.updateClass;
}

TEST_F(PersonTest, AnUnchangedPlayerDoesNotReapplyTheIdentity) {
  FakeServer client(false);
  InstallObjectNetwork(&client);
  NetworkMessageUpdateVehicleBrain update;
  update.remotePlayer = 7;
  Receive(update, NMCUpdateGeneric);
  EXPECT_EQ(person_->RemotePlayer(), 7);
  EXPECT_EQ(person_->IdentityApplications(), 1);
  // The player's name is cleaned before it is used.
  EXPECT_EQ(person_->GetPersonName(), "Seven?Evil");
  // The same record again. The application count has to stay at 1, because the player did not
  // change.
  Receive(update, NMCUpdateGeneric);
  EXPECT_EQ(person_->IdentityApplications(), 1);
  // The World learns the player's person once.
  EXPECT_EQ(world_.playerPersons, (std::vector<std::pair<int32_t, Entity*>>{{7, person_.Get()}}));
  // Nobody knows player 9, so the identity fails with a log entry. The World is still told about
  // the player, which is why two entries are expected at the end.
  update.remotePlayer = 9;
  Receive(update, NMCUpdateGeneric);
  EXPECT_TRUE(Logged("*** Player identity cannot be applied on person"));
  EXPECT_TRUE(Logged("player 9 not found"));
  // Leaving the person records nothing.
  update.remotePlayer = Person::kNoPlayer;
  Receive(update, NMCUpdateGeneric);
  EXPECT_EQ(world_.playerPersons.size(), 2u);
}

// On a client that does not host, the attached player must be the local one, 7. On a hosting
// client the World's player or any attached player will do. Without a client just the World's
// player counts. IsPlayer and IsRealPlayer do not depend on client or server.
TEST_F(PersonTest, WhoRunsThePersonAsAPlayerCharacter) {
  struct Case {
    const char* what;
    bool client;
    bool server;
    int32_t remotePlayer;
    bool realPlayer;
    bool local;
  };
  const Case cases[] = {
      {"a game client's own player", true, false, 7, false, true},
      {"a game client, another player", true, false, 9, false, false},
      {"a game client, its World's player without a player id", true, false, Person::kNoPlayer, true, false},
      {"a hosting client, its World's player", true, true, Person::kNoPlayer, true, true},
      {"a hosting client, any attached player", true, true, 9, false, true},
      {"a hosting client, an AI person", true, true, Person::kNoPlayer, false, false},
      {"no client, its World's player", false, true, Person::kNoPlayer, true, true},
      {"no client, an attached player", false, true, 9, false, false},
  };
  for (const Case& c : cases) {
    players_.client = c.client;
    players_.server = c.server;
    players_.localPlayer = 7;
    const Ref<Person> person(new Person(nullptr, type_.Get(), CreationRecord{}));
    person->SetRemotePlayer(c.remotePlayer);
    world_.realPlayer = c.realPlayer ? person.Get() : nullptr;
    EXPECT_EQ(person->IsLocalPerson(), c.local) << c.what;
    // Either source is enough: being the World's player or having a player attached.
    EXPECT_EQ(person->IsPlayer(), c.realPlayer || c.remotePlayer != Person::kNoPlayer) << c.what;
    EXPECT_EQ(person->IsRealPlayer(), c.realPlayer) << c.what;
  }
  world_.realPlayer = nullptr;
}

TEST_F(PersonTest, OnTheServerARemoteOwnerCannotSetPlayerOrBrainState) {
  FakeServer server(true);
  InstallObjectNetwork(&server);
  NetworkMessageUpdateVehicleBrain update;
  update.remotePlayer = 7;
  update.lifeState = 1;
  update.captive = 1;
  // Fourteen entries, four more than the bar has slots, so the excess has to be cut.
  for (int i = 0; i < 14; ++i) update.quickBar.Add(NetworkRef{2, 100 + i});
  // The update is accepted but rewritten in place: the fields an owner may not set fall back to no
  // player, alive and not captive. It must run before Receive, which then applies what is left of
  // the record.
  ASSERT_TRUE(person_->AcceptsRemoteUpdate(update, 59, NMCUpdateGeneric));
  EXPECT_EQ(update.remotePlayer, Person::kNoPlayer);
  EXPECT_EQ(update.lifeState, 0);
  EXPECT_EQ(update.captive, 0);
  EXPECT_EQ(update.quickBar.Size(), Person::kQuickBarSlots);
  Receive(update, NMCUpdateGeneric);
  EXPECT_EQ(person_->RemotePlayer(), Person::kNoPlayer);
  EXPECT_EQ(person_->Brain()->lifeState, 0);
  // Entries no entity of the person's resolves to stay empty.
  EXPECT_EQ(person_->GetQuickBarSize(), Person::kQuickBarSlots);
  for (int i = 0; i < Person::kQuickBarSlots; ++i) EXPECT_EQ(person_->GetEntityInQuickBar(i), nullptr);
}

// The resolver is a plain function and cannot carry state, so its answer sits in this global.
// Every reference resolves to it, whatever the id.
NetworkObject* resolvable = nullptr;
NetworkObject* ResolveOne(NetworkComponent*, const NetworkId&) { return resolvable; }

// A quick bar or a lock that owned its entity would close a circle here, and the person would
// never be destroyed.
TEST_F(PersonTest, AQuickBarNamingThePersonItselfDoesNotKeepItAlive) {
  FakeServer client(false);
  InstallObjectNetwork(&client);
  resolvable = person_.Get();
  InstallNetworkObjectResolver(&ResolveOne);
  NetworkMessageUpdateVehicleBrain update;
  update.quickBar.Add(NetworkRef{2, 9});
  update.lockedInHands = NetworkRef{2, 9};
  Receive(update, NMCUpdateGeneric);
  // Taken back before the first assertion that could end the test, so a failure cannot leave the
  // resolver installed for later tests.
  InstallNetworkObjectResolver(nullptr);
  resolvable = nullptr;
  // Proves that the person really is in its own bar. Otherwise the end of the test would show
  // nothing.
  ASSERT_EQ(person_->GetEntityInQuickBar(0), person_.Get());
  // The tracker does not keep the person alive. After the last Ref is given up it has to read
  // null.
  const NetworkTrackerRef watch(person_.Get());
  person_ = nullptr;
  EXPECT_EQ(watch.Get(), nullptr);
}

TEST_F(PersonTest, LifeStateChangesResendTheSubscriptions) {
  FakeServer client(false);
  InstallObjectNetwork(&client);
  NetworkMessageUpdateVehicleBrain update;
  // The new state is judged against the one before: 0 to 3 empties, 3 to 3 is no change, 3 to 2
  // calls nothing, 2 to 0 resends and 0 to 1 empties.
  for (const int32_t state : {3, 3, 2, 0, 1}) {
    update.lifeState = state;
    Receive(update, NMCUpdateGeneric);
  }
  // Unconscious empties, the repeat nothing, asleep nothing, alive resends, dead empties.
  EXPECT_EQ(players_.resends, (std::vector<bool>{true, false, true}));
}

TEST_F(PersonTest, APersonWithoutABrainSendsDeadAndNotCaptive) {
  NetworkMessageUpdateVehicleBrain alive;
  Send(alive, NMCUpdateGeneric);
  EXPECT_EQ(alive.lifeState, 0);
  EXPECT_EQ(alive.captive, 0);
  // Empty slots are sent too, so the record has the full ten entries.
  EXPECT_EQ(alive.quickBar.Size(), Person::kQuickBarSlots);
  // Releasing the links takes the brain away. The person then has to report state 1, since the
  // default 0 would show it as alive to the other side.
  person_->ReleaseLinks();
  NetworkMessageUpdateVehicleBrain released;
  Send(released, NMCUpdateGeneric);
  EXPECT_EQ(released.lifeState, 1);
  EXPECT_EQ(released.captive, 0);
}

TEST_F(PersonTest, CreationCarriesTheIdentityCutAndCleaned) {
  person_->Info()._name = "Ann";
  person_->Info()._pitch = 1.2f;
  NetworkMessageCreateVehicleBrain sent;
  Send(sent, NMCCreate);
  EXPECT_STREQ(sent.fullName.CStr(), "Ann");
  EXPECT_FLOAT_EQ(sent.pitch, 1.2f);
  NetworkMessageCreateVehicleBrain received;
  received.fullName = RString(std::string(1000, 'x').c_str());
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one. Joined, it would be a single character.
  received.face = "a\x01" "b";
  Receive(received, NMCCreate);
  EXPECT_EQ(std::strlen(person_->Info()._name.CStr()), Person::kMaxIdentityText);
  EXPECT_STREQ(person_->Info()._face.CStr(), "a?b");
}

// The search compares names without regard to case and passes over voices with scope 0 or no
// identity types. "Old" has just Hidden, so it moves on to its alternative "Male", skips NoTypes
// and ends at Male01. "Loop" names itself as its alternative, so the search must notice that and
// give an empty voice.
TEST_F(PersonTest, ResolveVoiceFollowsAlternativesPastUnscopedVoices) {
  ParamFile config;
  entities_test::ParseConfig(config,
                             "class CfgVoiceTypes {\n"
                             "  class Old { alternative = \"Male\"; };\n"
                             "  class Male { alternative = \"\"; };\n"
                             "  class Loop { alternative = \"Loop\"; };\n"
                             "};\n"
                             "class CfgVoice {\n"
                             "  class Hidden { scope = 0; voiceType = \"old\"; identityTypes[] = {\"Head\"}; };\n"
                             "  class NoTypes { scope = 2; voiceType = \"Male\"; identityTypes[] = {}; };\n"
                             "  class Male01 { scope = 2; voiceType = \"MALE\"; identityTypes[] = {\"Head\"}; };\n"
                             "};\n");
  struct Case {
    const char* speaker;
    const char* voice;
  };
  for (const Case c : {Case{"Old", "Male01"}, Case{"Male", "Male01"}, Case{"Loop", ""}, Case{"Missing", ""}})
    EXPECT_STREQ(person_->ResolveVoice(config, c.speaker).CStr(), c.voice) << c.speaker;
  EXPECT_TRUE(Logged("Speaker Missing not found in CfgVoiceTypes"));

  ParamFile empty;
  entities_test::ParseConfig(empty,
                             "class CfgVoiceTypes { class Lone { alternative = \"\"; }; };\n"
                             "class CfgVoice { class V { scope = 0; voiceType = \"Lone\"; identityTypes[] = {\"a\"}; }; };\n");
  // The one voice has scope 0 and there is no alternative to go to, so the answer is empty and not
  // the unscoped voice.
  EXPECT_STREQ(person_->ResolveVoice(empty, "Lone").CStr(), "");
}

TEST_F(PersonTest, QuickBarAndIdHistoryLimits) {
  // Sizes outside 0 to 10 are brought to the nearer end and not refused.
  person_->ResizeQuickBar(12);
  EXPECT_EQ(person_->GetQuickBarSize(), 10);
  person_->ResizeQuickBar(-3);
  EXPECT_EQ(person_->GetQuickBarSize(), 0);
  person_->ResizeQuickBar(4);
  const Ref<EntityAI> item(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_FALSE(person_->CanAddEntityToQuickBarEx(item.Get(), 1));  // not the person's
  // Being in the hands makes the item the person's own, which is what the refusal above was
  // missing.
  person_->SetItemInHands(item.Get());
  EXPECT_TRUE(person_->CanAddEntityToQuickBarEx(item.Get(), 1));
  // The bar has four slots at this point, 0 to 3.
  EXPECT_FALSE(person_->CanAddEntityToQuickBarEx(item.Get(), 4));
  person_->SetEntityInQuickBar(1, item.Get());
  EXPECT_FALSE(person_->CanAddEntityToQuickBarEx(item.Get(), 1));
  EXPECT_EQ(person_->FindInQuickBar(item.Get()), 1);
  // Three slots are empty, but null must not be found in them.
  EXPECT_EQ(person_->FindInQuickBar(nullptr), -1);

  EXPECT_EQ(person_->AddIdToHistory(0), -1);
  for (int32_t id = 1; id <= 128; ++id) ASSERT_EQ(person_->AddIdToHistory(id), id - 1);
  // The history holds 128 ids. When it is full the oldest 64 go, so 65 to 128 move to the indexes
  // 0 to 63 and the new id lands at 64. An id of 0 and one already present are both refused with
  // -1.
  EXPECT_EQ(person_->AddIdToHistory(500), 64);
  EXPECT_EQ(person_->IdHistory().front(), 65);
  EXPECT_EQ(person_->AddIdToHistory(500), -1);
}

TEST_F(PersonTest, LockingAndDroppingTheHands) {
  const Ref<EntityAI> item(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  const Ref<EntityAI> other(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  GlobalGameTime = Time(5000);
  EXPECT_TRUE(person_->LockInHands(item.Get()));
  EXPECT_EQ(person_->LockChangeTime(), Time(5000));
  // The clock moves on before the refused calls, so an unchanged lock time proves that a refusal
  // does not touch it.
  GlobalGameTime = Time(6000);
  EXPECT_FALSE(person_->LockInHands(other.Get()));  // one at a time
  EXPECT_FALSE(person_->UnlockInHands(other.Get()));
  EXPECT_EQ(person_->LockChangeTime(), Time(5000));
  EXPECT_TRUE(person_->UnlockInHands(item.Get()));
  EXPECT_EQ(person_->LockedInHands(), nullptr);
  EXPECT_EQ(person_->LockChangeTime(), Time(6000));
  // The clock is global, so it is set back for the tests that follow.
  GlobalGameTime = Time();

  person_->SetItemInHands(item.Get());
  person_->DropHandsLinks();
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  EXPECT_EQ(person_->GetEntityTakenToHands(), nullptr);
}

TEST_F(PersonTest, WhichCharactersAreAlive) {
  EXPECT_TRUE(IsCharacterAlive(*person_));
  // Unconscious is not alive here, although the person is not dead either.
  person_->Brain()->lifeState = 3;
  EXPECT_FALSE(IsCharacterAlive(*person_));
  person_->ReleaseLinks();
  EXPECT_FALSE(IsCharacterAlive(*person_));
  // A scripted entity has no brain to ask and counts as alive, while a plain EntityAI does not.
  const Ref<ScriptedEntity> scripted(new ScriptedEntity(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_TRUE(IsCharacterAlive(*scripted));
  const Ref<EntityAI> plain(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_FALSE(IsCharacterAlive(*plain));
}

// The deadline is the later of the present one and now plus the given seconds. After 3 seconds a
// call with 1 changes nothing and a call with 5 moves it on. A value that is not a number leaves
// it alone.
TEST_F(PersonTest, KeepingActiveExtendsAnEarlierDeadlineAndKeepsALaterOne) {
  const Time now = GlobalGameTime;
  EXPECT_EQ(person_->KeptActiveUntil(), now);
  person_->KeepActive(3.0f);
  EXPECT_EQ(person_->KeptActiveUntil(), now.AddSeconds(3.0f));
  person_->KeepActive(1.0f);
  EXPECT_EQ(person_->KeptActiveUntil(), now.AddSeconds(3.0f));
  person_->KeepActive(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(person_->KeptActiveUntil(), now.AddSeconds(3.0f));
  person_->KeepActive(5.0f);
  EXPECT_EQ(person_->KeptActiveUntil(), now.AddSeconds(5.0f));
}

// The weight is the share of the gunner's view, type 1. Entering it takes the blend as it is,
// leaving it takes 1 minus the blend, so 0.3 gives 0.7. The threshold is 0.4 when either type is
// 0, otherwise 0.15. The rows that leave the view show no optics although their weight is above
// the threshold.
TEST(PersonValues, GunnerViewBlend) {
  struct Case {
    CameraSwitch camera;
    bool valid;
    float weight;
    float threshold;
    bool optics;
  };
  const Case cases[] = {
      {{1, 1, 0.3f}, true, 1.0f, 0.15f, true},   {{1, 2, 0.3f}, true, 0.7f, 0.15f, false},
      {{0, 1, 0.7f}, true, 0.7f, 0.4f, true},    {{1, 0, 0.5f}, true, 0.5f, 0.4f, false},
      {{2, 1, 0.9f}, true, 0.9f, 0.15f, true},   {{1, 1, 1.0f}, false, 0.0f, 0.15f, false},
      // Neither type is the gunner's: a steady inside view shows no optics.
      {{0, 0, 1.0f}, true, 0.0f, 0.4f, false},   {{2, 3, 1.0f}, true, 0.0f, 0.15f, false},
  };
  for (const Case& c : cases) {
    float weight = -1, threshold = -1;
    EXPECT_EQ(GunnerViewBlend(c.camera, c.valid, &weight, &threshold), c.optics) << c.camera.oldType << c.camera.newType;
    EXPECT_FLOAT_EQ(weight, c.weight);
    EXPECT_FLOAT_EQ(threshold, c.threshold);
  }
  // Either result may be left out by passing null.
  EXPECT_TRUE(GunnerViewBlend({1, 1, 0}, true, nullptr, nullptr));
}

// A character whose current visual state cannot show the gunner view.
class NoOpticsPerson final : public Person {
 public:
  explicit NoOpticsPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  bool GunnerViewStateValid() const override { return false; }
};

TEST_F(PersonTest, TheGunnerViewBlendFollowsTheWorldsCamera) {
  float weight = -1, threshold = -1;
  // No World behind the entities: the inside view, no optics.
  InstallEntityWorld(nullptr);
  EXPECT_FALSE(person_->GetGunnerViewBlend(&weight, &threshold));
  EXPECT_FLOAT_EQ(weight, 0.0f);
  EXPECT_FLOAT_EQ(threshold, 0.4f);
  // Put back after the part without a World, because the rest of the test sets the camera through
  // world_.
  InstallEntityWorld(&world_);
  world_.cameraSwitch = CameraSwitch{2, 1, 0.9f};
  EXPECT_TRUE(person_->GetGunnerViewBlend(&weight, &threshold));
  EXPECT_FLOAT_EQ(weight, 0.9f);
  EXPECT_FLOAT_EQ(threshold, 0.15f);
  // The view is being left, so a blend of 0.9 leaves a weight of 0.1.
  world_.cameraSwitch = CameraSwitch{1, 2, 0.9f};
  EXPECT_FALSE(person_->GetGunnerViewBlend(&weight, nullptr));
  EXPECT_FLOAT_EQ(weight, 0.1f);
  world_.cameraSwitch = CameraSwitch{1, 1, 1.0f};
  // With this camera an ordinary person would have the full weight of 1. The refused state alone
  // brings it down to 0.
  const Ref<NoOpticsPerson> refusing(new NoOpticsPerson(type_.Get()));
  EXPECT_FALSE(refusing->GetGunnerViewBlend(&weight, nullptr));
  EXPECT_FLOAT_EQ(weight, 0.0f);
}

// An inventory layer that knows the quick-bar capacity.
class CapacityInventory final : public PersonHandsInventory {
 public:
  // An empty optional means that the capacity is not known, which is different from a capacity of
  // 0.
  std::optional<int32_t> QuickBarCapacity(const Person&) const override { return capacity; }
  std::optional<int32_t> capacity;
};

TEST_F(PersonTest, TheQuickBarSizeIsKeptUntilACapacityIsKnown) {
  CapacityInventory inventory;
  InstallPersonHandsInventory(&inventory);
  const Ref<EntityAI> item(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  // The last of the ten slots is the first to be lost if the bar shrinks, so it shows any wrong
  // resize.
  person_->SetEntityInQuickBar(9, item.Get());
  // Unknown: the ten slots and what a player placed stay.
  person_->UpdateQuickBarSize();
  person_->MarkNetworkDirty(NMCUpdateGeneric);
  EXPECT_EQ(person_->GetQuickBarSize(), 10);
  EXPECT_EQ(person_->GetEntityInQuickBar(9), item.Get());
  struct Case {
    int32_t capacity;
    int32_t size;
  };
  // The capacity is cut to the range 0 to 10: 14 gives ten slots and -2 gives none. The last row
  // shows that a bar which was emptied grows again.
  for (const Case c : {Case{4, 4}, Case{14, 10}, Case{-2, 0}, Case{6, 6}}) {
    inventory.capacity = c.capacity;
    person_->MarkNetworkDirty(NMCUpdateGeneric);  // a dirty mark refreshes it
    EXPECT_EQ(person_->GetQuickBarSize(), c.size) << c.capacity;
  }
  // The inventory is local to this test, so it may not stay installed after it.
  InstallPersonHandsInventory(nullptr);
}

// Time is shown as hours and minutes with the seconds cut off: 7260 seconds are 121 minutes, or
// 02:01, and 59 seconds are still 00:00. Damage below the smallest amount becomes 0, and a
// coefficient of 0 removes it entirely.
TEST(PersonValues, StatisticTimeAndCollisionDamage) {
  EXPECT_EQ(StatisticAsTime(7260), "02:01");
  EXPECT_EQ(StatisticAsTime(59), "00:00");
  struct Case {
    float impact;
    float coefficient;
    float damage;
  };
  const Case cases[] = {
      {4, 1, 0.008f * 3},  // d = 0.008
      {5, 1, 0.01f * 3},   // d = 0.01
      {100, 1, 5},         // capped
      {0.1f, 1, 0},        // e = 0.0006, below 0.001
      {4, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Person::CollisionDamageAmount(c.impact, c.coefficient), c.damage, 1e-6) << c.impact;
}

TEST_F(PersonTest, StorageRecordComesBackAndBadLengthsAreRefused) {
  Matrix4 transform = kIdentityMatrix4;
  transform.orientation.SetDirectionAndUp(Vector3(1, 0, 0), Vector3(0, 1, 0));
  transform.position = Vector3(100, 5, 200);
  person_->Move(transform);
  person_->Statistics().Add("dist", 12.5f);
  ValuePackWriter out;
  // Header first, then body. Loading has to take them in the same order, since the header is read
  // on its own and handed to LoadStorage.
  person_->WriteStorageHeader(out, 3);
  person_->WriteStorage(out);
  ASSERT_FALSE(out.Failed());
  const std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());

  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(bytes.data(), bytes.size());
  CharacterRecordHeader header;
  ASSERT_TRUE(Person::ReadStorageHeader(in, header));
  ASSERT_TRUE(loaded->LoadStorage(in, &header));
  // The tolerances leave room for rounding in the stored place and direction.
  EXPECT_NEAR(loaded->GetVisualState().Transform().position.x, 100, 0.05);
  EXPECT_NEAR(loaded->GetVisualState().Transform().orientation.Direction().x, 1, 0.01);
  ASSERT_NE(loaded->Statistics().Get("dist"), nullptr);
  EXPECT_FLOAT_EQ(loaded->Statistics().Get("dist")->total, 12.5f);
  EXPECT_EQ(loaded->StoredChildCount(), 0);

  // The body alone, with an entity block of 4 bytes and one child.
  ValuePackWriter body;
  CharacterStatistics none;
  // These statistics are empty. Loading them does not remove "dist", which the end of the test
  // still finds.
  none.Write(body);
  // No item layer is installed in this fixture, so the four bytes are passed over by their length.
  // Read as a length themselves they would run far past the end.
  body.WriteRawInt32(4);
  body.WriteRawInt32(0x7fffffff);  // what the entity layer would make of it
  body.WriteRawInt32(1);
  // A child with length 0 has no bytes but still counts as one.
  body.WriteRawInt32(0);
  const std::vector<uint8_t> good(body.Data(), body.Data() + body.Size());
  ValuePackReader skip(good.data(), good.size());
  ASSERT_TRUE(loaded->LoadStorage(skip, nullptr));
  EXPECT_EQ(loaded->StoredChildCount(), 1);

  struct Case {
    const char* what;
    int32_t length;
    int32_t children;
  };
  for (const Case c : {Case{"length past the end", 1000, 0}, Case{"negative length", -8, 0},
                       Case{"children past the end", 0, 1000}, Case{"a child record past the end", 0, 1}}) {
    ValuePackWriter bad;
    none.Write(bad);
    bad.WriteRawInt32(c.length);
    bad.WriteRawInt32(c.children);
    // Written in the last row alone. The row with 1000 children fails for want of any child data,
    // this one because a child claims 64 bytes.
    if (c.children == 1) bad.WriteRawInt32(64);  // a child's length, with 0 bytes behind it
    const std::vector<uint8_t> data(bad.Data(), bad.Data() + bad.Size());
    ValuePackReader reader(data.data(), data.size());
    EXPECT_FALSE(loaded->LoadStorage(reader, nullptr)) << c.what;
  }
  // A header without a valid place is refused before anything moves.
  CharacterRecordHeader lost = header;
  lost.position.x = std::nanf("");
  // The body is one that loaded before, so the refusal can come from the header alone.
  ValuePackReader again(good.data(), good.size());
  EXPECT_FALSE(loaded->LoadStorage(again, &lost));
  EXPECT_NEAR(loaded->GetVisualState().Transform().position.x, 100, 0.05);
  // Four bad bodies and one bad header, each logged once.
  EXPECT_EQ(LoggedCount("storage record refused"), 5);
  // A refused record leaves the statistics as they were.
  EXPECT_NE(loaded->Statistics().Get("dist"), nullptr);
}

// --- saved game ---

// A person whose face and glasses are recorded as the unit part applies them.
class FacedPerson final : public Person {
 public:
  using Person::Person;
  void SetFace(const RString& face, const RString& name) override {
    faces.push_back(std::string(face.CStr()) + "/" + name.CStr());
  }
  void SetGlasses(const RString& glasses) override { glasses_.push_back(glasses.CStr()); }
  std::vector<std::string> faces;
  std::vector<std::string> glasses_;
};

// The identity the task layer gives a person.
class CountingIdentity final : public SerializeClass {
 public:
  LSError Serialize(ParamArchive& archive) override { return archive.SerializeInt("tasks", tasks, 1); }
  int32_t tasks = 0;
};

TEST_F(PersonTest, TheBrainAndTheItemInHandsComeBackFromANewSave) {
  const Ref<EntityAI> hammer(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  // The held item is saved as a reference to an existing object, so it needs an id by which it can
  // be found again.
  hammer->SetId(77);
  person_->SetItemInHands(hammer.Get());
  person_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  person_->Brain()->captive = 1;
  person_->Brain()->skill = 0.4f;
  person_->Brain()->speaker = "Male03";
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // The version decides the form. From this one on the brain is a class of its own, and neither
  // the unit part nor a loose skill is written beside it.
  EXPECT_TRUE(root.FindEntry("Brain"));
  EXPECT_FALSE(root.FindEntry("Info"));
  EXPECT_FALSE(root.FindEntry("skill"));

  entities_test::OneObjectWorld objects;
  objects.known = hammer.Get();
  // The world has to be in place while loading, because that is when the reference to the held
  // item is resolved. It is taken back before the assertion, so a failure leaves no pointer to a
  // local object.
  InstallObjectWorld(&objects);
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  const LSError error = entities_test::LoadBack(root, *loaded);
  InstallObjectWorld(nullptr);
  ASSERT_EQ(error, LSOK);
  ASSERT_NE(loaded->Brain(), nullptr);
  EXPECT_EQ(loaded->Brain()->lifeState, static_cast<int32_t>(LifeState::Unconscious));
  EXPECT_EQ(loaded->Brain()->captive, 1);
  EXPECT_FLOAT_EQ(loaded->Brain()->skill, 0.4f);
  EXPECT_EQ(loaded->Brain()->speaker, RString("Male03"));
  // The very same entity, not a copy made from the save.
  EXPECT_EQ(loaded->GetEntityInHands(), hammer.Get());
  loaded->DropHandsLinks();
  person_->DropHandsLinks();

  // Saved after its links were released, a person loads without a brain.
  person_->ReleaseLinks();
  ParamArchiveSave released(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(released), LSOK);
  const Ref<Person> empty(new Person(nullptr, type_.Get(), CreationRecord{}));
  ASSERT_EQ(entities_test::LoadBack(entities_test::SavedRoot(released), *empty), LSOK);
  EXPECT_EQ(empty->Brain(), nullptr);
  EXPECT_FALSE(empty->IsAliveCharacter());
}

TEST_F(PersonTest, AnOlderSaveCarriesTheUnitPartAndAppliesIt) {
  person_->Info()._name = "Adam";
  person_->Info()._face = "Face12";
  person_->Info()._glasses = "Shades";
  person_->Info()._speaker = "Male01";
  person_->Info()._pitch = 1.1f;
  person_->Brain()->skill = 0.25f;
  // Version 1 is below the brain's version, so the unit part and the skill are written instead.
  ParamArchiveSave archive(1);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  EXPECT_FALSE(root.FindEntry("Brain"));
  ASSERT_TRUE(root.FindEntry("Info"));

  const Ref<FacedPerson> loaded(new FacedPerson(nullptr, type_.Get(), CreationRecord{}));
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->Info()._name, RString("Adam"));
  EXPECT_FLOAT_EQ(loaded->Brain()->skill, 0.25f);
  // Speaker and pitch were set in the unit part. Loading has to carry them over to the brain, or
  // the person would lose its voice.
  EXPECT_EQ(loaded->Brain()->speaker, RString("Male01"));
  EXPECT_FLOAT_EQ(loaded->Brain()->pitch, 1.1f);
  // Applied once, on the first pass.
  EXPECT_EQ(loaded->faces, std::vector<std::string>{"Face12/Adam"});
  EXPECT_EQ(loaded->glasses_, std::vector<std::string>{"Shades"});

  // Without "skill" the brain gets 1, and an empty face is not applied.
  root.DeleteMember("skill");
  root.FindEntry("Info")->GetClassInterface()->DeleteMember("face");
  const Ref<FacedPerson> plain(new FacedPerson(nullptr, type_.Get(), CreationRecord{}));
  // Set away from 1, so the 1 below must come from loading and not from what the brain already
  // had.
  plain->Brain()->skill = 0.5f;
  ASSERT_EQ(entities_test::LoadBack(root, *plain), LSOK);
  EXPECT_FLOAT_EQ(plain->Brain()->skill, 1.0f);
  EXPECT_TRUE(plain->faces.empty());
}

TEST_F(PersonTest, TheIdentityIsSavedAndASaveWithoutItStillLoads) {
  auto identity = std::make_unique<CountingIdentity>();
  identity->tasks = 5;
  person_->SetIdentity(std::move(identity));
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("Identity"));

  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  // The identity has to exist before loading, as the save fills an object and here no factory
  // makes one.
  loaded->SetIdentity(std::make_unique<CountingIdentity>());
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(dynamic_cast<CountingIdentity*>(loaded->GetIdentity())->tasks, 5);

  root.DeleteMember("Identity");
  const Ref<Person> older(new Person(nullptr, type_.Get(), CreationRecord{}));
  older->SetIdentity(std::make_unique<CountingIdentity>());
  EXPECT_EQ(entities_test::LoadBack(root, *older), LSOK);
  // A save without the entry is no error and leaves the identity as it was made, with 0 tasks.
  EXPECT_EQ(dynamic_cast<CountingIdentity*>(older->GetIdentity())->tasks, 0);
}

TEST_F(PersonTest, EveryNewPersonCarriesTheInstalledFactorysIdentityAndASaveFillsIt) {
  EXPECT_EQ(person_->GetIdentity(), nullptr) << "no factory, no identity";
  // The former factory is kept and put back at the end, because the installed one is shared by
  // every person made afterwards. person_ was made before this line and stays without an identity.
  const PersonIdentityFactory before =
      InstallPersonIdentityFactory([]() -> std::unique_ptr<SerializeClass> { return std::make_unique<CountingIdentity>(); });
  const Ref<Person> saved(new Person(nullptr, type_.Get(), CreationRecord{}));
  auto* const identity = dynamic_cast<CountingIdentity*>(saved->GetIdentity());
  ASSERT_NE(identity, nullptr);
  identity->tasks = 7;
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);

  // A person a saved game makes again gets its identity back.
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  ASSERT_NE(dynamic_cast<CountingIdentity*>(loaded->GetIdentity()), nullptr);
  EXPECT_EQ(dynamic_cast<CountingIdentity*>(loaded->GetIdentity())->tasks, 7);
  // Sharing one object would also give the right count of 7, so the addresses are compared as
  // well.
  EXPECT_NE(loaded->GetIdentity(), identity) << "each person has its own";
  InstallPersonIdentityFactory(before);
}

TEST_F(PersonTest, APersonSavedInTheHandsIsDropped) {
  // Held, it would step itself without end and keep itself alive.
  person_->SetId(90);
  person_->SetItemInHands(person_.Get());
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  // Cleared before loading, so that empty hands at the end are the work of loading; the world
  // below would resolve the saved reference to the person itself.
  person_->DropHandsLinks();
  entities_test::OneObjectWorld objects;
  objects.known = person_.Get();
  InstallObjectWorld(&objects);
  const LSError error = entities_test::LoadBack(entities_test::SavedRoot(archive), *person_);
  InstallObjectWorld(nullptr);
  // The item is dropped with a log entry and the rest of the save still counts as loaded.
  EXPECT_EQ(error, LSOK);
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  EXPECT_TRUE(Logged("a person saved in its hands is dropped"));
}

// --- precise get-out ---

class SeatsTransport final : public IGetOutTransport {
 public:
  const Object* Driver() const override { return driver; }
  int32_t CargoSeatCount() const override { return static_cast<int32_t>(cargo.size()); }
  const Object* CargoSeat(int32_t index) const override { return cargo[static_cast<size_t>(index)]; }
  // Just the gunner has a turret, and null for everyone else sends the search on to other seats.
  const TurretGetOutKeys* TurretOf(const Object& person) const override {
    return &person == gunner ? &turret : nullptr;
  }
  const TransportGetOutKeys& TypeKeys() const override { return keys; }

  const Object* driver = nullptr;
  const Object* gunner = nullptr;
  std::vector<const Object*> cargo;
  TurretGetOutKeys turret;
  TransportGetOutKeys keys;
};

// Each seat has its own precise flag and action, and an action is given when that seat's flag is
// set. The rows that expect nothing set the flags of other seats, so an answer taken from the
// wrong seat would show.
TEST_F(PersonTest, PreciseGetOutActionBySeat) {
  enum class Seat { None, Driver, Gunner, Cargo };
  struct Case {
    const char* name;
    Seat seat;
    int32_t cargoIndex;
    int32_t driverPrecise;
    int32_t turretPrecise;
    std::vector<int32_t> cargoPrecise;
    std::vector<const char*> cargoActions;
    const char* expected;
  };
  const Case cases[] = {
      {"driver", Seat::Driver, 0, 1, 0, {}, {}, "GetOutDriver"},
      {"driver without precise", Seat::Driver, 0, 0, 1, {1}, {"GetOutCargo0"}, ""},
      {"gunner", Seat::Gunner, 0, 0, 1, {}, {}, "GetOutGunner"},
      {"gunner without precise", Seat::Gunner, 0, 1, 0, {1}, {"GetOutCargo0"}, ""},
      {"cargo seat", Seat::Cargo, 1, 0, 0, {0, 1}, {"GetOutCargo0", "GetOutCargo1"}, "GetOutCargo1"},
      {"cargo seat without precise", Seat::Cargo, 0, 1, 1, {0, 1}, {"GetOutCargo0", "GetOutCargo1"}, ""},
      {"seat past both lists reads the last", Seat::Cargo, 3, 0, 0, {0, 1}, {"GetOutCargo0", "GetOutCargoLast"},
       "GetOutCargoLast"},
      {"empty precise list counts as 0", Seat::Cargo, 0, 1, 1, {}, {"GetOutCargo0"}, ""},
      {"empty action list gives none", Seat::Cargo, 0, 0, 0, {1}, {}, ""},
      {"not seated", Seat::None, 0, 1, 1, {1}, {"GetOutCargo0"}, ""},
  };
  const Ref<Person> other(new Person(nullptr, type_.Get(), CreationRecord{}));
  for (const Case& c : cases) {
    SeatsTransport transport;
    transport.keys.getOutAction = "GetOutDriver";
    transport.keys.preciseGetInOut = c.driverPrecise;
    transport.turret.gunnerGetOutAction = "GetOutGunner";
    transport.turret.preciseGetInOut = c.turretPrecise;
    for (const int32_t precise : c.cargoPrecise) transport.keys.cargoPreciseGetInOut.Add(precise);
    for (const char* action : c.cargoActions) transport.keys.cargoGetOutAction.Add(RString(action));
    // Someone else fills the other seats, so a seat is matched by its person.
    transport.driver = c.seat == Seat::Driver ? person_.Get() : other.Get();
    transport.gunner = c.seat == Seat::Gunner ? person_.Get() : other.Get();
    // At least two seats, and enough to reach the tested index: index 3 gives four seats, index 0
    // gives two.
    transport.cargo.assign(static_cast<size_t>(std::max(c.cargoIndex + 1, 2)), other.Get());
    if (c.seat == Seat::Cargo) transport.cargo[static_cast<size_t>(c.cargoIndex)] = person_.Get();
    EXPECT_EQ(person_->GetPreciseGetOutAction(transport), RString(c.expected)) << c.name;
  }
}

TEST_F(PersonTest, ScriptStatisticsUpdateAndReadOnlyWhatThePersonHas) {
  person_->Statistics().Add("dist", 0.0f);
  person_->Statistics().Add("kills", 2.0f);
  person_->StatUpdate("kills", 3.0f);
  person_->StatUpdate("absent", 3.0f);
  EXPECT_EQ(person_->Statistics().Get("absent"), nullptr);
  // A text set beforehand shows whether a failed read touches it. The known counter replaces it
  // with 2 + 3 = 5, and the absent one leaves that 5 in place.
  std::string text = "kept";
  EXPECT_TRUE(person_->StatGetCounter("kills", text));
  EXPECT_EQ(text, "5");
  EXPECT_FALSE(person_->StatGetCounter("absent", text));
  EXPECT_EQ(text, "5");

  // Only the horizontal distance counts, from the last position on.
  person_->StatUpdateByGivenPos("dist", Vector3(3.0f, 100.0f, 4.0f));
  person_->StatUpdateByGivenPos("dist", Vector3(6.0f, -50.0f, 8.0f));
  EXPECT_FLOAT_EQ(person_->Statistics().Get("dist")->total, 10.0f);
  person_->StatUpdateByPosition("dist");  // the person stands at the origin
  EXPECT_FLOAT_EQ(person_->Statistics().Get("dist")->total, 20.0f);

  person_->Statistics().Add("played", 7260.0f);
  EXPECT_TRUE(person_->StatGetAsTime("played", text));
  EXPECT_EQ(text, "02:01");
}

TEST(PersonValues, StatisticTextsOfTotalsNoWholeNumberHolds) {
  // Totals come back from the storage back end: no value may overflow the
  // conversion to a whole number.
  EXPECT_EQ(StatisticAsTime(std::nanf("")), "00:00");
  // The minutes are held at the lowest whole number, so both totals give the same text.
  EXPECT_EQ(StatisticAsTime(-1e30f), StatisticAsTime(-2147483648.0f * 60.0f));
  // The minutes are held at 2147483647. Divided by 60 that is 35791394 hours with 7 minutes left
  // over.
  EXPECT_EQ(StatisticAsTime(1e30f), "35791394:07");
}

TEST_F(PersonTest, StoredItemsTheNextSaveWritesBackUnchanged) {
  // A record the inventory layer wrote: the person's own block, the item in
  // the hands and an item the economy could not name (its length alone).
  ValuePackWriter body;
  CharacterStatistics stats;
  stats.Add("dist", 3.0f);
  stats.Write(body);
  const uint8_t ownBlock[] = {0xC3, 0, 0, 0, 0, 0x80};
  // No layer is installed to read these bytes, so block and items are kept by their lengths and
  // written back as they are.
  body.WriteRawInt32(sizeof ownBlock);
  body.WriteRawBytes(ownBlock, sizeof ownBlock);
  body.WriteRawInt32(2);
  const uint8_t hands[] = {'A', 'p', 'p', 'l', 'e', 'H', 'N', 'D'};
  body.WriteRawInt32(sizeof hands);
  body.WriteRawBytes(hands, sizeof hands);
  // A negative length would be refused for the person's own block, but for a child -1 is valid: it
  // has no bytes behind it and is still counted and kept.
  body.WriteRawInt32(-1);
  const std::vector<uint8_t> stored(body.Data(), body.Data() + body.Size());

  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(stored.data(), stored.size());
  ASSERT_TRUE(loaded->LoadStorage(in, nullptr));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(loaded->StoredChildCount(), 2);
  const auto saved = [&] {
    ValuePackWriter out;
    loaded->WriteStorage(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  };
  EXPECT_EQ(saved(), stored);

  // A refused record keeps what the last good one brought.
  const std::vector<uint8_t> cut(stored.begin(), stored.end() - 6);
  ValuePackReader short_(cut.data(), cut.size());
  EXPECT_FALSE(loaded->LoadStorage(short_, nullptr));
  // Had the refused load already replaced the block or the children, the save would differ here.
  EXPECT_EQ(saved(), stored);
}

// Takes an impact at its full speed.
class PlainImpactPerson final : public Person {
 public:
  // Sets the destruction type of each row, so one row can have none.
  PlainImpactPerson(EntityAIType* type, DestructType destruction) : Person(nullptr, type, CreationRecord{}) {
    SetDestructType(destruction);
  }
  // With a factor of 1 the speed given to CollisionDamage is the speed that counts, which keeps
  // the expected numbers simple.
  float CollisionImpactFactor() const override { return 1.0f; }
};

TEST_F(PersonTest, AnImpactDamagesThePersonOnTheServerOnly) {
  entities_test::OneObjectWorld objects;
  InstallObjectWorld(&objects);
  struct Case {
    const char* name;
    bool server;
    float speed;
    float damage;  // the impact's damage spread over the radius of 1 from the origin: x 0.99
    DestructType destruction = DestructType::Man;
  };
  // A speed of 5 gives 0.01 x 3 = 0.03, and the spread over the radius leaves 0.0297.
  const Case cases[] = {
      {"c = 5 on the server", true, 5.0f, 0.03f * 0.99f},
      {"c = 4", true, 4.0f, 0.024f * 0.99f},
      {"too soft to count", true, 0.1f, 0.0f},
      {"not a number", true, std::nanf(""), 0.0f},
      {"on a client", false, 5.0f, 0.0f},
      {"damage not allowed", true, -5.0f, 0.0f},
      // An impact takes the path of every hit: no destruction type, no damage.
      {"no destruction type", true, 5.0f, 0.0f, DestructType::NoDestruct},
  };
  for (const Case& c : cases) {
    // Each row has its own network, which is uninstalled at the end of the row before it is
    // destroyed.
    FakeServer network(c.server);
    InstallObjectNetwork(&network);
    // A new person per row, so the damage of one impact does not add to the next.
    const Ref<Person> person(new PlainImpactPerson(type_.Get(), c.destruction));
    objects.known = person.Get();
    // A negative speed marks the row in which damage is not allowed; the impact itself uses the
    // absolute value. The row that is not a number fails this comparison and keeps its damage
    // allowed.
    if (c.speed < 0) person->SetAllowDamage(false);
    person->CollisionDamage(nullptr, std::fabs(c.speed));
    EXPECT_NEAR(person->GetDamage(), c.damage, 1e-5f) << c.name;
    InstallObjectNetwork(nullptr);
  }
  InstallObjectWorld(nullptr);
}

}  // namespace
}  // namespace person_test
