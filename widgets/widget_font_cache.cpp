// The widget manager's fonts: sized fonts by file, faces by name, and the
// default font text widgets start from.

#include <algorithm>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/images/image_data.h"
#include "resources/images/image_loader.h"
#include "resources/resource_manager.h"
#include "resources/textures/texture_device.h"
#include "resources/textures/texture_flags.h"
#include "src/system/engine_log.h"
#include "src/system/file_system.h"
#include "src/system/streams.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_xml.h"

namespace zrn {
namespace {

// The widget texture flags; the atlas is made once from its file and never
// changed, which is also what lets the server (no device) keep it.
constexpr uint32_t kFontTextureFlags = 0x4080 | TEXFLAG_IMMUTABLE;

// The path with its extension (after the last folder) replaced.
std::string WithExtension(std::string_view path, std::string_view extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  std::string out(dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)
                      ? path.substr(0, dot)
                      : path);
  out += '.';
  out += extension;
  return out;
}

// The whole file, or false when it does not open or is too large.
bool ReadFontBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string text;
  bool missing = false;
  if (!ReadFontSource(path, kFontMaxFileBytes, text, missing)) {
    if (!missing) {
      EngineLog(kLogError, kWidgetLogChannel,
                "Font '%s' refused: larger than %llu bytes or unreadable", path.c_str(),
                static_cast<unsigned long long>(kFontMaxFileBytes));
    }
    return false;
  }
  bytes.assign(text.begin(), text.end());
  return true;
}

// The atlas's size from its file's header, as the image loader reads it and
// within the sizes the texture layer takes; false when the file does not
// open or is no image of such a size.
bool ReadAtlasSize(IResourceManager& resources, const std::string& path, uint32_t& width,
                   uint32_t& height) {
  ImageInfo info;
  int32_t read = kImageDamaged;
  // Through the engine's file system, as the font file; from the disk where
  // none runs (tools and tests), the file whole within the font files' bound.
  if (FileOpener* const files = GetFileSystem()) {
    VFile* const file = files->OpenFile(path.c_str(), kFileOpenRead);
    if (file == nullptr) return false;
    CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(file, false);
    read = resources.GetImageLoader().GetImageInfo(stream, info);
  } else {
    std::string bytes;
    bool missing = false;
    if (!ReadFontSource(path, kFontMaxFileBytes, bytes, missing)) return false;
    CBufferInputStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    read = resources.GetImageLoader().GetImageInfo(stream, info);
  }
  if (read != kImageOk ||
      !ImageWithinLimits(info.width, info.height, std::max<uint32_t>(info.depth, 1),
                         std::max<uint32_t>(info.mipCount, 1), info.format, 0)) {
    return false;
  }
  width = info.width;
  height = info.height;
  return true;
}

}  // namespace

void WidgetManager::SetDefaultFont(const char* name) {
  const std::lock_guard<TreeMutex> guard(lock_);
  RenderFontRef font = LoadFont(name, 0.0f);
  defaultFont_ = std::move(font);
}

RenderFontRef WidgetManager::GetDefaultFont() const {
  return defaultFont_;
}

RenderFontRef IWidgetManager::LoadFont(const char* path, float scale) {
  if (path == nullptr) return {};
  const std::lock_guard<TreeMutex> guard(lock_);
  const std::string key = WithExtension(path, "fnt");
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  std::vector<uint8_t> bytes;
  FontFileData data;
  std::string error;
  if (!ReadFontBytes(key, bytes) || !ReadFontFile(bytes, data, error)) {
    fonts_.emplace(key, RenderFontRef());
    return {};
  }
  const std::string atlasPath = WithExtension(path, "edds");
  TextureRef atlas;
  uint32_t width = 0;
  uint32_t height = 0;
  if (textureLoader_ != nullptr) {
    atlas = textureLoader_(atlasPath.c_str(), kFontTextureFlags);
  } else if (IResourceManager* const resources = CurrentResourceManager()) {
    if (resources->Textures().Renderer().HasDevice()) {
      atlas = resources->GetTexture(atlasPath.c_str(), kFontTextureFlags, 0);
    } else if (!ReadAtlasSize(*resources, atlasPath, width, height)) {
      // Without a graphics device (the server) the texture layer keeps no
      // atlas contents, and text is measured and laid out but never drawn:
      // the font takes the atlas's size from its file and holds no texture.
      return {};
    }
  }
  if (atlas) {
    width = atlas->Width();
    height = atlas->Height();
  }
  // The atlas side is kept in 16 bits. A missing atlas is not remembered:
  // the next load looks again.
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return {};
  auto* const font = new IRenderFont(key, this, std::move(atlas), width, height, data, scale);
  RenderFontRef made = RenderFontRef::Adopt(font);
  fonts_.emplace(key, made);
  return made;
}

FontGeneratorRef IWidgetManager::GetFontGenerator(const char* name) {
  const std::string face = name != nullptr ? name : "";
  const std::lock_guard<TreeMutex> guard(lock_);
  FontGeneratorRef generator;
  if (const auto found = faces_.find(face); found != faces_.end()) {
    generator = found->second;
  } else {
    generator = FontGeneratorRef::Adopt(new IFontGenerator(*this));
    generator->Load(face);
    faces_.emplace(face, generator);
  }
  bool listed = false;
  for (auto& [listedFace, weight] : faceList_) {
    if (listedFace == generator.Get()) {
      weight = 1.0f;
      listed = true;
    }
  }
  if (!listed) faceList_.emplace_back(generator.Get(), 1.0f);
  return generator;
}

}  // namespace zrn
