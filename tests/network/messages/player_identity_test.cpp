// A player's identity: what the login and the player update move, what a
// received login is cleaned of, and the script-instance count through
// copies.

#include "network/messages/player_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"

namespace {

// The cast is unchecked, so the record must have been created as type 13.
NetworkLoginRecord& Login(const NetworkMessageRef& record) {
  return static_cast<NetworkLoginRecord&>(*record);
}

// Runs one transfer in the chosen direction. The update class selects the message: -1 for the
// login, 2 for the player update. The result is 0 on success and 2 when the record is refused.
int32_t Transfer(PlayerIdentity& identity, const NetworkMessageRef& record, int32_t updateClass,
                 bool sending) {
  NetworkMessageContext context(record.Get(), nullptr, updateClass,
                                sending ? NetworkTransferDirection::ObjectToRecord
                                        : NetworkTransferDirection::RecordToObject);
  return identity.TransferMsg(context);
}

class PlayerIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }
};

TEST_F(PlayerIdentityTest, LoginMovesTheIdentityAndMarksOnlyReceivedOnes) {
  PlayerIdentity sender;
  sender.dpnid = 7;
  sender.playerid = 3;
  sender.platformUserId = 76561198000000001;
  sender.platformTicket.Add(0xAB);
  sender.id = RString("abc123");
  sender.name = RString("Ana");
  sender.face = RString("Face1");
  sender.pitch = 1.25f;
  sender.filesCount = 2;
  sender.version = 115;
  sender.build = 9000;
  const NetworkMessageRef record = CreateNetworkMessage(13);
  // These two fields are set beforehand because the identity does not write them; their values
  // must outlast the sending.
  Login(record).fullname = RString("kept");
  Login(record).inaddr = 99;
  ASSERT_EQ(Transfer(sender, record, -1, true), 0);
  // The sender has an id but no idText: that text is filled on receipt, like the received mark
  // below.
  EXPECT_TRUE(sender.idText.IsEmpty());
  EXPECT_EQ(sender.received, 0);
  EXPECT_EQ(Login(record).steamID, 76561198000000001);
  EXPECT_EQ(Login(record).fullname, "kept");
  EXPECT_EQ(Login(record).inaddr, 99);

  PlayerIdentity receiver;
  // The record does contain a full name, "kept", so this text surviving shows that receiving
  // passes over the field.
  receiver.fullName = RString("untouched");
  ASSERT_EQ(Transfer(receiver, record, -1, false), 0);
  EXPECT_EQ(receiver.received, 1);
  EXPECT_EQ(receiver.idText, "abc123");
  EXPECT_EQ(receiver.name, "Ana");
  EXPECT_EQ(receiver.face, "Face1");
  EXPECT_EQ(receiver.dpnid, 7);
  EXPECT_EQ(receiver.playerid, 3);
  EXPECT_EQ(receiver.pitch, 1.25f);
  EXPECT_EQ(receiver.build, 9000);
  ASSERT_EQ(receiver.platformTicket.Size(), 1);
  EXPECT_EQ(receiver.fullName, "untouched");
}

TEST_F(PlayerIdentityTest, PlayerUpdateMovesOnlyTheStatistics) {
  PlayerIdentity server;
  server.minPing = 1;
  server.avgPing = 2;
  server.maxPing = 3;
  server.minBandwidth = 4;
  server.avgBandwidth = 5;
  server.maxBandwidth = 6;
  server.desync = 7;
  server.rights = 8;
  server.name = RString("not sent");
  const NetworkMessageRef record = CreateNetworkMessage(82);
  auto& update = static_cast<NetworkMessagePlayerUpdate&>(*record);
  // The update has its own dpnid, different from the client's 11. Neither side takes the other's
  // value, in either direction.
  update.dpnid = 55;
  ASSERT_EQ(Transfer(server, record, 2, true), 0);
  EXPECT_EQ(update.dpnid, 55);
  PlayerIdentity client;
  client.dpnid = 11;
  ASSERT_EQ(Transfer(client, record, 2, false), 0);
  // The seven statistics were given the values 1 to 7, whose sum is 28.
  EXPECT_EQ(client.minPing + client.avgPing + client.maxPing + client.minBandwidth +
                client.avgBandwidth + client.maxBandwidth + client.desync,
            28);
  EXPECT_EQ(client.rights, 8);
  EXPECT_EQ(client.dpnid, 11);
  EXPECT_TRUE(client.name.IsEmpty());
  EXPECT_EQ(client.received, 0);
}

