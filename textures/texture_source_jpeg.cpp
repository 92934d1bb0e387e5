/*
 * Reads a JPEG file whole, checks its header and later decodes one level at a time from the kept
 * bytes. ReadJpeg serves both steps: without a pixel buffer it stops after the header, with one it
 * decodes at the scale of the wanted level. Init must succeed before levels are asked for, because
 * GetMipmapData works from the bytes and sides that Init stored. No decoded pixels are kept, so
 * each level request runs the decoder again and ConvertRgbPixels then packs the result into 16
 * bits.
 */
#include "textures/texture_source_jpeg.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "textures/texture_usage.h"

namespace jpeg_decoding {

// The manager must stay the first member: the decoder hands back only a pointer to it, and JumpOut
// casts that pointer to the whole struct to find the jump buffer.
struct DecoderError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, so control goes back to the setjmp in ReadJpeg, which
// then sees 1.
[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<DecoderError*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

bool IsPowerOfTwo(int32_t value) {
  return value > 0 && (value & (value - 1)) == 0;
}

// Position of the highest set bit, counted from one: 256 gives 9, 255 gives 8, zero and negative
// values give 0.
int BitCount(int32_t value) {
  int bits = 0;
  while (value > 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

struct JpegHeader {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
};

// The decoder's own errors come back here instead of ending the program;
// everything that lives across the jump is made before it.
bool ReadJpeg(const std::vector<uint8_t>& bytes, int scaleShift, JpegHeader& header,
              std::vector<uint8_t>* pixels) {
  // Zeroed so that the destroy call in the jump branch finds no memory manager if the creation
  // itself fails.
  jpeg_decompress_struct info{};
  DecoderError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &JumpOut;
  error.manager.emit_message = &IgnoreMessage;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // The decoder reads from these bytes without copying them, so they must stay unchanged until it
  // is destroyed.
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  header.width = static_cast<int32_t>(info.image_width);
  header.height = static_cast<int32_t>(info.image_height);
  header.channels = info.num_components;
  // The sides are already in the header when this returns, so the caller can report them. A
  // header-only call succeeds even for sides that are too large, which leaves that check to the
  // caller.
  if (pixels == nullptr || header.width > TextureSourceJPEG::kMaxSide ||
      header.height > TextureSourceJPEG::kMaxSide) {
    jpeg_destroy_decompress(&info);
    return pixels == nullptr;
  }
  info.scale_num = 1;
  info.scale_denom = 1u << scaleShift;
  // Grey and colour come out as RGB; four channels as the decoder gives
  // them, read as three bytes a pixel.
  info.out_color_space = header.channels == 4 ? info.jpeg_color_space : JCS_RGB;
  jpeg_start_decompress(&info);
  // The decoder rounds scaled sides up while the levels round down: 10 pixels at shift 2 come out
  // as 3, but 10 >> 2 is 2. The buffer takes the larger of the two sizes, so neither the decoder's
  // rows nor the level's pixels run past its end.
  const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
  const size_t wanted = static_cast<size_t>(header.width >> scaleShift) *
                        static_cast<size_t>(header.height >> scaleShift) * 3;
  pixels->assign(std::max(stride * info.output_height, wanted), 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels->data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace jpeg_decoding

void ConvertRgbPixels(std::span<const uint8_t> rgb, size_t pixels, PacFormat format,
                      std::span<uint8_t> dst) {
  if (format != PacFormat::RGB565 && format != PacFormat::ARGB1555) return;
  // The shortest of the three bounds wins, so neither span is overrun when the level and the
  // buffers disagree.
  pixels = std::min({pixels, rgb.size() / 3, dst.size() / 2});
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t r = rgb[3 * i];
    const uint32_t g = rgb[3 * i + 1];
    const uint32_t b = rgb[3 * i + 2];
    // Red 255, green 128, blue 0 gives 0xFC00 as RGB565 and 0xFE00 as ARGB1555, where the top bit
    // is the always-set alpha.
    const uint16_t value =
        format == PacFormat::RGB565
            ? static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            : static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    std::memcpy(dst.data() + 2 * i, &value, 2);
  }
}

bool TextureSourceJPEG::Init(PacLevelMem* levels, int maxLevels) {
  timeStamp_ = 0;
  if (IsUrl(name_.CStr())) {
    LstF("Texture %s: URL textures are not fetched on the server", name_.CStr());
    return false;
  }
  QIFStreamB stream;
  stream.AutoOpen(name_.CStr());
  const uint64_t size = stream.GetDataSize();
  if (stream.IsFail() || size == 0) return false;
  // Checked before the buffer is allocated, so the file's size cannot demand more memory than the
  // limit.
  if (size > kMaxFileBytes) {
    LstF("Texture %s: a JPEG file of %llu bytes is above the %zu allowed", name_.CStr(),
         static_cast<unsigned long long>(size), kMaxFileBytes);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (stream.Read(bytes.data(), size) != size) return false;
  return InitFromBytes(std::move(bytes), levels, maxLevels);
}

bool TextureSourceJPEG::InitFromBytes(std::vector<uint8_t> bytes, PacLevelMem* levels,
                                      int maxLevels) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return false;
  bytes_ = std::move(bytes);
  jpeg_decoding::JpegHeader header;
  if (!jpeg_decoding::ReadJpeg(bytes_, 0, header, nullptr)) return false;
  // Needed here because the header-only read above lets large sides through; it also keeps the
  // sides within the int16_t fields of the levels.
  if (header.width > kMaxSide || header.height > kMaxSide) {
    LstF("Texture %s: JPEG sides of %d x %d are above %d", name_.CStr(), header.width,
         header.height, kMaxSide);
    return false;
  }
  switch (header.channels) {
    case 1:
    case 3:
      break;
    case 4:
      ErrF("Unsupported");
      break;
    default:
      WarningMessageF("Unknown JPG file format in %s", name_.CStr());
      return false;
  }
  width_ = header.width;
  height_ = header.height;
  channels_ = header.channels;
  if (levels == nullptr || maxLevels <= 0) return true;
  levels[0].width = static_cast<int16_t>(width_);
  levels[0].height = static_cast<int16_t>(height_);
  // Such an image has only its full-size level described; the smaller ones are left as the caller
  // passed them.
  if (!jpeg_decoding::IsPowerOfTwo(width_) || !jpeg_decoding::IsPowerOfTwo(height_) || width_ < 5 ||
      height_ < 5)
    return true;
  // The first level with a side below 5 is still written before the loop stops: 64 x 16 fills 32 x
  // 8 and 16 x 4.
  for (int i = 1; i < maxLevels; ++i) {
    levels[i].width = static_cast<int16_t>(width_ >> i);
    levels[i].height = static_cast<int16_t>(height_ >> i);
    if (levels[i].width < 5 || levels[i].height < 5) break;
  }
  return true;
}

int32_t TextureSourceJPEG::GetMipmapCount() const {
  if (!jpeg_decoding::IsPowerOfTwo(width_) || !jpeg_decoding::IsPowerOfTwo(height_)) return 1;
  // The cap of 4 matches the levels 0 to 3 that GetMipmapData accepts: 256 x 64 has 9 bits and
  // gives 4, while 4 x 4 gives 3.
  return std::min(jpeg_decoding::BitCount(std::max(width_, height_)), 4);
}

bool TextureSourceJPEG::GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level,
                                      int levelIndex, int) {
  if (levelIndex < 0 || levelIndex > 3) {
    ErrF("Unsupported JPG mipmap (%d) in %s", levelIndex, name_.CStr());
    return false;
  }
  if (bytes_.empty()) return false;
  jpeg_decoding::JpegHeader header;
  std::vector<uint8_t> pixels;
  if (!jpeg_decoding::ReadJpeg(bytes_, levelIndex, header, &pixels)) return false;
  const size_t count =
      static_cast<size_t>(width_ >> levelIndex) * static_cast<size_t>(height_ >> levelIndex);
  ConvertRgbPixels(pixels, count, static_cast<PacFormat>(level.dstFormat), dst);
  return true;
}

bool TextureSourceJPEGFactory::Check(const char* name) {
  return name != nullptr && name[0] != '\0';
}

// Nothing to wait for: Init reads the whole file itself.
bool TextureSourceJPEGFactory::PreloadHeader(const char*, RequestableObject*,
                                             std::unique_ptr<RequestableObject::RequestContext>) {
  return true;
}

std::unique_ptr<ITextureSource> TextureSourceJPEGFactory::Create(const char* name,
                                                                 PacLevelMem* levels,
                                                                 int maxLevels) {
  auto source = std::make_unique<TextureSourceJPEG>(RString(name));
  if (!source->Init(levels, maxLevels)) return nullptr;
  return source;
}
