#pragma once
// Image sets: named rectangles inside one atlas texture, read from small XML
// files, and the "set:NAME image:IMAGE" references that name them.
//
// Image number 0 always exists, is nameless and covers no area; styles
// items without an image refer to it. A set file is outside input: it is
// refused above 4 MiB and holds at most 4,096 images.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/module.h"
#include "resources/textures/zrn_texture.h"

class TiXmlElement;

namespace zrn {

inline constexpr uint64_t kImageSetMaxBytes = 4ull << 20;
inline constexpr size_t kImageSetMaxImages = 4096;

enum ImageTile : uint32_t {
  kImageTileHorizontal = 1,
  kImageTileVertical = 2,
};

struct ImageRecord {
  std::string name;
  uint32_t tile = 0;
  float uLeft = 0.0f;
  float vTop = 0.0f;
  float uRight = 0.0f;
  float vBottom = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float xOffset = 0.0f;
  float yOffset = 0.0f;
};

// Counted like every engine item; the manager holds one reference per set.
class ImageSet : public Item {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ImageSet"; }

  const std::string& GetPath() const { return path_; }
  const std::string& GetImageFile() const { return imageFile_; }
  Texture* GetTexture() const { return texture_.Get(); }
  // The size coordinates were computed against: the texture's, else 1 x 1.
  uint32_t TextureWidth() const { return textureWidth_; }
  uint32_t TextureHeight() const { return textureHeight_; }

  const ImageRecord* FindImage(std::string_view name) const;
  int32_t FindImageIndex(std::string_view name) const;
  const ImageRecord* GetImage(int32_t index) const;
  size_t ImageCount() const { return images_.size(); }

  // Refills the set from its file's first element; the images start over.
  void Fill(std::string_view path, const TiXmlElement& element, TextureRef texture,
            uint32_t textureWidth, uint32_t textureHeight);

 private:
  void AddImages(const TiXmlElement& parent);

  std::string path_;
  std::string imageFile_;
  TextureRef texture_;
  uint32_t textureWidth_ = 1;
  uint32_t textureHeight_ = 1;
  std::map<std::string, int32_t, std::less<>> imageIndex_;
  std::vector<ImageRecord> images_;
};

}  // namespace zrn
