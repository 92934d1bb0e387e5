/*
 * Makes the particle pages' textures and copies each page's image into mip 0.
 */
#include "resources/textures/params_texture_device.h"

#include "resources/images/texture_formats.h"

namespace zrn {

std::shared_ptr<ParamsTexture> TextureParamsDevice::CreateTexture() {
  TextureRef texture = CreateTexture2D(renderer_, ResourceName::FromName("EmitorParams"), kSide,
                                       kSide, kFormatA8R8G8B8, kFlags, kTextureTypeProcedural);
  // The stand-in's answer, with its one line.
  if (!texture) return ParamsTextureDevice::CreateTexture();
  return std::make_shared<TextureParamsTexture>(std::move(texture));
}

void TextureParamsDevice::UploadImage(ParamsTexture& texture, std::span<const uint8_t> image) {
  // A page is 1024 x 256 = 262144 bytes; a longer image is taken, and its tail is ignored.
  if (image.size() < size_t{kRowBytes} * kSide) return;
  // The cast is unchecked: the page must be one that CreateTexture above wrapped.
  static_cast<TextureParamsTexture&>(texture).GetTexture().UpdateLevel(0, 0, image.data(), nullptr,
                                                                       kRowBytes);
}

}  // namespace zrn
