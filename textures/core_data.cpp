/*
 * Keeps one program-wide list of core textures and one of default materials, both reached by
 * index. InitCoreData reads texture names from the configuration, loads them into a local list and
 * then swaps that in; ReleaseCoreData swaps both lists out again. One mutex guards the shared
 * state and is not held while textures load. Textures asked for by name are searched in the same
 * list and appended behind the fixed entries, so the fixed indices do not move once start-up is
 * done.
 */
#include "textures/core_data.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/links/llink.h"
#include "core/strings/text_match.h"
#include "textures/lower_case_name.h"

namespace {

// Lowered puts the name in lower case before it is normalised and then loads like Plain; UI goes
// through the UI loader instead.
enum class LoadKind { Plain, UI, Lowered };

// One fixed slot and the configuration path that names its texture. A path of two names leaves the
// third pointer null, and ReadPath stops there.
struct CoreEntry {
  int32_t index;
  const char* path[3];
  LoadKind kind;
};

// Entries 1 to 26 and 27, 44; 28 to 43 are the flare masks.
constexpr CoreEntry kAlways[] = {
    {1, {"CfgCoreData", "textureHalf"}, LoadKind::Plain},
    {2, {"CfgCoreData", "textureBlack"}, LoadKind::Plain},
    {3, {"CfgCoreData", "textureZero"}, LoadKind::Plain},
    {4, {"CfgCoreData", "textureDefault"}, LoadKind::Plain},
    {5, {"CfgCoreData", "textureLine"}, LoadKind::Plain},
    {6, {"CfgCoreData", "textureLine3D"}, LoadKind::Plain},
};
// The indices are used as subscripts without a check, so each must stay below kCoreTextureCount
// and be used once over both tables and the flare range.
constexpr CoreEntry kLoadAll[] = {
    {7, {"CfgInGameUI", "Cursor", "tactical"}, LoadKind::UI},
    {8, {"CfgInGameUI", "Cursor", "move"}, LoadKind::UI},
    {9, {"CfgInGameUI", "Cursor", "aim"}, LoadKind::UI},
    {10, {"CfgInGameUI", "Cursor", "weapon"}, LoadKind::UI},
    {11, {"CfgInGameUI", "Cursor", "freelook"}, LoadKind::Plain},
    {12, {"CfgInGameUI", "Cursor", "select_target"}, LoadKind::UI},
    {13, {"CfgInGameUI", "Cursor", "known_target"}, LoadKind::UI},
    {14, {"CfgInGameUI", "Cursor", "lock_target"}, LoadKind::UI},
    {15, {"CfgInGameUI", "Cursor", "gunner_lock"}, LoadKind::UI},
    {16, {"CfgInGameUI", "Cursor", "outArrow"}, LoadKind::UI},
    {17, {"CfgInGameUI", "imageCornerElement"}, LoadKind::UI},
    {18, {"CfgWrapperUI", "Background", "texture"}, LoadKind::UI},
    {19, {"CfgWrapperUI", "TitleBar", "texture"}, LoadKind::UI},
    {20, {"CfgWrapperUI", "GroupBox2", "texture"}, LoadKind::UI},
    {21, {"CfgCoreData", "textureTrack"}, LoadKind::Plain},
    {22, {"CfgCoreData", "textureTrackFour"}, LoadKind::Plain},
    {23, {"CfgInGameUI", "Compass", "texture0"}, LoadKind::UI},
    {24, {"CfgInGameUI", "Compass", "texture90"}, LoadKind::UI},
    {25, {"CfgInGameUI", "Compass", "texture180"}, LoadKind::UI},
    {26, {"CfgInGameUI", "Compass", "texture270"}, LoadKind::UI},
    {27, {"CfgWorlds", "eyeFlare"}, LoadKind::Lowered},
    {44, {"CfgWorlds", "heatHazeNoise"}, LoadKind::Lowered},
};
// This slot is filled from kAlways, so the default texture does not depend on loadAll.
constexpr int32_t kDefaultTextureIndex = 4;
constexpr int32_t kFirstFlareMask = 28;
// Sixteen masks from 28 on fill slots 28 to 43, right up to the heat haze noise at 44.
constexpr int32_t kFlareMaskCount = 16;
constexpr int32_t kFirstCompass = 23;
constexpr int32_t kLastCompass = 26;

// The lock covers all the other members. Work that may take long or run destructors is mostly done
// on local lists, with the lock held just to exchange them.
struct CoreData {
  std::mutex lock;
  std::vector<Ref<Texture>> textures;
  std::vector<Ref<TexMaterial>> materials;
  LLink<Texture> defaultTexture;
  bool overflowReported = false;
};

CoreData& Data() {
  // Never destroyed: whatever is left at exit is let go with the process.
  static CoreData* const data = new CoreData;
  return *data;
}

// The text of a path of required entries ("No entry" for each missing one,
// as the configuration reports it); empty when one is missing.
std::string ReadPath(const char* const (&path)[3]) {
  // Walks down one name at a time and stops at a null name or a missing entry. {"CfgCoreData",
  // "textureHalf"} takes one step after the root and ends at the null third name.
  ParamEntryPtr entry = GlobalConfig().GetEntry(path[0]);
  for (int i = 1; i < 3 && path[i] != nullptr && entry; ++i) entry = entry->GetEntry(path[i]);
  return entry ? std::string(entry->GetValueString().CStr()) : std::string();
}

// Names come from the configuration: one leaving the data loads nothing.
Ref<Texture> LoadCoreTexture(const std::string& value, LoadKind kind) {
  if (value.empty()) return nullptr;
  const std::string text = kind == LoadKind::Lowered ? LowerCaseName(value.c_str()) : value;
  const RString name = NormalizeTextureName(text.c_str());
  if (name.IsEmpty()) return nullptr;
  // The check runs on the normalised name, the same text that is passed to the loader. Names
  // starting with '#' are exempt from the data root rule.
  if (name.CStr()[0] != '#' && !IsDataRootName(name.CStr())) {
    LstF("Core texture %s lies outside the data, not loaded", name.CStr());
    return nullptr;
  }
  return kind == LoadKind::UI ? LoadUITexture(name.CStr()) : LoadTexture(name.CStr());
}

// Sets just the two shaders and the fog mode; everything else keeps what the TexMaterial
// constructor gave it, and callers adjust the rest.
Ref<TexMaterial> MakeDefaultMaterial(VertexShaderID vertex, PixelShaderID pixel, FogMode fog) {
  Ref<TexMaterial> material(new TexMaterial);
  material->vertexShaderID = vertex;
  material->pixelShaderID = pixel;
  material->fogMode = fog;
  return material;
}

// The order is the contract, since DefaultMaterial looks these up by position: 0 shadow volume, 1
// sprite, 2 additive sprite, 3 NonTL, 4 additive flare, 5 white. The number pushed must match
// kDefaultMaterialCount.
void MakeDefaultMaterials(std::vector<Ref<TexMaterial>>& materials) {
  materials.clear();
  materials.push_back(
      MakeDefaultMaterial(VertexShaderID::ShadowVolume, PixelShaderID::White, FogMode::None));
  for (int i = 0; i < 2; ++i) {
    Ref<TexMaterial> sprite =
        MakeDefaultMaterial(VertexShaderID::Sprite, PixelShaderID::Sprite, FogMode::Alpha);
    sprite->diffuse = Color(0.15f, 0.15f, 0.15f, 1.0f);
    sprite->forcedDiffuse = Color(0.45f, 0.45f, 0.45f, 1.0f);
    // The second sprite is the first one plus an emissive colour and additive blending.
    if (i == 1) {
      sprite->emmisive = Color(0.5f, 0.5f, 0.5f, 0.0f);
      sprite->renderFlags |= RenderFlagBit(RenderFlag::AddBlend);
    }
    materials.push_back(std::move(sprite));
  }
  Ref<TexMaterial> nonTL =
      MakeDefaultMaterial(VertexShaderID::Basic, PixelShaderID::NonTL, FogMode::None);
  nonTL->mainLight = MainLight::None;
  materials.push_back(std::move(nonTL));
  Ref<TexMaterial> flare =
      MakeDefaultMaterial(VertexShaderID::Basic, PixelShaderID::NonTLFlare, FogMode::None);
  flare->renderFlags |= RenderFlagBit(RenderFlag::AddBlend);
  materials.push_back(std::move(flare));
  Ref<TexMaterial> white =
      MakeDefaultMaterial(VertexShaderID::Basic, PixelShaderID::White, FogMode::None);
  white->mainLight = MainLight::None;
  materials.push_back(std::move(white));
}

void LoadFlareMasks(std::vector<Ref<Texture>>& textures) {
  const char* const path[3] = {"CfgWorlds", "maskTextureFlare", nullptr};
  const std::string pattern = LowerCaseName(ReadPath(path).c_str());
  if (pattern.empty()) return;
  std::string name;
  // A trial run with 0 tests the pattern once. Whether it is accepted does not depend on the
  // number, so the loop below can ignore the result.
  if (!ExpandFlareMask(pattern.c_str(), 0, name)) {
    LstF(
        "CfgWorlds.maskTextureFlare \"%s\" needs exactly one integer placeholder, no flare masks "
        "loaded",
        pattern.c_str());
    return;
  }
  for (int32_t i = 0; i < kFlareMaskCount; ++i) {
    ExpandFlareMask(pattern.c_str(), i, name);
    // Mask 0 goes to slot 28 and mask 15 to slot 43. A mask that fails to load leaves its slot
    // null and the others are still tried.
    textures[static_cast<size_t>(kFirstFlareMask + i)] = LoadCoreTexture(name, LoadKind::Plain);
  }
}

// The number as "%d" with those flags and width writes it.
std::string PaddedNumber(int32_t number, int width, bool left, bool zeros,
                         const char* positiveSign) {
  // Widened before the sign is turned, because the lowest int32_t has no positive counterpart in
  // 32 bits.
  const std::string digits = std::to_string(number < 0 ? -static_cast<int64_t>(number) : number);
  const std::string sign = number < 0 ? "-" : positiveSign;
  const size_t length = sign.size() + digits.size();
  // Compared first because the subtraction is unsigned and would wrap for a number wider than the
  // field.
  const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
  // Left alignment beats zero padding, as in printf. With width 3, 5 becomes "5  ", "005" or "
  // 5", and -5 with zeros becomes "-05", the sign ahead of the zeros.
  if (left) return sign + digits + std::string(pad, ' ');
  if (zeros) return sign + std::string(pad, '0') + digits;
  return std::string(pad, ' ') + sign + digits;
}

}  // namespace

