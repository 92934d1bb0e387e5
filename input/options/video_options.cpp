/*
 * Reads the video options from the configuration into one record and compares the current state
 * with its presets. ReadVideoOptions takes limits, lists, presets and benchmark data in turn, and
 * whatever the configuration leaves out keeps the value the record already had. Presets look up
 * their items in the configuration and not in the lists read before, so the two don't depend on
 * each other's order. FindMatchingPreset then adds up the differences per preset through
 * PresetDistance.
 */
#include "input/options/video_options.h"

#include <cmath>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// One row per list: the class holding its items, the key by which a preset names one of them, and
// the fields to read. Rows are found by the number of the VideoList value, so a row out of place
// would fill another list.
struct ListSource {
  const char* className;
  const char* presetKey;
  VideoItemKind kind;
};
// In the order of VideoList.
constexpr ListSource kListSources[kVideoListCount] = {
    {"HDR", "hdr", VideoItemKind::kValue},
    {"PPAA", "ppaa", VideoItemKind::kPPAA},
    {"FSAA", "fsaa", VideoItemKind::kValue},
    {"AnisotropicFiltering", "anisotropicFiltering", VideoItemKind::kValue},
    {"PiP", "pip", VideoItemKind::kValue},
    {"TextureQuality", "textureQuality", VideoItemKind::kMipBias},
    {"ObjectsQuality", "objectsQuality", VideoItemKind::kValue},
    {"TerrainQuality", "terrainQuality", VideoItemKind::kTerrainGrid},
    {"CloudQuality", "cloudQuality", VideoItemKind::kValue},
    {"ShadowQuality", "shadowQuality", VideoItemKind::kShadowType},
    {"ATOCQuality", "atocQuality", VideoItemKind::kATOC},
};

// An entry of that name that is no class counts as absent, so callers need a single null test.
ParamEntryPtr VideoClass(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

// The characters are copied into the returned string, which therefore doesn't depend on the
// configuration entry.
std::string TextOf(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? entry->GetValueString().CStr() : std::string();
}
float FloatOf(const ParamEntry& owner, const char* key, float fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? entry->GetFloat() : fallback;
}
int32_t IntOf(const ParamEntry& owner, const char* key, int32_t fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? entry->GetInt() : fallback;
}
bool BoolOf(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && entry->GetBool();
}

// Numbers fall back to what the item already holds: 0 for a new list item, the constructor's
// defaults for a preset's choice. Texts and switches have no such fallback; a missing key makes
// them empty or false.
void ReadItem(const ParamEntry& entry, VideoItemKind kind, VideoListItem& item) {
  switch (kind) {
    case VideoItemKind::kValue:
      item.text = TextOf(entry, "text");
      item.value = FloatOf(entry, "value", item.value);
      break;
    case VideoItemKind::kMipBias:
      item.text = TextOf(entry, "text");
      item.mipBias = FloatOf(entry, "mipBias", item.mipBias);
      break;
    case VideoItemKind::kTerrainGrid:
      item.text = TextOf(entry, "text");
      item.terrainGrid = FloatOf(entry, "terrainGrid", item.terrainGrid);
      break;
    case VideoItemKind::kShadowType:
      item.text = TextOf(entry, "text");
      item.shadowType = IntOf(entry, "shadowType", item.shadowType);
      break;
    case VideoItemKind::kPPAA:
      // The space is added even when both texts are missing, so this text is never empty.
      item.text = TextOf(entry, "textMethod") + " " + TextOf(entry, "textQuality");
      item.ppaaType = IntOf(entry, "ppaaType", item.ppaaType);
      item.ppaaLevel = IntOf(entry, "ppaaLevel", item.ppaaLevel);
      break;
    case VideoItemKind::kATOC:
      item.text = TextOf(entry, "text");
      item.grass = BoolOf(entry, "grass");
      item.oldTrees = BoolOf(entry, "oldTrees");
      item.newTrees = BoolOf(entry, "newTrees");
      item.other = BoolOf(entry, "other");
      break;
  }
}

// Replaces the list's earlier items. The list's kind must be set beforehand, since it decides
// which keys are read.
void ReadList(const ParamEntry& source, QualityList& list) {
  list.items.clear();
  // Bounds the memory set aside by the number of items that can be kept, however many entries the
  // class has.
  list.items.reserve(static_cast<size_t>(std::min(source.GetEntryCount(), 1024)));
  for (int i = 0; i < source.GetEntryCount(); ++i) {
    const ParamEntryPtr member = source.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    // Tested after the class check, so the report appears just when a further item would really be
    // dropped, not for a list of exactly 1024.
    if (list.items.size() >= kMaxVideoListItems) {
      LstF("%s: more than %zu items; the rest is ignored", source.GetContext().CStr(),
           kMaxVideoListItems);
      break;
    }
    VideoListItem item;
    ReadItem(*member, list.kind, item);
    list.items.push_back(std::move(item));
  }
}

// A preset's key names a member of the list class of the same name (case
// ignored); its position counts every member of that class.
void ReadChoice(const ParamEntry& config, const ParamEntry& preset, const ListSource& source,
                QualityPreset::Choice& choice) {
  // Set first, so that each early return below leaves -1, while the item keeps its earlier
  // numbers.
  choice.index = -1;
  const ParamEntryPtr named = preset.FindEntry(source.presetKey);
  if (!named) return;
  const ParamEntryPtr list = VideoClass(config, source.className);
  if (!list) return;
  const RString name = named->GetValueString();
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || StrICmp(member->GetName().CStr(), name.CStr()) != 0) continue;
    choice.index = i;
    // A member that is no class still gives its position, but has no fields to read.
    if (member->IsClass()) ReadItem(*member, source.kind, choice.item);
    return;
  }
}

