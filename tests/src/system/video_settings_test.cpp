/*
 * Checks how video settings are read from and written to an XML element, and how a display mode is
 * picked from those an adapter offers. Reading fills a settings record, falls back to the desktop
 * or to fixed defaults, limits values to their range, and also writes defaults back into the
 * element, so the tests look at both. The mode search runs against a fake source of devices and
 * modes; its device argument goes in as a restriction and comes out as the device found.
 */
#include "src/system/video_settings.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

namespace zrn {
namespace {

// Three quarters of this desktop are 960 x 540, the sizes the window tests expect.
const DesktopRecord kDesktop{1280, 720, 60, true};
using Attributes = std::map<std::string, std::string>;

// Reads a record from a "video" element with the given attributes.
struct Read {
  // The element is kept as a member because reading adds defaults to it, which a test can then
  // look up with Attribute.
  explicit Read(const std::map<std::string, std::string>& attributes, bool appMode = false,
                DesktopRecord desktop = kDesktop)
      : video("video") {
    for (const auto& [name, value] : attributes) video.SetAttribute(name.c_str(), value.c_str());
    ok = ReadVideoSettings(settings, video, desktop, false, appMode);
  }
  std::string Attribute(const char* name) const {
    const char* const value = video.Attribute(name);
    // A std::string cannot be made from a null pointer, so a missing attribute gets a text of its
    // own, distinct from an empty value.
    return value != nullptr ? value : "(missing)";
  }
  TiXmlElement video;
  VideoSettings settings;
  bool ok = false;
};

TEST(VideoSettingsRead, NoAttributesTakeTheDesktopAndCreateTheDefaults) {
  const Read read({});
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.settings.windowMode, 0);
  EXPECT_EQ(read.settings.width, 1280) << "full screen: unscaled";
  EXPECT_EQ(read.settings.height, 720);
  // The sizes taken from the desktop are also written into the element, as are the defaults below.
  EXPECT_EQ(read.Attribute("screenwidth"), "1280");
  EXPECT_EQ(read.Attribute("screenheight"), "720");
  for (const char* name : {"gamma", "contrast", "brightness"}) EXPECT_EQ(read.Attribute(name), "0");
  for (const char* name : {"adapter", "device"}) EXPECT_EQ(read.Attribute(name), "-1");
  EXPECT_EQ(read.settings.adapter, -1);
  EXPECT_FLOAT_EQ(read.settings.ratio3D, 1.0f);
  EXPECT_FALSE(read.settings.vsync);
}

TEST(VideoSettingsRead, AWindowTakesThreeQuartersOfTheDesktop) {
  // A width of 0 counts as no size, and the height of 600 is then dropped with it: 1280 * 3/4 =
  // 960 and 720 * 3/4 = 540.
  const Read windowed({{"windowmode", "1"}, {"screenwidth", "0"}, {"screenheight", "600"}});
  EXPECT_EQ(windowed.settings.width, 960);
  EXPECT_EQ(windowed.settings.height, 540) << "both sizes come from the desktop";
  // The attribute asks for mode 0, but the application mode wins, and the window size follows the
  // forced mode.
  const Read appMode({{"windowmode", "0"}}, true);
  EXPECT_EQ(appMode.settings.windowMode, 1) << "the application mode forces a window";
  EXPECT_EQ(appMode.settings.width, 960);
}

TEST(VideoSettingsRead, NoSizeAndNoDesktopFails) {
  // With neither attributes nor a desktop size there is nothing to take a size from, so the read
  // reports failure instead of a size of 0.
  const Read read({}, false, DesktopRecord{0, 0, 0, true});
  EXPECT_FALSE(read.ok);
}

struct AttributeCase {
  const char* attribute;
  const char* text;
  // A pointer to a member lets one table check different fields. ratio3D and vsync have other
  // types and so a test of their own.
  int32_t VideoSettings::*field;
  int32_t expected;
};

class VideoSettingsAttribute : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(VideoSettingsAttribute, ReadsAsTheFallbacksSay) {
  const AttributeCase& c = GetParam();
  // A full size is given so that the desktop plays no part and the attribute of the case is what
  // varies.
  const Read read({{c.attribute, c.text}, {"screenwidth", "800"}, {"screenheight", "600"}});
  EXPECT_EQ(read.settings.*c.field, c.expected) << c.attribute << "=\"" << c.text << "\"";
}

// windowmode is held to 0..3 and the colour values to -100..100. fsaa goes down to a power of two,
// so 3 gives 2, with 32 as the top; 1 means none and gives 0, while -1 gives the top value. It
// fills two fields, hence the repeated row. Text that is no number, or empty, gives the default: 0
// for posY, -1 for device.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoSettingsAttribute,
    ::testing::Values(AttributeCase{"windowmode", "7", &VideoSettings::windowMode, 3},
                      AttributeCase{"windowmode", "-2", &VideoSettings::windowMode, 0},
                      AttributeCase{"windowmode", "", &VideoSettings::windowMode, 0},
                      AttributeCase{"windowmode", "2", &VideoSettings::windowMode, 2},
                      AttributeCase{"gamma", "250", &VideoSettings::gamma, 100},
                      AttributeCase{"contrast", "-250", &VideoSettings::contrast, -100},
                      AttributeCase{"brightness", "12", &VideoSettings::brightness, 12},
                      AttributeCase{"posX", "33", &VideoSettings::posX, 33},
                      AttributeCase{"posY", "junk", &VideoSettings::posY, 0},
                      AttributeCase{"fsaa", "3", &VideoSettings::fsaa, 2},
                      AttributeCase{"fsaa", "3", &VideoSettings::fsaaBack, 2},
                      AttributeCase{"fsaa", "64", &VideoSettings::fsaa, 32},
                      AttributeCase{"fsaa", "-1", &VideoSettings::fsaa, 32},
                      AttributeCase{"fsaa", "1", &VideoSettings::fsaa, 0},
                      AttributeCase{"fsaa", "", &VideoSettings::fsaa, 0},
                      AttributeCase{"adapter", "2", &VideoSettings::adapter, 2},
                      AttributeCase{"device", "", &VideoSettings::device, -1}));

