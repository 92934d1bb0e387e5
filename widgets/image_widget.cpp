/*
 * Shows one of several textures over a widget, either a whole file, one rectangle of an image set
 * or a render target. LoadProperties turns layout values into render flags and fills slot 0
 * through LoadImageFile, and scripts can fill further slots and switch with SetImage. Two arrays
 * run in parallel: a slot's texture, and the set record whose corners Draw uses for it, null for a
 * whole texture. A load that fails leaves both entries of the slot as they were.
 */
#include "widgets/image_widget.h"

#include <string>

#include "src/system/containers/base_container.h"
#include "src/system/engine_log.h"
#include "widgets/render_target_widgets.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_xml.h"

namespace zrn {

// IsKindOf compares the addresses of these objects, so a type must have exactly one of them.
const TypeInfo ImageWidget::kTypeInfo{"ImageWidget"};
const TypeInfo ImageWidgetClass::kTypeInfo{"ImageWidgetClass"};

namespace {

// The numbers are those RenderOptionFlags tests: 0 adds no flag, 1 adds BLEND, and 2 adds BLEND
// together with ADDITIVE.
constexpr PropertyChoice kModeChoices[] = {
    {"opaque", nullptr, 0}, {"blend", nullptr, 1}, {"additive", nullptr, 2}, {nullptr, nullptr, 0}};

bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < ImageWidget::kSlotCount;
}

// A resource reference in text form: the identifier in braces, then the path.
std::string ResourceText(const ResourceName& name) {
  const char* const path = name.Name();
  if (path == nullptr) return {};
  // A path that already opens with a brace carries its identifier, so adding another would give
  // two.
  if (*path == '{') return path;
  return "{" + ResourceIdToText(name.Id()) + "}" + path;
}

}  // namespace

ImageWidgetClass::ImageWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "image0", "Image 0", "editbox", "");
  AddAttribute(kPropertyResourceName, "imageTexture", "Image texture", "resourceNamePicker", "",
               "edds");
  AddAttribute(kPropertyInt, "mode", "Render mode", "combobox", "opaque", "", kModeChoices);
  AddAttribute(kPropertyBool, "src alpha", "Alpha from texture", "checkbox", "false");
  AddAttribute(kPropertyBool, "no wrap", "No UV wrap", "checkbox", "false");
  AddAttribute(kPropertyBool, "stretch", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "flip u", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "flip v", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "filter", "", "checkbox", "true");
  AddAttribute(kPropertyBool, "nocache", "", "checkbox", "false");
}

const TypeInfo* ImageWidget::GetClassType() const {
  return &ImageWidgetClass::kTypeInfo;
}

bool ImageWidget::LoadImageFile(int32_t slot, const char* text, bool noCache) {
  WidgetManager* const manager = GetManager();
  if (!ValidSlot(slot) || text == nullptr || manager == nullptr) return false;
  WidgetLock lock(manager);
  const size_t index = static_cast<size_t>(slot);
  const std::string_view reference(text);
  bool loaded = false;
  if (reference.starts_with("set:")) {
    ImageSet* set = nullptr;
    const ImageRecord* const image = manager->ParseImageReference(reference, &set);
    if (image != nullptr && set != nullptr && set->GetTexture() != nullptr) {
      textures_[index] = TextureRef::Share(set->GetTexture());
      // The record belongs to the set and the slot counts a reference on the texture only, so this
      // pointer is good just as long as the set keeps its images; Fill starts them over.
      setImages_[index] = image;
      loaded = true;
    } else {
      EngineLog(kLogError, kWidgetLogChannel, "ImageWidget::LoadImageFile can't set image '%s'",
                text);
    }
  } else {
    TextureRef texture = manager->LoadTexture(text, noCache ? kNoCacheTextureFlags : kTextureFlags);
    if (texture.Get() != nullptr) {
      textures_[index] = std::move(texture);
      // Without this reset Draw would cut the new texture with the corners of the set image the
      // slot held before.
      setImages_[index] = nullptr;
      loaded = true;
    }
  }
  if (!loaded) {
    EngineLog(kLogError, kWidgetLogChannel, "ImageWidget::LoadImageFile can't load '%s'", text);
  }
  return loaded;
}

