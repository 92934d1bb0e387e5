/*
 * Draws the chat list from its bottom row upward: first the names of those speaking, then the
 * messages, until the rows run out. OnDraw sets up a canvas that holds the top of the current row
 * and the count of rows left, and the row and line helpers advance it. Positions are fractions of
 * the screen and become pixels only when handed to the engine. CollectSpeakers refreshes the
 * list's speakers before the row is drawn, and ColorsOf keeps a looked-up style colour in the
 * line.
 */
#include "ui/chat/chat_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "engine/fonts/font.h"
#include "ui/chat/chat.h"

namespace {

constexpr float kPadding = 0.008f;
// A name stays this long after its player was last heard. The row itself stays longer, so the
// messages do not drop down as soon as the last name goes.
constexpr int32_t kSpeakerKeepMs = 1000;
constexpr int32_t kSpeakerRowKeepMs = 2000;
// Seconds of a line's age. The factor 0.2 in DrawLines is one over the difference of these two, so
// they must change together.
constexpr float kFadeStart = 25.0f;
constexpr float kFadeEnd = 30.0f;
constexpr int kMaxContinuationBytes = 4;

int32_t Since(uint32_t now, uint32_t then) {
  // Subtracting unsigned and then reading the result as signed survives a wrap of the clock: now 5
  // and then 0xfffffffb give 10.
  return static_cast<int32_t>(now - then);
}

// What one draw call keeps fixed: the engine, the screen and the layout.
struct ListCanvas {
  Engine& engine;
  const ChatListLayout& layout;
  float width;
  float height;
  float top;
  // Rows above the current one, not counting it.
  int32_t rowsLeft;

  TextAttributes Attributes(uint32_t color) const {
    TextAttributes attributes;
    attributes.size = layout.size;
    attributes.font = layout.font.Get();
    attributes.color = color;
    return attributes;
  }
  float TextWidth(const char* text, int32_t first = 0, int32_t end = 0) const {
    return engine.GetTextWidth(Attributes(0), text, first, end);
  }
  void Text(const char* text, float x, float y, uint32_t color) {
    engine.DrawTextScaled({x * width, y * height}, kUnclippedRect, Attributes(color), text);
  }
  void Box(uint32_t color, float x, float y, float w) {
    DrawColorRect(engine, nullptr, color, {x, y, w, layout.h}, {0.0f, 0.0f, 1.0f, 1.0f}, 0);
  }
  // Moves up a row; false when no row is left.
  bool NextRow() {
    // At 0 the current row was the last, so the count turns negative and drawing must stop.
    if (--rowsLeft < 0) return false;
    top -= layout.h;
    return true;
  }
};

uint32_t ChannelColor(const ChatListLayout& layout, int32_t channel) {
  // A channel outside the numbering takes the global colour, which also keeps the index inside the
  // array.
  const int32_t index =
      channel >= 0 && channel < chat_channel::kCount ? channel : chat_channel::kGlobal;
  return layout.channelColors[static_cast<size_t>(index)];
}

// Where the text breaks to fit the room: the starts of its pieces after the
// first. Characters of more than four continuation bytes lose the extra
// bytes, which is why the text is the caller's own copy.
std::vector<size_t> Breaks(const ListCanvas& canvas, std::string& text, float room) {
  std::vector<size_t> breaks;
  float sum = 0.0f;
  size_t afterSpace = 0;
  size_t at = 0;
  while (at < text.size()) {
    // Continuation bytes (10xxxxxx) stay with their lead byte, so that no piece starts inside a
    // character.
    size_t end = at + 1;
    while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0u) == 0x80u) ++end;
    // A lead byte with six continuation bytes loses the last two. The text gets shorter, so the
    // offsets returned fit only the changed text.
    if (end - at - 1 > kMaxContinuationBytes) {
      ErrF("Character too long");
      text.erase(at + 1 + kMaxContinuationBytes, end - at - 1 - kMaxContinuationBytes);
      end = at + 1 + kMaxContinuationBytes;
    }
    sum += canvas.TextWidth(text.c_str(), static_cast<int32_t>(at), static_cast<int32_t>(end));
    // A piece must hold at least one character before it may break; otherwise a character wider
    // than the room would loop forever.
    if (sum > room && at > (breaks.empty() ? 0 : breaks.back())) {
      // Breaks after the last space, or before the current character when the piece has none. With
      // room for four characters of equal width, "ab cd" overflows at "d" and is cut at 3, giving
      // "ab " and "cd".
      const size_t cut = afterSpace != 0 ? afterSpace : at;
      breaks.push_back(cut);
      sum = 0.0f;
      afterSpace = 0;
      // Goes back to the cut, so the characters after the space are measured again as part of the
      // new piece.
      at = cut;
      continue;
    }
    // Spaces and control characters allow a break after them. The unsigned cast keeps the bytes of
    // multi-byte characters, 128 and up, from counting as such.
    if (static_cast<uint8_t>(text[at]) < 33u) afterSpace = end;
    at = end;
  }
  return breaks;
}

