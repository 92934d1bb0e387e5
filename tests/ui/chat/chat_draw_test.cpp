// The chat list drawn on a recording engine: the speaker row and its two
// timers, the fading of old lines, the scroll-back, wrapping at spaces and
// inside words, the status lines' style colour and the voice step.

#include "ui/chat/chat_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/ui/chat/chat_fakes.h"
#include "tools/font_builder/font_builder.h"
#include "ui/chat/chat.h"
#include "ui/chat/voice_transmission.h"

namespace {

using chat_test::FakeChatNetwork;
using chat_test::FakeChatWorld;

// One recorded text. The position is a fraction of the screen, as in the chat layout, and the
// colour has its alpha in the top byte.
struct DrawnText {
  std::string text;
  float x;
  float y;
  uint32_t color;
};

// One recorded box, in the same units as DrawnText. The height is not kept.
struct DrawnBox {
  float x;
  float y;
  float w;
  uint32_t color;
};

// An engine with a fixed 1000 by 750 screen that notes texts and boxes in the order they are
// drawn. Dividing by the screen size turns pixels back into the fractions the layout is written
// in, so tests can compare the two directly.
class RecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  RecordingEngine() : FixedAnswerEngine(1000, 750) {}
  void DrawTextScaled(const PixelPoint& position, const Rect2D&, const TextAttributes& attributes,
                      const char* text) override {
    texts.push_back({text, position.x / 1000.0f, position.y / 750.0f, attributes.color});
  }
  void Draw2D(const Draw2DParams& params, const Rect2D& rect, const Rect2D&) override {
    // The colour of the first corner is taken for the whole box.
    boxes.push_back({rect.x / 1000.0f, rect.y / 750.0f, rect.w / 1000.0f, params.colors[0]});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> all;
    for (const DrawnText& text : texts) all.push_back(text.text);
    return all;
  }
  // The lists grow with each drawing call, so a test that looks at one frame has to empty them
  // first.
  void Clear() {
    texts.clear();
    boxes.clear();
  }

  std::vector<DrawnText> texts;
  std::vector<DrawnBox> boxes;
};

// Every glyph 10 pixels wide and 12 high: at size 0.016 of the 750-pixel
// height a character is 0.01 of the 1000-pixel width.
Ref<Font> TenPixelFont(AbstractTextBank& bank) {
  // The glyph list names the letters a to z and nothing else. It is parsed, written out as font
  // bytes and loaded from memory, so the tests need no font file.
  std::string list;
  for (char c = 'a'; c <= 'z'; ++c) list += std::string("glyph '") + c + "' 0 0 0 10 12 10\n";
  GlyphFile glyphs;
  std::string error;
  EXPECT_TRUE(ParseGlyphList(list, glyphs, error)) << error;
  const std::vector<uint8_t> bytes = WriteFxy(glyphs);
  Ref<FontWithSize> size(new FontWithSize);
  size->LoadData("fonts/chat", bytes.data(), bytes.size(), bank);
  Ref<Font> font(new Font);
  font->AddSize(size);
  return font;
}

// Fixture of the drawing tests: a chat with a five-row layout at (0.1, 0.5), a font of known
// width, a client in game and a clock set by hand.
class ChatDrawTest : public ::testing::Test {
 protected:
  ChatDrawTest() {
    ChatListLayout& layout = chat_.List().Layout();
    layout.x = 0.1f;
    layout.y = 0.5f;
    // Room for 10.5 characters.
    layout.w = 0.121f;
    // A row is 0.02 high and its text 0.016, which leaves 0.002 above and below the text.
    layout.h = 0.02f;
    layout.rows = 5;
    layout.size = 0.016f;
    layout.font = TenPixelFont(engine_.TextBank());
    // The chat draws nothing outside the game, so this state is a precondition of nearly all the
    // drawing checks.
    network_.clientState = kChatInGameState;
    // The clock starts well above zero so that AddAged can step back without the unsigned value
    // wrapping: an age of 30.1 s gives 69900.
    world_.now.realMs = 100000;
  }
  // A line added `age` seconds before now.
  void AddAged(const char* text, float age) {
    // A line takes its stamp from Now() when it is added. The clock is therefore moved back for
    // that one call and then restored.
    const uint32_t now = world_.now.realMs;
    world_.now.realMs = now - static_cast<uint32_t>(age * 1000.0f);
    chat_.List().AddMessage(0, "", text, false, true);
    world_.now.realMs = now;
  }
  void Draw() {
    // Emptying the recording first means that the checks see exactly one frame.
    engine_.Clear();
    chat_.OnDraw(engine_);
  }
  // Gives the alpha of the first text that matches. A missing text fails the test but still
  // returns a value, so the remaining checks run.
  uint32_t AlphaOf(const std::string& text) const {
    for (const DrawnText& drawn : engine_.texts) {
      if (drawn.text == text) return drawn.color >> 24;
    }
    ADD_FAILURE() << text << " not drawn";
    return 0;
  }
  float RowOf(const std::string& text) const {
    for (const DrawnText& drawn : engine_.texts) {
      if (drawn.text == text) return drawn.y;
    }
    ADD_FAILURE() << text << " not drawn";
    return 0.0f;
  }

