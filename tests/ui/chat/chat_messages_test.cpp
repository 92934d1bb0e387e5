// The chat list and its messages: the 100 newest lines, the scroll-back
// that stays in place, the event every line raises, the layout read from
// configuration, the sender labels, and what the local player's chat sends
// and shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_entry.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/ui/chat/chat_fakes.h"
#include "ui/chat/chat.h"

namespace {

using chat_test::FakeChatNetwork;
using chat_test::FakeChatWorld;
using chat_test::NewEntity;

// Builds the facts of a sender in one expression so that a table can hold one case a row. The
// defaults describe someone on foot with no crew position.
ChatSenderFacts Facts(bool hasPerson, const char* name, int32_t playerId, bool inVehicle = false,
                      bool drives = false, bool aircraft = false, const char* crewPosition = "") {
  ChatSenderFacts facts;
  facts.hasPerson = hasPerson;
  facts.personName = name;
  facts.playerId = playerId;
  facts.inVehicle = inVehicle;
  facts.drives = drives;
  facts.aircraft = aircraft;
  facts.crewPositionName = crewPosition;
  return facts;
}

// Fixture of the list and message tests. Some of them read the log, so logging is switched on for
// the test and the earlier setting is put back afterwards, which keeps other tests unaffected.
class ChatMessagesTest : public ::testing::Test {
 protected:
  ChatMessagesTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ChatMessagesTest() override { SetLogsSilenced(silenced_); }

  ChatList& List() { return chat_.List(); }