// Copies the pattern in one pass and replaces its conversion: "mask%02d" with 7 gives "mask07".
// When it returns false, out may hold the part written so far and is not to be used.
bool ExpandFlareMask(const char* pattern, int32_t number, std::string& out) {
  out.clear();
  int conversions = 0;
  for (const char* c = pattern; *c != '\0'; ++c) {
    if (*c != '%') {
      out += *c;
      continue;
    }
    // A doubled percent sign is plain text and does not count as a conversion.
    if (c[1] == '%') {
      out += '%';
      ++c;
      continue;
    }
    // Flags and a width of at most two digits, then d, i or u.
    bool left = false;
    bool zeros = false;
    bool plus = false;
    bool space = false;
    const char* p = c + 1;
    // Flags may come in any order and repeat; '#' is accepted without effect. A leading 0 is
    // consumed here, so "%02d" means zero padding and a width of 2.
    for (;; ++p) {
      if (*p == '-') {
        left = true;
      } else if (*p == '0') {
        zeros = true;
      } else if (*p == '+') {
        plus = true;
      } else if (*p == ' ') {
        space = true;
      } else if (*p != '#') {
        break;
      }
    }
    int width = 0;
    for (int digits = 0; *p >= '0' && *p <= '9'; ++digits, ++p) {
      // A third digit rejects the pattern, which holds the width to 99 and keeps the sum from
      // overflowing.
      if (digits >= 2) return false;
      width = width * 10 + (*p - '0');
    }
    // A pattern that ends in the middle of a conversion is rejected here too, since p then stands
    // on the terminating zero.
    if (*p != 'd' && *p != 'i' && *p != 'u') return false;
    if (++conversions > 1) return false;
    out += PaddedNumber(number, width, left, zeros, plus ? "+" : (space ? " " : ""));
    // Leaves c on the conversion letter; the loop's own step moves past it.
    c = p;
  }
  return conversions == 1;
}

