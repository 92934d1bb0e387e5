// Transfers of references, buffers and nested records between objects and
// message records, in both directions.

#include "network/messages/network_transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/messages/player_identity.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

// A minimal network object with an id and a kind, which are all the reference transfers need
// besides its debug name. TransferMsg does nothing and GetNMType answers -1, so the object's own
// content plays no part in these tests.
class KindObject final : public NetworkObject {
 public:
  KindObject(NetworkId networkId, NetworkObjectKind ownKind) : id(networkId), kind(ownKind) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  const char* GetDebugName() const override { return "crate"; }
  // An entity is also an object and a network object.
  bool IsKindOf(NetworkObjectKind asked) const override {
    // A weapon answers to Weapon and NetworkObject but not to Object, while an entity answers to
    // all but Weapon among the kinds asked here. The "entity as weapon" case gets its null from
    // this answer.
    return asked == kind || asked == NetworkObjectKind::NetworkObject ||
           (kind == NetworkObjectKind::Entity && asked == NetworkObjectKind::Object);
  }

  NetworkId id;
  NetworkObjectKind kind;
};

// Points at the map of the running fixture and does not own it. It sits at namespace scope because
// the resolver is a plain function that cannot reach fixture members.
std::map<int64_t, NetworkObject*>* known = nullptr;

// The map is keyed by the id half alone, so the creator is tested first: without that, an id such
// as {5, 10} would find the entity {2, 10}.
NetworkObject* FindKnown(NetworkComponent*, const NetworkId& id) {
  if (known == nullptr || id.creator != 2) return nullptr;
  const auto found = known->find(id.id);
  return found != known->end() ? found->second : nullptr;
}

// The transfers of references and buffers take their item as an argument, so these contexts can go
// without a record.
NetworkMessageContext Sending(NetworkMessage* record = nullptr) {
  return NetworkMessageContext(record, nullptr, 0, NetworkTransferDirection::ObjectToRecord);
}
NetworkMessageContext Receiving(NetworkMessage* record = nullptr) {
  return NetworkMessageContext(record, nullptr, 0, NetworkTransferDirection::RecordToObject);
}

// Each test runs with one entity {2, 10} and one weapon {2, 11} that the installed resolver can
// find. The Ref members keep both alive while the map holds bare pointers to them.
class NetworkTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNetworkFormats();
    entity = Ref<NetworkObject>(new KindObject({2, 10}, NetworkObjectKind::Entity));
    weapon = Ref<NetworkObject>(new KindObject({2, 11}, NetworkObjectKind::Weapon));
    objects = {{10, entity.Get()}, {11, weapon.Get()}};
    known = &objects;
    InstallNetworkObjectResolver(FindKnown);
  }
  void TearDown() override {
    // The resolver and the map pointer are process-wide, so both are reset here; the map itself
    // dies with the fixture and must not stay reachable.
    InstallNetworkObjectResolver(nullptr);
    known = nullptr;
  }

  Ref<NetworkObject> entity;
  Ref<NetworkObject> weapon;
  std::map<int64_t, NetworkObject*> objects;
};

