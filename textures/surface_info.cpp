/*
 * Reads surface definitions from the configuration or from files and finds the one that fits a
 * texture's name. A SurfaceRegistry owns the surfaces: it builds each SurfaceInfo, whose
 * constructor loads the keys and then binds a physics material, and also enters it in the
 * process-wide SurfaceList. Lookups try patterns first, then file wildcards, then a default, and
 * the references they return stay good because surfaces are re-read in place. Methods ending in
 * Locked expect the registry's lock to be held. Where both locks are needed, the registry's is
 * taken before the list's.
 */
#include "textures/surface_info.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/text_match.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "src/system/engine.h"
#include "textures/pixel_format.h"
#include "textures/surface_physics_material.h"
#include "textures/texture_source.h"

namespace surface_info {

constexpr int kMaxDefaultClutter = 4;
constexpr const char* kDefaultClutterNames[kMaxDefaultClutter] = {"type1", "type2", "type3", "type4"};

std::string LowerCased(const char* text) {
  std::string lower = text != nullptr ? text : "";
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

float OptionalFloat(const ParamEntry& c, const char* key, float fallback) {
  const ParamEntryPtr entry = c.FindEntry(key);
  return entry ? entry->GetFloat() : fallback;
}

// Step 1 of the files match: equal characters or a "?" against any
// character advance; a "*" matches the rest.
bool MatchFilesOnce(const char* name, const char* files, size_t filesLength) {
  // Neither string is read past its end: a name that ends early leaves the loop at its terminator,
  // and `files` counts as ended from filesLength on, which lets a caller match only a leading part
  // of it. "gras*" matches "grass" and also "gras", since the star may stand for nothing.
  size_t i = 0;
  for (;; ++i) {
    const char f = i < filesLength ? files[i] : '\0';
    const char n = name[i];
    if (f == '\0' && n == '\0') return true;
    if (f == n || (f == '?' && n != '\0')) continue;
    return f == '*';
  }
}

// A surface file is read only below the data root: no drive, no leading
// separator, no ".." climbing out.
bool InsideData(const char* path) {
  return path[0] != '\\' && path[0] != '/' && !HasDrivePrefix(path) && StaysBelowStart(path);
}

}  // namespace surface_info

TextureSampler::TextureSampler(const char* textureName) {
  ITextureSourceFactory* const factory = GetTextureType(textureName);
  if (factory == nullptr) {
    WarningMessageF("Unknown sampler texture type %s.", textureName);
    return;
  }
  PacLevelMem descriptors[kMaxLevels];
  source_ = factory->Create(textureName, descriptors, kMaxLevels);
  if (!source_) {
    WarningMessageF("Cannot load sampler texture %s.", textureName);
    return;
  }
  const int32_t count = std::min(source_->GetMipmapCount(), kMaxLevels);
  const PacFormat format =
      source_->GetFormat() == PacFormat::P8 ? PacFormat::ARGB1555 : source_->GetFormat();
  for (int32_t i = 0; i < count; ++i) {
    PacLevelMem& descriptor = descriptors[i];
    descriptor.SetDestFormat(format);
    Level level;
    // The descriptor's sizes are signed; a negative one becomes 0 here, where a plain cast to
    // uint16_t would turn -1 into 65535.
    level.width = static_cast<uint16_t>(std::max<int16_t>(descriptor.width, 0));
    level.height = static_cast<uint16_t>(std::max<int16_t>(descriptor.height, 0));
    level.sourceFormat = static_cast<int32_t>(source_->GetFormat());
    level.format = static_cast<int32_t>(format);
    level.pitch = static_cast<uint16_t>(std::max<int16_t>(descriptor.pitch, 0));
    level.bytes.assign(descriptor.DestinationBytes(), 0);
    // A failed read may have filled part of the buffer, so it is zeroed again. The level is still
    // added, which keeps the index in levels_ equal to the mipmap number.
    if (!source_->GetMipmapData(level.bytes, descriptor, i))
      std::fill(level.bytes.begin(), level.bytes.end(), 0);
    levels_.push_back(std::move(level));
  }
}

TextureSampler::~TextureSampler() = default;

SurfaceInfo::SurfaceInfo(const char* surfaceName) {
  using namespace surface_info;
  name = RString(surfaceName);
  if (surfaceName[0] == '#') {
    const ParamEntryPtr surfaces = GlobalConfig().GetEntry("CfgSurfaces");
    const ParamEntryPtr entry = surfaces->GetEntry(surfaceName + 1);
    Load(*entry);
  } else {
    ParamFile file;
    if (!InsideData(surfaceName) || !file.ParseBinOrText(surfaceName) ||
        file.GetEntryCount() == 0) {
      LstF("Cannot load surface info %s", surfaceName);
    } else {
      Load(file);
    }
  }
  // Binding comes last and is tried even when nothing could be loaded, so a surface with default
  // values can still get a material by its name.
  BindPhysicsMaterial(surfaceName);
}

void SurfaceInfo::BindPhysicsMaterial(const char* bindName) {
  if (!zrn::HasEngine()) return;
  if (zrn::PhysicsManager* const manager = zrn::GetPhysicsManager())
    BindPhysicsMaterial(*manager, bindName);
}

void SurfaceInfo::BindPhysicsMaterial(zrn::PhysicsManager& manager, const char* bindName) {
  physicsMaterial = SurfacePhysicsMaterial(manager, bindName).Get();
}

// GetEntry is used for the keys a surface class has to have, FindEntry for the optional ones. Some
// optional keys reset their field when absent, such as audibility to 1, while the visible values
// and the height map keep what they held. `files` and `pattern` are not read here; InitFromConfig
// sets them.
void SurfaceInfo::Load(const ParamEntry& c) {
  using namespace surface_info;
  entryName = c.GetName();
  rough = c.GetEntry("rough")->GetFloat();
  dust = c.GetEntry("dust")->GetFloat();
  soundEnviron = c.GetEntry("soundEnviron")->GetValueString();
  kindWeights = SurfaceKindWeights(soundEnviron.CStr());
  impact = c.GetEntry("impact")->GetValueString().CStr();
  audibility = OptionalFloat(c, "audibility", 1.0f);
  if (const ParamEntryPtr visible = c.FindEntry("visible"); visible && visible->IsClass()) {
    for (int i = 0; i < visible->GetEntryCount(); ++i) {
      const ParamEntryPtr entry = visible->GetEntryByIndex(i);
      const std::string key = LowerCased(entry->GetName().CStr());
      if (key == "stand") visibleStand = entry->GetFloat();
      if (key == "kneel") visibleKneel = entry->GetFloat();
      if (key == "prone") visibleProne = entry->GetFloat();
      if (key == "down") visibleDown = entry->GetFloat();
    }
  }
  isWater = c.GetEntry("isWater")->GetInt() != 0;
  // isWater has to be read first, because it picks the fallback: 1 for water, 0 for land.
  terrainClutterFactor = OptionalFloat(c, "terrainClutterFactor", isWater ? 1.0f : 0.0f);
  clutter.clear();
  if (const ParamEntryPtr character = c.FindEntry("character")) {
    ReadClutter(c, character->GetValueString().CStr());
  }
  if (const ParamEntryPtr map = c.FindEntry("heightMap")) {
    heightMap = std::make_shared<TextureSampler>(LowerCased(map->GetValueString().CStr()).c_str());
  }
  // The key with thickness wins when both are present. A value of 2500 gives a factor of 1000000 /
  // 2500 = 400, so a larger penetrability means less resistance.
  const ParamEntryPtr withThickness = c.FindEntry("bulletPenetrabilityWithThickness");
  const ParamEntryPtr penetrability = withThickness ? withThickness : c.FindEntry("bulletPenetrability");
  penetrationFactor = 0.0f;
  if (penetrability) {
    const float value = penetrability->GetFloat();
    // A penetrability of 0 would make the factor infinite: nothing goes
    // through, as with none configured.
    penetrationFactor = value != 0.0f ? 1000000.0f / value : 0.0f;
  }
  const ParamEntryPtr thick = c.FindEntry("thickness");
  thickness = thick ? thick->GetFloat() * 0.001f : -1.0f;
  // Cleared first, so that reading again from a class without "soundHit" does not keep the old
  // kind.
  impactIndex = 0;
  if (const ParamEntryPtr soundHit = c.FindEntry("soundHit")) ReadHitSound(*soundHit);
  const ParamEntryPtr stairs = c.FindEntry("isStairs");
  isStairs = stairs && stairs->GetInt() != 0;
}

void SurfaceInfo::ReadClutter(const ParamEntry& c, const char* characterName) {
  using namespace surface_info;
  const ParamEntryPtr characters = GlobalConfig().GetEntry("CfgSurfaceCharacters");
  const ParamEntryPtr character = characters->GetEntry(characterName);
  const ParamEntryPtr probabilities = character->GetEntry("probability");
  const ParamEntryPtr names = character->FindEntry("names");
  int count = probabilities->IsArray() ? probabilities->GetSize() : 0;
  // Only four default names exist, so without a "names" entry a longer list is cut to four; this
  // keeps the last loop inside kDefaultClutterNames.
  if (!names && count > kMaxDefaultClutter) {
    LstF("Too many clutter types in %s (%d>%d)", c.GetContext().CStr(), count, kMaxDefaultClutter);
    count = kMaxDefaultClutter;
  }
  clutter.assign(static_cast<size_t>(count), SurfaceClutter{});
  // Each entry stores the running sum: probabilities of 0.2, 0.3 and 0.1 become 0.2, 0.5 and 0.6.
  // The order of the entries therefore matters, and the last one holds the total.
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    sum += probabilities->GetItem(i).GetFloat();
    clutter[static_cast<size_t>(i)].probability = sum;
  }
  if (names) {
    const int namesCount = names->IsArray() ? names->GetSize() : 0;
    if (namesCount != count) {
      LstF("Clutter names value count different in %s (%d!=%d)", c.GetContext().CStr(), namesCount, count);
    }
    for (int i = 0; i < count; ++i) {
      // A missing name reads empty and resolves to no clutter type.
      const std::string entryText = i < namesCount ? LowerCased(names->GetItem(i).GetValue().CStr()) : std::string();
      InternString(clutter[static_cast<size_t>(i)].name, entryText.c_str());
    }
    return;
  }
  LstF("Default clutter names TypeX used for %s", c.GetContext().CStr());
  for (int i = 0; i < count; ++i) InternString(clutter[static_cast<size_t>(i)].name, kDefaultClutterNames[i]);
}