void InitCoreData(bool loadAll) {
  CoreData& data = Data();
  std::vector<Ref<TexMaterial>> materials;
  MakeDefaultMaterials(materials);
  // Declared outside the locked block, so the replaced materials are let go after the mutex is
  // free, on the early return as well.
  std::vector<Ref<TexMaterial>> old;
  {
    const std::lock_guard hold(data.lock);
    old.swap(data.materials);
    data.materials = std::move(materials);
    // A full texture list ends the call here whatever loadAll says, so a set first made without
    // the UI images is not completed by a later call.
    if (static_cast<int32_t>(data.textures.size()) >= kCoreTextureCount) return;
  }
  // Filled without the lock; other threads see the former list until the finished one is moved in.
  std::vector<Ref<Texture>> textures(kCoreTextureCount);
  for (const CoreEntry& entry : kAlways) {
    textures[static_cast<size_t>(entry.index)] = LoadCoreTexture(ReadPath(entry.path), entry.kind);
  }
  if (loadAll) {
    for (const CoreEntry& entry : kLoadAll) {
      textures[static_cast<size_t>(entry.index)] =
          LoadCoreTexture(ReadPath(entry.path), entry.kind);
    }
    for (int32_t i = kFirstCompass; i <= kLastCompass; ++i) {
      // A compass image that did not load is null and is passed over.
      if (textures[static_cast<size_t>(i)]) textures[static_cast<size_t>(i)]->SetUsageKind(3);
    }
    LoadFlareMasks(textures);
  }
  textures[0] = nullptr;
  const std::lock_guard hold(data.lock);
  // The whole list is replaced, including textures listed by name before this call.
  data.textures = std::move(textures);
  // Has to follow the move, because it reads the slot from the shared list.
  data.defaultTexture = data.textures[kDefaultTextureIndex].Get();
}

