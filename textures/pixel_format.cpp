#include "textures/pixel_format.h"

#include "core/diagnostics.h"
#include "textures/dxt_decode.h"

namespace {

constexpr const char* kFormatNames[] = {"P8",       "AI88",     "RGB565", "ARGB1555",
                                        "ARGB4444", "ARGB8888", "DXT1",   "DXT2",
                                        "DXT3",     "DXT4",     "DXT5",   "Unknown"};
constexpr const char* kShortNames[] = {"P8",   "88",   "o565", "1555", "4444", "8888",
                                       "DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t Read16(const uint8_t* at) {
  return static_cast<uint32_t>(at[0] | at[1] << 8);
}

// The bytes at `offset`, or null when the data does not hold them.
const uint8_t* At(std::span<const uint8_t> data, size_t offset, size_t bytes) {
  return offset + bytes <= data.size() ? data.data() + offset : nullptr;
}

uint32_t BlockPixel(int32_t format, std::span<const uint8_t> data, int width, int x, int y) {
  const size_t blockBytes = format == static_cast<int32_t>(PacFormat::DXT1) ? 8 : 16;
  const size_t across = (static_cast<size_t>(width) + 3) / 4;
  const uint8_t* const block =
      At(data, (static_cast<size_t>(y / 4) * across + static_cast<size_t>(x / 4)) * blockBytes,
         blockBytes);
  if (block == nullptr) return 0;
  const int bx = x % 4;
  const int by = y % 4;
  switch (static_cast<PacFormat>(format)) {
    case PacFormat::DXT1:
      return dxt::DXTColorPixel(block, bx, by, true);
    case PacFormat::DXT2:
    case PacFormat::DXT3: {
      const uint32_t alpha = (Read16(block + 2 * by) >> (4 * bx)) & 0xF;
      return (alpha * 17) << 24 | (dxt::DXTColorPixel(block + 8, bx, by, false) & 0xFFFFFF);
    }
    default: {
      uint8_t alphas[8];
      dxt::DXT5AlphaPalette(block[0], block[1], alphas);
      uint64_t bits = 0;
      for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
      const uint32_t alpha = alphas[(bits >> (3 * (bx + 4 * by))) & 7];
      return alpha << 24 | (dxt::DXTColorPixel(block + 8, bx, by, false) & 0xFFFFFF);
    }
  }
}

}  // namespace

const char* PacFormatName(int32_t format) {
  return format >= 0 && format <= static_cast<int32_t>(PacFormat::Unknown) ? kFormatNames[format]
                                                                           : nullptr;
}

const char* PacFormatShortName(int32_t format) {
  return format >= 0 && format <= static_cast<int32_t>(PacFormat::DXT5) ? kShortNames[format]
                                                                        : "xxxx";
}

bool IsDxtFormat(int32_t format) {
  return format >= static_cast<int32_t>(PacFormat::DXT1) &&
         format <= static_cast<int32_t>(PacFormat::DXT5);
}

size_t PacLevelSize(int32_t format, int width, int height) {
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

uint32_t PacPixelArgb(int32_t format, std::span<const uint8_t> data, int width, int x, int y) {
  if (x < 0 || y < 0 || width <= 0) return 0;
  const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  switch (static_cast<PacFormat>(format)) {
    case PacFormat::P8:
      ErrF("Unsupported format palette 8");
      return 0;
    case PacFormat::AI88:
    case PacFormat::RGB565:
    case PacFormat::ARGB1555:
    case PacFormat::ARGB4444: {
      const uint8_t* const at = At(data, index * 2, 2);
      if (at == nullptr) return 0;
      const uint32_t v = Read16(at);
      switch (static_cast<PacFormat>(format)) {
        case PacFormat::AI88:
          return Argb(v >> 8, v & 0xFF, v & 0xFF, v & 0xFF);
        case PacFormat::RGB565:
          return Argb(0xFF, (v >> 11) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
        case PacFormat::ARGB1555:
          return Argb((v & 0x8000) != 0 ? 0xFF : 0, ((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3,
                      (v & 0x1F) << 3);
        default:
          return Argb((v >> 12) * 17, ((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
      }
    }
    case PacFormat::ARGB8888: {
      const uint8_t* const at = At(data, index * 4, 4);
      return at == nullptr ? 0 : Argb(at[3], at[2], at[1], at[0]);
    }
    case PacFormat::DXT1:
    case PacFormat::DXT2:
    case PacFormat::DXT3:
    case PacFormat::DXT4:
    case PacFormat::DXT5:
      return BlockPixel(format, data, width, x, y);
    default:
      ErrF("Bad texture format in GetPixel");
      return 0;
  }
}
