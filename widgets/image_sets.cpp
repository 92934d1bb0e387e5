#include "widgets/image_sets.h"

#include <strings.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "banks/outside_xml.h"
#include "src/system/engine_log.h"
#include "widgets/layout_files.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo ImageSet::kTypeInfo{"ImageSet"};

namespace {

constexpr uint32_t kWidgetTextureFlags = 0x4080;

float Number(const char* text) {
  return text != nullptr ? std::strtof(text, nullptr) : 0.0f;
}

bool IsTrue(const char* text) {
  return text != nullptr && strcasecmp(text, "true") == 0;
}

}  // namespace

const ImageRecord* ImageSet::FindImage(std::string_view name) const {
  return GetImage(FindImageIndex(name));
}

int32_t ImageSet::FindImageIndex(std::string_view name) const {
  const auto found = imageIndex_.find(name);
  return found != imageIndex_.end() ? found->second : -1;
}

const ImageRecord* ImageSet::GetImage(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < images_.size()
             ? &images_[static_cast<size_t>(index)]
             : nullptr;
}

void ImageSet::Fill(std::string_view path, const TiXmlElement& element, TextureRef texture,
                    uint32_t textureWidth, uint32_t textureHeight) {
  path_.assign(path);
  const char* const name = element.Attribute("Name");
  SetName(name != nullptr ? name : "");
  imageFile_ = element.Attribute("Imagefile");
  texture_ = std::move(texture);
  textureWidth_ = textureWidth != 0 ? textureWidth : 1;
  textureHeight_ = textureHeight != 0 ? textureHeight : 1;
  imageIndex_.clear();
  images_.assign(1, ImageRecord{});
  AddImages(element);
  // One level of groups: groups inside groups are not read.
  for (const TiXmlElement* group = element.FirstChildElement("Group"); group != nullptr;
       group = group->NextSiblingElement("Group")) {
    AddImages(*group);
  }
}

void ImageSet::AddImages(const TiXmlElement& parent) {
  for (const TiXmlElement* image = parent.FirstChildElement("Image"); image != nullptr;
       image = image->NextSiblingElement("Image")) {
    // Image 0 is the empty record, so a set holds the cap plus it.
    if (images_.size() > kImageSetMaxImages) return;
    const char* const name = NonEmptyAttribute(*image, "Name");
    const char* const x = NonEmptyAttribute(*image, "XPos");
    const char* const y = NonEmptyAttribute(*image, "YPos");
    const char* const w = NonEmptyAttribute(*image, "Width");
    const char* const h = NonEmptyAttribute(*image, "Height");
    if (name == nullptr || x == nullptr || y == nullptr || w == nullptr || h == nullptr) continue;
    ImageRecord record;
    record.name = name;
    record.tile = (IsTrue(image->Attribute("HorizTile")) ? kImageTileHorizontal : 0u) |
                  (IsTrue(image->Attribute("VertTile")) ? kImageTileVertical : 0u);
    const auto tw = static_cast<float>(textureWidth_);
    const auto th = static_cast<float>(textureHeight_);
    record.width = Number(w);
    record.height = Number(h);
    record.uLeft = Number(x) / tw;
    record.vTop = Number(y) / th;
    record.uRight = record.uLeft + record.width / tw;
    record.vBottom = record.vTop + record.height / th;
    record.xOffset = Number(image->Attribute("XOffset"));
    record.yOffset = Number(image->Attribute("YOffset"));
    imageIndex_[record.name] = static_cast<int32_t>(images_.size());
    images_.push_back(std::move(record));
  }
}

// ---- The manager's registry -------------------------------------------------

bool IWidgetManager::LoadImageSet(const char* file, bool reload) {
  if (file == nullptr) return false;
  const std::lock_guard<TreeMutex> guard(lock_);
  const std::string path = NormalizeImageSetPath(file);
  ImageSet* existing = nullptr;
  if (const auto found = imageSetsByPath_.find(path); found != imageSetsByPath_.end()) {
    if (!reload) return true;
    existing = found->second;
  }
  TiXmlDocument document;
  outside_xml::Limits limits;
  limits.maxBytes = kImageSetMaxBytes;
  if (const auto fault = outside_xml::ParseFile(document, file, limits)) {
    if (fault->line == 0 && !fault->missing) {
      EngineLog(kLogError, kWidgetLogChannel, "LoadImageSet '%s' refused: %s", file,
                fault->reason.c_str());
    }
    return false;
  }
  const TiXmlElement* const element = document.FirstChildElement();
  if (element == nullptr || NonEmptyAttribute(*element, "Imagefile") == nullptr) return false;
  const char* const imageFile = element->Attribute("Imagefile");
  TextureRef texture;
  if (textureLoader_ != nullptr) texture = textureLoader_(imageFile, kWidgetTextureFlags);
  if (texture.Get() == nullptr) {
    EngineLog(kLogError, kWidgetLogChannel, "LoadImageSet '%s' can't load image '%s'", file,
              imageFile);
  }
  const uint32_t width = texture.Get() != nullptr ? texture.Get()->Width() : 1;
  const uint32_t height = texture.Get() != nullptr ? texture.Get()->Height() : 1;
  ImageSet* const set = existing != nullptr ? existing : new ImageSet();
  if (existing != nullptr) {
    const auto named = imageSetsByName_.find(existing->Name());
    if (named != imageSetsByName_.end() && named->second == existing) imageSetsByName_.erase(named);
  }
  set->Fill(path, *element, std::move(texture), width, height);
  if (existing == nullptr) {
    imageSets_.emplace_back(set);
    imageSetsByPath_[path] = set;
  }
  imageSetsByName_[set->Name()] = set;
  return true;
}

bool IWidgetManager::HasImageSet(std::string_view name) {
  return FindImageSet(name) != nullptr;
}

ImageSet* IWidgetManager::FindImageSet(std::string_view name) {
  const std::lock_guard<TreeMutex> guard(lock_);
  const auto found = imageSetsByName_.find(name);
  return found != imageSetsByName_.end() ? found->second : nullptr;
}

const ImageRecord* IWidgetManager::ParseImageReference(std::string_view text, ImageSet** outSet) {
  constexpr std::string_view kSet = "set:";
  constexpr std::string_view kImage = "image:";
  if (text.substr(0, kSet.size()) != kSet) return nullptr;
  const std::string_view rest = text.substr(kSet.size());
  if (rest.size() >= 256) return nullptr;
  const size_t blank = rest.find(' ');
  const size_t image = rest.find(kImage);
  if (blank == std::string_view::npos || image == std::string_view::npos) return nullptr;
  const std::lock_guard<TreeMutex> guard(lock_);
  ImageSet* const set = FindImageSet(rest.substr(0, blank));
  if (set == nullptr) return nullptr;
  const ImageRecord* const record = set->FindImage(rest.substr(image + kImage.size()));
  if (record != nullptr && outSet != nullptr) *outSet = set;
  return record;
}

TextureRef IWidgetManager::LoadTexture(const char* file, uint32_t flags) {
  return textureLoader_ != nullptr && file != nullptr ? textureLoader_(file, flags) : TextureRef();
}

std::string IWidgetManager::NormalizeImageSetPath(const char* file) {
  // Paths compare without regard to ASCII case.
  std::string path(file);
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace zrn