  // Filled in the initializer list, before the constructor body changes the setting it remembers.
  bool silenced_;
  FakeChatWorld world_;
  FakeChatNetwork network_;
  Chat chat_{world_, network_};
};

TEST_F(ChatMessagesTest, TheListKeepsTheNewest100AndAnnouncesEachLine) {
  // One line more than the list holds. "1" drops off the end and "2" becomes the oldest, with the
  // newest at the front.
  for (int i = 1; i <= 101; ++i) List().AddMessage(0, "", std::to_string(i), false, false);
  ASSERT_EQ(List().Messages().size(), ChatList::kMaxLines);
  EXPECT_EQ(List().Messages().front().text, "101");
  EXPECT_EQ(List().Messages().back().text, "2") << "the oldest went";
  // The limit concerns the stored lines; all 101 were announced.
  ASSERT_EQ(world_.heard.size(), 101u);
  EXPECT_EQ(world_.heard.back().text, "101");
  List().Clear();
  EXPECT_TRUE(List().Messages().empty());
}

TEST_F(ChatMessagesTest, ALineCarriesItsStampsAndAHandlerMayAddLinesOfItsOwn) {
  world_.now.realMs = 1234;
  world_.now.gameMs = 567;
  bool answered = false;
  world_.handlers.push_back([&](const zrn::Event&) {
    // Each added line raises an event that comes back into this handler, so without the flag it
    // would call itself without end.
    if (answered) return;
    answered = true;
    // 120 lines are more than the list holds, so the line whose event is being handled is pushed
    // out while AddMessage is still at work on it.
    for (int i = 0; i < 120; ++i) List().AddMessage(17, "", "flood", false, false);
  });
  List().AddMessage(5, "(Ann)", "hello", true, false);
  // The outer line and the 120 from the handler. The fake notes an event before calling the
  // handlers, so "hello" is the first.
  ASSERT_EQ(world_.heard.size(), 121u);
  EXPECT_EQ(world_.heard.front().text, "hello") << "the event kept its own copy";
  EXPECT_EQ(world_.heard.front().from, "(Ann)");
  List().Clear();
  // The flag is still set, so this line stays alone at the front and its stamps can be read.
  List().AddMessage(5, "(Ann)", "hello", true, false);
  const ChatListLine& line = List().Messages().front();
  EXPECT_EQ(line.stamp.realMs, 1234u);
  EXPECT_EQ(line.stamp.gameMs, 567u);
  EXPECT_TRUE(line.highlight);
}

TEST_F(ChatMessagesTest, AScrolledBackViewStaysOnItsLines) {
  for (int i = 0; i < 5; ++i) List().AddMessage(0, "", "x", false, false);
  // A new line goes in at the front and moves the older ones back by one. The view has to go from
  // 3 to 4 to keep showing the same lines.
  List().SetFirstShownLine(3);
  List().AddMessage(0, "", "y", false, false);
  EXPECT_EQ(List().FirstShownLine(), 4);
  // -1 stands for a view that follows the newest line, and it must not be counted up like a
  // position.
  List().SetFirstShownLine(-1);
  List().AddMessage(0, "", "z", false, false);
  EXPECT_EQ(List().FirstShownLine(), -1) << "following the newest";
  // A view at 0 stays there as well, so the new line comes into sight. Only a view further back is
  // moved.
  List().SetFirstShownLine(0);
  List().AddMessage(0, "", "z", false, false);
  EXPECT_EQ(List().FirstShownLine(), 0);
}

TEST_F(ChatMessagesTest, StatusLinesKeepAShortStyleAndTextsAreCutAtTheChatLimit) {
  List().AddStatusMessage("saved", "colorGreen");
  const ChatListLine& line = List().Messages().front();
  EXPECT_EQ(line.channel, chat_channel::kStatus);
  EXPECT_TRUE(line.sender.empty());
  EXPECT_TRUE(line.alwaysVisible);
  EXPECT_EQ(line.style, "colorGreen");
  // The event carries the style as its second text, so a script can tell status lines apart.
  EXPECT_EQ(world_.heard.back().second, "colorGreen");
  // A style of 65 characters is dropped as a whole and not cut, and the line itself is still
  // added.
  List().AddStatusMessage("long", std::string(65, 's'));
  EXPECT_TRUE(List().Messages().front().style.empty());
  // 149 letters and a two-byte character fit; the character after does not.
  const std::string text = std::string(149, 'a') + "\xC3\xA9" + "b";
  // The limit counts characters and not bytes. 149 letters and the two-byte character are 150
  // characters in 151 bytes, so a cut at 150 bytes would split the last one.
  List().AddMessage(0, "", text, false, false);
  EXPECT_EQ(List().Messages().front().text, std::string(149, 'a') + "\xC3\xA9");
}

TEST_F(ChatMessagesTest, TheLayoutIsReadWithTheCustomChannelsColours) {
  const std::string text =
      "class RscChatListDefault {\n"
      "  x = 0.1; y = 0.7; w = 0.5; h = 0.03; rows = 6; font = \"NoSuchFont\"; size = 0.02;\n"
      "  colorBackground[] = {0, 0, 0, 0.5}; colorPlayerBackground[] = {1, 1, 1};\n"
      "  colorGlobalChannel[] = {1, 0, 0, 1}; colorVehicleChannel[] = {0, 1, 0, 1};\n"
      "  colorDirectChannel[] = {0, 0, 1, 1}; colorStatusChannel[] = {1, 1, 0, 1};\n"
      "  shadow = 1; shadowColor[] = {0, 0, 0, 1};\n"
      "};\n"
      "class RscChatListMission { x = 0.2; };\n";
  // The name given here shows up in the reports about missing entries, such as
  // 'config.cpp/RscChatListMission.rows'.
  ParamFile config("config.cpp");
  // The stream reads from text's memory, so text has to live until the parsing is done.
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(config.ParseStream(in), LSOK);
  // Set before the layout is loaded, because the custom channels' colours are fetched from the
  // world during LoadConfig.
  world_.customColors[2] = 0xff123456u;
  List().LoadConfig(*config.FindEntry("RscChatListDefault"), nullptr);
  // A reference to the live layout, so it would show the values of a later LoadConfig too.
  const ChatListLayout& layout = List().Layout();
  EXPECT_FLOAT_EQ(layout.x, 0.1f);
  EXPECT_EQ(layout.rows, 6);
  EXPECT_EQ(layout.shadow, 1);
  // An alpha of 0.5 is 127.5 of 255 and ends at 0x80.
  EXPECT_EQ(layout.backgroundColor, 0x80000000u);
  // The configured colour has three numbers. The missing alpha counts as 1.
  EXPECT_EQ(layout.playerBackgroundColor, 0xffffffffu);
  // Where the colours come from: 0, 1, 5 and 16 are configured. 2 has no key in this class and
  // keeps its default grey, and 17 keeps its own default. 6 is custom index 0, for which the world
  // has no colour, so it takes the global channel's red. 8 is custom index 2 with the colour set
  // above.
  const struct {
    int32_t channel;
    uint32_t color;
  } colors[] = {{0, 0xffff0000u}, {1, 0xff00ff00u}, {2, 0xffccccccu},  {5, 0xff0000ffu},
                {6, 0xffff0000u}, {8, 0xff123456u}, {16, 0xffffff00u}, {17, 0xffff1a1au}};
  for (const auto& c : colors) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(layout.channelColors[static_cast<size_t>(c.channel)], c.color);
  }
  // The mission's layout misses its keys: each is reported and reads 0.
  vorn::test::RecordingFrameFunctions log;
  // The second load starts afresh: rows falls from 6 to 0 instead of keeping the value of the
  // first class.
  List().LoadConfig(*config.FindEntry("RscChatListMission"), nullptr);
  EXPECT_FLOAT_EQ(List().Layout().x, 0.2f);
  EXPECT_EQ(List().Layout().rows, 0);
  EXPECT_TRUE(
      log.Contains(vorn::test::Slot::LstF, "No entry 'config.cpp/RscChatListMission.rows'."))
      << (log.Texts(vorn::test::Slot::LstF).empty() ? "" : log.Texts(vorn::test::Slot::LstF)[0]);
}

