/*
 * Opens the named video and starts it playing, describes its frame size as a chain of levels, and
 * copies the decoder's front frame out on request.
 */
#include "textures/video/texture_source_video.h"

#include <algorithm>
#include <cstring>

bool TextureSourceVideo::Init(PacLevelMem* levels, int maxLevels) {
  // One pass through the file, started at once: the texture shows it as
  // it plays.
  if (!decoder_->Open(name_.CStr(), width_, height_, 1)) return false;
  decoder_->Start();
  mipmaps_ = 0;
  // The level that first falls below 2 on a side is still counted: 1024 x 512 ends with 2 x 1, ten
  // levels if maxLevels allows.
  for (int i = 0; levels != nullptr && i < maxLevels; ++i) {
    PacLevelMem& level = levels[i];
    level.width = static_cast<int16_t>(width_ >> i);
    level.height = static_cast<int16_t>(height_ >> i);
    level.pitch = 0;
    level.srcFormat = static_cast<int8_t>(PacFormat::ARGB8888);
    level.dstFormat = static_cast<int8_t>(PacFormat::ARGB8888);
    level.start = -1;
    ++mipmaps_;
    if (level.width < 2 || level.height < 2) break;
  }
  mipmaps_ = std::max(mipmaps_, 1);
  return true;
}

bool TextureSourceVideo::GetMipmapData(std::span<uint8_t> dst, const PacLevelMem&, int, int) {
  // From the first request on, IsDynamic answers true.
  framesDelivered_ = true;
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  // CopyFrame is given no size and writes the whole frame, so the room is checked here.
  if (dst.size() < bytes) return false;
  decoder_->CopyFrame(dst.data());
  return true;
}

std::unique_ptr<ITextureSource> TextureSourceVideoFactory::Create(const char* name,
                                                                  PacLevelMem* levels,
                                                                  int maxLevels) {
  auto source = std::make_unique<TextureSourceVideo>(RString(name));
  // On failure the source goes out of scope here and releases its decoder.
  if (!source->Init(levels, maxLevels)) return nullptr;
  return source;
}
