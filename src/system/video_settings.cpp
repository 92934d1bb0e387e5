/*
 * Moves the video settings between their record and an XML element, and picks a display mode from
 * those a source lists. Reading limits or replaces unusable values and writes a derived size and
 * some defaults back into the element; writing stores the record's values there. The mode search
 * uses neither: it walks devices and their modes, returns at once on a full match, and otherwise
 * remembers the best candidates and chooses among them at the end.
 */
#include "src/system/video_settings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zrn {
namespace {

// A present, non-empty attribute as a decimal integer.
bool ReadInt(const TiXmlElement& element, const char* name, int32_t& value) {
  const char* const text = element.Attribute(name);
  if (text == nullptr || text[0] == '\0') return false;
  // Text without leading digits reads as 0 and still counts as present, so the caller's fallback
  // is not used.
  const long long number = std::strtoll(text, nullptr, 10);
  // Larger numbers stop at the limits instead of wrapping: 3000000000 becomes 2147483647.
  value = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
  return true;
}

int32_t ReadIntOr(const TiXmlElement& element, const char* name, int32_t fallback) {
  int32_t value = fallback;
  return ReadInt(element, name, value) ? value : fallback;
}

// Missing attributes are created with the default text.
int32_t ReadIntOrCreate(TiXmlElement& element, const char* name, int32_t fallback) {
  int32_t value = fallback;
  // An empty attribute is overwritten just as a missing one is created.
  if (!ReadInt(element, name, value)) element.SetAttribute(name, fallback);
  return value;
}

// The pixel format a mode must have for a back buffer of this format.
uint32_t PlainFormat(uint32_t format) {
  // Six formats are replaced by the one that modes are compared with, such as 91 by 87. Others
  // pass unchanged, so 0 still means no preference in AcceptsFormat.
  switch (format) {
    case 72:
      return 71;
    case 75:
      return 74;
    case 78:
      return 77;
    case 91:
      return 87;
    case 93:
      return 88;
    case 99:
      return 98;
    default:
      return format;
  }
}

bool AcceptsFormat(uint32_t wanted, uint32_t format) {
  // A wanted format must match exactly; without one, these four are accepted.
  if (wanted != 0) return format == wanted;
  return format == 87 || format == 88 || format == 24 || format == 11;
}

}  // namespace

int32_t NormalizeSampleCount(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  const auto value = static_cast<uint32_t>(std::strtoll(text, nullptr, 10));
  // Rounds down to a supported count: 1 gives 0, 6 gives 4 and 100 gives 32.
  if (value < 2) return 0;
  if (value < 4) return 2;
  if (value < 8) return 4;
  if (value < 16) return 8;
  if (value < 32) return 16;
  return 32;
}

bool ReadVideoSettings(VideoSettings& settings, TiXmlElement& video, const DesktopRecord& desktop,
                       bool /*useParameters*/, bool appModeFlag) {
  // The flag forces mode 1 whatever the attribute says; otherwise the value is limited, so 7
  // becomes 3.
  settings.windowMode = appModeFlag ? 1 : std::clamp(ReadIntOr(video, "windowmode", 0), 0, 3);

  int32_t width = 0;
  int32_t height = 0;
  // The size is used only as a pair: a width of 1280 without a height is dropped, and both come
  // from the desktop.
  if (!ReadInt(video, "screenwidth", width) || !ReadInt(video, "screenheight", height) ||
      width == 0 || height == 0) {
    if (desktop.width == 0 && desktop.height == 0) return false;
    width = static_cast<int32_t>(desktop.width);
    height = static_cast<int32_t>(desktop.height);
    if (settings.windowMode != 0) {
      // Three quarters of the desktop, divided first in whole numbers: 1920 gives 1440, but 1366
      // gives 341 * 3 = 1023.
      width = width / 4 * 3;
      height = height / 4 * 3;
    }
    // Once stored, the size is read as a given one next time and no longer follows the desktop.
    video.SetAttribute("screenwidth", width);
    video.SetAttribute("screenheight", height);
  }
  settings.width = width;
  settings.height = height;

  settings.posX = ReadIntOr(video, "posX", 0);
  settings.posY = ReadIntOr(video, "posY", 0);
  settings.vsync = ReadIntOr(video, "vsync", 0) > 0;

  settings.ratio3D = 1.0f;
  if (const char* ratio = video.Attribute("ratio3D"); ratio != nullptr && ratio[0] != '\0') {
    const float value = std::strtof(ratio, nullptr);
    // Zero, negative and unreadable ratios keep 1.0; positive ones are limited, so 0.1 becomes
    // 0.25 and 8 becomes 4.
    if (value > 0.0f) settings.ratio3D = std::clamp(value, 0.25f, 4.0f);
  }
  settings.fsaa = NormalizeSampleCount(video.Attribute("fsaa"));
  settings.fsaaBack = settings.fsaa;
  // The limits apply to the record alone: a gamma of 250 is used as 100, while the element keeps
  // 250 until WriteVideoSettings runs.
  settings.gamma = std::clamp(ReadIntOrCreate(video, "gamma", 0), -100, 100);
  settings.contrast = std::clamp(ReadIntOrCreate(video, "contrast", 0), -100, 100);
  settings.brightness = std::clamp(ReadIntOrCreate(video, "brightness", 0), -100, 100);
  settings.adapter = ReadIntOrCreate(video, "adapter", -1);
  settings.device = ReadIntOrCreate(video, "device", -1);
  // Still false when just one side is zero, as with a desktop of 1920 x 0.
  return settings.width != 0 && settings.height != 0;
}