  // chat_ comes last and is destroyed first. It refers to both fakes, and the font in its layout
  // was loaded with the text bank of engine_.
  RecordingEngine engine_;
  FakeChatWorld world_;
  FakeChatNetwork network_;
  Chat chat_{world_, network_};
};

TEST_F(ChatDrawTest, NothingIsDrawnForAScriptClientWithoutRowsOrFontOrOffline) {
  AddAged("hello", 1.0f);
  // Applies one change, draws a frame and undoes the change before answering, so that the
  // conditions are tested one at a time and do not add up.
  const auto drawsNothing = [&](auto&& change, auto&& undo) {
    change();
    Draw();
    undo();
    return engine_.texts.empty() && engine_.boxes.empty();
  };
  EXPECT_TRUE(drawsNothing([&] { world_.scriptGameClient = true; },
                           [&] { world_.scriptGameClient = false; }));
  EXPECT_TRUE(drawsNothing([&] { chat_.List().Layout().rows = 0; },
                           [&] { chat_.List().Layout().rows = 5; }));
  EXPECT_TRUE(drawsNothing([&] { network_.clientState = 0; },
                           [&] { network_.clientState = kChatInGameState; }));
  // With all the changes undone the line appears, so the empty frames above were due to the
  // conditions and not to a missing line.
  Draw();
  EXPECT_EQ(engine_.Texts(), std::vector<std::string>{"hello"});
}

TEST_F(ChatDrawTest, OldLinesFadeAndGoWhileAScrolledBackViewShowsAllAtFullAlpha) {
  // The ages lie on either side of the limits: 30.1 s is past the end of a line's life and 27.5 s
  // is halfway through the fade.
  AddAged("gone", 30.1f);
  AddAged("half", 27.5f);
  AddAged("old", 10.0f);
  AddAged("new", 1.0f);
  Draw();
  EXPECT_EQ(engine_.Texts(), (std::vector<std::string>{"new", "old", "half"}));
  // The alpha is the colour's times the fade, less a half, rounded.
  EXPECT_EQ(AlphaOf("new"), 254u);
  // Half of 255 is 127.5, and less a half that is 127. An unfaded line gives 254.5, which ends at
  // 254.
  EXPECT_EQ(AlphaOf("half"), 127u);
  // The background fades with its text: 0xcc is 204, and half of that is 102. The third box
  // belongs to the third text, "half".
  EXPECT_EQ(engine_.boxes[2].color >> 24, 0xccu * 5 / 10);
  // Newest at the bottom, each older line a row up.
  EXPECT_NEAR(RowOf("new"), 0.5f + 4 * 0.02f + (0.02f - 0.016f) / 2, 1e-5f);
  // The bottom row starts at 0.5 + 4 * 0.02 = 0.58, so "new" is drawn at 0.582 and "old" at 0.562.
  EXPECT_NEAR(RowOf("new") - RowOf("old"), 0.02f, 1e-5f);

  // Position 0 is the newest line, so starting at 1 leaves out "new". The 30 second limit no
  // longer applies either, which brings "gone" back.
  chat_.List().SetFirstShownLine(1);
  Draw();
  EXPECT_EQ(engine_.Texts(), (std::vector<std::string>{"old", "half", "gone"}));
  for (const char* text : {"old", "half", "gone"}) EXPECT_EQ(AlphaOf(text), 254u) << text;
}

