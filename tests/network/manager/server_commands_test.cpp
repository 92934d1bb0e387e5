// The "#" commands a player types: which words they are, what each sends
// to the server, and which the player may use as an ordinary player, an
// administrator and a full administrator; and the chat senders' cut.
#include "network/manager/server_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/client_senders.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/scripted_server.h"
#include "tools/headless_client/headless_client.h"

namespace {

using vorn::test::ScriptedServer;

// Both ends must agree on this id: the scripted server is built with it, and the key exchange
// below runs on the channel it names.
constexpr int32_t kCommandClientId = 11;

// What one typed text put on the wire. The content is compared as raw bytes, so a missing closing
// zero or a number of the wrong width fails the test.
struct SentCommand {
  int32_t type;
  std::string content;
  bool operator==(const SentCommand&) const = default;
};

// The value's four bytes as they lie in memory, for comparison with a command's content; on a
// little-endian machine 10.0f gives 00 00 20 41.
std::string FloatBytes(float value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// As above for a whole number: 21 gives 15 00 00 00 on a little-endian machine.
std::string IntBytes(int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Holds a client already joined to the server, with the key exchange done and two identities to
// look up. The client starts as an ordinary player; a test that needs more rights calls MakeAdmin
// first.
class ServerCommandsTest : public testing::Test {
 protected:
  ServerCommandsTest() {
    RegisterFormats();
    EXPECT_EQ(client_.Attach(server_.MakeSession()), 0);
    // The server takes commands only over the exchanged key.
    server_.StartKeyExchange(kCommandClientId);
    // One round lets the client read what the server sent and answer it, then hands the recorded
    // answers back to the server, which can send its next step. The loop ends once the server's
    // receiving side has switched, or after four rounds, so a stalled exchange fails the check
    // below instead of hanging.
    for (int round = 0; round < 4 && !server_.Channel(kCommandClientId)->receiveSwitched; ++round) {
      client_.PumpFrame();
      std::vector<ScriptedServer::Received> received = std::move(server_.AllReceived());
      // A moved-from vector is only promised to be valid, not empty, so it is cleared before the
      // next round records into it.
      server_.AllReceived().clear();
      for (ScriptedServer::Received& message : received) {
        server_.HandleKeyMessage(kCommandClientId, *message.message, message.type);
      }
    }
    EXPECT_TRUE(server_.Channel(kCommandClientId)->receiveSwitched);
    AddIdentity(21, 4, "Bob", "76561190000000021");
    AddIdentity(22, 5, "Alice", "76561190000000022");
  }

  // The three numbers play different parts: a player types the playerid or the id, and the command
  // carries the dpnid. "#kick 5" finds Alice by her playerid and sends 22.
  void AddIdentity(int32_t dpnid, int32_t playerid, const char* name, const char* id) {
    PlayerIdentity identity;
    identity.dpnid = dpnid;
    identity.playerid = playerid;
    identity.name = RString(name);
    identity.id = RString(id);
    client_.Client()->Identities().push_back(identity);
  }

  // The server's command 1 with the administrator level.
  void MakeAdmin(int32_t level) {
    NetworkCommandMessage loggedIn;
    loggedIn.type = 1;
    // The level travels as four raw bytes. In these tests 0 gives the full administrator and 1 the
    // ordinary one.
    for (const char c : IntBytes(level)) loggedIn.content.Add(static_cast<uint8_t>(c));
    server_.Send(loggedIn);
    client_.PumpFrame();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(client_.IsAdmin());
  }

  // Gives two separate answers: the result tells what was sent, if anything, and isCommand whether
  // the text was taken as a command at all. "#kick nobody" gives nullopt and true.
  std::optional<SentCommand> SendAndRead(const std::string& text, bool& isCommand) {
    // Drops what earlier calls left behind, so the count of one below concerns this text alone.
    server_.AllReceived().clear();
    isCommand = ClientServerCommands(*client_.Client()).Send(text);
    client_.PumpFrame();
    const auto bodies = server_.BodiesOf<NetworkCommandMessage>();
    if (bodies.empty()) return std::nullopt;
    EXPECT_EQ(bodies.size(), 1u) << text;
    const NetworkRawData& content = bodies[0]->content;
    // Built from pointer and size, because the content can hold zero bytes: the number 21 has
    // three of them, and reading it as a C string would stop at the first.
    return SentCommand{bodies[0]->type, std::string(reinterpret_cast<const char*>(content.Data()),
                                                    static_cast<size_t>(content.Size()))};
  }

  // Declared before the client, so it exists when the constructor asks it for the session and is
  // destroyed after the client that uses that session.
  ScriptedServer server_{kCommandClientId};
  HeadlessClient client_;
};

// A row of -1 means no match. "log" is too short, "loginx" too long and "kick " has a trailing
// space, so neither a prefix nor a near match counts.
TEST(ServerCommandWordsTest, WordsMatchWholeIgnoringCase) {
  const struct {
    const char* word;
    int32_t row;
  } cases[] = {{"login", 0},    {"LOGIN", 0}, {"Kick", 2},    {"kickuid", 3}, {"monitor", 9},
               {"profile", 19}, {"log", -1},  {"loginx", -1}, {"", -1},       {"kick ", -1}};
  for (const auto& c : cases) EXPECT_EQ(FindServerCommand(c.word), c.row) << c.word;
}

TEST_F(ServerCommandsTest, EachCommandSendsItsTypeAndContent) {
  // Level 0 is needed because the table holds #shutdown, which an administrator of level 1 may not
  // use.
  MakeAdmin(0);
  using std::string_literals::operator""s;
  // A nullopt row is a text that counts as a command but sends nothing. The s suffix keeps the
  // written zero: "secret words\0"s is 13 characters long, the 12 visible ones and the terminator
  // that text contents carry. "#monitor" without a number sends 10.0.
  const struct {
    const char* text;
    std::optional<SentCommand> sent;
  } cases[] = {
      {"#login secret words", SentCommand{0, "secret words\0"s}},
      {"#logout", SentCommand{2, ""}},
      {"#monitor", SentCommand{9, FloatBytes(10.0f)}},
      {"#MONITOR 2.5", SentCommand{9, FloatBytes(2.5f)}},
      {"#kick bob", SentCommand{3, IntBytes(21)}},
      {"#kick 5", SentCommand{3, IntBytes(22)}},
      {"#kickuid 76561190000000021", SentCommand{3, IntBytes(21)}},
      {"#kick nobody", std::nullopt},
      {"#debug   userqueue", SentCommand{17, "userqueue\0"s}},
      {"#shutdown", SentCommand{7, ""}},
      {"#init", SentCommand{14, ""}},
      {"#", std::nullopt},
      {"#userlist", std::nullopt},
      {"#lock", std::nullopt},
      {"#admin", std::nullopt},
      {"#nosuchword", std::nullopt},
  };
  for (const auto& c : cases) {
    bool isCommand = false;
    EXPECT_EQ(SendAndRead(c.text, isCommand), c.sent) << c.text;
    EXPECT_TRUE(isCommand) << c.text;
  }
  // Starts as true so that the false expected below must come from the call: without the leading
  // "#" the text is no command.
  bool isCommand = true;
  EXPECT_EQ(SendAndRead("login secret", isCommand), std::nullopt);
  EXPECT_FALSE(isCommand);
}

TEST_F(ServerCommandsTest, AnOrdinaryPlayerSendsOnlyWhatItMayUse) {
  bool isCommand = false;
  EXPECT_EQ(SendAndRead("#logout", isCommand), std::nullopt);
  EXPECT_TRUE(isCommand);
  // Bob is a known identity, so nothing being sent here comes from the missing rights and not from
  // a failed search.
  EXPECT_EQ(SendAndRead("#kick bob", isCommand), std::nullopt);
  ASSERT_TRUE(SendAndRead("#login pw", isCommand).has_value());
}

TEST_F(ServerCommandsTest, AvailabilityByTheAdministratorsLevel) {
  const struct {
    const char* text;
    bool player;
    bool admin;
    bool fullAdmin;
  } cases[] = {
      {"#login", true, true, true},
      {"#userlist", true, true, true},
      {"#logout", false, true, true},
      {"#mission x", false, true, true},
      {"#kick bob", false, true, true},
      {"#debug off", false, true, true},
      {"#lock", false, false, true},
      {"#shutdown", false, false, true},
      {"#exec x", false, false, true},
      {"#admin", false, false, false},
      {"#anticheatlocal", false, false, false},
      {"#nosuchword", false, false, false},
      {"login", false, false, false},
  };
  // Built once and kept through all three passes, so IsAvailable has to follow the client's
  // current level rather than one read at construction. The ordinary player's pass must come
  // first, before MakeAdmin raises the level.
  const ClientServerCommands commands(*client_.Client());
  for (const auto& c : cases) EXPECT_EQ(commands.IsAvailable(c.text), c.player) << c.text;
  MakeAdmin(1);
  for (const auto& c : cases) EXPECT_EQ(commands.IsAvailable(c.text), c.admin) << c.text;
  MakeAdmin(0);
  for (const auto& c : cases) EXPECT_EQ(commands.IsAvailable(c.text), c.fullAdmin) << c.text;
}

TEST(ChatTextCutTest, TextsAreCutByCharactersNeverInsideOne) {
  const std::string ascii(151, 'a');
  std::string accents;
  // One two-byte UTF-8 character per turn: 151 characters make 302 bytes, and the cut to 150
  // characters must leave 300 bytes. Counting bytes instead would leave only 75 characters.
  for (int i = 0; i < 151; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(CutText(ascii, kChatTextLimit), std::string(150, 'a'));
  EXPECT_EQ(CutText(accents, kChatTextLimit), accents.substr(0, 300));
  EXPECT_EQ(CutText("short", kChatTextLimit), "short");
  EXPECT_EQ(CutText("", kChatTextLimit), "");
}

TEST_F(ServerCommandsTest, ChatCarriesTheOwnNameAndTheCutText) {
  client_.Client()->SetClientState(client_state::kPlaying);
  ClientSenders senders(*client_.Client());
  server_.AllReceived().clear();
  EXPECT_GE(senders.ChatToChannel(3, std::string(200, 'x')), 0);
  client_.PumpFrame();
  // The client's frame sends chats of its own; this one is on channel 3.
  std::vector<std::string> texts;
  for (const auto& chat : server_.BodiesOf<ChatMessage>()) {
    if (chat->channel == 3) texts.emplace_back(chat->text.CStr());
  }
  // Comparing the whole list also proves that the chat arrived exactly once, with its 200
  // characters cut to 150.
  EXPECT_EQ(texts, std::vector<std::string>{std::string(150, 'x')});
}

}  // namespace

namespace {

TEST_F(ServerCommandsTest, AFileGoesUpInSegmentsOf462Bytes) {
  ClientSenders senders(*client_.Client());
  const struct {
    size_t size;
    // 925 bytes give two full segments and one of a single byte, at offsets 0, 462 and 924. An
    // empty file sends no segment, and the upload returns 0.
    std::vector<int32_t> segmentSizes;
  } cases[] = {{462, {462}}, {463, {462, 1}}, {925, {462, 462, 1}}, {0, {}}};
  for (const auto& c : cases) {
    server_.AllReceived().clear();
    std::vector<uint8_t> bytes(c.size);
    // The pattern repeats only after 256 bytes, which does not divide 462, so swapped full
    // segments would show: byte 0 is 0 and byte 462 is 162.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(senders.UploadFile("players/face.paa", bytes),
              static_cast<int32_t>(c.segmentSizes.size()));
    client_.PumpFrame();
    const auto segments = server_.BodiesOf<TransferFileToServerMessage>();
    // Must stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(segments.size(), c.segmentSizes.size()) << c.size;
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i]->data.Size(), c.segmentSizes[i]);
      // Checked before this segment is appended, while the joined size is still the sum of the
      // earlier ones.
      EXPECT_EQ(segments[i]->offset, static_cast<int32_t>(joined.size()));
      EXPECT_EQ(segments[i]->curSegment, static_cast<int32_t>(i));
      EXPECT_EQ(segments[i]->totSegments, static_cast<int32_t>(segments.size()));
      EXPECT_EQ(segments[i]->totSize, static_cast<int32_t>(c.size));
      EXPECT_STREQ(segments[i]->path.CStr(), "players/face.paa");
      joined.insert(joined.end(), segments[i]->data.Data(),
                    segments[i]->data.Data() + segments[i]->data.Size());
    }
    EXPECT_EQ(joined, bytes);
  }
}

}  // namespace
