#pragma once
// A 32-bit texture of one colour whose pixels can be read at once: the
// clutter maps read a material's mask texture by its pixels.

#include <cstdint>
#include <vector>

#include "textures/pixel_format.h"
#include "textures/texture.h"

namespace vorn::test {

class ColourTexture final : public Texture {
 public:
  ColourTexture(const char* name, uint32_t argb) : Texture(name), argb_(argb) {}
  int32_t Width() const override { return 4; }
  int32_t Height() const override { return 4; }
  int32_t PixelFormat() const override { return static_cast<int32_t>(PacFormat::ARGB8888); }
  bool FirstLevelReadable() const override { return true; }
  bool ReadFirstLevel(std::vector<uint8_t>& pixels) const override {
    pixels.clear();
    for (int i = 0; i < 16; ++i) {
      for (int shift = 0; shift < 32; shift += 8) pixels.push_back(static_cast<uint8_t>(argb_ >> shift));
    }
    return true;
  }

 private:
  uint32_t argb_;
};

}  // namespace vorn::test
