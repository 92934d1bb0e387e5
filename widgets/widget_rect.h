#pragma once
// A widget's rectangle: a position and a size, as fractions or pixels when
// stored, in screen pixels once laid out.

namespace zrn {

struct WidgetRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};

}  // namespace zrn
