#pragma once
// Colour: four floats r, g, b, a. The default colour is white.

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

  constexpr bool operator==(const Color&) const = default;
};