void SurfaceInfo::ReadHitSound(const ParamEntry& soundHit) {
  char text[64] = {};
  std::strncpy(text, soundHit.GetValueString().CStr(), sizeof text - 1);
  impactIndex = HitSoundTypeOf(text);
  if (impactIndex == 0) LstF("Unknown hit sound type in %s", soundHit.GetContext().CStr());
}

void SurfaceInfo::ResetClutterIndices() {
  for (SurfaceClutter& entry : clutter) entry.index = -1;
}

// The result is the position in kTypes plus one, so "soft_ground" gives 1 and "rubber" 13;
// reordering the table changes the kinds that impactIndex stores. "metal_plate" is an alias of
// "metal", hence 4.
int32_t HitSoundTypeOf(const char* text) {
  static constexpr const char* kTypes[] = {"soft_ground", "hard_ground", "body",    "metal",         "iron",
                                           "building",    "foliage",     "wood",    "glass",         "glass_armored",
                                           "concrete",    "plastic",     "rubber"};
  const std::string lower = surface_info::LowerCased(text);
  if (lower == "metal_plate") return 4;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kTypes)); ++i) {
    if (lower == kTypes[i]) return i + 1;
  }
  return 0;
}

// Several environments share a kind: "hallway" counts as Rock, "drygrass" and "forest" as Grass.
// The whole text has to match, so "grass2" gives all zeros.
std::array<float, kSurfaceKindCount> SurfaceKindWeights(const char* soundEnviron) {
  struct Named {
    const char* text;
    SurfaceKind kind;
  };
  static constexpr Named kKinds[] = {{"road", SurfaceKind::Asphalt},   {"gravel", SurfaceKind::Gravel},
                                     {"rock", SurfaceKind::Rock},      {"sand", SurfaceKind::Sand},
                                     {"hallway", SurfaceKind::Rock},   {"grass", SurfaceKind::Grass},
                                     {"drygrass", SurfaceKind::Grass}, {"forest", SurfaceKind::Grass},
                                     {"mud", SurfaceKind::Mud}};
  std::array<float, kSurfaceKindCount> weights{};
  for (const Named& named : kKinds) {
    if (EqualsIgnoringAsciiCase(soundEnviron != nullptr ? soundEnviron : "", named.text)) {
      weights[static_cast<size_t>(named.kind)] = 1.0f;
      break;
    }
  }
  return weights;
}

