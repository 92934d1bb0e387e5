#include "textures/pixel_format.h"

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

size_t TextureLevelBytes(int32_t format, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (static_cast<PacFormat>(format)) {
    case PacFormat::ARGB8888:
      return pixels * 4;
    case PacFormat::DXT1:
      return pixels / 2;
    case PacFormat::DXT2:
    case PacFormat::DXT3:
    case PacFormat::DXT4:
    case PacFormat::DXT5:
      return pixels;
    default:
      return pixels * 2;
  }
}

uint32_t DecodeTexelArgb(int32_t format, const uint8_t* pixels, size_t pitch, int x, int y) {
  const uint8_t* const row = pixels + pitch * static_cast<size_t>(y);
  switch (static_cast<PacFormat>(format)) {
    case PacFormat::AI88: {
      const uint32_t v = Read16(row + 2 * x);
      const uint32_t i = v & 0xFF;
      return Argb(v >> 8, i, i, i);
    }
    case PacFormat::RGB565: {
      const uint32_t v = Read16(row + 2 * x);
      return Argb(0xFF, (v >> 11) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
    }
    case PacFormat::ARGB1555: {
      const uint32_t v = Read16(row + 2 * x);
      return Argb((v & 0x8000) != 0 ? 0xFF : 0, ((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
    }
    case PacFormat::ARGB4444: {
      const uint32_t v = Read16(row + 2 * x);
      return Argb((v >> 12) * 17, ((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
    }
    case PacFormat::ARGB8888: {
      const uint8_t* const at = row + 4 * x;
      return Argb(at[3], at[2], at[1], at[0]);
    }
    default:
      return 0;
  }
}
