/*
 * Checks how object state becomes network messages and returns from them: the message formats, the
 * error weights, the transfer of damage in both directions, and the replication of static and
 * dynamic objects. One transfer method serves sending and receiving, and the context's direction
 * decides which way data flows. Network and map object finder are process-wide hooks, so the tests
 * install their own and clear them afterwards.
 */
#include "objects/object_messages.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/object_id.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/replication_view.h"
#include "objects/object.h"
#include "objects/object_network.h"
#include "objects/object_remote_factory.h"
#include "objects/object_variants.h"

namespace {

TEST(ObjectMessageFormats, BuildTheItemsOfTheMessageTable) {
  RegisterFormats();
  // Message types 42, 43 and 84 pair with the create, generic update and damage update classes in
  // the call below.
  for (const int32_t type : {42, 43, 84}) {
    const NetworkMessageFormat* const table = RegistryEntry(type);
    ASSERT_NE(table, nullptr) << type;
    NetworkMessageFormat built;
    CreateObjectFormat(type == 42 ? NMCCreate : type == 43 ? NMCUpdateGeneric : NMCUpdateDamage, built);
    ASSERT_EQ(built.NItems(), table->NItems()) << type;
    for (int i = 0; i < built.NItems(); ++i) {
      const NetworkMessageFormatItem& ours = built.Item(i);
      const NetworkMessageFormatItem& theirs = table->Item(i);
      EXPECT_STREQ(ours.name.CStr(), theirs.name.CStr()) << type;
      EXPECT_EQ(ours.value.DataType(), theirs.value.DataType()) << ours.name.CStr();
      EXPECT_EQ(ours.value.Compression(), theirs.value.Compression()) << ours.name.CStr();
      EXPECT_EQ(ours.value.Diff(), theirs.value.Diff()) << ours.name.CStr();
      EXPECT_EQ(built.Errors()[i].kind, table->Errors()[i].kind) << ours.name.CStr();
      EXPECT_EQ(built.Errors()[i].coefficient, table->Errors()[i].coefficient) << ours.name.CStr();
      // Default values are compared for bool and float items. Other data types get size 0 and skip
      // the byte comparison.
      const size_t size = ours.value.DataType() == NetworkDataType::Bool    ? sizeof(bool)
                          : ours.value.DataType() == NetworkDataType::Float ? sizeof(float)
                                                                            : 0;
      if (size != 0) {
        EXPECT_EQ(std::memcmp(ours.value.Storage(), theirs.value.Storage(), size), 0) << ours.name.CStr();
      }
    }
  }
}

// Registration changes the formats of the whole process, so it runs in a child.
TEST(ObjectMessageFormatsDeathTest, ARegisteredDamageMessageTravelsThroughItsFormat) {
  // The child's outcome reaches the parent through its exit code, so the checks are gathered in
  // one flag instead of gtest assertions.
  EXPECT_EXIT(
      {
        RegisterFormats();
        RegisterObjectMessageFormats();
        const NetworkMessageFormat* const format = GetRegisteredFormat(84);
        const NetworkMessageRef sent = CreateNetworkMessage(84);
        auto* const record = dynamic_cast<NetworkMessageUpdateDamageObject*>(sent.Get());
        bool same = format != nullptr && record != nullptr;
        if (same) {
          record->objectCreator = 1;
          record->objectId = -77;
          record->isDestroyed = true;
          // Equal to 5/8, which a float holds exactly, so the plain equality test after decoding
          // is meaningful.
          record->damage = 0.625f;
          NetworkMessageWriter writer;
          same = EncodeMessage(writer, *sent, *format);
          const NetworkMessageRef read = CreateNetworkMessage(84);
          NetworkMessageReader reader(writer.Data(), writer.Size());
          const auto* const back = dynamic_cast<NetworkMessageUpdateDamageObject*>(read.Get());
          // The order matters: the null check and the decoding come before the fields are read,
          // and a failed encoding skips the rest.
          same = same && back != nullptr && DecodeItems(*read, reader, *format, 84) && back->objectId == -77 &&
                 back->isDestroyed && back->damage == 0.625f;
        }
        std::exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ObjectMessageErrors, TheDamageMessageWeighsFlagAndChange) {
  NetworkMessageUpdateDamageObject intact;
  NetworkMessageUpdateDamageObject hit;
  hit.damage = 0.5f;
  // Damage of 0.5 weighs 50 against an intact message, and a differing destroyed flag adds 10000.
  // In the initial error the same damage weighs 5, giving 10005.
  EXPECT_FLOAT_EQ(hit.CalculateError(intact), 50.0f);
  hit.isDestroyed = true;
  EXPECT_FLOAT_EQ(hit.CalculateError(intact), 10050.0f);
  EXPECT_FLOAT_EQ(hit.CalculateError(hit), 0.0f);
  EXPECT_FLOAT_EQ(hit.CalculateInitialError(), 10005.0f);
  EXPECT_FLOAT_EQ(intact.CalculateInitialError(), 0.0f);
}

// Acts as a client until a test sets the flag, which switches the role without installing another
// network.
class ClientNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

// The object is built before the constructor body installs the network, and the network is
// uninstalled before the object is destroyed.
class ObjectDamageMessages : public testing::Test {
 protected:
  ObjectDamageMessages() { InstallObjectNetwork(&network); }
  ~ObjectDamageMessages() override { InstallObjectNetwork(nullptr); }
  // Plays the receiving side: the message is the source and the object is overwritten.
  static int32_t Receive(Object& object, NetworkMessageUpdateDamageObject& message) {
    NetworkMessageContext context(&message, nullptr, NMCUpdateDamage, NetworkTransferDirection::RecordToObject);
    return object.TransferMsg(context);
  }
  ClientNetwork network;
  const Ref<Object> object{new ObjectPlain(nullptr, CreationRecord{0, 3})};
};

TEST_F(ObjectDamageMessages, InitialErrorIsZeroIntactAndAtLeast10000Destroyed) {
  EXPECT_FLOAT_EQ(object->CalculateInitialError(NMCUpdateDamage), 0.0f);
  EXPECT_EQ(object->CalculateInitialError(NMCUpdateGeneric), kNetworkAlwaysSendError);
  object->SetDamage(1.0f, true);
  EXPECT_GE(object->CalculateInitialError(NMCUpdateDamage), 10000.0f);
}

TEST_F(ObjectDamageMessages, SentStateReadsBackAndAClearMessageClearsBoth) {
  object->SetDamageRaw(0.75f);
  object->SetDestroyedFlag(true);
  NetworkMessageUpdateDamageObject sent;
  NetworkMessageContext sending(&sent, nullptr, NMCUpdateDamage, NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(object->TransferMsg(sending), kNetworkTransferOk);
  EXPECT_TRUE(sent.isDestroyed);
  EXPECT_FLOAT_EQ(sent.damage, 0.75f);
  EXPECT_FLOAT_EQ(object->CalculateKindError(sent, NMCUpdateDamage), 0.0f);

  // A default message carries no destroyed flag and zero damage. Applying it must lower the state,
  // so a receiver may not merely keep the higher damage.
  NetworkMessageUpdateDamageObject clear;
  EXPECT_EQ(Receive(*object, clear), kNetworkTransferOk);
  EXPECT_FALSE(object->IsDestroyedFlag());
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.0f);
  // The flags differ, which costs 10000, and the damage gap of 0.75 adds 7.5. The object-side
  // error thus weighs damage by 10 here, not by 100 as in the comparison between two messages.
  EXPECT_FLOAT_EQ(object->CalculateKindError(sent, NMCUpdateDamage), 10000.0f + 7.5f);
}

TEST_F(ObjectDamageMessages, AReceivedDamageIsLimitedOnAClientAndIgnoredOnTheServer) {
  struct Case {
    float received;
    float stored;
  };
  // Received damage is held to the range 0 to 1000: 5000 becomes 1000 and -3 becomes 0. NaN
  // compares false with every number, so it needs a case of its own and ends as 0.
  for (const Case& c : {Case{5000.0f, 1000.0f}, Case{-3.0f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                        Case{0.25f, 0.25f}}) {
    // A new object per case, so a value stored earlier cannot pass for the result.
    const Ref<Object> target(new ObjectPlain(nullptr, CreationRecord{0, 3}));
    NetworkMessageUpdateDamageObject message;
    message.damage = c.received;
    Receive(*target, message);
    EXPECT_FLOAT_EQ(target->GetDamage(), c.stored) << c.received;
  }
  // On the server the same kind of message must leave both damage and flag untouched.
  network.server = true;
  NetworkMessageUpdateDamageObject message;
  message.damage = 0.5f;
  message.isDestroyed = true;
  Receive(*object, message);
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.0f);
  EXPECT_FALSE(object->IsDestroyedFlag());
}

}  // namespace

namespace {

// The finder is installed as a plain function pointer and cannot capture anything, so the object
// it may return sits here. The pointer does not own it; the test's reference keeps it alive.
NetworkObject* gHeld = nullptr;
NetworkObject* FindHeld(int64_t id) {
  return gHeld != nullptr && gHeld->GetObjectId() == id ? gHeld : nullptr;
}

TEST(ObjectReplication, AStaticObjectIsHeldFromTheWorldFileAndADynamicOneIsTracked) {
  // A map object id is what makes this object static; the pair 1 and 2 below gives a dynamic one.
  const int64_t mapId = static_cast<int64_t>(ObjectId::MapObject(6, 6, 6).Value());
  const Ref<Object> map(new ObjectPlain(nullptr, CreationRecord{0, mapId}));
  const Ref<Object> dynamic(new ObjectPlain(nullptr, CreationRecord{1, 2}));
  IReplicationView* const view = ReplicationViewOf(map.Get());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->Tracked());
  EXPECT_TRUE(ReplicationViewOf(dynamic.Get())->Tracked());
  EXPECT_EQ(view->BubbleRadius(), 1000.0f);
  EXPECT_EQ(view->Kind(), ReplicationKind::Object);
  int visited = 0;
  // Adds 1 for the object itself and 100 for anything else, so a total of 1 means exactly one
  // visit, to the object itself.
  view->VisitHierarchy([&](NetworkObject& part) { visited += &part == map.Get() ? 1 : 100; });
  EXPECT_EQ(visited, 1);

  ObjectRemoteFactory factory;
  NetworkMessageCreateObject created;
  created.objectCreator = 1;
  created.objectId = mapId;
  EXPECT_EQ(factory.Create(42, created), nullptr) << "the cell is not loaded";
  gHeld = map.Get();
  InstallStaticMapObjectFinder(&FindHeld);
  // With the finder installed, the create message resolves to the object already held, not to a
  // new one.
  EXPECT_EQ(factory.Create(42, created).Get(), map.Get());
  // The id would be found, yet type 43 is an update and yields no object.
  EXPECT_EQ(factory.Create(43, created), nullptr);
  // Cleared before the object dies, so a later lookup cannot return a dangling pointer.
  InstallStaticMapObjectFinder(nullptr);
  gHeld = nullptr;
}

}  // namespace