bool MatchSurfaceFiles(const char* name, const char* files) {
  const size_t filesLength = std::strlen(files);
  if (surface_info::MatchFilesOnce(name, files, filesLength)) return true;
  const size_t nameLength = std::strlen(name);
  constexpr size_t kSuffix = 6;
  if (filesLength != nameLength + kSuffix || filesLength >= 262) return false;
  if (std::string_view(files + filesLength - kSuffix, kSuffix) != "??????") return false;
  return surface_info::MatchFilesOnce(name, files, filesLength - kSuffix);
}

void SurfaceList::Add(SurfaceInfo& surface) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (std::find(surfaces_.begin(), surfaces_.end(), &surface) == surfaces_.end()) surfaces_.push_back(&surface);
}

void SurfaceList::Remove(const SurfaceInfo& surface) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::erase(surfaces_, &surface);
}

// The list is copied under the lock and visited without it, so `visit` may call Add or Remove,
// which would otherwise deadlock on the non-recursive mutex. The copy holds plain pointers: a
// surface must outlive the visits.
void SurfaceList::ForEach(const std::function<void(SurfaceInfo&)>& visit) {
  std::vector<SurfaceInfo*> listed;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    listed = surfaces_;
  }
  for (SurfaceInfo* surface : listed) visit(*surface);
}

