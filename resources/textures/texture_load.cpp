/*
 * Loads a texture's file in two steps: DoLoad decodes it into image_, and Finish builds a texture
 * from that image and swaps it into the target. The image is the only thing passed between them,
 * so Finish must run after DoLoad has returned.
 */
#include "resources/textures/texture_load.h"

#include <utility>

#include "core/profiler/profiler.h"
#include "resources/images/image_loader.h"
#include "resources/resource_manager.h"
#include "src/system/streams.h"

namespace zrn {

LoadTextureResource::LoadTextureResource(IResourceManager& manager, Texture& target, uint32_t flags,
                                         int32_t type, uint32_t extraMips, ResourceName name)
    : texture_load::TargetHold{TextureRef::Share(&target)},
      LoadResource(target),
      manager_(manager),
      flags_(flags),
      type_(type),
      extraMips_(extraMips),
      name_(std::move(name)) {}

const char* LoadTextureResource::Name() const {
  if (name_.Name() != nullptr) return name_.Name();
  return LoadResource::Name();
}

bool LoadTextureResource::DoLoad() {
  const ProfilerScope scope("LoadTextureResourceDoLoad", "zrn::LoadTextureResource::DoLoad");
  const int32_t fileId = target->FileId();
  // The fallback asks the base for the name, since this class's Name may answer name_ instead.
  CFileInputStream file = fileId != -1 ? CFileInputStream::CFileInputStreamFromHandle(fileId, false)
                                       : CFileInputStream(LoadResource::Name());
  if (!file.IsOpen()) return false;
  // A detail level of 2 with 1 extra mip skips 3.
  skipped_ = static_cast<uint32_t>(manager_.GetTextureDetail()) + extraMips_;
  ImageInfo info;
  const uint32_t mips = (flags_ & TEXFLAG_NO_MIPS) != 0 ? 1 : 0;
  if (manager_.GetImageLoader().LoadImage(file, info, skipped_, mips, 0, image_) == kImageOk)
    return true;
  // Finish returns early on an image without mips or data, which is how a failed load leaves the
  // target as it was.
  image_.Release();
  return false;
}

void LoadTextureResource::Finish() {
  if (image_.MipCount() == 0 || image_.Data() == nullptr) return;
  const uint32_t flags =
      TextureFlagsForImage(image_, flags_, TEXFLAG_DYNAMIC | TEXFLAG_STAGING | TEXFLAG_DEFAULT);
  // As many mips as the image holds: a full chain of its size may be one
  // longer (sizes that are not powers of two), and an upload needs them all.
  TextureRef made = CreateTexture(target->Renderer(), {}, image_.Width(), image_.Height(), 1,
                                  image_.MipCount(), image_.Format(), flags, type_);
  if (made && made->UploadImage(image_, 0, 0, 0) == kImageOk) {
    // The target keeps its address, so its holders see the new contents. The flags follow the
    // swap, so that they hold whatever flags it brings in.
    target->SwapContents(*made);
    target->AddFlags(TEXFLAG_LOADED);
    target->ClearFlags(TEXFLAG_PLACEHOLDER);
  }
  image_.Release();
}

}  // namespace zrn
