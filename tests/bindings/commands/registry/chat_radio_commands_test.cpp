// Chat lines, radio messages, spoken sounds, status lines and the custom
// radio channels over a small world whose player is an AI entity, with a
// chat list, radio channels, speech and a network that record what the
// commands hand them.

#include <string>
#include <utility>
#include <vector>

#include "bindings/commands/handlers/broadcast_text.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "world/custom_radio_channels.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

struct ChatLine {
  int32_t channel;
  EntityAI* sender;
  std::string text;
  bool operator==(const ChatLine&) const = default;
};

class RecordingChat final : public ScriptChat {
 public:
  RecordingChat() : previous_(InstallScriptChat(this)) {}
  ~RecordingChat() override { InstallScriptChat(previous_); }
  RecordingChat(const RecordingChat&) = delete;
  RecordingChat& operator=(const RecordingChat&) = delete;
  void AddMessage(int32_t channel, EntityAI* sender, const RString& text) override {
    lines.push_back({channel, sender, text.CStr()});
  }
  void AddStatusMessage(const RString& text, const RString& colorClass) override {
    statusLines.push_back(std::string(text.CStr()) + "|" + colorClass.CStr());
  }
  void Clear() override { lines.clear(); }
  void SetChannelColor(int32_t channel, int32_t color) override { colors.push_back({channel, color}); }
  std::vector<ChatLine> lines;
  std::vector<std::string> statusLines;
  std::vector<std::pair<int32_t, int32_t>> colors;

 private:
  ScriptChat* previous_;
};

class RecordingRadio final : public ScriptRadio {
 public:
  RecordingRadio() : previous_(InstallScriptRadio(this)) {}
  ~RecordingRadio() override { InstallScriptRadio(previous_); }
  RecordingRadio(const RecordingRadio&) = delete;
  RecordingRadio& operator=(const RecordingRadio&) = delete;
  bool GlobalOn() override { return globalOn; }
  EntityAI* VehicleOf(EntityAI& unit) override { return vehicle; }
  void EnqueueGlobal(const ScriptRadioMessage& message) override { Queue("global", message); }
  void EnqueueVehicle(EntityAI&, const ScriptRadioMessage& message) override { Queue("vehicle", message); }
  void EnqueueDirect(EntityAI&, const ScriptRadioMessage& message) override { Queue("direct", message); }
  void EnqueueCustom(int32_t index, const ScriptRadioMessage& message) override {
    Queue("custom" + std::to_string(index), message);
  }
  void Queue(const std::string& where, const ScriptRadioMessage& message) {
    queued.push_back(where + ":" + message.wave.CStr() + ":" + std::to_string(message.ttl));
    senders.push_back(message.sender);
  }
  bool globalOn = true;
  EntityAI* vehicle = nullptr;
  std::vector<std::string> queued;
  std::vector<EntityAI*> senders;

 private:
  ScriptRadio* previous_;
};

class RecordingSpeech final : public ScriptSpeech {
 public:
  RecordingSpeech() : previous_(InstallScriptSpeech(this)) {}
  ~RecordingSpeech() override { InstallScriptSpeech(previous_); }
  RecordingSpeech(const RecordingSpeech&) = delete;
  RecordingSpeech& operator=(const RecordingSpeech&) = delete;
  void Say(EntityAI& speaker, const RString& sound, bool threeD, float titlesDistance, float speed,
           EntityAI* target) override {
    said.push_back(std::string(sound.CStr()) + (threeD ? " 3D " : " 2D ") + std::to_string(titlesDistance) + " " +
                   std::to_string(speed) + (target != nullptr ? " target" : ""));
  }
  std::vector<std::string> said;

 private:
  ScriptSpeech* previous_;
};

class RecordingChatNetwork final : public ScriptChatNetwork {
 public:
  RecordingChatNetwork() : previous_(InstallScriptChatNetwork(this)) {}
  ~RecordingChatNetwork() override { InstallScriptChatNetwork(previous_); }
  RecordingChatNetwork(const RecordingChatNetwork&) = delete;
  RecordingChatNetwork& operator=(const RecordingChatNetwork&) = delete;
  void SendRadioChannel(int32_t channel, int32_t kind) override { parts.push_back({channel, kind}); }
  bool SendStatusChat(int32_t player, const RString& text, const RString& colorClass) override {
    status.push_back(std::to_string(player) + ":" + text.CStr() + "|" + colorClass.CStr());
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> parts;
  std::vector<std::string> status;

 private:
  ScriptChatNetwork* previous_;
};

class ChatRadioCommandsTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    ResetCustomChannels();
    player_ = PlaceEntity("player1", "Man", OnGround(100, 100));
    speaker_ = PlaceEntity("speaker", "Man", OnGround(110, 100));
    PlaceEntity("stranger", "Man", OnGround(120, 100));
    car_ = PlaceEntity("car", "Car", OnGround(130, 100));
    car_->transport = true;
    PlaceObject("crate", OnGround(140, 100));
    world_->SetPlayerPerson(player_.Get());
  }
  void TearDown() override {
    ResetCustomChannels();
    world_->SetPlayerPerson(nullptr);
    // The entities hold their types, which must go before the type bank's
    // configuration does.
    player_ = nullptr;
    speaker_ = nullptr;
    car_ = nullptr;
    WorldQueriesTest::TearDown();
  }
  const CustomChannel& Record(int index) { return CustomChannels()[static_cast<size_t>(index - 1)]; }

  RecordingChat chat_;
  RecordingRadio radio_;
  RecordingSpeech speech_;
  RecordingChatNetwork network_;
  Ref<QueryEntity> player_;
  Ref<QueryEntity> speaker_;
  Ref<QueryEntity> car_;
};

