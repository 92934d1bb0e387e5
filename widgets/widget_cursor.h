#pragma once
// The renderer's hardware cursor as the widget manager drives it: where it
// is, whether it shows, which of its images it shows, and images made from
// a region of a texture. The renderer lies above the toolkit, so the
// manager reaches it through this seam; with none installed (no renderer)
// each operation answers 0.

#include <cstdint>

namespace zrn {

class Texture;

class WidgetHardwareCursor {
 public:
  virtual void SetPosition(int32_t x, int32_t y) = 0;
  // Each answers what the renderer answers.
  virtual int32_t Show(bool show) = 0;
  virtual int32_t SelectImage(int32_t image) = 0;
  // The pixel region [left, right) x [top, bottom) of the texture with its
  // hot spot.
  virtual int32_t MakeImage(Texture& texture, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t hotSpotX, int32_t hotSpotY) = 0;

 protected:
  ~WidgetHardwareCursor() = default;
};

}  // namespace zrn
