#pragma once
// The video options record: what `CfgVideoOptions` defines for the options
// menu. The slider limits of the three visibility distances, eleven quality
// lists (the items a list option offers), the default quality preset, the
// presets offered as overall settings and the benchmark limits. Read once
// at start-up; the list options index it and the scene applies its presets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ParamEntry;

// One item of a quality list; the fields its list's kind reads.
struct VideoListItem {
  std::string text;
  float value = 0.0f;        // value items
  float mipBias = 0.0f;      // texture quality
  float terrainGrid = 0.0f;  // terrain quality
  int32_t shadowType = 0;    // shadow quality
  int32_t ppaaType = 0;      // post-process anti-aliasing
  int32_t ppaaLevel = 0;
  // Alpha to coverage: grass, new trees, old trees, other (the engine
  // mask's bits 0 to 3).
  bool grass = false;
  bool newTrees = false;
  bool oldTrees = false;
  bool other = false;

  int32_t AtocMask() const {
    return (grass ? 1 : 0) | (newTrees ? 2 : 0) | (oldTrees ? 4 : 0) | (other ? 8 : 0);
  }
};

enum class VideoItemKind : uint8_t { kValue, kMipBias, kTerrainGrid, kShadowType, kPPAA, kATOC };

// The eleven lists, in the record's order.
enum class VideoList : uint8_t {
  kHDR,
  kPPAA,
  kFSAA,
  kAnisotropicFiltering,
  kPiP,
  kTextureQuality,
  kObjectsQuality,
  kTerrainQuality,
  kCloudQuality,
  kShadowQuality,
  kATOCQuality,
};
inline constexpr size_t kVideoListCount = 11;

struct QualityList {
  VideoItemKind kind = VideoItemKind::kValue;
  // Used for an index outside the list.
  VideoListItem defaultItem;
  std::vector<VideoListItem> items;

  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  const VideoListItem& ItemOr(int32_t index) const {
    return index >= 0 && index < Count() ? items[static_cast<size_t>(index)] : defaultItem;
  }
  // The number the list's kind compares: value, mip bias, grid or shadow
  // type.
  float NumberOf(const VideoListItem& item) const;
  // The item whose number is nearest (the first of equals); -1 for an
  // empty list.
  int32_t Nearest(float number) const;
};

// One preset: its visibilities, an item copy and its list position per
// list (-1: none named), and the post-process quality.
struct QualityPreset {
  struct Choice {
    VideoListItem item;
    int32_t index = -1;
  };
  std::string text = "Default";
  float visibility = 1600.0f;
  float objectVisibility = 1200.0f;
  float shadowVisibility = 100.0f;
  std::array<Choice, kVideoListCount> choices;
  int32_t postProcessQuality = 0;

  QualityPreset();
  Choice& Of(VideoList list) { return choices[static_cast<size_t>(list)]; }
  const Choice& Of(VideoList list) const { return choices[static_cast<size_t>(list)]; }
};

struct VideoOptions {
  struct Limits {
    float min = 0.0f;
    float max = 0.0f;
  };
  Limits visibility;
  Limits objectVisibility;
  Limits shadowVisibility;
  std::array<QualityList, kVideoListCount> lists;
  QualityPreset defaultSettings;
  std::vector<QualityPreset> overallSettings;
  float benchmarkDefaultResult = 1000.0f;
  std::vector<float> benchmarkResultLimits;

  VideoOptions();
  QualityList& List(VideoList list) { return lists[static_cast<size_t>(list)]; }
  const QualityList& List(VideoList list) const { return lists[static_cast<size_t>(list)]; }
};

// The most items a list and the most presets the record keeps; the rest
// are ignored with one report line.
inline constexpr size_t kMaxVideoListItems = 1024;

// Fills the record from `CfgVideoOptions`.
void ReadVideoOptions(const ParamEntry& config, VideoOptions& options);

// The present state the presets are matched against: distances, and list
// positions (-1 for an empty list) or the engine's own numbers.
struct VideoStateSnapshot {
  float visibility = 0.0f;
  float objectVisibility = 0.0f;
  float shadowVisibility = 0.0f;
  int32_t hdr = -1;
  int32_t ppaa = 0;
  int32_t fsaa = 0;
  int32_t anisotropic = -1;
  int32_t pip = 0;
  int32_t textureQuality = 0;
  int32_t objectsQuality = -1;
  int32_t terrainQuality = -1;
  int32_t cloudQuality = -1;
  int32_t shadowQuality = 0;
  int32_t atoc = 0;
  int32_t postProcessQuality = 0;
};

// The distance of a preset from the snapshot (0: it matches).
float PresetDistance(const QualityPreset& preset, const VideoStateSnapshot& state);
// The first preset at distance 0; else, when closest is set, the nearest
// (the first of equals), else -1.
int32_t FindMatchingPreset(const VideoOptions& options, const VideoStateSnapshot& state,
                           bool closest);

// The process's record, read by the start-up.
VideoOptions& TheVideoOptions();
// The start-up step: `CfgVideoOptions` of the main configuration.
void ReadProcessVideoOptions();