void ReadPreset(const ParamEntry& config, const ParamEntry& entry, QualityPreset& preset) {
  // An empty class leaves the whole preset as it was, including its text and choices.
  if (entry.GetEntryCount() == 0) return;
  if (const ParamEntryPtr text = entry.FindEntry("text"))
    preset.text = text->GetValueString().CStr();
  preset.visibility = FloatOf(entry, "visibility", preset.visibility);
  preset.objectVisibility = FloatOf(entry, "objectVisibility", preset.objectVisibility);
  preset.shadowVisibility = FloatOf(entry, "shadowVisibility", preset.shadowVisibility);
  for (size_t list = 0; list < kVideoListCount; ++list)
    ReadChoice(config, entry, kListSources[list], preset.choices[list]);
  preset.postProcessQuality = IntOf(entry, "postProcessQuality", preset.postProcessQuality);
}

void ReadLimits(const ParamEntry& config, const char* name, VideoOptions::Limits& limits) {
  const ParamEntryPtr source = VideoClass(config, name);
  if (!source) return;
  limits.min = FloatOf(*source, "minValue", limits.min);
  limits.max = FloatOf(*source, "maxValue", limits.max);
}

// Truncated toward zero: visibilities within a factor of e of each other
// count as equal.
float LogDistance(float a, float b) {
  // Logarithms need positive input. The negated tests also catch NaN, which fails every
  // comparison; such pairs are either equal or one step apart.
  if (!(a > 0.0f) || !(b > 0.0f)) return a == b ? 0.0f : 1.0f;
  // 1600 against 3200 gives ln 2, about 0.69, and so 0; 1600 against 5000 gives about 1.14 and so
  // 1.
  return std::trunc(std::fabs(std::log(a) - std::log(b)));
}

float IndexDistance(int32_t a, int32_t b) {
  return static_cast<float>(std::abs(a - b));
}

}  // namespace

// Post-process anti-aliasing and alpha to coverage items also take the default branch. ReadItem
// stores no value for them, so their number stays 0.
float QualityList::NumberOf(const VideoListItem& item) const {
  switch (kind) {
    case VideoItemKind::kMipBias:
      return item.mipBias;
    case VideoItemKind::kTerrainGrid:
      return item.terrainGrid;
    case VideoItemKind::kShadowType:
      return static_cast<float>(item.shadowType);
    default:
      return item.value;
  }
}