// Needs no fixture, since the defaults belong to the layout itself. The colours are written with
// alpha first, then red, green and blue.
TEST(ChatListDefaults, TheChannelColoursAndBackgroundBeforeAnyLayout) {
  const ChatListLayout layout;
  for (int32_t channel = 0; channel < chat_channel::kCount; ++channel) {
    SCOPED_TRACE(channel);
    const uint32_t expected = channel == 1    ? 0xffe6cc00u
                              : channel == 5  ? 0xffe600ccu
                              : channel == 17 ? 0xffff1a1au
                                              : 0xffccccccu;
    EXPECT_EQ(layout.channelColors[static_cast<size_t>(channel)], expected);
  }
  // The background's alpha of 0xcc is the value that the drawing test fades to half.
  EXPECT_EQ(layout.backgroundColor, 0xcc000000u);
}

TEST_F(ChatMessagesTest, ALabelNamesTheSenderAsItsChannelSaysIt) {
  const Ref<Entity> sender = NewEntity();
  // A player id of 0 marks a non-player. Id 4 has an identity in the network, so its label says
  // "Annie" instead of the person's name; ids 1 and 9 have none and keep "Ann". The direct channel
  // puts players in brackets. In the vehicle channel the position comes first, or alone for a
  // non-player.
  const struct {
    const char* what;
    int32_t channel;
    ChatSenderFacts facts;
    const char* label;
  } cases[] = {
      {"direct player", 5, Facts(true, "Ann", 4), "(Annie)"},
      {"direct own player", 5, Facts(true, "Ann", 1), "(Ann)"},
      {"direct non-player", 5, Facts(true, "Bob", 0), "Bob"},
      {"global player", 0, Facts(true, "Ann", 4), "Annie"},
      {"global non-player", 0, Facts(true, "Bob", 0), ""},
      {"no person", 5, Facts(false, "Ann", 4), ""},
      {"car driver", 1, Facts(true, "Ann", 4, true, true, false), "<STR_DRIVER> (Annie)"},
      {"pilot", 1, Facts(true, "Ann", 4, true, true, true), "<STR_PILOT> (Annie)"},
      {"gunner", 1, Facts(true, "Bob", 0, true, false, false, "Gunner"), "Gunner"},
      {"passenger non-player", 1, Facts(true, "Bob", 0, true), "Bob"},
      {"passenger player", 1, Facts(true, "Ann", 4, true), "Annie"},
      {"vehicle channel on foot", 1, Facts(true, "Ann", 4), "Annie"},
      {"custom", 8, Facts(true, "Ann", 4), "Alpha Ann"},
      {"unknown identity", 0, Facts(true, "Ann", 9), "Ann"},
  };
  network_.identities[4] = "Annie";
  // The call sign of custom index 2, which the row for channel 8 uses in place of the sender's
  // name.
  world_.callSigns[2] = "Alpha Ann";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row replaces the facts of the same sender, so no state is left from the row before.
    world_.senders[sender.Get()] = c.facts;
    chat_.ComposeText(c.channel, sender.Get(), "hi", false, true);
    EXPECT_EQ(List().Messages().front().sender, c.label);
    EXPECT_EQ(List().Messages().front().channel, c.channel);
  }
  // A null sender is allowed and gives a line without a label.
  chat_.ComposeText(0, nullptr, "notice", false, true);
  EXPECT_EQ(List().Messages().front().sender, "");
}

