/*
 * Routes chat lines to one installed sink, or to the report log when there is none, and holds the
 * name tables for channels and colours. The three Add functions test the same installedSink
 * pointer on each call, so a sink can be installed or removed between lines. The tables are built
 * from constant rows on first use and end with a row that has no name.
 */
#include "network/server/chat_list_sink.h"

#include <array>
#include <climits>
#include <string>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/strings/enum_name_entry.h"

namespace {

// A compile-time row; TableOf turns it into an EnumNameEntry, whose interned name has to be made
// at run time.
struct NamedValue {
  int32_t value;
  const char* name;
};

constexpr NamedValue kChannelNames[] = {
    {-1, "NONE"},          {0, "GLOBAL"},         {1, "VEHICLE"},  {2, "ITEM_TRANSMITTER"},
    {3, "PUBLIC_ADDRESS"}, {4, "ITEM_MEGAPHONE"}, {5, "DIRECT"},   {6, "CUSTOM1"},
    {7, "CUSTOM2"},        {8, "CUSTOM3"},        {9, "CUSTOM4"},  {10, "CUSTOM5"},
    {11, "CUSTOM6"},       {12, "CUSTOM7"},       {13, "CUSTOM8"}, {14, "CUSTOM9"},
    {15, "CUSTOM10"},
};
constexpr NamedValue kColorNames[] = {
    {0, "White"}, {1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Yellow"},
};

// The rows in order, then the closing row (-1, no name).
template <size_t kRows>
std::array<EnumNameEntry, kRows + 1> TableOf(const NamedValue (&names)[kRows]) {
  // Value-initialised, so the closing row's name stays null. That null name marks the end, not the
  // value -1, which the "NONE" row has too.
  std::array<EnumNameEntry, kRows + 1> rows{};
  for (size_t i = 0; i < kRows; ++i) {
    rows[i].value = names[i].value;
    rows[i].name = InternedString(names[i].name);
  }
  rows[kRows].value = -1;
  return rows;
}

// Not owned: nothing here deletes the sink, so it must be uninstalled before it is destroyed.
ChatListSink* installedSink = nullptr;

}  // namespace

const EnumNameEntry* ChatChannelNameTable() {
  // Built once, on the first call; the returned pointer stays valid for later calls.
  static const std::array<EnumNameEntry, std::size(kChannelNames) + 1> table =
      TableOf(kChannelNames);
  return table.data();
}

int32_t ChatChannelOfName(std::string_view name) {
  // Copied because a string_view need not end in a null character, which the C string comparison
  // relies on.
  const std::string text(name);
  for (const EnumNameEntry* row = ChatChannelNameTable(); !row->name.IsNull(); ++row) {
    if (StrICmp(row->name.CStr(), text.c_str()) == 0) return row->value;
  }
  // -1 would be mistaken for "NONE". "custom3" gives 8, while the status and system channels 16
  // and 17 have no row and end here.
  return INT32_MIN;
}

const EnumNameEntry* ChatColorNameTable() {
  static const std::array<EnumNameEntry, std::size(kColorNames) + 1> table = TableOf(kColorNames);
  return table.data();
}

ChatListSink* InstallChatListSink(ChatListSink* sink) {
  ChatListSink* const previous = installedSink;
  installedSink = sink;
  return previous;
}

void AddChatListLine(int32_t channel, std::string_view label, std::string_view text, bool highlight,
                     bool alwaysVisible) {
  if (installedSink != nullptr) {
    installedSink->AddLine(channel, label, text, highlight, alwaysVisible);
  } else if (label.empty()) {
    // The explicit lengths print views that have no terminator. Without a label the line reads
    // "Chat 17: text", with one "Chat 0: Bob: text"; the two flags are not logged.
    LstF("Chat %d: %.*s", channel, static_cast<int>(text.size()), text.data());
  } else {
    LstF("Chat %d: %.*s: %.*s", channel, static_cast<int>(label.size()), label.data(),
         static_cast<int>(text.size()), text.data());
  }
}

void AddPlayerChatListLine(int32_t channel, std::string_view playerName, std::string_view text) {
  if (installedSink != nullptr) {
    installedSink->AddPlayerLine(channel, playerName, text);
  } else {
    AddChatListLine(channel, playerName, text);
  }
}

void AddStatusChatListLine(std::string_view text, std::string_view style) {
  if (installedSink != nullptr) {
    installedSink->AddStatusLine(text, style);
  } else {
    // Reached without a sink, so this logs "Chat 16: text" and the style is dropped.
    AddChatListLine(chat_channel::kStatus, {}, text);
  }
}