bool ImageWidget::SetImage(int32_t slot) {
  WidgetLock lock(GetManager());
  if (!ValidSlot(slot) || textures_[static_cast<size_t>(slot)].Get() == nullptr) return false;
  // This is the one place that changes current_, and it comes after the range check, so Draw can
  // index the arrays with it unchecked. A refused slot leaves the old picture showing.
  current_ = slot;
  return true;
}

bool ImageWidget::SetImageTexture(int32_t slot, Widget* renderTexture) {
  if (!ValidSlot(slot) || renderTexture == nullptr ||
      !renderTexture->IsKindOf(&RTTextureWidget::kTypeInfo)) {
    return false;
  }
  // The cast relies on the IsKindOf test above.
  Texture* const texture = static_cast<RTTextureWidget*>(renderTexture)->GetRenderTexture();
  if (texture == nullptr) return false;
  // The slot's set image, if any, stays: only its texture is the target's.
  textures_[static_cast<size_t>(slot)] = TextureRef::Share(texture);
  return true;
}

Texture* ImageWidget::GetSlotTexture(int32_t slot) const {
  return ValidSlot(slot) ? textures_[static_cast<size_t>(slot)].Get() : nullptr;
}

uint32_t RenderOptionFlags(const BaseContainer& source) {
  // Only a value the source holds sets a flag: an absent "filter" leaves
  // NOFILTER clear.
  const auto flagIf = [&source](const char* key, bool when, uint32_t bit) {
    const int32_t index = source.FindIndex(key);
    // The bit is set when the key exists, has a value and that value equals the one asked for. So
    // "filter" given as false sets NOFILTER, and "filter" given as true sets nothing.
    return index >= 0 && source.HasProperty(index) && source.GetBool(index) == when ? bit : 0u;
  };
  uint32_t flags = flagIf("stretch", true, STRETCH) | flagIf("flip u", true, FLIPU) |
                   flagIf("flip v", true, FLIPV) | flagIf("filter", false, NOFILTER) |
                   flagIf("src alpha", true, SOURCEALPHA) | flagIf("no wrap", true, NOWRAP);
  const int32_t mode = source.GetInt("mode", 0);
  if (mode == 1) flags |= BLEND;
  if (mode == 2) flags |= BLEND | ADDITIVE;
  return flags;
}

const ImageRecord* ImageWidget::GetSlotImage(int32_t slot) const {
  return ValidSlot(slot) ? setImages_[static_cast<size_t>(slot)] : nullptr;
}

void ImageWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  SetFlags(RenderOptionFlags(source), false);
  const bool noCache = source.GetBool("nocache", false);
  const char* const image = source.GetString("image0", "");
  // A non-empty "image0" wins and "imageTexture" is then not read. With neither given, slot 0
  // keeps what it has.
  if (image != nullptr && *image != '\0') {
    LoadImageFile(0, image, noCache);
  } else if (const ResourceName texture = source.GetResourceName("imageTexture");
             !texture.IsNull()) {
    // The temporary string lives until the call returns, so its c_str() stays valid throughout the
    // load.
    LoadImageFile(0, ResourceText(texture).c_str(), noCache);
  }
}

void ImageWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr) return;
  const auto slot = static_cast<size_t>(current_);
  WidgetTextureCorners corners{};
  const WidgetTextureCorners* chosen = nullptr;
  // A set image takes precedence over CUSTOMUV. The corners run clockwise from the top left as u,
  // v pairs: a record spanning u 0.25 to 0.5 and v 0 to 0.5 gives (0.25, 0), (0.5, 0), (0.5, 0.5),
  // (0.25, 0.5). With neither source, null is passed and no corners are imposed.
  if (const ImageRecord* image = setImages_[slot]) {
    corners = {image->uLeft,  image->vTop,    image->uRight, image->vTop,
               image->uRight, image->vBottom, image->uLeft,  image->vBottom};
    chosen = &corners;
  } else if ((GetFlags() & CUSTOMUV) != 0) {
    chosen = &customUV_;
  }
  draw->DrawWidgetImage(textures_[slot].Get(), chosen, *this, true);
}

}  // namespace zrn
