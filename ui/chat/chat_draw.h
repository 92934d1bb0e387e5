#pragma once
// Drawing the chat list through the older drawing engine: a row of the
// players talking on voice, then the lines from the newest upward, each on
// its box, faded in its last five seconds and wrapped to the list's width.
// On the server the engine is the null engine and nothing shows.

#include <cstdint>

#include "engine/engine.h"

// Voice channels of the network map to chat channels with 0 and 5
// exchanged.
constexpr int32_t ChatChannelOfVoice(int32_t voiceChannel) {
  return voiceChannel == 0 ? 5 : voiceChannel == 5 ? 0 : voiceChannel;
}

// A rectangle of one colour; both rectangles in fractions of the screen.
// Mode 2 draws with the extra flag.
void DrawColorRect(Engine& engine, const Texture* texture, uint32_t color, const Rect2D& rect,
                   const Rect2D& clip, int32_t mode);
inline constexpr uint32_t kColorRectModeTwoFlag = 0x2u;

// The colour with its alpha scaled by the fade, as the list draws it.
uint32_t FadedColor(uint32_t color, float fade);
