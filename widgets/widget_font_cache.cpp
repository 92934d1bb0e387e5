// The widget manager's fonts: sized fonts by file, faces by name, and the
// default font text widgets start from.

#include <string>
#include <vector>

#include "resources/resource_manager.h"
#include "resources/textures/texture_flags.h"
#include "src/system/engine_log.h"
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

}  // namespace

void WidgetManager::SetDefaultFont(const char* name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  RenderFontRef font = LoadFont(name, 0.0f);
  defaultFont_ = std::move(font);
}

RenderFontRef WidgetManager::GetDefaultFont() const {
  return defaultFont_;
}

RenderFontRef IWidgetManager::LoadFont(const char* path, float scale) {
  if (path == nullptr) return {};
  std::lock_guard<std::recursive_mutex> guard(lock_);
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
  if (textureLoader_ != nullptr) {
    atlas = textureLoader_(atlasPath.c_str(), kFontTextureFlags);
  } else if (IResourceManager* const resources = CurrentResourceManager()) {
    atlas = resources->GetTexture(atlasPath.c_str(), kFontTextureFlags, 0);
  }
  // The atlas side is kept in 16 bits.
  if (!atlas || atlas->Width() == 0 || atlas->Height() == 0 || atlas->Width() > 0xFFFF ||
      atlas->Height() > 0xFFFF) {
    return {};
  }
  const uint32_t width = atlas->Width();
  const uint32_t height = atlas->Height();
  auto* const font = new IRenderFont(key, this, std::move(atlas), width, height, data, scale);
  RenderFontRef made = RenderFontRef::Adopt(font);
  fonts_.emplace(key, made);
  return made;
}

FontGeneratorRef IWidgetManager::GetFontGenerator(const char* name) {
  const std::string face = name != nullptr ? name : "";
  std::lock_guard<std::recursive_mutex> guard(lock_);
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