TEST_F(ChatRadioCommandsTest, ChatLinesAreUpperCasedStatusAndSystemLinesAreNot) {
  Run("speaker globalChat \"hello, straße\"; systemChat \"hello\"; statusChat \"Status\"; "
      "statusChat [\"line\", \"ColorRed\"]; statusChat [\"a\", \"b\", \"c\"]; car vehicleChat \"go\"; "
      "speaker vehicleChat \"not a vehicle\"; crate globalChat \"no brain\"");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  const std::vector<ChatLine> expected = {
      // One code unit each: the simple case mapping leaves ß alone.
      {chat_channel::kGlobal, speaker_.Get(), "HELLO, STRAßE"},
      {chat_channel::kSystem, nullptr, "hello"},
      {chat_channel::kStatus, nullptr, "Status"},
      {chat_channel::kVehicle, car_.Get(), "GO"},
  };
  EXPECT_EQ(chat_.lines, expected);
  EXPECT_EQ(chat_.statusLines, (std::vector<std::string>{"line|ColorRed"}));
  radio_.globalOn = false;
  Run("speaker globalChat \"off\"; clearRadio");
  EXPECT_TRUE(chat_.lines.empty());
}

TEST_F(ChatRadioCommandsTest, RadioMessagesAreQueuedWithATtlOfTwo) {
  Run("speaker globalRadio \"Wave1\"; objNull globalRadio \"Wave2\"; speaker vehicleRadio \"Wave3\"; "
      "speaker directSay \"Wave4\"");
  const std::string ttl = std::to_string(2.0f);
  EXPECT_EQ(radio_.queued, (std::vector<std::string>{"global:Wave1:" + ttl, "global:Wave2:" + ttl,
                                                     "direct:Wave4:" + ttl}));
  EXPECT_EQ(radio_.senders, (std::vector<EntityAI*>{speaker_.Get(), nullptr, speaker_.Get()}));
  radio_.vehicle = car_.Get();
  Run("speaker vehicleRadio \"Wave5\"");
  EXPECT_EQ(radio_.queued.back(), "vehicle:Wave5:" + ttl);
}

TEST_F(ChatRadioCommandsTest, CustomChannelsNeedTheSpeakerAndThePlayerAsMembers) {
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Text("radioChannelCreate [[1, 1, 1, 1], \"\", \"\", [player1, speaker]]"), std::to_string(i));
  }
  Run("speaker customChat [0, \"zero\"]; speaker customChat [11, \"eleven\"]; speaker customChat [3, \"three\"]; "
      "speaker customChat [3]; stranger customChat [3, \"not a member\"]; speaker customRadio [2, \"Wave\"]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(chat_.lines, (std::vector<ChatLine>{{8, speaker_.Get(), "THREE"}}));
  EXPECT_EQ(radio_.queued, (std::vector<std::string>{"custom2:Wave:" + std::to_string(2.0f)}));

  // The player leaves channel 3: a member speaking there is heard by no one
  // on this computer.
  Run("3 radioChannelRemove [player1]; speaker customChat [3, \"unheard\"]; speaker customRadio [3, \"W\"]");
  EXPECT_EQ(chat_.lines.size(), 1u);
  EXPECT_EQ(radio_.queued.size(), 1u);
  EXPECT_FALSE(radio_.CustomOn(3));
  EXPECT_TRUE(radio_.CustomOn(2));
  EXPECT_EQ(network_.parts.back(), (std::pair<int32_t, int32_t>{8, 3}));
  // Members are held once; an object that is no unit is skipped.
  Run("2 radioChannelAdd [speaker, speaker, crate, stranger]");
  EXPECT_EQ(Record(2).units.size(), 3u);
}

TEST_F(ChatRadioCommandsTest, RadioChannelCreateTakesTheFirstFreeRecordAndGivesZeroWhenAllAreTaken) {
  // A fourth item that is no array gives an index and leaves the record free.
  EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"Ops\", \"%UNIT_NAME\", 0]"), "1");
  EXPECT_FALSE(Record(1).active);
  EXPECT_EQ(std::string(Record(1).label.CStr()), "Ops");
  EXPECT_EQ(std::string(Record(1).callSign.CStr()), "%UNIT_NAME");
  EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"\", \"\", [speaker]]"), "1");
  EXPECT_TRUE(Record(1).active);
  // The label stays for an empty text; the call sign takes it.
  EXPECT_EQ(std::string(Record(1).label.CStr()), "Ops");
  EXPECT_TRUE(Record(1).callSign.IsEmpty());
  EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"\", \"\"]"), "0");
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"\", \"\", []]"), std::to_string(i));
  EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"\", \"\", []]"), "0");
  EXPECT_EQ(network_.parts.front(), (std::pair<int32_t, int32_t>{6, 0}));
  EXPECT_EQ(network_.parts.size(), 11u);
}