void DrawSpeakerRow(ListCanvas& canvas, const std::vector<ChatSpeaker>& speakers) {
  const ChatListLayout& layout = canvas.layout;
  const float textTop = canvas.top + (layout.h - layout.size) / 2.0f;
  const float dx = 0.075f * layout.h;
  const float dy = 0.1f * layout.h;
  const float space = canvas.TextWidth(" ");
  float left = layout.x + kPadding;
  float room = layout.w - 2.0f * kPadding;
  for (const ChatSpeaker& speaker : speakers) {
    const float v = canvas.TextWidth(speaker.name.c_str()) + 2.0f * kPadding;
    // Stops at the first name that does not fit, even if a later, shorter one would.
    if (v > room) break;
    canvas.Box(layout.backgroundColor, left - kPadding, canvas.top, v);
    if (layout.shadow == 1)
      canvas.Text(speaker.name.c_str(), left + dx, textTop + dy, layout.shadowColor);
    canvas.Text(speaker.name.c_str(), left, textTop, ChannelColor(layout, speaker.channel));
    left += v + space;
    room -= v + space;
  }
}

// The line's colours at the fade: text, box and shadow.
struct LineColors {
  uint32_t text;
  uint32_t box;
  uint32_t shadow;
};

LineColors ColorsOf(ChatListLine& line, const ChatListLayout& layout, float fade,
                    ChatPlayerWorld& world) {
  LineColors colors{FadedColor(ChannelColor(layout, line.channel), fade),
                    FadedColor(layout.backgroundColor, fade), FadedColor(layout.shadowColor, fade)};
  if (line.channel == chat_channel::kStatus && !line.style.empty()) {
    // Zero means that no colour is kept yet; otherwise the style is not looked up again.
    if (line.styleColor != 0) {
      colors.text = FadedColor(line.styleColor, fade);
    } else {
      uint32_t styled = 0;
      if (world.StyleColor(line.style, styled)) colors.text = styled;
      line.styleColor = colors.text;
    }
  }
  if (line.highlight) {
    // A highlighted line is inverted: its own colour fills the box and the text turns white. This
    // comes last so that a style's colour reaches the box too.
    colors.box = colors.text;
    colors.text = 0xffffffffu;
  }
  return colors;
}

// Draws the line's pieces from the last upward; false when the rows ran out.
bool DrawLine(ListCanvas& canvas, std::string& text, const LineColors& colors) {
  const ChatListLayout& layout = canvas.layout;
  const float room = layout.w - 2.0f * kPadding;
  std::vector<size_t> starts{0};
  // Measuring the whole text first spares lines that fit the measuring character by character.
  if (canvas.TextWidth(text.c_str()) > room) {
    const std::vector<size_t> breaks = Breaks(canvas, text, room);
    starts.insert(starts.end(), breaks.begin(), breaks.end());
  }
  const float dx = 0.075f * layout.h;
  const float dy = 0.1f * layout.h;
  // The last piece goes into the lowest row, so a line of three pieces reads downward though it is
  // drawn upward. The decrement inside the test lets the unsigned index end at 0.
  for (size_t piece = starts.size(); piece-- > 0;) {
    // The pieces are cut in place, the last first.
    text.resize(piece + 1 < starts.size() ? starts[piece + 1] : text.size());
    const char* const start = text.c_str() + starts[piece];
    const float textTop = canvas.top + (layout.h - layout.size) / 2.0f;
    canvas.Box(colors.box, layout.x, canvas.top, canvas.TextWidth(start) + 2.0f * kPadding);
    // The shadow is drawn before the text so that the text covers it.
    if (layout.shadow == 1)
      canvas.Text(start, layout.x + kPadding + dx, textTop + dy, colors.shadow);
    canvas.Text(start, layout.x + kPadding, textTop, colors.text);
    if (!canvas.NextRow()) return false;
  }
  return true;
}

void DrawLines(ListCanvas& canvas, ChatList& list, ChatPlayerWorld& world, const ChatStamp& now,
               bool networked) {
  std::deque<ChatListLine>& lines = list.Messages();
  // The clamp below needs at least one line, or its upper bound would be -1, under its lower one.
  if (lines.empty()) return;
  const int32_t firstShown = list.FirstShownLine();
  const size_t first =
      static_cast<size_t>(std::clamp(firstShown, 0, static_cast<int32_t>(lines.size()) - 1));
  std::string text;
  for (size_t i = first; i < lines.size(); ++i) {
    ChatListLine& line = lines[i];
    if (line.text.empty() || (!line.alwaysVisible && !list.ChatShown())) continue;
    // In a network game age runs on real time, otherwise on game time.
    const float age = networked
                          ? static_cast<float>(Since(now.realMs, line.stamp.realMs)) / 1000.0f
                          : static_cast<float>(Since(now.gameMs, line.stamp.gameMs)) / 1000.0f;
    float fade = 1.0f;
    // Any other first line shows the messages at full strength, however old they are.
    if (firstShown == -1) {
      if (age > kFadeEnd) continue;
      // At an age of 27.5 seconds the fade is 2.5 * 0.2 = 0.5.
      if (age > kFadeStart) fade = (kFadeEnd - age) * 0.2f;
    }
    // Built as a copy because DrawLine cuts the text it is given. The label Ann with the text Hi
    // shows as Ann: "Hi".
    text = line.sender.empty() ? line.text : line.sender + ": \"" + line.text + "\"";
    if (!DrawLine(canvas, text, ColorsOf(line, canvas.layout, fade, world))) return;
  }
}

}  // namespace

