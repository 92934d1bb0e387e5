/*
 * Fills the chat layout from a config class and keeps the store of lines. Both ways of adding a
 * line build a ChatListLine and pass it to Add, which bounds the store, cuts the text, stamps the
 * line and announces it. Members missing from the config are handled by the small readers: numbers
 * fall back to 0, while colours keep the value they had.
 */
#include "ui/chat/chat_list.h"

#include <utility>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/color_readers.h"
#include "config/readers/font_config.h"
#include "core/diagnostics.h"
#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "game/events/game_events.h"
#include "network/server/chat_text.h"

namespace {

// A member the layout must have; a missing one is reported and reads as
// absent.
ParamEntryPtr Required(const ParamEntry& layout, const char* key) {
  ParamEntryPtr entry = layout.FindEntry(key);
  if (!entry) LstF("No entry '%s'.", layout.GetContext(key).CStr());
  return entry;
}

float RequiredFloat(const ParamEntry& layout, const char* key) {
  const ParamEntryPtr entry = Required(layout, key);
  return entry ? entry->GetFloat() : 0.0f;
}

int32_t RequiredInt(const ParamEntry& layout, const char* key) {
  const ParamEntryPtr entry = Required(layout, key);
  return entry ? entry->GetInt() : 0;
}

uint32_t ColorOf(const ParamEntry& entry) {
  PackedColor color;
  PackedColorFromConfig(entry, color);
  return color.value;
}

// A missing member leaves the colour alone, so the default of ChatListLayout or the value of an
// earlier load stays.
void ReadColor(const ParamEntry& layout, const char* key, uint32_t& color) {
  if (const ParamEntryPtr entry = Required(layout, key)) color = ColorOf(*entry);
}

// Like ReadColor, but a missing member is not reported.
void ReadOptionalColor(const ParamEntry& layout, const char* key, uint32_t& color) {
  if (const ParamEntryPtr entry = layout.FindEntry(key)) color = ColorOf(*entry);
}

}  // namespace

void ChatList::LoadConfig(const ParamEntry& layout, Engine* engine) {
  layout_.x = RequiredFloat(layout, "x");
  layout_.y = RequiredFloat(layout, "y");
  layout_.w = RequiredFloat(layout, "w");
  layout_.h = RequiredFloat(layout, "h");
  layout_.rows = RequiredInt(layout, "rows");
  if (const ParamEntryPtr font = Required(layout, "font")) {
    const RString name = font->GetValueString();
    // Without an engine, a font held from an earlier load is dropped too.
    layout_.font = engine != nullptr ? engine->GetFont(LoadFontConfig(name.CStr())) : Ref<Font>();
  }
  layout_.size = RequiredFloat(layout, "size");

  std::array<uint32_t, chat_channel::kCount>& colors = layout_.channelColors;
  ReadColor(layout, "colorBackground", layout_.backgroundColor);
  ReadColor(layout, "colorPlayerBackground", layout_.playerBackgroundColor);
  ReadColor(layout, "colorGlobalChannel", colors[chat_channel::kGlobal]);
  ReadColor(layout, "colorVehicleChannel", colors[chat_channel::kVehicle]);
  ReadColor(layout, "colorDirectChannel", colors[chat_channel::kDirect]);
  ReadOptionalColor(layout, "colorSystemChannel", colors[chat_channel::kSystem]);
  ReadOptionalColor(layout, "colorStatusChannel", colors[chat_channel::kStatus]);
  // Custom channels take their colour from the world, not from the layout. One that does not exist
  // gets the global colour, so colorGlobalChannel has to be read before this loop.
  for (int32_t channel = chat_channel::kFirstCustom; channel <= chat_channel::kLastCustom;
       ++channel) {
    uint32_t color = 0;
    const bool exists = world_.CustomChannelColor(channel - chat_channel::kFirstCustom, color);
    colors[static_cast<size_t>(channel)] = exists ? color : colors[chat_channel::kGlobal];
  }

  layout_.shadow = RequiredInt(layout, "shadow");
  ReadColor(layout, "shadowColor", layout_.shadowColor);
}

void ChatList::AddMessage(int32_t channel, std::string sender, std::string text, bool highlight,
                          bool alwaysVisible) {
  ChatListLine line;
  line.channel = channel;
  line.sender = std::move(sender);
  line.text = std::move(text);
  line.highlight = highlight;
  line.alwaysVisible = alwaysVisible;
  Add(std::move(line));
}

void ChatList::AddStatusMessage(std::string text, std::string_view style) {
  ChatListLine line;
  line.channel = chat_channel::kStatus;
  line.text = std::move(text);
  line.alwaysVisible = true;
  // The line is added even when its style is refused: a name of 64 characters is kept, one of 65
  // leaves the style empty.
  if (style.size() <= kMaxStyleName) line.style = std::string(style);
  Add(std::move(line));
}

// Room is made before the push, so a full store of 100 lines loses its oldest and holds 100 again
// afterwards.
void ChatList::Add(ChatListLine line) {
  while (messages_.size() >= kMaxLines) messages_.pop_back();
  if (CharacterCount(line.text) > kChatTextLimit)
    line.text = CutToCharacters(line.text, kChatTextLimit);
  line.stamp = world_.Now();
  messages_.push_front(std::move(line));
  // A view scrolled back stays on the same lines while they move down by one: 3 becomes 4. The
  // values -1 and 0 are left alone.
  if (firstShown_ > 0) ++firstShown_;
  // The event holds its own copy: a handler may add lines of its own.
  const ChatListLine copy = messages_.front();
  const game::ChatMessageEvent event(copy.channel, copy.sender, copy.text, copy.style);
  // Comes last, when the line is stored and stamped, because handlers run inside this call and may
  // look at the list.
  world_.Broadcast(event);
}

void ChatList::ReleaseFont() {
  layout_.font = Ref<Font>();
}