TEST_F(ChatDrawTest, ALabelledLineQuotesItsTextAndAHighlightedOneIsWhiteOnItsColour) {
  // The wider list keeps the label and the text together on one row.
  chat_.List().Layout().w = 0.5f;
  chat_.List().AddMessage(5, "(Ann)", "hi", true, true);
  Draw();
  ASSERT_EQ(engine_.texts.size(), 1u);
  EXPECT_EQ(engine_.texts[0].text, "(Ann): \"hi\"");
  // The highlighted text is full white with alpha 255, not the 254 that a faded colour ends at.
  // The channel colour goes to the box instead.
  EXPECT_EQ(engine_.texts[0].color, 0xffffffffu);
  EXPECT_EQ(engine_.boxes[0].color, FadedColor(0xffe600ccu, 1.0f));
  // The box starts at the layout's left edge and the text 0.008 further in. The same margin on the
  // right turns the width of 0.121 into the 0.105, or 10.5 characters, that the wrapping tests
  // count on.
  EXPECT_FLOAT_EQ(engine_.boxes[0].x, 0.1f);
  EXPECT_FLOAT_EQ(engine_.texts[0].x, 0.108f);
}

TEST_F(ChatDrawTest, AWordLongerThanTheRoomBreaksInsideAndATextWithSpacesAfterTheLastThatFits) {
  // Ten characters fit on a row. Fifteen letters without a space are cut into 10 and 5. In the
  // second text the last space that fits is the tenth character, and it stays at the end of the
  // first piece. Exactly ten letters are not broken at all.
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"aaaaaaaaaaaaaaa", {"aaaaa", "aaaaaaaaaa"}},
      {"aaaa bbbb cccc", {"cccc", "aaaa bbbb "}},
      {"aaaaaaaaaa", {"aaaaaaaaaa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the lines of the earlier cases would be drawn above the new one.
    chat_.List().Clear();
    AddAged(c.text, 1.0f);
    Draw();
    // The last piece is drawn first, on the bottom row.
    EXPECT_EQ(engine_.Texts(), c.pieces);
  }
}

TEST_F(ChatDrawTest, ACharacterOfTooManyContinuationBytesIsReportedAndCut) {
  // The recorder has to exist before the frame is drawn, since the report is made while the text
  // is being wrapped.
  vorn::test::RecordingFrameFunctions log;
  // Wide enough to wrap, with one lead byte and six continuation bytes.
  AddAged("aaaaaaaaaaaa\xF0\x80\x80\x80\x80\x80\x80", 1.0f);
  Draw();
  EXPECT_TRUE(log.Contains(vorn::test::Slot::ErrF, "Character too long"));
  ASSERT_EQ(engine_.texts.size(), 2u);
  // The first row takes ten letters, which leaves two and the long character. Its lead byte and
  // four continuation bytes are kept and the last two are dropped. This piece is the lower one, so
  // it is drawn first.
  EXPECT_EQ(engine_.texts[0].text, "aa\xF0\x80\x80\x80\x80");
}

TEST_F(ChatDrawTest, OneRowWithASpeakerRowDrawsNoLine) {
  // The speaker row takes its place out of the layout's rows. With a single row nothing is left
  // for the lines, and "hello" is left out.
  chat_.List().Layout().rows = 1;
  world_.voiceSpeakers = true;
  network_.players = {{2, "bob"}};
  network_.talking = {2};
  network_.voiceChannels[2] = 0;
  AddAged("hello", 1.0f);
  Draw();
  EXPECT_EQ(engine_.Texts(), std::vector<std::string>{"bob"});
  // Voice channel 0 is the direct chat channel.
  EXPECT_EQ(engine_.texts[0].color, 0xffe600ccu);
}

TEST_F(ChatDrawTest, TheLocalPlayerTalkingOnTheDirectChannelIsNotListed) {
  world_.voiceSpeakers = true;
  network_.players = {{1, "me"}};
  network_.localId = 1;
  // The local player's talking is read from IsTransmitting(); the talking set stays empty in this
  // test.
  network_.transmitting = true;
  network_.hasServer = true;
  chat_.Channels().SetActiveChatChannel(chat_channel::kDirect);
  Draw();
  EXPECT_TRUE(engine_.texts.empty());
  // The same transmission on another channel is listed, so the direct channel is what hid the
  // name.
  chat_.Channels().SetActiveChatChannel(chat_channel::kGlobal);
  Draw();
  EXPECT_EQ(engine_.Texts(), std::vector<std::string>{"me"});
}

