#pragma once
// The one store of the chat lines shown on screen: the last 100 lines,
// newest first, each with its channel, sender label, text and stamps, with
// the layout and colours of "RscChatListDefault" (or "RscChatListMission"
// during a mission). Every line added is announced to the engine as a
// game::ChatMessageEvent, which the game's scripts hear.
//
// Lines are only added and cleared, never edited, but for the drawing's
// cache of a status line's style colour.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "engine/fonts/font.h"
#include "network/server/chat_list_sink.h"
#include "ui/chat/chat_surroundings.h"

class Engine;
class ParamEntry;

struct ChatListLine {
  int32_t channel = chat_channel::kGlobal;
  // Empty for a line without a sender.
  std::string sender;
  ChatStamp stamp;
  std::string text;
  bool highlight = false;
  bool alwaysVisible = false;
  // For status lines: a colour entry of "RscChatListDefault".
  std::string style;
  // The colour found for the style; 0 until looked up.
  uint32_t styleColor = 0;
};

// A voice speaker the drawing lists.
struct ChatSpeaker {
  std::string name;
  int32_t channel = 0;
  uint32_t lastMs = 0;
};

struct ChatListLayout {
  // Fractions of the screen; h is one line's height.
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  int32_t rows = 0;
  Ref<Font> font;
  float size = 0.0f;
  int32_t shadow = 0;
  uint32_t shadowColor = 0;
  std::array<uint32_t, chat_channel::kCount> channelColors = DefaultChannelColors();
  uint32_t backgroundColor = 0xcc000000u;
  uint32_t playerBackgroundColor = 0;

  static constexpr std::array<uint32_t, chat_channel::kCount> DefaultChannelColors() {
    std::array<uint32_t, chat_channel::kCount> colors{};
    colors.fill(0xffccccccu);
    colors[chat_channel::kVehicle] = 0xffe6cc00u;
    colors[chat_channel::kDirect] = 0xffe600ccu;
    colors[chat_channel::kSystem] = 0xffff1a1au;
    return colors;
  }
};

class ChatList {
 public:
  static constexpr size_t kMaxLines = 100;
  // A style name longer than this is taken as none.
  static constexpr size_t kMaxStyleName = 64;
  static constexpr size_t kMaxSpeakers = 64;

  explicit ChatList(ChatPlayerWorld& world) : world_(world) {}

  // Reads the layout and colours of the class; the font through the engine
  // (none without one).
  void LoadConfig(const ParamEntry& layout, Engine* engine);
  // Adds a line, newest first, and announces it.
  void AddMessage(int32_t channel, std::string sender, std::string text, bool highlight,
                  bool alwaysVisible);
  // A line of channel 16 without sender, always visible, in the style.
  void AddStatusMessage(std::string text, std::string_view style);
  void Clear() { messages_.clear(); }

  const std::deque<ChatListLine>& Messages() const { return messages_; }
  std::deque<ChatListLine>& Messages() { return messages_; }
  const ChatListLayout& Layout() const { return layout_; }
  ChatListLayout& Layout() { return layout_; }
  void ReleaseFont();

  // -1 follows the newest line; k > 0 keeps k lines scrolled back.
  int32_t FirstShownLine() const { return firstShown_; }
  void SetFirstShownLine(int32_t line) { firstShown_ = line; }
  // Lines are drawn only while both are set.
  bool ChatShown() const { return shown_[0] && shown_[1]; }
  void SetChatShown(int32_t which, bool shown) { shown_[which & 1] = shown; }

  std::vector<ChatSpeaker>& Speakers() { return speakers_; }
  uint32_t LastSpeakerMs() const { return lastSpeakerMs_; }
  bool HadSpeaker() const { return hadSpeaker_; }
  void MarkSpeakerHeard(uint32_t nowMs) {
    lastSpeakerMs_ = nowMs;
    hadSpeaker_ = true;
  }

 private:
  void Add(ChatListLine line);

  ChatPlayerWorld& world_;
  std::deque<ChatListLine> messages_;
  ChatListLayout layout_;
  bool shown_[2] = {true, true};
  int32_t firstShown_ = -1;
  // "Never" until the first speaker is heard.
  uint32_t lastSpeakerMs_ = 0;
  bool hadSpeaker_ = false;
  std::vector<ChatSpeaker> speakers_;
};
