#pragma once
// The engine's screen configuration: the video settings record, how it is
// read from and written to the "video" element of the engine settings, and
// the choice of a display mode among those a renderer offers for a
// requested size. The server reads the record once and never chooses a mode.

#include <cstdint>

class TiXmlElement;

namespace zrn {

struct VideoSettings {
  int32_t width = 0;
  int32_t height = 0;
  int32_t posX = 0;
  int32_t posY = 0;
  // 0 full screen, 1 window, 2 and 3 maximized window.
  int32_t windowMode = 0;
  bool vsync = false;
  float ratio3D = 1.0f;
  int32_t fsaa = 0;
  int32_t fsaaBack = 0;
  int32_t gamma = 0;
  int32_t contrast = 0;
  int32_t brightness = 0;
  int32_t adapter = -1;
  int32_t device = -1;
};

// The current desktop mode.
struct DesktopRecord {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
  bool squarePixels = true;
};

// Fills the record from the element (attributes it lacks are created or
// written as the fallbacks say); true when width and height are non-zero.
// Fails only when no size is given and the desktop size is 0 x 0.
bool ReadVideoSettings(VideoSettings& settings, TiXmlElement& video, const DesktopRecord& desktop,
                       bool useParameters, bool appModeFlag);
void WriteVideoSettings(const VideoSettings& settings, TiXmlElement& video);
// 0, 2, 4, 8, 16 or 32.
int32_t NormalizeSampleCount(const char* text);

// One display mode as a renderer describes it.
struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  uint32_t refreshNumerator = 0;
  uint32_t refreshDenominator = 0;
};

// The renderer's view of its devices and their modes.
class DisplayModeSource {
 public:
  virtual ~DisplayModeSource() = default;
  // The back-buffer format (0: none wanted).
  virtual uint32_t BackBufferFormat() const = 0;
  // The device's current mode (refresh as numerator over 1); false when the
  // adapter has no such device.
  virtual bool CurrentMode(int32_t adapter, int32_t device, DisplayMode& mode) const = 0;
  // Mode indexes start at 1; false past the last.
  virtual bool Mode(int32_t adapter, int32_t device, int32_t index, DisplayMode& mode) const = 0;
};

enum DisplayModeSearch : int32_t {
  kExactModeOnDesktopAspect = 1,
  kExactOrNearestMode = 2,
};

// A mode index (from 1) or -1; the device becomes the one the mode is on.
// A device of -1 searches every device from the first.
int32_t FindDisplayMode(const DisplayModeSource& source, int32_t adapter, uint32_t width,
                        uint32_t height, int32_t& device, DisplayModeSearch kind);

}  // namespace zrn