TEST_F(NetworkTransferTest, ReferencesTravelAsIdsAndReturnOnlyAsTheirKind) {
  const struct {
    const char* name;
    NetworkRef id;
    NetworkObjectKind kind;
    bool found;
  } cases[] = {
      {"entity as entity", {2, 10}, NetworkObjectKind::Entity, true},
      {"entity as object", {2, 10}, NetworkObjectKind::Object, true},
      {"entity as weapon", {2, 10}, NetworkObjectKind::Weapon, false},
      {"weapon as weapon", {2, 11}, NetworkObjectKind::Weapon, true},
      {"unknown id", {5, 7}, NetworkObjectKind::NetworkObject, false},
      {"no object", {0, 0}, NetworkObjectKind::NetworkObject, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vorn::test::CapturedReports reports;
    NetworkRef item = c.id;
    // The link starts out on the weapon so that a failed lookup has something to clear. A null
    // afterwards shows that the old target was dropped, not merely left unset.
    Ref<NetworkObject> link = weapon;
    // The result is 0 in every case: an unknown id or a wrong kind yields a null link, not a
    // failed transfer.
    EXPECT_EQ(TransferRef(Receiving(), item, link, c.kind), 0);
    EXPECT_EQ(link.Get() != nullptr, c.found);
    if (c.found) {
      EXPECT_EQ(link->GetNetworkId(), NetworkId(c.id));
    }
    EXPECT_TRUE(reports.Errors().empty());
  }

  vorn::test::CapturedReports reports;
  // Starting from {9, 9} proves that sending a null link writes {0, 0} over whatever the item
  // held.
  NetworkRef item{9, 9};
  Ref<NetworkObject> none;
  EXPECT_EQ(TransferRef(Sending(), item, none, NetworkObjectKind::Entity), 0);
  EXPECT_EQ(item, (NetworkRef{0, 0}));
  EXPECT_EQ(TransferRef(Sending(), item, entity, NetworkObjectKind::Entity), 0);
  EXPECT_EQ(item, (NetworkRef{2, 10}));
  EXPECT_TRUE(reports.Errors().empty());
  // This object exists but has no network id, so the receiver could not find it. It travels as {0,
  // 0} like a null, with the difference that the sender reports it by its debug name.
  const Ref<NetworkObject> local(new KindObject({0, 0}, NetworkObjectKind::Entity));
  Ref<NetworkObject> localLink = local;
  EXPECT_EQ(TransferRef(Sending(), item, localLink, NetworkObjectKind::Entity), 0);
  EXPECT_EQ(item, (NetworkRef{0, 0}));
  EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Ref to nonnetwork object crate"});
}

TEST_F(NetworkTransferTest, ReferenceArraysReportMissingObjectsAndRefuseOversizedOnes) {
  const Ref<NetworkObject> local(new KindObject({0, 0}, NetworkObjectKind::Entity));
  // The three entries cover the sending cases in order: a networked object, a null and an object
  // without a network id.
  AutoArray<Ref<NetworkObject>> sent;
  sent.Add(entity);
  sent.Add(Ref<NetworkObject>());
  sent.Add(local);
  NetworkRefArray item;
  {
    vorn::test::CapturedReports reports;
    EXPECT_EQ(TransferRefArray(Sending(), item, sent, false), 0);
    EXPECT_TRUE(reports.Errors().empty());
    // The last argument turns reporting on. The null entry stays silent even then; just the crate
    // is reported. Sending twice into the same item still leaves three entries, so the second call
    // replaces the first.
    EXPECT_EQ(TransferRefArray(Sending(), item, sent, true), 0);
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Ref to nonnetwork object crate"});
  }
  ASSERT_EQ(item.Size(), 3);
  EXPECT_EQ(item[0], (NetworkRef{2, 10}));
  // A null keeps its place as {0, 0}, so positions on both sides stay aligned.
  EXPECT_EQ(item[1], (NetworkRef{0, 0}));

  item.Add(NetworkRef{5, 7});  // not found: null, silently
  item.Add(NetworkRef{2, 11});
  AutoArray<Ref<NetworkObject>> received;
  {
    vorn::test::CapturedReports reports;
    EXPECT_EQ(TransferRefArray(Receiving(), item, received, true), 0);
    // Entries 1 and 2 hold {0, 0} and give one report each. Entry 3, {5, 7}, has a real id that
    // resolves to nothing, and becomes null without a report.
    EXPECT_EQ(reports.Errors(),
              (std::vector<std::string>{"Ref to nonnetwork or nonexistent object !",
                                        "Ref to nonnetwork or nonexistent object !"}));
  }
  ASSERT_EQ(received.Size(), 5);
  EXPECT_EQ(received[0].Get(), entity.Get());
  EXPECT_EQ(received[1].Get(), nullptr);
  EXPECT_EQ(received[3].Get(), nullptr);
  EXPECT_EQ(received[4].Get(), weapon.Get());

  NetworkRefArray oversized;
  oversized.Resize(kNetworkRefArrayLimit + 1);
  // One entry past the limit is refused with 2 before the target is touched, so the five links
  // received earlier remain.
  EXPECT_EQ(TransferRefArray(Receiving(), oversized, received, true), 2);
  EXPECT_EQ(received.Size(), 5);
}

TEST_F(NetworkTransferTest, BuffersCopyAndRefuseOversizedOnes) {
  std::vector<uint8_t> buffer{1, 2, 3};
  NetworkRawData item;
  EXPECT_EQ(TransferBuffer(Sending(), item, buffer), 0);
  ASSERT_EQ(item.Size(), 3);
  // The leftover 9 must vanish: a received buffer replaces the old content and is not appended to
  // it.
  std::vector<uint8_t> back{9};
  EXPECT_EQ(TransferBuffer(Receiving(), item, back), 0);
  EXPECT_EQ(back, buffer);
  item.Resize(kNetworkBufferLimit + 1);
  // As with reference arrays, the refusal comes before the copy, and the three bytes from the
  // earlier transfer survive.
  EXPECT_EQ(TransferBuffer(Receiving(), item, back), 2);
  EXPECT_EQ(back, buffer);
}

// Presents a plain vector through the array interface that the nested transfer works on, so the
// transfer can size it and reach its elements without knowing their type.
class Identities final : public NetworkBodyArray {
 public:
  int Size() const override { return static_cast<int>(list.size()); }
  void Resize(int count) override { list.resize(static_cast<size_t>(count)); }
  // The reference is good until the next Resize, which may move the vector's storage.
  NetworkSimpleObject& At(int index) override { return list[static_cast<size_t>(index)]; }
  std::vector<PlayerIdentity> list;
};

TEST_F(NetworkTransferTest, NestedRecordsCarryBodiesAndStopAtTheFirstFailure) {
  // Update class -1 makes an identity choose the login message, type 13, which is what the created
  // items are checked for.
  NetworkMessageContext sending(nullptr, nullptr, -1, NetworkTransferDirection::ObjectToRecord);
  sending.SetGuaranteed(true);
  Identities sent;
  sent.Resize(2);
  sent.list[0].name = RString("Ana");
  sent.list[1].name = RString("Bo");
  AutoArray<NetworkMessageRef> items;
  EXPECT_EQ(TransferNestedMessageArray(sending, items, sent), 0);
  ASSERT_EQ(items.Size(), 2);
  EXPECT_EQ(items[1]->FormatType(), 13);

  const NetworkMessageContext receiving(nullptr, nullptr, -1,
                                        NetworkTransferDirection::RecordToObject);
  Identities received;
  EXPECT_EQ(TransferNestedMessageArray(receiving, items, received), 0);
  // The target began empty, so the transfer itself sized it to the two records.
  ASSERT_EQ(received.Size(), 2);
  EXPECT_EQ(received.list[1].name, "Bo");
  EXPECT_EQ(received.list[1].received, 1);

  // An absent nested record leaves the body and succeeds; a record of the
  // wrong type stops the array at that element.
  NetworkMessageRef absent;
  PlayerIdentity untouched;
  untouched.name = RString("keep");
  EXPECT_EQ(TransferNestedMessage(receiving, absent, untouched), 0);
  EXPECT_EQ(untouched.name, "keep");
  // Type 82 does not match the type 13 expected for class -1. Element 1 is still a valid login, so
  // its unset received mark shows that the loop ended at element 0.
  items[0] = CreateNetworkMessage(82);
  Identities stopped;
  EXPECT_EQ(TransferNestedMessageArray(receiving, items, stopped), 2);
  EXPECT_EQ(stopped.list[1].received, 0);
}

}  // namespace