TEST_F(ChatMessagesTest, ATextStartingWithANumberSignIsACommandAndNeverChat) {
  const Ref<Entity> unit = NewEntity();
  // The player is alive and in game, so ordinary chat would go out. That the command is the single
  // call shows that it takes precedence.
  world_.realPlayerUnit = unit.Get();
  network_.clientState = kChatInGameState;
  for (const int32_t channel : {0, 1, 2, 5, 8}) {
    SCOPED_TRACE(channel);
    network_.calls.clear();
    chat_.SendChatMessage(channel, "#kick 3");
    EXPECT_EQ(network_.calls, std::vector<std::string>{"command #kick 3"});
    // The player still sees what was typed, on the channel in use but without a name.
    EXPECT_EQ(List().Messages().front().sender, "");
    EXPECT_EQ(List().Messages().front().text, "#kick 3");
    EXPECT_EQ(List().Messages().front().channel, channel);
  }
}

TEST_F(ChatMessagesTest, ThePlayersChatIsSentWhereItReachesSomeoneAndAlwaysShown) {
  const Ref<Entity> unit = NewEntity();
  const Ref<Entity> other = NewEntity();
  world_.realPlayerUnit = unit.Get();
  world_.senders[unit.Get()] = Facts(true, "Ann", 1);
  network_.clientState = kChatInGameState;
  // The global channel is sent with an empty recipient list, since it goes to everybody. The
  // vehicle channel with an empty list is not sent at all. Transmitter chat takes no list from
  // here, and the direct channel finds the one entity in near.
  const struct {
    int32_t channel;
    const char* sent;
    const char* label;
  } cases[] = {
      {0, "chat 0 to 0 hello", "Ann"},
      {1, nullptr, "Ann"},  // in no vehicle: nobody to reach
      {2, "transmitter hello", "Ann"},
      {5, "chat 5 to 1 hello", "(Ann)"},
  };
  world_.near = {other.Get()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    network_.calls.clear();
    chat_.SendChatMessage(c.channel, "hello");
    EXPECT_EQ(network_.calls,
              c.sent != nullptr ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
    // The line is shown whether or not anything was sent.
    EXPECT_EQ(List().Messages().front().sender, c.label);
    EXPECT_EQ(List().Messages().front().text, "hello");
  }
}

TEST_F(ChatMessagesTest, WithoutALivingUnitInGameTheChatGoesWithoutUnitUnderTheLocalName) {
  const Ref<Entity> unit = NewEntity();
  world_.realPlayerUnit = unit.Get();
  // The unit exists but is dead, so it cannot be used as the sender, and the request goes out by
  // channel number and text alone.
  world_.realPlayerLifeState = kChatDeadLifeState;
  network_.clientState = kChatInGameState;
  chat_.SendChatMessage(5, "still here");
  EXPECT_EQ(network_.calls, std::vector<std::string>{"unitless 5 still here"});
  // The name is the network's local player name. It has no brackets, although the channel is
  // direct.
  EXPECT_EQ(List().Messages().front().sender, "Local");
}

TEST_F(ChatMessagesTest, RadioChatIsSentOnlyInGameAndWhenItReachesSomeone) {
  const Ref<Entity> sender = NewEntity();
  const Ref<Entity> other = NewEntity();
  // The client state is still 0 here, which stops even the global channel.
  chat_.SendRadioChat(0, *sender, sender.Get(), "all", "");
  EXPECT_TRUE(network_.calls.empty()) << "not in game";
  network_.clientState = kChatInGameState;
  chat_.SendRadioChat(0, *sender, sender.Get(), "all", "");
  // The crew is empty at this point, so this call leaves no trace in the list of calls.
  chat_.SendRadioChat(1, *sender, sender.Get(), "crew", "");
  // With one crew member the vehicle channel has someone to reach, and the wave is sent.
  world_.crew = {other.Get()};
  chat_.SendRadioChatWave(1, *sender, "crew", sender.Get(), "wave");
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"radio 0 to 0 all", "wave 1 to 1 crew"}));
  EXPECT_TRUE(List().Messages().empty()) << "the radio shows its lines as they are spoken";
}