void WriteVideoSettings(const VideoSettings& settings, TiXmlElement& video) {
  video.SetAttribute("screenwidth", settings.width);
  video.SetAttribute("screenheight", settings.height);
  video.SetAttribute("posX", settings.posX);
  video.SetAttribute("posY", settings.posY);
  video.SetAttribute("windowmode", settings.windowMode);
  video.SetAttribute("vsync", settings.vsync ? 1 : 0);
  video.SetDoubleAttribute("ratio3D", settings.ratio3D);
  video.SetAttribute("fsaa", settings.fsaa);
  video.SetAttribute("fsaaBack", settings.fsaaBack);
  video.SetAttribute("gamma", settings.gamma);
  video.SetAttribute("contrast", settings.contrast);
  video.SetAttribute("brightness", settings.brightness);
  // -1 means not chosen: the attribute is then left as the element has it.
  if (settings.adapter != -1) video.SetAttribute("adapter", settings.adapter);
  if (settings.device != -1) video.SetAttribute("device", settings.device);
}

int32_t FindDisplayMode(const DisplayModeSource& source, int32_t adapter, uint32_t width,
                        uint32_t height, int32_t& device, DisplayModeSearch kind) {
  // Ends the walk over a device's modes even if the source never reports the last one.
  constexpr int32_t kLastModeIndex = 998;
  const uint32_t wanted = PlainFormat(source.BackBufferFormat());
  const bool singleDevice = device != -1;

  int32_t exactIndex = -1;
  int32_t exactDevice = -1;
  double exactRefreshError = 1000000.0;
  int32_t nearestIndex = -1;
  int32_t nearestDevice = -1;
  double nearestScore = 10000000000.0;

  // A given device is the only one examined; with -1 the walk starts at 0 and ends at the first
  // device without a current mode.
  for (int32_t current = singleDevice ? device : 0;; ++current) {
    DisplayMode desktop;
    if (!source.CurrentMode(adapter, current, desktop)) break;
    const double desktopWidth = static_cast<uint16_t>(desktop.width);
    const double desktopHeight = static_cast<uint16_t>(desktop.height);
    const double desktopAspect = desktopHeight != 0.0 ? desktopWidth / desktopHeight : 0.0;
    const uint32_t desktopRefresh = desktop.refreshNumerator;

    DisplayMode mode;
    for (int32_t index = 1; index <= kLastModeIndex && source.Mode(adapter, current, index, mode);
         ++index) {
      const double aspect = mode.height != 0 ? static_cast<double>(mode.width) / mode.height : 0.0;
      const double aspectDifference = std::fabs(aspect - desktopAspect);
      if (mode.width == width && mode.height == height) {
        // A mode of the requested size but another format is dropped entirely; it does not compete
        // as a nearest mode either.
        if (!AcceptsFormat(wanted, mode.format)) continue;
        if (kind == kExactModeOnDesktopAspect && aspectDifference > 0.00001) continue;
        // Requested size at the desktop's own refresh rate: nothing can beat it, so the remaining
        // modes and devices are not looked at.
        if (mode.refreshNumerator == desktopRefresh && mode.refreshDenominator == 1) {
          device = current;
          return index;
        }
        if (desktopRefresh > 0 && mode.refreshDenominator != 0) {
          const double rate = static_cast<double>(mode.refreshNumerator) / mode.refreshDenominator;
          // Relative distance from the desktop rate: at 60, a mode of 59940/1000 scores 0.001 and
          // one of 75/1 scores 0.25. Equal errors keep the earlier mode.
          const double error = std::fabs(1.0 - rate / desktopRefresh);
          if (error < exactRefreshError) {
            exactRefreshError = error;
            exactIndex = index;
            exactDevice = current;
          }
        }
      } else if (kind == kExactOrNearestMode) {
        const double area = static_cast<double>(mode.width) * mode.height;
        // Lower is better. A mode with the desktop's aspect scores 0; any other scores above 1,
        // and shape weighs more than size. For 1280 x 720 on a 16:9 desktop, 1280 x 1024 scores
        // 0.70 + 52.78 + 1 = 54.48 and 1024 x 768 scores 1.17 + 44.44 + 1 = 46.62, so the latter
        // leads. Equal scores keep the earlier mode.
        const double score = aspectDifference < 0.00001 ? 0.0
                                                        : (static_cast<double>(width) * height) /
                                                                  (area != 0.0 ? area : 1.0) +
                                                              100.0 * aspectDifference + 1.0;
        if (score < nearestScore) {
          nearestScore = score;
          nearestIndex = index;
          nearestDevice = current;
        }
      }
    }
    if (singleDevice) break;
  }

  // In this kind of search a nearest mode goes ahead of one with the exact size but another
  // refresh rate.
  if (kind == kExactOrNearestMode && nearestIndex != -1) {
    device = nearestDevice;
    return nearestIndex;
  }
  if (exactIndex != -1) {
    device = exactDevice;
    return exactIndex;
  }
  // Nothing suitable: device keeps the value the caller passed.
  return -1;
}

}  // namespace zrn