TEST_F(PlayerIdentityTest, MessageTypesByUpdateClass) {
  const PlayerIdentity identity;
  // Two update classes have a message; the others tried here answer -1.
  const std::pair<int32_t, int32_t> cases[] = {{-1, 13}, {2, 82}, {0, -1}, {1, -1}, {4, -1}};
  for (const auto& [updateClass, type] : cases) EXPECT_EQ(identity.GetNMType(updateClass), type);
  // A record of the wrong type is refused.
  PlayerIdentity receiver;
  EXPECT_EQ(Transfer(receiver, CreateNetworkMessage(82), -1, false), 2);
}

TEST_F(PlayerIdentityTest, ReceivedLoginTextsAreCleanedAndCapped) {
  // One byte more than the 64 that a text may keep.
  const std::string sixtyFive(65, 'n');
  // Bad bytes are removed one by one and the rest closes up. From the escape sequence just the
  // control byte goes, and the printable "[31m" stays. The limit counts bytes: 63 letters and a
  // two-byte character make 65, so that character is dropped whole instead of being cut in half.
  const struct {
    const char* name;
    std::string sent;
    std::string kept;
  } cases[] = {
      {"plain", "Ana", "Ana"},
      {"control characters", "A\tn\x1b[31ma\x7f", "An[31ma"},
      {"invalid UTF-8", "A\xC0\xAFna\xFF", "Ana"},
      {"surrogate", "A\xED\xA0\x80na", "Ana"},
      {"too long", sixtyFive, std::string(64, 'n')},
      // A character that would cross the limit is left out whole.
      {"multibyte at the limit", std::string(63, 'n') + "\xC3\xA9", std::string(63, 'n')},
      {"multibyte kept", "J\xC3\xA9r\xC3\xB4me", "J\xC3\xA9r\xC3\xB4me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NetworkMessageRef record = CreateNetworkMessage(13);
    Login(record).name = RString(c.sent.c_str());
    Login(record).id = RString(c.sent.c_str());
    Login(record).speaker = RString(c.sent.c_str());
    PlayerIdentity identity;
    ASSERT_EQ(Transfer(identity, record, -1, false), 0);
    EXPECT_EQ(std::string(identity.name.CStr()), c.kept);
    EXPECT_EQ(std::string(identity.id.CStr()), c.kept);
    // The idText is checked too, since it must hold the cleaned id and not the text as sent.
    EXPECT_EQ(std::string(identity.idText.CStr()), c.kept);
    EXPECT_EQ(std::string(identity.speaker.CStr()), c.kept);
  }
  // A ticket past 1,024 bytes is no ticket: the login is refused.
  const NetworkMessageRef record = CreateNetworkMessage(13);
  Login(record).steamSessionTicket.Resize(kIdentityTicketLimit + 1);
  PlayerIdentity identity;
  EXPECT_EQ(Transfer(identity, record, -1, false), 2);
  // A refused login leaves the identity unmarked, so it cannot be taken for a received one.
  EXPECT_EQ(identity.received, 0);
  // Exactly the limit is accepted, with the same record and the same identity as before.
  Login(record).steamSessionTicket.Resize(kIdentityTicketLimit);
  EXPECT_EQ(Transfer(identity, record, -1, false), 0);
}

// Keeps the net number of attached instances, so a missing or a doubled detach shows up in the
// count.
class CountingClass final : public PlayerIdentityScriptClass {
 public:
  void AttachInstance() override { ++instances; }
  void DetachInstance() override { --instances; }
  int instances = 0;
};

TEST_F(PlayerIdentityTest, CopiesKeepOneScriptInstancePerIdentity) {
  CountingClass scriptClass;
  {
    // An identity takes the script class that is registered when it is made. This one has none and
    // keeps none, even after the installation below.
    const PlayerIdentity detached;  // made while no class was registered
    InstallPlayerIdentityScriptClass(&scriptClass);
    {
      std::vector<PlayerIdentity> identities;
      identities.emplace_back();
      identities.push_back(identities[0]);
      // Growing from two to five may move the elements, which attaches copies and detaches the
      // originals. The net count must still equal the number of live elements.
      identities.resize(5);  // grows by copies and new ones
      EXPECT_EQ(scriptClass.instances, 5);
      PlayerIdentity record;
      record = identities[1];
      // Assignment copies the fields but leaves the target its own script instance, so taking over
      // a detached identity does not detach it.
      record = detached;
      EXPECT_EQ(record.ScriptClass(), &scriptClass);
      EXPECT_EQ(scriptClass.instances, 6);
      // Copy construction differs from assignment: the copy takes the source's class, here none,
      // although one is installed. It therefore adds nothing to the count of 6.
      const PlayerIdentity copyOfDetached(detached);
      EXPECT_EQ(copyOfDetached.ScriptClass(), nullptr);
      // Erasing the first element shifts the others down by assignment and destroys the last,
      // which detaches exactly one instance.
      identities.erase(identities.begin());
      EXPECT_EQ(scriptClass.instances, 5);
    }
    EXPECT_EQ(scriptClass.instances, 0);
    InstallPlayerIdentityScriptClass(nullptr);
  }
  // The detached identity has been destroyed by now. Had it called detach without ever attaching,
  // the count would be -1.
  EXPECT_EQ(scriptClass.instances, 0);
}

TEST_F(PlayerIdentityTest, ScriptNativesAnswerTheFields) {
  PlayerIdentity identity;
  identity.avgPing = 42;
  identity.desync = 3;
  identity.name = RString("Ana");
  ScriptValue answer;
  ASSERT_TRUE(PlayerIdentityNative(identity, "GetPingAvg", answer));
  // Integer fields are answered as floating-point scalars.
  EXPECT_EQ(answer.scalar, 42.0f);
  ASSERT_TRUE(PlayerIdentityNative(identity, "GetDesynch", answer));
  EXPECT_EQ(answer.scalar, 3.0f);
  ASSERT_TRUE(PlayerIdentityNative(identity, "GetName", answer));
  EXPECT_EQ(answer.text, "Ana");
  ASSERT_TRUE(PlayerIdentityNative(identity, "GetFullName", answer));
  // An empty field is still an answer: the call succeeds with a string of no length, whereas an
  // unknown name, as in the last check, returns false.
  EXPECT_EQ(answer.kind, ScriptValueKind::String);
  EXPECT_EQ(answer.text, "");
  EXPECT_FALSE(PlayerIdentityNative(identity, "GetPassword", answer));
}

}  // namespace

