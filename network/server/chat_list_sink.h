#pragma once
// Where the layers below the game's user interface put their chat lines:
// kick notices, the network client's chat and status lines, killed-by and
// user-action notices and the scripts' chat. The chat list installs itself
// here; with none installed a line goes to the report log only.
//
// Chat channels: -1 none, 0 global, 1 vehicle, 2 item transmitter, 3
// public address, 4 megaphone, 5 direct, 6 to 15 the ten custom radio
// channels, 16 status lines of scripts, 17 system lines.

#include <cstdint>
#include <string_view>

namespace chat_channel {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kGlobal = 0;
inline constexpr int32_t kVehicle = 1;
inline constexpr int32_t kTransmitter = 2;
inline constexpr int32_t kPublicAddress = 3;
inline constexpr int32_t kMegaphone = 4;
inline constexpr int32_t kDirect = 5;
inline constexpr int32_t kFirstCustom = 6;
inline constexpr int32_t kLastCustom = 15;
inline constexpr int32_t kStatus = 16;
inline constexpr int32_t kSystem = 17;
// Channels 0 to 17 have a colour and can hold lines.
inline constexpr int32_t kCount = 18;

constexpr bool IsCustom(int32_t channel) {
  return channel >= kFirstCustom && channel <= kLastCustom;
}
}  // namespace chat_channel

struct EnumNameEntry;

// The channel-name table: "NONE" (-1), "GLOBAL" (0) ... "CUSTOM10" (15),
// closed by a row of value -1 without a name. Names compare without case.
const EnumNameEntry* ChatChannelNameTable();
// The channel of a name, or INT32_MIN when the table has none.
int32_t ChatChannelOfName(std::string_view name);
// "White" 0, "Red" 1, "Green" 2, "Blue" 3, "Yellow" 4, then the end row.
const EnumNameEntry* ChatColorNameTable();

class ChatListSink {
 public:
  virtual ~ChatListSink() = default;
  // A line with the sender label given (empty: none).
  virtual void AddLine(int32_t channel, std::string_view label, std::string_view text,
                       bool highlight, bool alwaysVisible) = 0;
  // A line a player sent, labelled from the player's name as the server
  // knows it, never from what the player's client wrote.
  virtual void AddPlayerLine(int32_t channel, std::string_view playerName,
                             std::string_view text) = 0;
  // A status line (channel 16) with the name of its colour style.
  virtual void AddStatusLine(std::string_view text, std::string_view style) = 0;
};

// Installs the sink (null: the report log again) and returns the previous.
ChatListSink* InstallChatListSink(ChatListSink* sink);

// The lines through the installed sink.
void AddChatListLine(int32_t channel, std::string_view label, std::string_view text,
                     bool highlight = false, bool alwaysVisible = true);
void AddPlayerChatListLine(int32_t channel, std::string_view playerName, std::string_view text);
void AddStatusChatListLine(std::string_view text, std::string_view style);
