#pragma once
// The load request of an asynchronously loaded texture: the loader thread
// decodes the file into an image in memory, the main thread makes a
// texture of it and swaps the contents into the target, which then shows
// its real contents (TEXFLAG_LOADED) instead of its placeholder. A load
// that fails leaves the placeholder.

#include <cstdint>

#include "core/zrn/resource_name_ref.h"
#include "resources/images/image_data.h"
#include "resources/load_resource.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

class IResourceManager;

namespace texture_load {
// Holds the request's reference of its target: a base ahead of the
// request's, so that the reference goes only after the request has let go
// of its target.
struct TargetHold {
  TextureRef target;
};
}  // namespace texture_load

class LoadTextureResource final : private texture_load::TargetHold, public LoadResource {
 public:
  // name: set only for detail reloads, which name the request by it.
  LoadTextureResource(IResourceManager& manager, Texture& target, uint32_t flags, int32_t type,
                      uint32_t extraMips, ResourceName name = {});
  ~LoadTextureResource() override = default;

  const char* GetClassName() const override { return "LoadTextureResource"; }
  LoadRequestKind Kind() const override { return LoadRequestKind::kTexture; }
  const char* Name() const override;
  // Opens the target's file by its id, else by its name, and decodes it
  // skipping the texture detail level plus the extra mips.
  bool DoLoad() override;
  void Finish() override;
  uint32_t DataSize() const override { return static_cast<uint32_t>(image_.GetMemorySize()); }

  uint32_t Flags() const { return flags_; }
  uint32_t ExtraMips() const { return extraMips_; }
  // The mips the last DoLoad asked the image loader to skip.
  uint32_t SkippedMips() const { return skipped_; }

 private:
  IResourceManager& manager_;
  const uint32_t flags_;
  const int32_t type_;
  const uint32_t extraMips_;
  uint32_t skipped_ = 0;
  MemoryImageData image_;
  ResourceName name_;
};

}  // namespace zrn
