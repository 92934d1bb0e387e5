// Display modes, gamma settings and cursors: lookups over the mode tables,
// the gamma ramp, and cursor records with their hotspots clamped.

#include "src/render/zrn_renddisplay.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

constexpr uint32_t kSelected = DisplayModes::kSelected;

// Adapter, output and modes are added in that order because each call names its parent by index.
// The modes get indices 0, 1 and 2 in the order of the list, all in format 87.
DisplayModes ThreeModes() {
  DisplayModes modes;
  modes.AddAdapter("adapter");
  modes.AddOutput(0, "output");
  for (const auto& [width, height] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}})
    modes.AddMode(0, 0, width, height, 87);
  return modes;
}

TEST(DisplayModeTables, FindTakesTheFirstMatchOfTheSelectedOutput) {
  DisplayModes modes = ThreeModes();
  EXPECT_EQ(modes.Find(800, 600, kSelected, kSelected), 1);
  EXPECT_EQ(modes.Find(320, 200, kSelected, kSelected), -1);
  EXPECT_EQ(modes.Find(800, 600, 1, 0), -1) << "no such adapter";
  EXPECT_EQ(modes.AddMode(0, 0, 800, 600, 87), 1) << "an existing size is not added again";
  EXPECT_EQ(modes.Output(0, 0)->modes.size(), 3u);
  // Output 1 was never added, so there is nowhere to put the mode.
  EXPECT_EQ(modes.AddMode(0, 1, 800, 600, 87), -1);
  OutputMode mode;
  EXPECT_TRUE(modes.GetMode(0, kSelected, 2, &mode));
  EXPECT_EQ(mode.width, 1024u);
  // Three modes end at index 2, so 3 is the first index out of range.
  EXPECT_FALSE(modes.GetMode(0, 0, 3, &mode));
}

TEST(DisplayModeTables, SelectStoresTheIndicesBeforeTheOneOutOfRange) {
  DisplayModes modes = ThreeModes();
  modes.AddAdapter("second");
  // The second adapter has no outputs. Its index passes and is stored, then the output test fails
  // before the mode is written, so a false result can still have changed the selection.
  EXPECT_FALSE(modes.Select(1, 0, 2));
  EXPECT_EQ(modes.SelectedAdapter(), 1u) << "stored before the output test";
  EXPECT_EQ(modes.SelectedMode(), 0u);
  EXPECT_TRUE(modes.Select(0, 0, 2));
  EXPECT_EQ(modes.SelectedMode(), 2u);
  EXPECT_FALSE(modes.Select(4, 0, 0));
}

TEST(GammaRamps, NeutralSettingsAreTheIdentityAndSettingsBendIt) {
  const std::vector<float> identity = BuildGammaRamp(0, 0, 0, 256, 0, 1);
  // Entry i is i / 256, so the last entry is 255 / 256 and stays just below 1. The step of 51
  // reaches both 0 and 255.
  for (uint32_t i = 0; i < 256; i += 51) EXPECT_FLOAT_EQ(identity[i], i / 256.0f) << i;
  const std::vector<float> brighter = BuildGammaRamp(0, 0, 100, 256, 0, 1);
  EXPECT_FLOAT_EQ(brighter[0], 0.25f) << "the lift raises the floor";
  // Entry 2 of 4 starts at 0.5, and 0.5 squared is 0.25.
  const std::vector<float> darker = BuildGammaRamp(-100, 0, 0, 4, 0, 1);
  EXPECT_FLOAT_EQ(darker[2], 0.25f) << "exponent 2 at gamma -100";
}

using Cursors = RenderFixture;

TEST_F(Cursors, ACursorKeepsItsTextureAndAClampedHotspot) {
  IRenderer& renderer = WithDevice();
  TextureRef texture = CreateTexture2D(renderer, ResourceName::FromName("cursor"), 32, 32, 87,
                                       TEXFLAG_NO_MIPS | TEXFLAG_DYNAMIC, kTextureTypeDefault);
  ASSERT_NE(texture.Get(), nullptr);
  // An empty rectangle means the whole 32 x 32 texture, so -5 rises to 0 and 100 falls to the last
  // row, 31. With the 8 x 8 rectangle below, 20 falls to 7.
  const int32_t index = renderer.CreateCursor(texture.Get(), {}, -5, 100);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(renderer.CursorHotspotOf(index).x, 0);
  EXPECT_EQ(renderer.CursorHotspotOf(index).y, 31);
  EXPECT_EQ(renderer.CreateCursor(texture.Get(), {0, 0, 8, 8}, 4, 20), 2);
  EXPECT_EQ(renderer.CursorHotspotOf(2).y, 7);

  TextureRef other = CreateTexture2D(renderer, ResourceName::FromName("other"), 8, 8, 28,
                                     TEXFLAG_NO_MIPS, kTextureTypeDefault);
  EXPECT_EQ(renderer.CreateCursor(other.Get(), {}, 0, 0), -1) << "only format 87";

  // SetCursor returns the index that was current before the call: first 0 for none, then 1. Real
  // cursors therefore start at 1.
  EXPECT_EQ(renderer.SetCursor(1, false), 0);
  EXPECT_EQ(renderer.SetCursor(0, true), 1) << "index 0 changes nothing";
  EXPECT_EQ(renderer.CurrentCursor(), 1);
  renderer.RefreshCursor();
  EXPECT_EQ(renderer.CurrentCursor(), 1);
  EXPECT_TRUE(renderer.IsCursorShown());
  renderer.ShowCursor(false, false);
  EXPECT_FALSE(renderer.IsCursorShown());

  // The test's own references must go before the renderer does, otherwise its shutdown could
  // report these textures as not released.
  texture = TextureRef();
  other = TextureRef();
  DestroyRenderer();
  for (const std::string& text : Texts())
    EXPECT_EQ(text.find("not released"), std::string::npos) << text;
}

TEST_F(Cursors, TheServersRendererHasNoModesAndKeepsGammaSettings) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_FALSE(renderer.GetAdapter(0, nullptr));
  EXPECT_EQ(renderer.FindDisplayMode(800, 600, kSelected, kSelected), -1);
  EXPECT_FALSE(renderer.SelectDisplayMode(0, 0, 0, true));
  // The settings are stored although there is no output to apply them to.
  renderer.SetGammaRamp(10, 20, 30);
  EXPECT_EQ(renderer.GammaSettings(), (std::array<int32_t, 3>{10, 20, 30}));
}

}  // namespace
}  // namespace zrn::render_test