void ReleaseCoreData() {
  CoreData& data = Data();
  // Both lists are emptied under the lock by swapping, and the last references are dropped
  // afterwards without it.
  std::vector<Ref<Texture>> textures;
  std::vector<Ref<TexMaterial>> materials;
  {
    const std::lock_guard hold(data.lock);
    textures.swap(data.textures);
    materials.swap(data.materials);
    data.defaultTexture = nullptr;
    // Lets the overflow line be written once more after the next start.
    data.overflowReported = false;
  }
  materials.clear();
  textures.clear();
  // Comes last, when the core set no longer holds references of its own to materials or textures.
  GetMaterialBank().FreeAll();
}

// The pointer carries no reference. It is good only while the set holds the material, and a second
// InitCoreData replaces them all, so callers should look it up again instead of keeping it.
TexMaterial* DefaultMaterial(int32_t index) {
  CoreData& data = Data();
  const std::lock_guard hold(data.lock);
  if (index < 0 || index >= static_cast<int32_t>(data.materials.size())) return nullptr;
  return data.materials[static_cast<size_t>(index)].Get();
}

// Null also for a valid index whose texture did not load or was not asked for. As with the
// materials, the set keeps the ownership.
Texture* CoreTexture(int32_t index) {
  CoreData& data = Data();
  const std::lock_guard hold(data.lock);
  if (index < 0 || index >= static_cast<int32_t>(data.textures.size())) return nullptr;
  return data.textures[static_cast<size_t>(index)].Get();
}

// 0 before start-up, kCoreTextureCount after it, and more once textures have been listed by name.
int32_t CoreTextureCount() {
  CoreData& data = Data();
  const std::lock_guard hold(data.lock);
  return static_cast<int32_t>(data.textures.size());
}

Texture* DefaultCoreTexture() {
  CoreData& data = Data();
  const std::lock_guard hold(data.lock);
  return data.defaultTexture.Get();
}

// Searches the fixed entries as well as the named ones. The caller gets a reference of its own, so
// the texture outlives its place in the list.
Ref<Texture> CoreTextureByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  const std::string key = LowerCaseName(name);
  CoreData& data = Data();
  {
    const std::lock_guard hold(data.lock);
    for (const Ref<Texture>& texture : data.textures) {
      // The reference is copied while the lock is held, so a release on another thread cannot drop
      // the texture in between.
      if (texture && std::strcmp(texture->GetName().CStr(), key.c_str()) == 0) return texture;
    }
  }
  // Loading happens between the two locked parts, so lookups by index do not wait for it. A failed
  // load is not remembered, and the next call tries again.
  Ref<Texture> loaded = LoadTexture(key.c_str());
  if (!loaded) return nullptr;
  const std::lock_guard hold(data.lock);
  const auto listed = static_cast<int32_t>(data.textures.size());
  // The limit counts the fixed slots too: 45 + 1024 = 1069 entries in all.
  if (listed < kCoreTextureCount + kMaxNamedCoreTextures) {
    data.textures.push_back(loaded);
  } else if (!data.overflowReported) {
    data.overflowReported = true;
    LstF("More than %d core textures named, %s and later ones are not listed",
         kMaxNamedCoreTextures, key.c_str());
  }
  return loaded;
}
