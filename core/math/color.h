/*
 * Two plain value types for colours, both opaque white by default. Float components are stored as
 * given, without clamping to a range.
 */
#pragma once
// Colours: four float components, and the packed 32-bit form 0xAARRGGBB.

#include <cstdint>

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
  constexpr bool operator==(const Color&) const = default;

  // The weights add up to 1, so a grey keeps its own level and pure green gives 0.587. Alpha has
  // no part in it.
  constexpr float Luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// The default colour: white.
inline constexpr Color kWhite{};

struct PackedColor {
  uint32_t value = 0xFFFFFFFFu;

  constexpr PackedColor() = default;
  constexpr explicit PackedColor(uint32_t value) : value(value) {}
  constexpr bool operator==(const PackedColor&) const = default;

  constexpr uint8_t A() const { return static_cast<uint8_t>(value >> 24); }
  // The cast drops the bits above the channel: 0x80FF4020 shifted by 16 is 0x80FF, which leaves
  // 0xFF.
  constexpr uint8_t R() const { return static_cast<uint8_t>(value >> 16); }
  constexpr uint8_t G() const { return static_cast<uint8_t>(value >> 8); }
  constexpr uint8_t B() const { return static_cast<uint8_t>(value); }
};