void DrawColorRect(Engine& engine, const Texture* texture, uint32_t color, const Rect2D& rect,
                   const Rect2D& clip, int32_t mode) {
  const float w = static_cast<float>(engine.Width());
  const float h = static_cast<float>(engine.Height());
  Draw2DParams params;
  // The same colour in all entries gives an even fill.
  std::fill(std::begin(params.colors), std::end(params.colors), color);
  params.texture = texture;
  if (mode == 2) params.flags |= kColorRectModeTwoFlag;
  engine.Draw2D(params, {rect.x * w, rect.y * h, rect.w * w, rect.h * h},
                {clip.x * w, clip.y * h, clip.w * w, clip.h * h});
}

uint32_t FadedColor(uint32_t color, float fade) {
  // Taking off 0.5 before rounding keeps the result near the floor: alpha 255 at fade 0.5 gives
  // 127. At fade 1 it is 254.5, which lrint takes to the even 254 in the default rounding mode.
  const float alpha = static_cast<float>(color >> 24) * fade - 0.5f;
  // Clamped so that a fade outside 0 to 1 cannot spill into the colour bits or wrap round.
  const long rounded = std::clamp(std::lrint(alpha), 0L, 255L);
  return (color & 0x00ffffffu) | (static_cast<uint32_t>(rounded) << 24);
}

void Chat::CollectSpeakers(uint32_t nowMs) {
  std::vector<ChatSpeaker>& speakers = list_.Speakers();
  std::vector<ChatIdentity> players;
  network_.Identities(players);
  const int32_t local = network_.LocalPlayerId();
  for (const ChatIdentity& player : players) {
    bool talking = false;
    int32_t channel = chat_channel::kGlobal;
    if (player.id == local) {
      channel = channels_.Active();
      // The local player's voice on the direct channel is not listed.
      talking = network_.IsTransmitting() && channel != chat_channel::kDirect;
    } else {
      int32_t voiceChannel = 0;
      // Another player counts as talking only when the network also gives a voice channel, which
      // is then turned into a chat channel for the colour.
      talking = network_.IsPlayerTalking(player.id) &&
                network_.PlayerVoiceChannel(player.id, voiceChannel);
      channel = ChatChannelOfVoice(voiceChannel);
    }
    if (!talking) continue;
    // Marked even when the speaker list is full and the name itself is left out.
    list_.MarkSpeakerHeard(nowMs);
    // Speakers are matched by name, so two players of the same name share one entry. A known one
    // gets only its channel and time renewed and keeps its place in the row.
    const auto known =
        std::find_if(speakers.begin(), speakers.end(),
                     [&player](const ChatSpeaker& speaker) { return speaker.name == player.name; });
    if (known != speakers.end()) {
      known->channel = channel;
      known->lastMs = nowMs;
    } else if (speakers.size() < ChatList::kMaxSpeakers) {
      speakers.push_back({player.name, channel, nowMs});
    }
  }
  // Runs after the renewal above, so a player still talking is never dropped.
  std::erase_if(speakers, [nowMs](const ChatSpeaker& speaker) {
    return Since(nowMs, speaker.lastMs) > kSpeakerKeepMs;
  });
  if (speakers.size() < speakers.capacity() / 2) speakers.shrink_to_fit();
}

void Chat::OnDraw(Engine& engine) {
  const ProfilerScope scope("chatList", "ChatList::OnDraw");
  const ChatListLayout& layout = list_.Layout();
  // At least one row is needed for the layout below, which counts from rows - 1.
  if (world_.IsScriptGameClient() || layout.rows < 1 || layout.font.IsNull()) return;
  // Outside a network game the list is drawn only while the UI runs.
  if (network_.ClientState() <= 0 && !world_.IsUIRunning()) return;
  // The canvas starts in the bottom row. With y 0.5, ten rows and h 0.02, its top is 0.68 and nine
  // rows are left.
  ListCanvas canvas{engine,
                    layout,
                    static_cast<float>(engine.Width()),
                    static_cast<float>(engine.Height()),
                    layout.y + static_cast<float>(layout.rows - 1) * layout.h,
                    layout.rows - 1};
  const ChatStamp now = world_.Now();
  // Must come before the test for the speaker row, which reads the speakers and the time of the
  // last one.
  if (world_.ShowsVoiceSpeakers()) CollectSpeakers(now.realMs);
  const bool speakerRow =
      !list_.Speakers().empty() ||
      (list_.HadSpeaker() && Since(now.realMs, list_.LastSpeakerMs()) < kSpeakerRowKeepMs);
  if (speakerRow) {
    // With no speakers left this draws nothing, but the row is still used up.
    DrawSpeakerRow(canvas, list_.Speakers());
    if (!canvas.NextRow()) return;
  }
  DrawLines(canvas, list_, world_, now, network_.ClientState() > 0);
}
