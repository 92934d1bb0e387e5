/*
 * Picks the handler for a stream and runs a load through it. Open asks the handlers in
 * registration order until one gives both code 0 and a loader; LoadImage then turns the texture
 * detail into a maximum side and passes it to that loader. The built-in handlers are owned by
 * builtIn_, while handlers_ and sorted_ hold plain pointers to the same set and must change
 * together.
 */
#include "resources/images/image_loader.h"

#include <algorithm>
#include <cstring>

#include "resources/images/dds_loader.h"
#include "resources/images/edds_loader.h"
#include "resources/images/paa_loader.h"
#include "resources/images/tga_loader.h"

namespace zrn {

IImageLoader::IImageLoader() {
  builtIn_.push_back(std::make_unique<DDSCompLoaderHandler>());
  builtIn_.push_back(std::make_unique<DDSLoaderHandler>());
  builtIn_.push_back(std::make_unique<TGALoaderHandler>());
  builtIn_.push_back(std::make_unique<PAALoaderHandler>());
  for (const std::unique_ptr<ImageLoaderHandler>& handler : builtIn_) AddHandler(*handler);
}

IImageLoader::~IImageLoader() = default;

void IImageLoader::AddHandler(ImageLoaderHandler& handler) {
  // sorted_ is ordered by address, so a binary search finds a duplicate; handlers_ keeps the order
  // in which they are tried.
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), &handler);
  if (at != sorted_.end() && *at == &handler) return;
  sorted_.insert(at, &handler);
  handlers_.push_back(&handler);
  dirty_ = true;
}

bool IImageLoader::RemoveHandler(ImageLoaderHandler& handler) {
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), &handler);
  if (at == sorted_.end() || *at != &handler) return false;
  sorted_.erase(at);
  handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), &handler), handlers_.end());
  dirty_ = true;
  return true;
}

const char* const* IImageLoader::GetExtensions() {
  // The list is rebuilt only after a handler was added or removed. That rebuild may move the
  // array, so a pointer returned earlier must not be kept across such a change.
  if (dirty_) {
    extensions_.clear();
    for (const ImageLoaderHandler* handler : handlers_) {
      const char* const extension = handler->GetExtension();
      const bool known = std::any_of(extensions_.begin(), extensions_.end(),
                                     [&](const char* seen) { return std::strcmp(seen, extension) == 0; });
      if (!known) extensions_.push_back(extension);
    }
    extensions_.push_back(nullptr);
    dirty_ = false;
  }
  return extensions_.data();
}

int32_t IImageLoader::Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) {
  int32_t code = kImageNotMine;
  for (ImageLoaderHandler* handler : handlers_) {
    // Cleared for each attempt, so nothing a refusing handler wrote reaches the next one. The
    // stream is not rewound here: a handler starts where the one before left it.
    info = ImageInfo{};
    loader.reset();
    code = handler->Open(stream, loader, info);
    if (code == kImageOk && loader != nullptr) return kImageOk;
  }
  loader.reset();
  // Code 0 without a loader counts as a refusal.
  return code == kImageOk ? kImageNotMine : code;
}

int32_t IImageLoader::GetImageInfo(CInputStream& stream, ImageInfo& info) {
  std::unique_ptr<ImageFormatLoader> loader;
  ImageInfo found;
  const int32_t code = Open(stream, loader, found);
  if (code == kImageOk) info = found;
  return code;
}

uint32_t IImageLoader::MaximumSize(const ImageInfo& info, uint32_t skip, uint32_t flags) {
  if ((flags & kImageFullSize) != 0) return 8192;
  const uint32_t larger = std::max(info.width, info.height);
  // A 4096 by 1024 image with skip 2 gives 1024; a side of 64 with skip 3 gives 8, raised to 16
  // below.
  const uint32_t shifted = skip >= 32 ? 0 : larger >> skip;
  return std::clamp<uint32_t>(shifted, 16, 8192);
}

int32_t IImageLoader::LoadImage(CInputStream& stream, ImageInfo& info, uint32_t skip, uint32_t mips, uint32_t flags,
                                ImageData& target) {
  std::unique_ptr<ImageFormatLoader> loader;
  ImageInfo found;
  const int32_t opened = Open(stream, loader, found);
  if (opened != kImageOk) return opened;
  const uint32_t maximum = MaximumSize(found, skip, flags);
  const int32_t code = loader->Load(stream, found, mips == 0 ? found.mipCount : mips, flags, maximum, target);
  // The caller's info is written only on success, though the target may already have changed when
  // a load fails.
  if (code == kImageOk) info = found;
  return code;
}

std::unique_ptr<ImageLoader> CreateImageLoader() { return std::make_unique<IImageLoader>(); }

}  // namespace zrn
