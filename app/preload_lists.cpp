#include "app/preload_lists.h"

#include <cstring>

#include "banks/search_paths.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/strings/c_string.h"

namespace {

enum class ListKind { kConfig, kTextures };

// Flags of "PreloadConfig".
constexpr char kResidentClass[] = ".";
constexpr char kResidentTree[] = "*";
constexpr char kFastFind[] = "fastFind";
// Flags of "PreloadTextures": a leading backslash keeps the name as written.
constexpr char kTextureAsWritten[] = "\\*";
constexpr char kTexture[] = "*";
constexpr char kModelAsWritten[] = "\\@*";
constexpr char kModel[] = "@*";

class PreloadWalk {
 public:
  PreloadWalk(ListKind kind, TexturePreloadTarget* target, const PreloadKeepAlive& keepAlive)
      : kind_(kind), target_(target), keepAlive_(keepAlive) {}

  void Walk(const ParamClass& list, ParamClass& config) const {
    for (int i = 0; i < list.GetEntryCount(); ++i) {
      const ParamEntryPtr item = list.GetEntryByIndex(i);
      if (!item) continue;
      const RString& name = item->GetName();
      const ParamEntryPtr found = config.FindEntry(name.CStr());
      if (!found) {
        if (kind_ == ListKind::kConfig) {
          LstF("Preloaded entry %s not found in %s", name.CStr(), config.GetName().CStr());
        } else {
          LstF("Preloaded texture %s not found in %s", name.CStr(), config.GetName().CStr());
        }
        continue;
      }
      if (const ParamClass* nestedList = item->GetClassInterface()) {
        if (ParamClass* nested = found->GetClassInterface()) Walk(*nestedList, *nested);
        continue;
      }
      const RString flag = item->GetValueText();
      if (kind_ == ListKind::kConfig) {
        ApplyConfigFlag(flag, name, *found);
      } else {
        ApplyTextureFlag(flag, name, *found);
      }
    }
  }

 private:
  static void ApplyConfigFlag(const RString& flag, const RString& name, ParamEntry& target) {
    if (flag == kResidentClass) {
      target.DisableStreaming(false);
    } else if (StrICmp(flag.CStr(), kFastFind) == 0) {
      target.OptimizeFind();
    } else {
      if (!(flag == kResidentTree)) {
        LstF("Unknown preload flag %s in %s", flag.CStr(), name.CStr());
      }
      target.DisableStreaming(true);
    }
  }

  void ApplyTextureFlag(const RString& flag, const RString& name, const ParamEntry& target) const {
    if (keepAlive_) {
      keepAlive_();
    } else {
      GlobalAlive();
    }
    const RString file = target.GetValueText();
    if (flag == kTextureAsWritten) {
      PreloadTexture(*target_, file.CStr());
    } else if (flag == kTexture) {
      PreloadTexture(*target_, NormalizeTextureName(file.CStr()).CStr());
    } else if (flag == kModelAsWritten) {
      PreloadModel(*target_, file.CStr());
    } else if (flag == kModel) {
      PreloadModel(*target_, NormalizeModelName(file.CStr()).CStr());
    } else {
      LstF("Unknown preload flag %s in %s", flag.CStr(), name.CStr());
    }
  }

  ListKind kind_;
  TexturePreloadTarget* target_;
  const PreloadKeepAlive& keepAlive_;
};

// The list class of that name in the main configuration, or null.
const ParamClass* FindList(const ParamClass& mainConfig, const char* name, ParamEntryPtr& holder) {
  holder = mainConfig.FindEntry(name);
  return holder ? holder->GetClassInterface() : nullptr;
}

}  // namespace

void PreloadConfigClasses(ParamClass& mainConfig) {
  ParamEntryPtr holder;
  const ParamClass* const list = FindList(mainConfig, "PreloadConfig", holder);
  if (list == nullptr) return;
  const PreloadKeepAlive none;
  PreloadWalk(ListKind::kConfig, nullptr, none).Walk(*list, mainConfig);
}

void PreloadTexturesAndModels(ParamClass& mainConfig, TexturePreloadTarget& target,
                              const PreloadKeepAlive& keepAlive) {
  ParamEntryPtr holder;
  const ParamClass* const list = FindList(mainConfig, "PreloadTextures", holder);
  if (list == nullptr) return;
  PreloadWalk(ListKind::kTextures, &target, keepAlive).Walk(*list, mainConfig);
}

void PreloadTexture(TexturePreloadTarget& target, const char* name) {
  RString lower(name);
  lower.Lower();
  target.PreloadTexture(lower);
}

void PreloadModel(TexturePreloadTarget& target, const char* name) {
  target.PreloadModel(RString(name));
}