// The ratio is held to 0.25..4, but 0, negative and empty values count as not set and give 1
// rather than the lower limit. For vsync, 2 is as good as 1.
TEST(VideoSettingsRead, RatioAndVsync) {
  const struct {
    const char* text;
    float expected;
  } ratios[] = {{"0.1", 0.25f}, {"9", 4.0f}, {"0", 1.0f}, {"-1", 1.0f}, {"0.5", 0.5f}, {"", 1.0f}};
  for (const auto& c : ratios)
    EXPECT_FLOAT_EQ(Read(Attributes{{"ratio3D", c.text}}).settings.ratio3D, c.expected) << c.text;
  EXPECT_TRUE(Read(Attributes{{"vsync", "2"}}).settings.vsync);
  EXPECT_FALSE(Read(Attributes{{"vsync", "0"}}).settings.vsync);
}

TEST(VideoSettingsWrite, WrittenRecordsReadBackTheSame) {
  VideoSettings written;
  written.width = 1024;
  written.height = 768;
  written.posX = 5;
  written.windowMode = 1;
  written.vsync = true;
  written.ratio3D = 0.5f;
  written.fsaa = 4;
  written.fsaaBack = 4;
  written.gamma = -3;
  TiXmlElement video("video");
  WriteVideoSettings(written, video);
  EXPECT_EQ(video.Attribute("adapter"), nullptr) << "-1 is not written";

  VideoSettings read;
  // The desktop differs from the written size on purpose: had the size been lost, this window
  // would come back as 960 x 540. The application mode is off, so windowMode 1 must come from the
  // element.
  ASSERT_TRUE(ReadVideoSettings(read, video, kDesktop, false, false));
  EXPECT_EQ(read.width, 1024);
  EXPECT_EQ(read.height, 768);
  EXPECT_EQ(read.posX, 5);
  EXPECT_EQ(read.windowMode, 1);
  EXPECT_TRUE(read.vsync);
  EXPECT_FLOAT_EQ(read.ratio3D, 0.5f);
  EXPECT_EQ(read.fsaa, 4);
  EXPECT_EQ(read.gamma, -3);
}

// ---- The display-mode search ------------------------------------------------