TEST_F(ChatMessagesTest, TheSinkLabelsAPlayersLineFromTheNameTheServerKnows) {
  // The free functions below have no chat argument and go to the installed sink. The previous sink
  // is kept so that it can be put back.
  ChatListSink* const previous = InstallChatListSink(&chat_);
  AddPlayerChatListLine(5, "Ann", "near");
  AddPlayerChatListLine(0, "Ann", "all");
  AddChatListLine(17, "", "Bob was kicked off the server.");
  AddStatusChatListLine("ready", "colorRed");
  // Put back before the first ASSERT. A failure there leaves the test at once, and the sink would
  // otherwise still point to a chat_ that is gone.
  InstallChatListSink(previous);
  ASSERT_EQ(List().Messages().size(), 4u);
  // The newest line is at the front, so index 3 is the first one added. It is in brackets because
  // channel 5 is direct, and the global line after it is not.
  EXPECT_EQ(List().Messages()[3].sender, "(Ann)");
  EXPECT_EQ(List().Messages()[2].sender, "Ann");
  EXPECT_EQ(List().Messages()[1].channel, 17);
  EXPECT_EQ(List().Messages()[0].style, "colorRed");
  vorn::test::RecordingFrameFunctions log;
  // With the chat no longer installed the line goes to the log, with its channel number, and the
  // list keeps its four lines.
  AddChatListLine(17, "", "nobody listens");
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Chat 17: nobody listens"));
  EXPECT_EQ(List().Messages().size(), 4u);
}

TEST(ChatChannelNames, TheTableNamesChannelsWithoutCase) {
  EXPECT_EQ(ChatChannelOfName("direct"), 5);
  // -1 is a proper value of the table, so an unknown name needs a different answer. The status
  // channel has no name there and gives INT32_MIN.
  EXPECT_EQ(ChatChannelOfName("NONE"), -1);
  EXPECT_EQ(ChatChannelOfName("Custom10"), 15);
  EXPECT_EQ(ChatChannelOfName("STATUS"), INT32_MIN);
  int rows = 0;
  // The tables have no length of their own and end with a row whose name is null. A loop over them
  // depends on that row.
  for (const EnumNameEntry* row = ChatChannelNameTable(); !row->name.IsNull(); ++row) ++rows;
  EXPECT_EQ(rows, 17);
  // The colour table holds five names, 0 to 4, with the closing row right after them.
  EXPECT_STREQ(ChatColorNameTable()[4].name.CStr(), "Yellow");
  EXPECT_TRUE(ChatColorNameTable()[5].name.IsNull());
}

}  // namespace