// For the numbers 2, 4 and 8, asking for 3 gives distances 1, 1 and 5; the strict comparison keeps
// position 0.
int32_t QualityList::Nearest(float number) const {
  int32_t best = -1;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < Count(); ++i) {
    const float distance = std::fabs(NumberOf(items[static_cast<size_t>(i)]) - number);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Fallback numbers for items a preset doesn't name or whose keys are missing. Positions stay -1,
// so these defaults don't claim a place in any list.
QualityPreset::QualityPreset() {
  Of(VideoList::kHDR).item.value = 16.0f;
  Of(VideoList::kAnisotropicFiltering).item.value = 4.0f;
  Of(VideoList::kPiP).item.value = 500.0f;
  Of(VideoList::kTextureQuality).item.mipBias = 2.0f;
  Of(VideoList::kObjectsQuality).item.value = 500000.0f;
  Of(VideoList::kTerrainQuality).item.terrainGrid = 12.5f;
  Of(VideoList::kCloudQuality).item.value = 64.0f;
  Of(VideoList::kShadowQuality).item.shadowType = 2;
}

VideoOptions::VideoOptions() {
  // The kinds come from the same table ReadChoice uses, so a list item and a preset's copy of it
  // are read by the same keys.
  for (size_t list = 0; list < kVideoListCount; ++list) lists[list].kind = kListSources[list].kind;
  // Makes ItemOr answer a grid of 12.5 instead of 0 for an index outside the terrain list.
  List(VideoList::kTerrainQuality).defaultItem.terrainGrid = 12.5f;
}

void ReadVideoOptions(const ParamEntry& config, VideoOptions& options) {
  ReadLimits(config, "Visibility", options.visibility);
  ReadLimits(config, "ObjectsVisibility", options.objectVisibility);
  ReadLimits(config, "ShadowsVisibility", options.shadowVisibility);
  for (size_t list = 0; list < kVideoListCount; ++list) {
    if (const ParamEntryPtr source = VideoClass(config, kListSources[list].className))
      ReadList(*source, options.lists[list]);
  }
  if (const ParamEntryPtr defaults = VideoClass(config, "DefaultSettings"))
    ReadPreset(config, *defaults, options.defaultSettings);
  // A missing or empty class keeps the presets already held; one with entries replaces them, even
  // if none of its entries is a class.
  if (const ParamEntryPtr overall = VideoClass(config, "OverallSettings");
      overall && overall->GetEntryCount() > 0) {
    options.overallSettings.clear();
    for (int i = 0; i < overall->GetEntryCount(); ++i) {
      const ParamEntryPtr member = overall->GetEntryByIndex(i);
      if (!member || !member->IsClass()) continue;
      if (options.overallSettings.size() >= kMaxVideoListItems) {
        LstF("%s: more than %zu presets; the rest is ignored", overall->GetContext().CStr(),
             kMaxVideoListItems);
        break;
      }
      // The preset is built with its defaults first and then filled in place, so keys it leaves
      // out don't take values from the preset before it.
      options.overallSettings.emplace_back();
      ReadPreset(config, *member, options.overallSettings.back());
    }
  }
  if (const ParamEntryPtr benchmark = VideoClass(config, "Benchmark")) {
    options.benchmarkDefaultResult =
        FloatOf(*benchmark, "defaultResult", options.benchmarkDefaultResult);
    if (const ParamEntryPtr limits = benchmark->FindEntry("resultLimits");
        limits && limits->IsArray()) {
      // Numbers past the limit are dropped here without a report line.
      options.benchmarkResultLimits.clear();
      for (int i = 0;
           i < limits->GetSize() && options.benchmarkResultLimits.size() < kMaxVideoListItems; ++i)
        options.benchmarkResultLimits.push_back(limits->GetItem(i).GetFloat());
    }
  }
}

float PresetDistance(const QualityPreset& preset, const VideoStateSnapshot& state) {
  float distance = LogDistance(preset.visibility, state.visibility);
  distance += LogDistance(preset.objectVisibility, state.objectVisibility);
  // One step per 50 units, fraction dropped: 100 against 180 gives 1.6 and so 1.
  distance += std::trunc(std::fabs(preset.shadowVisibility - state.shadowVisibility) * 0.02f);
  distance += IndexDistance(preset.Of(VideoList::kHDR).index, state.hdr);
  distance += IndexDistance(preset.Of(VideoList::kPPAA).index, state.ppaa);
  distance += IndexDistance(preset.Of(VideoList::kFSAA).index, state.fsaa);
  distance += IndexDistance(preset.Of(VideoList::kAnisotropicFiltering).index, state.anisotropic);
  distance += IndexDistance(preset.Of(VideoList::kPiP).index, state.pip);
  distance += IndexDistance(preset.Of(VideoList::kTextureQuality).index, state.textureQuality);
  distance += IndexDistance(preset.Of(VideoList::kObjectsQuality).index, state.objectsQuality);
  distance += IndexDistance(preset.Of(VideoList::kTerrainQuality).index, state.terrainQuality);
  distance += IndexDistance(preset.Of(VideoList::kShadowQuality).index, state.shadowQuality);
  distance += IndexDistance(preset.postProcessQuality, state.postProcessQuality);
  const bool presetAtoc = preset.Of(VideoList::kATOCQuality).item.AtocMask() != 0;
  // Only on or off counts: masks 1 and 15 are equal here, while 0 against either adds one step.
  if (presetAtoc != (state.atoc != 0)) distance += 1.0f;
  return distance;
}

int32_t FindMatchingPreset(const VideoOptions& options, const VideoStateSnapshot& state,
                           bool closest) {
  int32_t best = -1;
  float bestDistance = 0.0f;
  for (size_t i = 0; i < options.overallSettings.size(); ++i) {
    const float distance = PresetDistance(options.overallSettings[i], state);
    // The exact comparison works because the parts are whole numbers, truncated or taken from
    // index differences, so rounding leaves no small remainder.
    if (distance == 0.0f) return static_cast<int32_t>(i);
    if (best < 0 || distance < bestDistance) {
      best = static_cast<int32_t>(i);
      bestDistance = distance;
    }
  }
  return closest ? best : -1;
}

// Built on the first call and kept for the process; until the configuration is read, callers get
// the constructor's defaults, with empty lists and no overall presets.
VideoOptions& TheVideoOptions() {
  static VideoOptions options;
  return options;
}

void ReadProcessVideoOptions() {
  if (const ParamEntryPtr config = VideoClass(GlobalConfig(), "CfgVideoOptions"))
    ReadVideoOptions(*config, TheVideoOptions());
}