namespace {

// An empty counted object; the test needs nothing from it but its reference count.
class HeldByIdentity final : public RefCount {};

TEST_F(PlayerIdentityTest, HeldFieldsAreCopiedWithTheIdentityAndNeverTravel) {
  const Ref<HeldByIdentity> held(new HeldByIdentity);
  PlayerIdentity identity;
  identity.attachment = held;
  // Each kind of held field gets a recognisable value in a chosen slot, so the copy can be checked
  // field by field.
  identity.block16.bytes[3] = 7;
  identity.heldBytes[2].Add(5);
  identity.heldTexts[1] = RString("note");
  identity.heldNumbers[0] = 4;
  identity.localPlayerInfoList.list.Add(LocalPlayerInfo{RString("guest"), 1});
  {
    const PlayerIdentity copy(identity);
    // Three holders: the local reference, the identity and its copy. The count falls back to 2
    // once the copy is destroyed.
    EXPECT_EQ(held->RefCounter(), 3);
    EXPECT_EQ(copy.block16.bytes[3], 7);
    EXPECT_EQ(copy.heldBytes[2].Size(), 1);
    EXPECT_EQ(copy.heldTexts[1], "note");
    EXPECT_EQ(copy.heldNumbers[0], 4);
    ASSERT_EQ(copy.localPlayerInfoList.list.Size(), 1);
    EXPECT_EQ(copy.localPlayerInfoList.list[0].name, "guest");
  }
  EXPECT_EQ(held->RefCounter(), 2);

  // A received login leaves them as they were.
  const NetworkMessageRef record = CreateNetworkMessage(13);
  ASSERT_EQ(Transfer(identity, record, -1, false), 0);
  EXPECT_EQ(identity.attachment.Get(), held.Get());
  EXPECT_EQ(identity.heldTexts[1], "note");
  EXPECT_EQ(identity.localPlayerInfoList.list.Size(), 1);
  // The list of local players answers with its own message type, 131, for the same class -1 that
  // gives 13 for the identity.
  EXPECT_EQ(identity.localPlayerInfoList.GetNMType(-1), 131);
}

}  // namespace