SurfaceList& TextureBankSurfaces() {
  static SurfaceList surfaces;
  return surfaces;
}

// Built without a name, so it reads no configuration and binds no physics material; it is not
// entered in the shared list.
const SurfaceInfo& DefaultSurface() {
  static const SurfaceInfo surface;
  return surface;
}

SurfaceRegistry::~SurfaceRegistry() {
  // The body runs before surfaces_ is destroyed, so each surface leaves the shared list while it
  // still exists.
  for (const Ref<SurfaceInfo>& surface : surfaces_) TextureBankSurfaces().Remove(*surface);
}

void SurfaceRegistry::InitFromConfig() {
  const ParamEntryPtr surfaces = GlobalConfig().FindEntry("CfgSurfaces");
  if (!surfaces || !surfaces->IsClass()) return;
  const std::lock_guard<std::mutex> hold(lock_);
  for (int i = 0; i < surfaces->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = surfaces->GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "#%s", entry->GetName().CStr());
    const std::string surfaceName = surface_info::LowerCased(buffer);
    auto read = std::make_unique<SurfaceInfo>(surfaceName.c_str());
    if (const ParamEntryPtr pattern = entry->FindEntry("pattern")) {
      read->pattern = pattern->GetValueString();
    } else {
      read->files = entry->GetEntry("files")->GetValueString();
    }
    // A known surface is overwritten where it stands, so pointers to it stay valid. It is in the
    // shared list already, and its clutter indices are back at -1 and need to be resolved again.
    if (SurfaceInfo* const known = FindLocked(surfaceName.c_str())) {
      *known = std::move(*read);
    } else {
      AppendLocked(std::move(read));
    }
  }
  surfaces_.shrink_to_fit();
}

SurfaceInfo* SurfaceRegistry::FindLocked(const char* surfaceName) const {
  for (const Ref<SurfaceInfo>& surface : surfaces_) {
    if (EqualsIgnoringAsciiCase(surface->name.CStr(), surfaceName)) return surface.Get();
  }
  return nullptr;
}

SurfaceInfo& SurfaceRegistry::AppendLocked(std::unique_ptr<SurfaceInfo> surface) {
  SurfaceInfo& added = *surface;
  surfaces_.emplace_back(surface.release());
  TextureBankSurfaces().Add(added);
  return added;
}

// The lock is held from the search through the reading of the new surface, so two threads asking
// for the same name get one object. A surface made here has neither `files` nor `pattern`, so no
// texture name leads to it.
SurfaceInfo& SurfaceRegistry::NewSurfaceInfo(const char* surfaceName) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (SurfaceInfo* const known = FindLocked(surfaceName)) return *known;
  return AppendLocked(std::make_unique<SurfaceInfo>(surfaceName));
}

// The first match in registration order wins, so an early broad wildcard hides later narrower
// ones.
const SurfaceInfo* SurfaceRegistry::MatchFilesLocked(const char* baseName) const {
  for (const Ref<SurfaceInfo>& surface : surfaces_) {
    if (!surface->files.IsEmpty() && MatchSurfaceFiles(baseName, surface->files.CStr()))
      return surface.Get();
  }
  return nullptr;
}

// Each pattern is tried before any `files`, wherever its surface stands in the list. For
// "data\grass_co.paa" the base name is "grass_co"; the folders are cut off before the extension,
// so a dot in a folder name is not mistaken for one. Base names are cut to 271 characters.
const SurfaceInfo& SurfaceRegistry::GetSurfaceInfo(const char* textureName) const {
  const std::lock_guard<std::mutex> hold(lock_);
  for (const Ref<SurfaceInfo>& surface : surfaces_) {
    if (!surface->pattern.IsEmpty() && WildcardMatch(textureName, surface->pattern.CStr())) return *surface;
  }
  const char* const slash = std::strrchr(textureName, '\\');
  char base[272];
  std::snprintf(base, sizeof base, "%s", slash != nullptr ? slash + 1 : textureName);
  if (char* const dot = std::strrchr(base, '.')) *dot = '\0';
  if (const SurfaceInfo* const found = MatchFilesLocked(base)) return *found;
  if (const SurfaceInfo* const found = MatchFilesLocked("material/default")) return *found;
  return DefaultSurface();
}

// Visits without the lock, so `visit` may call back into the registry; the registry's own Refs
// keep the surfaces alive meanwhile.
void SurfaceRegistry::ForEach(const std::function<void(SurfaceInfo&)>& visit) {
  std::vector<SurfaceInfo*> listed;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    for (const Ref<SurfaceInfo>& surface : surfaces_) listed.push_back(surface.Get());
  }
  for (SurfaceInfo* surface : listed) visit(*surface);
}

size_t SurfaceRegistry::Count() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return surfaces_.size();
}