TEST_F(ChatDrawTest, ASpeakerIsDroppedAfterOneSecondAndItsRowStaysTwo) {
  world_.voiceSpeakers = true;
  network_.players = {{2, "bob"}};
  network_.talking = {2};
  network_.voiceChannels[2] = 3;
  AddAged("line", 0.0f);
  // This frame notes when bob was last heard, and the two timers run from here.
  Draw();
  // The speaker row lies below the lines and pushes them up by one row. Adding 0.02 gives the
  // place of the line when there is no speaker row.
  const float bottom = RowOf("line") + 0.02f;
  network_.talking.clear();
  // At 900 ms the name is still shown. At 1500 ms the name is gone but its row stays empty, so the
  // lines do not jump when someone pauses. At 2100 ms the row is given back and the line moves
  // down.
  const struct {
    uint32_t afterMs;
    bool bobListed;
    bool rowKept;
  } steps[] = {{900, true, true}, {1500, false, true}, {2100, false, false}};
  const uint32_t start = world_.now.realMs;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.afterMs);
    world_.now.realMs = start + step.afterMs;
    Draw();
    const std::vector<std::string> texts = engine_.Texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "bob") != texts.end(), step.bobListed);
    EXPECT_NEAR(RowOf("line"), step.rowKept ? bottom - 0.02f : bottom, 1e-5f);
  }
}

TEST_F(ChatDrawTest, AStyleColourIsLookedUpOnceAndAMissingStyleKeepsTheChannelColour) {
  world_.styles["colorGreen"] = 0xff00cc00u;
  // The fake knows colorGreen and not colorNone, so one lookup succeeds and the other fails.
  chat_.List().AddStatusMessage("saved", "colorGreen");
  chat_.List().AddStatusMessage("plain", "colorNone");
  Draw();
  // The second frame is the one measured. Without the cache two lines in two frames would need
  // four lookups, and a failed lookup has to be remembered as well.
  Draw();
  EXPECT_EQ(world_.styleLookups, 2) << "one lookup per line";
  uint32_t saved = 0;
  uint32_t plain = 0;
  // Any text other than "saved" goes into plain, which works because the list holds just these two
  // lines.
  for (const DrawnText& text : engine_.texts) (text.text == "saved" ? saved : plain) = text.color;
  EXPECT_EQ(saved, FadedColor(0xff00cc00u, 1.0f));
  // The missing style stores the channel colour after its first fade, and the second frame fades
  // that stored colour once more.
  EXPECT_EQ(plain, FadedColor(FadedColor(0xffccccccu, 1.0f), 1.0f)) << "cached as first drawn";
}

// Input played from two lists of action indices: down for a key pressed in this frame and held for
// a key that is kept down. They are independent, so a test sets both for a real key press. No
// key-up is reported, so a release shows as an action missing from held.
class ScriptedInput final : public ActionQueries {
 public:
  std::vector<int32_t> down;
  std::vector<int32_t> held;
  float GetAction(int32_t action, bool, bool) override {
    return std::find(held.begin(), held.end(), action) != held.end() ? 1.0f : 0.0f;
  }
  bool GetActionDown(int32_t action, bool, bool) override {
    return std::find(down.begin(), down.end(), action) != down.end();
  }
  bool GetActionUp(int32_t, bool, bool) override { return false; }
  float GetAxis(int32_t, int32_t, int32_t, bool, bool) override { return 0.0f; }
};

TEST_F(ChatDrawTest, TheVoiceStepEndsATransmissionOnlyWhenEveryPushToTalkIsLetGo) {
  ScriptedInput input;
  network_.hasServer = true;
  int voiceEvents = 0;
  // Broadcast passes events of all kinds to the handlers, so the cast picks out the voice state
  // events.
  world_.handlers.push_back([&](const zrn::Event& event) {
    if (dynamic_cast<const zrn::VONStateEvent*>(&event) != nullptr) ++voiceEvents;
  });
  // Two things keep a transmission going, tested one after the other: a held push-to-talk key, and
  // the voice toggle with no key held. Neither may cause a network call.
  input.held = {FindUserActionIndex("PushToTalkDirect")};
  chat_.VoiceStep(input);
  world_.voiceToggled = true;
  input.held.clear();
  chat_.VoiceStep(input);
  EXPECT_TRUE(network_.calls.empty());

  // Pressing the toggle key while the toggle is set ends the transmission and clears the toggle.
  // No channel was remembered, so no voice state event is raised.
  input.down = {FindUserActionIndex("VoiceOverNet")};
  chat_.VoiceStep(input);
  EXPECT_EQ(network_.calls,
            (std::vector<std::string>{"stop voice", "voice state 2", "transmit off"}));
  EXPECT_FALSE(world_.voiceToggled);
  EXPECT_EQ(voiceEvents, 0);

  // A push-to-talk switched to the direct channel; letting go goes back.
  network_.calls.clear();
  input.down.clear();
  // Sets up what a push-to-talk key on another channel leaves behind: global remembered and direct
  // active.
  chat_.Channels().RememberActiveChatChannel();
  chat_.Channels().SetActiveChatChannel(chat_channel::kDirect);
  chat_.VoiceStep(input);
  EXPECT_EQ(chat_.Channels().Active(), chat_channel::kGlobal);
  // Going back to a remembered channel sends voice state 1 where the plain ending sent 2, and it
  // raises the event.
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"stop voice", "voice state 1"}));
  EXPECT_EQ(voiceEvents, 1);
  // The fake's counter runs over the whole test, so this is one call for both endings together.
  EXPECT_EQ(world_.voiceEnds, 1);
}