// Devices of one adapter: each with its current mode and its modes.
class FakeModes final : public DisplayModeSource {
 public:
  struct Device {
    DisplayMode current;
    std::vector<DisplayMode> modes;
  };
  uint32_t BackBufferFormat() const override { return format; }
  // Answers false for a device outside the list, which is how a search learns where the devices
  // end.
  bool CurrentMode(int32_t, int32_t device, DisplayMode& mode) const override {
    if (device < 0 || static_cast<size_t>(device) >= devices.size()) return false;
    mode = devices[static_cast<size_t>(device)].current;
    return true;
  }
  // Mode numbers start at 1, so index 1 is modes[0], and the index past the last answers false.
  // The device is not checked here: it must be one that CurrentMode accepts.
  bool Mode(int32_t, int32_t device, int32_t index, DisplayMode& mode) const override {
    const auto& modes = devices[static_cast<size_t>(device)].modes;
    if (index < 1 || static_cast<size_t>(index) > modes.size()) return false;
    mode = modes[static_cast<size_t>(index) - 1];
    return true;
  }
  uint32_t format = 91;  // an sRGB back buffer: modes of format 87 match
  std::vector<Device> devices;
};

// Refresh comes before format here, the other way round from DisplayMode. The defaults make a mode
// that matches the fake's back buffer at 60 Hz, so a test names only what differs.
DisplayMode M(uint32_t width, uint32_t height, uint32_t refresh = 60, uint32_t format = 87) {
  return DisplayMode{width, height, format, refresh, 1};
}

TEST(DisplayModeSearch, ExactSizeAtTheDesktopRefreshIsTakenAtOnce) {
  FakeModes modes;
  // Mode 1 has the right size at 50 Hz against the desktop's 60, mode 2 has format 28, and mode 3
  // fits in full.
  modes.devices = {{M(1920, 1080), {M(1280, 720, 50), M(1280, 720, 60, 28), M(1280, 720, 60)}}};
  int32_t device = -1;
  EXPECT_EQ(FindDisplayMode(modes, 0, 1280, 720, device, kExactModeOnDesktopAspect), 3)
      << "the wrong format is passed over";
  EXPECT_EQ(device, 0);
}

TEST(DisplayModeSearch, NearestPrefersTheDesktopAspectThenTheLowestScore) {
  FakeModes modes;
  // 1600 x 900 has exactly the desktop's aspect, 16:9. 1024 x 768 is 4:3, and 1366 x 768 comes
  // close with 1.779 against 1.778 but stands later in the list.
  modes.devices = {{M(1920, 1080), {M(1024, 768), M(1600, 900), M(1366, 768)}}};
  int32_t device = -1;
  EXPECT_EQ(FindDisplayMode(modes, 0, 1000, 500, device, kExactOrNearestMode), 2)
      << "the first mode of the desktop's aspect";
  // No mode measures 1000 x 500, and without the nearest search that ends in -1.
  EXPECT_EQ(FindDisplayMode(modes, 0, 1000, 500, device, kExactModeOnDesktopAspect), -1);

  FakeModes square;
  // Neither mode has the desktop's aspect of 1, so the score decides: 800 x 600 has 1.33, just
  // like the size asked for, and 2000 x 1000 has 2.
  square.devices = {{M(1000, 1000), {M(2000, 1000), M(800, 600)}}};
  device = -1;
  EXPECT_EQ(FindDisplayMode(square, 0, 640, 480, device, kExactOrNearestMode), 2)
      << "the smaller aspect difference scores lower";
}

TEST(DisplayModeSearch, AGivenDeviceIsTheOnlyOneSearched) {
  FakeModes modes;
  modes.devices = {{M(800, 600), {M(800, 600)}}, {M(1280, 720), {M(1280, 720)}}};
  // Device 0 offers 800 x 600 alone, so the search fails although device 1 has the mode. Set to
  // -1, the same variable opens the search to every device.
  int32_t device = 0;
  EXPECT_EQ(FindDisplayMode(modes, 0, 1280, 720, device, kExactModeOnDesktopAspect), -1);
  device = -1;
  EXPECT_EQ(FindDisplayMode(modes, 0, 1280, 720, device, kExactModeOnDesktopAspect), 1);
  EXPECT_EQ(device, 1) << "the device is the one the mode was found on";
}

}  // namespace
}  // namespace zrn
