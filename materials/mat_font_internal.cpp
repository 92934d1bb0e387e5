/*
 * Draws text through one engine-wide material: the class finds or makes it, binds itself to it and
 * forwards each draw to whichever font renderer is installed at that moment. Until one is
 * installed, a do-nothing renderer refuses the draw, so DrawGeometry needs no null test.
 */
#include "materials/mat_font_internal.h"

#include <atomic>
#include <cstring>

#include "materials/material.h"
#include "materials/material_font.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

constexpr uint32_t kFontClearedFlag = 1u << 21;
constexpr int32_t kFontSortGroup = 7;

class NoFont final : public MaterialFontRenderer {
 public:
  bool BeginText(int32_t, const MaterialDrawObject&) override { return false; }
  void RenderText(int32_t) override {}
  void EndText(int32_t) override {}
};

std::atomic<MaterialFontRenderer*> gFont{nullptr};

}  // namespace

void InstallRenderFont(MaterialFontRenderer* font) {
  gFont.store(font, std::memory_order_release);
}

MaterialFontRenderer& TheRenderFont() {
  static NoFont none;
  MaterialFontRenderer* const font = gFont.load(std::memory_order_acquire);
  return font != nullptr ? *font : none;
}

// Prepare comes after SetClass because it calls back into FillDefaults through the class just set.
MatFontInternall::MatFontInternall(IMaterialSystem& owner) : MaterialClass(owner) {
  material_ = owner.GetOrCreateMaterial(ResourceName::FromName(kMaterialName));
  material_->SetClass(this);
  material_->SetSortGroup(kFontSortGroup);
  material_->Prepare();
  // The creation's reference is the system's (or the earlier holder's);
  // this one is the class's.
  material_->AddRef();
}

MatFontInternall::~MatFontInternall() {
  ReleaseResources();
}

bool MatFontInternall::IsKindOf(const char* name) const {
  return name != nullptr && std::strcmp(name, "MatFontInternall") == 0;
}

// The pointer is nulled, so the destructor may follow an earlier call without a second Release.
void MatFontInternall::ReleaseResources() {
  if (material_ != nullptr) material_->Release();
  material_ = nullptr;
}

void MatFontInternall::FillDefaults(Material& material) {
  material.SetFlags(material.GetFlags() & ~kFontClearedFlag);
}

// EndText is reached only after a BeginText that returned true; a draw without a current object is
// skipped.
void MatFontInternall::DrawGeometry(int32_t context, const MaterialGeometry&) {
  const MaterialDrawObject* const object = CurrentObject();
  if (object == nullptr) return;
  MaterialFontRenderer& font = TheRenderFont();
  if (!font.BeginText(context, *object)) return;
  font.RenderText(context);
  font.EndText(context);
}

}  // namespace zrn
