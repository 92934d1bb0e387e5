#pragma once
// The one image loader: a list of handlers, one per file kind, each of
// which recognises its format from a stream's first bytes and makes a
// one-shot format loader that decodes the levels into any image data.
// Handlers are tried in registration order (EDDS, DDS, TGA, PAA), so an
// ".edds" file, also a valid DDS file, is taken by the EDDS handler.
//
// Loads run on the resource loader thread; each makes its own format
// loader and the handler list is not changed after start-up, so no lock
// is taken.

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/images/image_data.h"

namespace zrn {

class CInputStream;

class ImageFormatLoader {
 public:
  virtual ~ImageFormatLoader() = default;
  // Decodes the file into the target, at most mips levels and no level
  // larger than the maximum size where the format allows dropping them.
  virtual int32_t Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags,
                       uint32_t maximumSize, ImageData& target) = 0;
};

class ImageLoaderHandler {
 public:
  virtual ~ImageLoaderHandler() = default;
  // Reads the file's description; on 0 the loader is set. Where a refusing
  // handler leaves the stream is its own rule.
  virtual int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) = 0;
  virtual const char* GetExtension() const = 0;
};

class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  // A handler the caller keeps alive as long as the loader; one already
  // registered is ignored.
  virtual void AddHandler(ImageLoaderHandler& handler) = 0;
  virtual bool RemoveHandler(ImageLoaderHandler& handler) = 0;
  // skip: levels to drop from the top (the texture detail); mips 0 takes
  // the file's count.
  virtual int32_t LoadImage(CInputStream& stream, ImageInfo& info, uint32_t skip, uint32_t mips, uint32_t flags,
                            ImageData& target) = 0;
  virtual int32_t GetImageInfo(CInputStream& stream, ImageInfo& info) = 0;
  // The handlers' extensions in order, without repeats, then null.
  virtual const char* const* GetExtensions() = 0;
};

class IImageLoader final : public ImageLoader {
 public:
  // Registers one handler of each kind: EDDS, DDS, TGA, PAA.
  IImageLoader();
  ~IImageLoader() override;

  void AddHandler(ImageLoaderHandler& handler) override;
  bool RemoveHandler(ImageLoaderHandler& handler) override;
  int32_t LoadImage(CInputStream& stream, ImageInfo& info, uint32_t skip, uint32_t mips, uint32_t flags,
                    ImageData& target) override;
  int32_t GetImageInfo(CInputStream& stream, ImageInfo& info) override;
  const char* const* GetExtensions() override;

  // The largest level a load keeps: 8192 with the full-size flag, else the
  // larger side shifted by skip, within 16 to 8192.
  static uint32_t MaximumSize(const ImageInfo& info, uint32_t skip, uint32_t flags);

 private:
  // The first handler that opens the stream, or the last code (4 without
  // handlers).
  int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info);

  std::vector<std::unique_ptr<ImageLoaderHandler>> builtIn_;
  std::vector<ImageLoaderHandler*> handlers_;
  // The handlers sorted by address, for the duplicate check.
  std::vector<ImageLoaderHandler*> sorted_;
  std::vector<const char*> extensions_;
  bool dirty_ = true;
};

std::unique_ptr<ImageLoader> CreateImageLoader();

}  // namespace zrn