// The player's keys each frame: the channel keys cycle and tell the
// scripts; a push-to-talk key talks on its channel until it is let go.
TEST_F(ChatDrawTest, ThePlayersKeysCycleChannelsAndTalkUntilLetGo) {
  ScriptedInput input;
  network_.hasServer = true;
  input.down = {FindUserActionIndex("PrevChannel")};
  chat_.SimulatePlayerKeys(input, true);
  // Back from global wraps to the direct channel, the last usable one.
  EXPECT_EQ(chat_.Channels().Active(), chat_channel::kDirect);
  input.down = {FindUserActionIndex("NextChannel")};
  // Going forward from direct passes 6 to 17 and wraps to global. The two steps raise one script
  // event each.
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_EQ(chat_.Channels().Active(), chat_channel::kGlobal);
  EXPECT_EQ(world_.chatChannelEvents, 2);

  network_.calls.clear();
  input.down = {FindUserActionIndex("PushToTalkDirect")};
  // A key press shows in both lists in its first frame. From the next frame on only held carries
  // it.
  input.held = input.down;
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_TRUE(world_.transmitting);
  EXPECT_FALSE(world_.voiceToggled);
  EXPECT_EQ(chat_.Channels().Active(), chat_channel::kDirect);
  // The transmission is switched on before the voice channel is set, and 5 is the number of the
  // direct chat channel.
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"transmit on", "voice 5"}));
  input.down.clear();
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_TRUE(world_.transmitting) << "still held";
  input.held.clear();
  // With the key gone from held the transmission ends, and the channel active before the press
  // comes back.
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_FALSE(world_.transmitting);
  EXPECT_EQ(chat_.Channels().Active(), chat_channel::kGlobal);
}

// The voice toggle keeps talking with no key held; a player who is no
// longer ready (dead, disconnected) stops at once.
TEST_F(ChatDrawTest, AToggledTransmissionRunsUntilThePlayerIsNoLongerReady) {
  ScriptedInput input;
  network_.hasServer = true;
  // One press both starts the transmission and sets the toggle, so the next frame goes on without
  // a key.
  input.down = {FindUserActionIndex("VoiceOverNet")};
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_TRUE(world_.transmitting);
  EXPECT_TRUE(world_.voiceToggled);
  input.down.clear();
  chat_.SimulatePlayerKeys(input, true);
  EXPECT_TRUE(world_.transmitting);

  network_.calls.clear();
  // Not being ready overrides the toggle. The stop sends no voice state, unlike the endings by
  // key.
  chat_.SimulatePlayerKeys(input, false);
  EXPECT_FALSE(world_.transmitting);
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"stop voice", "transmit off"}));
  network_.calls.clear();
  // The transmission is already over, so further frames of a player who is not ready send nothing.
  chat_.SimulatePlayerKeys(input, false);
  EXPECT_TRUE(network_.calls.empty());
}

TEST_F(ChatDrawTest, TheTransmissionMarkerHidesTheCursorAndSetsTheVoiceChannel) {
  class CountingCursor final : public PlatformCursor {
   public:
    void Hide() override { ++hidden; }
    int hidden = 0;
  } cursor;
  network_.hasServer = true;
  // No method of the marker is called, so the hidden cursor and the voice channel both come from
  // its constructor.
  const VoiceTransmissionMarker marker(chat_.Channels(), cursor);
  EXPECT_EQ(cursor.hidden, 1);
  EXPECT_EQ(network_.calls, std::vector<std::string>{"voice 0"});
}

}  // namespace