TEST_F(ChatRadioCommandsTest, RadioChannelCreateIsRefusedAwayFromTheServer) {
  class NotTheServer final : public WorldNetwork {
   public:
    bool IsServer() override { return false; }
  } client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  EXPECT_EQ(Text("radioChannelCreate [[0, 0, 1, 1], \"\", \"\", []]"), "0");
  InstallWorldNetwork(previous);
  EXPECT_FALSE(Record(1).active);
  EXPECT_TRUE(network_.parts.empty());
}

struct ColorCase {
  const char* color;
  uint32_t argb;
};

TEST_F(ChatRadioCommandsTest, ColoursAreRoundedAndClampedPerChannel) {
  const ColorCase cases[] = {
      {"[1, 0.5, 0, 1]", 0xFFFF8000u},
      {"[2, -1, 0, 1]", 0xFFFF0000u},
      {"[0, 0, 1, 0.5]", 0x800000FFu},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.color);
    ResetCustomChannels();
    chat_.colors.clear();
    Run(("radioChannelCreate [" + std::string(c.color) + ", \"\", \"\", []]").c_str());
    EXPECT_EQ(static_cast<uint32_t>(Record(1).color), c.argb);
    ASSERT_EQ(chat_.colors.size(), 1u);
    EXPECT_EQ(chat_.colors[0].first, 6);
    EXPECT_EQ(static_cast<uint32_t>(chat_.colors[0].second), c.argb);
  }
  // A colour that is no colour reports and the channel is still made.
  EXPECT_EQ(Text("radioChannelCreate [[1, 0], \"\", \"\", []]"), "error 22");
  EXPECT_TRUE(Record(2).active);
}

TEST_F(ChatRadioCommandsTest, LabelsAndCallSignsTakeTheirIndexAndAreCut) {
  Run("4 radioChannelSetLabel \"\"; 5 radioChannelSetLabel \"Fox\"; 5 radioChannelSetCallSign \"\"; "
      "0 radioChannelSetLabel \"none\"; 11 radioChannelSetCallSign \"none\"");
  EXPECT_EQ(std::string(Record(4).label.CStr()), "CUSTOM4");
  EXPECT_EQ(std::string(Record(5).label.CStr()), "Fox");
  EXPECT_TRUE(Record(5).callSign.IsEmpty());
  EXPECT_EQ(network_.parts, (std::vector<std::pair<int32_t, int32_t>>{{9, 1}, {10, 1}, {10, 2}}));
  const std::string longText(2000, 'x');
  Run(("6 radioChannelSetCallSign \"" + longText + "\"").c_str());
  EXPECT_EQ(Record(6).callSign.GetLength(), kMaxBroadcastTextBytes);
}

TEST_F(ChatRadioCommandsTest, SayChecksItsOperandsAndPicksTheSoundsDimension) {
  Run("speaker say \"hello\"; speaker say2D [\"a\", 50]; [speaker, player1] say3D [\"b\", 20, 2]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(speech_.said, (std::vector<std::string>{"hello 3D " + std::to_string(100.0f) + " " + std::to_string(1.0f),
                                                    "a 2D " + std::to_string(50.0f) + " " + std::to_string(1.0f),
                                                    "b 3D " + std::to_string(20.0f) + " " + std::to_string(2.0f) +
                                                        " target"}));
  speech_.said.clear();
  const struct {
    const char* script;
    EvalError error;
  } refused[] = {
      {"speaker say [\"a\", 1, \"fast\"]", EvalType},
      {"speaker say [\"a\"]", EvalDim},
      {"speaker say [1, 1]", EvalType},
      {"[speaker] say \"a\"", EvalDim},
      {"crate say \"a\"", EvalOK},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  EXPECT_TRUE(speech_.said.empty());
}

TEST_F(ChatRadioCommandsTest, StatusChatToAPlayerGoesThroughTheServer) {
  Run("3 statusChat \"hi\"; 3.4 statusChat [\"line\", \"ColorRed\"]; 3 statusChat [\"a\"]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(network_.status, (std::vector<std::string>{"3:hi|", "3:line|ColorRed"}));
  // The process's own network without a server component sends nothing.
  InstallScriptChatNetwork(nullptr);
  EXPECT_FALSE(TheScriptChatNetwork().SendStatusChat(3, "hi", ""));
  InstallScriptChatNetwork(&network_);
}

TEST_F(ChatRadioCommandsTest, RadioAndSentencesSwitchTheWorldsFlags) {
  Run("enableRadio false; enableSentences false");
  EXPECT_FALSE(world_->RadioEnabled());
  EXPECT_FALSE(world_->SentencesEnabled());
  Run("enableRadio true; enableSentences true");
  EXPECT_TRUE(world_->RadioEnabled());
  EXPECT_TRUE(world_->SentencesEnabled());
}

}  // namespace
}  // namespace vorn::test
