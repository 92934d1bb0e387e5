// The drawing pass and the render interface over a back end that records
// every call in order: sort ranges, clipping in whole pixels, the dragged
// widget drawn last, inherited alpha, culling, the batched vertex array,
// line strips and the image draws of the image widget.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "tests/widgets/widget_test_support.h"
#include "widgets/image_widget.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// Checks what the widget drawing code issues, without a graphics device: a back end turns calls
// into strings and copies the vertices of each draw. The manager tests draw frames that write
// their names to a shared log, so the drawing order can be compared as a list. The interface tests
// work on a quad batch and a draw context, where quads wait until a flush, a mode change or a full
// array sends them to the back end. The image and embedded-layout tests create widgets and read
// back their flags, children and log lines.
struct RecordedDraw {
  bool strip;
  std::vector<WidgetVertex> vertices;
};

// Keeps two records: calls holds each call as text in the order issued, and draws holds the
// vertices for tests that need coordinates. Textures are reduced to "set" or "none", so the
// strings do not depend on addresses.
class RecordingBackEnd : public WidgetRenderBackEnd {
 public:
  void SetSampler(int32_t stage, bool filter, bool wrap) override {
    calls.push_back("sampler " + std::to_string(stage) + (filter ? " filter" : " point") +
                    (wrap ? " wrap" : " clamp"));
  }
  void SetTexture(int32_t stage, Texture* texture) override {
    calls.push_back("texture " + std::to_string(stage) + (texture != nullptr ? " set" : " none"));
  }
  void SetBlend(WidgetBlend blend) override {
    calls.push_back("blend " + std::to_string(static_cast<int>(blend)));
  }
  void SetShaders(const char* pixel, uint32_t pixelSwitches, const char* vertex,
                  uint32_t vertexSwitches) override {
    calls.push_back(std::string("shaders ") + pixel + " " + std::to_string(pixelSwitches) + " " +
                    vertex + " " + std::to_string(vertexSwitches));
  }
  // The size alone is recorded, so a test can tell that constants were sent but not what they
  // held.
  void SetConstants(const void*, size_t bytes) override {
    calls.push_back("constants " + std::to_string(bytes));
  }
  void SetViewport(const WidgetViewport&) override { calls.push_back("viewport"); }
  void SetScissor(const WidgetRect&) override { calls.push_back("scissor"); }
  void ClearDepthStencil() override { calls.push_back("clear"); }
  void Draw(bool strip, const WidgetVertex* vertices, int32_t count) override {
    calls.push_back("draw " + std::to_string(count));
    // The vertices are copied because the pointer is the caller's and the batch is filled again
    // after a flush.
    draws.push_back({strip, std::vector<WidgetVertex>(vertices, vertices + count)});
  }
  WidgetViewport TargetSize() const override { return {0, 0, 1280, 720}; }

  std::vector<std::string> calls;
  std::vector<RecordedDraw> draws;
};

// The log is one object for the whole process, so entries would carry over from test to test if
// the fixture's constructor did not clear it.
std::vector<std::string>& DrawLog() {
  static std::vector<std::string> log;
  return log;
}

// Notes what it is drawn with.
class DrawnFrame : public FrameWidget {
 public:
  // Records the clip and colour it was given and issues nothing to the back end, so the manager's
  // pass is seen apart from the rendering. The cast relies on the manager passing a
  // WidgetDrawContext.
  void Draw(void* context) override {
    const auto& draw = *static_cast<WidgetDrawContext*>(context);
    lastClip = draw.clip;
    lastColor = draw.color;
    DrawLog().push_back(GetName());
  }
  WidgetRect lastClip;
  uint32_t lastColor = 0;
};

class WidgetDrawingTest : public ::testing::Test {
 protected:
  WidgetDrawingTest() {
    DrawLog().clear();
    manager_.SetRenderInterface(&renderInterface_);
  }
  // Detaches the interface in the destructor's body, which runs while manager and interface both
  // still exist.
  ~WidgetDrawingTest() override { manager_.SetRenderInterface(nullptr); }

  // The flags argument replaces the default VISIBLE instead of adding to it, so a caller passing
  // other flags has to repeat VISIBLE or the widget is hidden. EXACTPOS and EXACTSIZE are added in
  // either case.
  DrawnFrame* Add(const char* name, const WidgetRect& pixels, Widget* parent = nullptr,
                  int32_t sort = 0, uint32_t flags = VISIBLE) {
    auto* const widget = new DrawnFrame();
    manager_.AttachWidget(*widget);
    widget->SetName(name);
    widget->SetFlags(flags | EXACTPOS | EXACTSIZE, false);
    widget->SetColor(0xFFFFFFFFu);
    widget->SetSort(sort, false);
    widget->SetRect(pixels, false);
    if (parent != nullptr) {
      parent->AddChild(widget, true);
    } else {
      manager_.AddRoot(widget);
    }
    return widget;
  }

  // The order of these members matters: renderInterface_ is built over backEnd_, which has to
  // exist first, and manager_, declared last, is destroyed before both.
  RecordingBackEnd backEnd_;
  IWidgetRenderInterface renderInterface_{backEnd_};
  IWidgetManager manager_{nullptr, 1280, 720};
};

TEST_F(WidgetDrawingTest, OutsideTheSortRangeAWidgetIsNotDrawnButItsChildrenInRangeAre) {
  Widget* const high = Add("high", {0, 0, 100, 100}, nullptr, 5);
  Add("child", {0, 0, 10, 10}, high, 2);
  Widget* const low = Add("low", {200, 0, 100, 100}, nullptr, 1);
  Add("any", {0, 0, 10, 10}, low, 700);
  // The upper end is exclusive, so "high" with sort 5 is left out while its child with sort 2 is
  // drawn. "any" is drawn in spite of its sort of 700, because its parent "low" is in range. "low"
  // and what is under it come first, as 1 sorts before 5.
  manager_.Draw(nullptr, 0, 5);
  EXPECT_EQ(DrawLog(), (std::vector<std::string>{"low", "any", "child"}));
  EXPECT_EQ(manager_.DrawnCount(), 3);
}

TEST_F(WidgetDrawingTest, AClippingParentClipsItsChildToWholePixels) {
  Widget* const parent = Add("parent", {0, 0, 12, 12}, nullptr, 0, VISIBLE | CLIPCHILDREN);
  // The child spans 10.6 to 15.6 and its parent ends at 12. The left edge goes down to the whole
  // pixel 10 and the right edge is cut at 12, which leaves a clip 2 wide, not 1.4.
  DrawnFrame* const child = Add("child", {10.6f, 10.6f, 5, 5}, parent, 0, VISIBLE | CLIPCHILDREN);
  manager_.Draw(nullptr, 0, 1000);
  EXPECT_FLOAT_EQ(child->lastClip.x, 10);
  EXPECT_FLOAT_EQ(child->lastClip.y, 10);
  EXPECT_FLOAT_EQ(child->lastClip.w, 2);
  EXPECT_FLOAT_EQ(child->lastClip.h, 2);
}

TEST_F(WidgetDrawingTest, HiddenAndOffScreenWidgetsDrawNothing) {
  // Flags of 0 leave out VISIBLE. The child below is visible by its own flags, so its absence from
  // the log comes from the parent.
  Widget* const hidden = Add("hidden", {0, 0, 100, 100}, nullptr, 0, 0);
  Add("under hidden", {0, 0, 10, 10}, hidden);
  // The screen is 1280 wide, so a widget starting at 2000 lies wholly to its right and is skipped
  // together with its child.
  Widget* const away = Add("away", {2000, 0, 100, 100}, nullptr, 0, VISIBLE | CLIPCHILDREN);
  Add("under away", {0, 0, 10, 10}, away);
  manager_.Draw(nullptr, -1000, 1000);
  EXPECT_TRUE(DrawLog().empty()) << testing::PrintToString(DrawLog());
}

TEST_F(WidgetDrawingTest, UnderARotatedParentNothingIsCulled) {
  Widget* const turned = Add("turned", {100, 100, 100, 100});
  turned->SetRotation(0, 0, 90, true);
  // Both far widgets have the same rectangle and flags, and the rotation of the parent is what
  // separates them. Under a turned parent an unrotated rectangle does not tell where the widget
  // lands on screen, so it is drawn; "far plain" is culled.
  Add("far", {5000, 0, 10, 10}, turned, 0, VISIBLE | CLIPCHILDREN);
  Widget* const plain = Add("plain", {300, 0, 100, 100});
  Add("far plain", {5000, 0, 10, 10}, plain, 0, VISIBLE | CLIPCHILDREN);
  manager_.Draw(nullptr, -1000, 1000);
  EXPECT_EQ(DrawLog(), (std::vector<std::string>{"turned", "far", "plain"}));
}

TEST_F(WidgetDrawingTest, AnInheritingChildTakesItsParentsAlpha) {
  DrawnFrame* const parent = Add("parent", {0, 0, 100, 100});
  parent->SetColor(0x80FFFFFFu);
  DrawnFrame* const child = Add("child", {0, 0, 10, 10}, parent, 0, VISIBLE | INHERITALPHA);
  child->SetColor(0xFF102030u);
  manager_.Draw(nullptr, -1000, 1000);
  // The parent's 80 stands in the alpha byte, where the child had FF, and the child's own colour
  // 102030 is unchanged.
  EXPECT_EQ(child->lastColor, 0x80102030u);
}

TEST_F(WidgetDrawingTest, TheDraggedWidgetIsDrawnLastAndOnlyInPassesAbove300) {
  Add("a", {0, 0, 100, 100}, nullptr, 0, VISIBLE | DRAGGABLE);
  Add("b", {200, 0, 100, 100}, nullptr, 1);
  // It takes two calls to start a drag: the first sets the starting point on "a", and the second
  // moves 20 pixels with the same button values.
  manager_.OnMouseInput(10, 10, {-1, 0, 0}, 0, nullptr);
  manager_.OnMouseInput(30, 10, {-1, 0, 0}, 0, nullptr);
  ASSERT_NE(manager_.GetDragged(), nullptr);
  manager_.Draw(nullptr, -1000, 1000);
  // By sort alone "a" (0) would come before "b" (1); being dragged moves it to the end.
  EXPECT_EQ(DrawLog(), (std::vector<std::string>{"b", "a"}));
  DrawLog().clear();
  // The sort of "a" is within this range too, so it is the upper bound of 300 that keeps the
  // dragged widget out of the pass.
  manager_.Draw(nullptr, -1000, 300);
  EXPECT_EQ(DrawLog(), (std::vector<std::string>{"b"}));
  // Sets the button values back to zero, so the test does not end with the button still held.
  manager_.OnMouseInput(30, 10, {0, 0, 0}, 0, nullptr);
}

TEST_F(WidgetDrawingTest, WithoutARenderInterfaceNothingIsDrawn) {
  Add("a", {0, 0, 100, 100});
  manager_.SetRenderInterface(nullptr);
  manager_.Draw(nullptr, -1000, 1000);
  EXPECT_TRUE(DrawLog().empty());
}

// ---- The render interface and the draw context --------------------------------

class RenderInterfaceTest : public ::testing::Test {
 protected:
  RecordingBackEnd backEnd_;
  IWidgetRenderInterface renderInterface_{backEnd_};
  WidgetQuadBatch batch_;
  // The context is given the addresses of the interface and the batch, so it is declared after
  // them and is destroyed first.
  WidgetDrawContext context_{&renderInterface_, &batch_};
};

TEST_F(RenderInterfaceTest, ABlendedSolidOfAlphaZeroIssuesNothing) {
  renderInterface_.DrawImage(nullptr, nullptr, 0x00FF0000u, BLEND, {0, 0, 10, 10});
  // Looks at calls and not just draws, so the sampler, texture, blend and shader settings have to
  // be skipped as well.
  EXPECT_TRUE(backEnd_.calls.empty());
  renderInterface_.DrawImage(nullptr, nullptr, 0x00FF0000u, 0, {0, 0, 10, 10});
  EXPECT_EQ(backEnd_.draws.size(), 1u) << "an opaque draw of alpha 0 still draws";
}

TEST_F(RenderInterfaceTest, ImageDrawsChooseSamplerBlendAndShadersFromTheFlags) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> expected;
  };
  // NOFILTER turns "filter" into "point" and NOWRAP turns "wrap" into "clamp". The blend number is
  // 0 without BLEND, 1 with it and 2 when ADDITIVE is added, while the shader line is the same in
  // all three rows.
  const Case cases[] = {
      {0,
       {"sampler 0 filter wrap", "texture 0 none", "blend 0", "shaders ps_widget 6 vs_widget 2"}},
      {NOFILTER | NOWRAP | BLEND,
       {"sampler 0 point clamp", "texture 0 none", "blend 1", "shaders ps_widget 6 vs_widget 2"}},
      {BLEND | ADDITIVE,
       {"sampler 0 filter wrap", "texture 0 none", "blend 2", "shaders ps_widget 6 vs_widget 2"}},
  };
  for (const Case& each : cases) {
    backEnd_.calls.clear();
    // Each row gets its own back end and interface, so its calls cannot depend on state set by an
    // earlier row.
    RecordingBackEnd fresh;
    IWidgetRenderInterface renderInterface(fresh);
    renderInterface.DrawImage(nullptr, nullptr, 0xFFFFFFFFu, each.flags, {0, 0, 10, 10});
    // Fatal, because the next comparison reads four calls from the front. Calls between those four
    // and the final draw are left unchecked.
    ASSERT_GE(fresh.calls.size(), each.expected.size());
    EXPECT_EQ(std::vector<std::string>(fresh.calls.begin(), fresh.calls.begin() + 4), each.expected)
        << each.flags;
    EXPECT_EQ(fresh.calls.back(), "draw 4");
  }
}

TEST_F(RenderInterfaceTest, AVideoTakesItsProgramBlendAndOneConstantBlock) {
  renderInterface_.BeginVideo(2, {1, 2, 3, 4});
  // The whole list is compared, so an extra call, such as a second block of constants, fails the
  // test.
  EXPECT_EQ(backEnd_.calls, (std::vector<std::string>{"blend 2", "shaders ps_yuv2rgb 0 vs_widget 3",
                                                      "constants 48"}));
}

TEST_F(RenderInterfaceTest, ExplicitCornersAreFlippedAcrossTheirAxes) {
  // The corners are u, v pairs going round from the top left: (0,0), (1,0), (1,1), (0,1). FLIPU
  // exchanges left and right, so the first vertex gets u 1 and the second, at the top right, gets
  // u 0.
  const WidgetTextureCorners corners{0, 0, 1, 0, 1, 1, 0, 1};
  renderInterface_.DrawImage(nullptr, &corners, 0xFFFFFFFFu, FLIPU, {0, 0, 10, 10});
  ASSERT_EQ(backEnd_.draws.size(), 1u);
  const std::vector<WidgetVertex>& strip = backEnd_.draws[0].vertices;
  ASSERT_EQ(strip.size(), 4u);
  EXPECT_EQ(strip[0].u, 1) << "the top-left corner takes the right's coordinates";
  EXPECT_EQ(strip[1].u, 0);
  EXPECT_TRUE(backEnd_.draws[0].strip);
}

TEST_F(RenderInterfaceTest, AQuadThatWouldFillTheArrayFirstDrawsWhatIsThere) {
  // A quad takes six vertices, so 399 of them make 2,394. One more would reach 2,400, so the
  // waiting vertices are drawn first and the new quad starts the array again with 6.
  for (int i = 0; i < 399; ++i) context_.WriteQuad({0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
  ASSERT_EQ(batch_.FillCount(), 2394);
  EXPECT_TRUE(backEnd_.draws.empty());
  context_.WriteQuad({0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
  ASSERT_EQ(backEnd_.draws.size(), 1u);
  EXPECT_EQ(backEnd_.draws[0].vertices.size(), 2394u);
  EXPECT_EQ(batch_.FillCount(), 6) << "the array never holds 2,400";
}

TEST_F(RenderInterfaceTest, ChangingToTheSameModeDoesNotFlush) {
  context_.SetMode(3);
  context_.WriteQuad({0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
  context_.SetMode(3);
  EXPECT_TRUE(backEnd_.draws.empty());
  // The waiting quad was written for mode 3 and has to be drawn in it, so a real change of mode
  // flushes before the new mode takes effect.
  context_.SetMode(1);
  EXPECT_EQ(backEnd_.draws.size(), 1u);
  EXPECT_EQ(batch_.Mode(), 1);
}

TEST_F(RenderInterfaceTest, ALineStripIsWidenedAlongItsNormals) {
  // With a width of 2 the line is moved by 1 to either side, giving y of -1 and 1 along the
  // segment from x 0 to 10. The four corners become two triangles, hence six points.
  const WidgetLinePoint line[] = {{0, 0, 2, 0xFFFFFFFFu}, {10, 0, 2, 0xFFFFFFFFu}};
  context_.DrawLineStrip(line, 2);
  context_.Flush();
  ASSERT_EQ(backEnd_.draws.size(), 1u);
  const std::vector<std::pair<float, float>> expected = {{0, -1}, {10, -1}, {10, 1},
                                                         {0, -1}, {10, 1},  {0, 1}};
  std::vector<std::pair<float, float>> got;
  for (const WidgetVertex& vertex : backEnd_.draws[0].vertices)
    got.emplace_back(vertex.x, vertex.y);
  EXPECT_EQ(got, expected);
}

TEST_F(RenderInterfaceTest, ARightAngleJointIsOffsetAlongTheNormalizedSum) {
  // The segments run right and then along positive y, so their normals are (0, -1) and (1, 0).
  const WidgetLinePoint line[] = {
      {0, 0, 2, 0xFFFFFFFFu}, {10, 0, 2, 0xFFFFFFFFu}, {10, 10, 2, 0xFFFFFFFFu}};
  context_.DrawLineStrip(line, 3);
  // Two segments of six vertices each; the joint adds none of its own.
  EXPECT_EQ(batch_.FillCount(), 12);
  context_.Flush();
  // The first segment's end at the joint, offset by one along (1, -1) / sqrt 2.
  const WidgetVertex& joint = backEnd_.draws[0].vertices[1];
  EXPECT_NEAR(joint.x, 10 + 0.7071f, 1e-3);
  EXPECT_NEAR(joint.y, -0.7071f, 1e-3);
}

TEST_F(RenderInterfaceTest, AStripLongerThanTheArrayIsWrittenInPieces) {
  std::vector<WidgetLinePoint> line;
  // 1,000 points give 999 segments and 5,994 vertices, more than two arrays can hold, so at least
  // three draws are needed.
  for (int i = 0; i < 1000; ++i) line.push_back({static_cast<float>(i), 0, 1, 0xFFFFFFFFu});
  context_.DrawLineStrip(line.data(), static_cast<int32_t>(line.size()));
  context_.Flush();
  size_t vertices = 0;
  for (const RecordedDraw& draw : backEnd_.draws) {
    EXPECT_LT(draw.vertices.size(), 2400u);
    vertices += draw.vertices.size();
  }
  // The exact total shows that no segment is lost or written twice where one piece ends and the
  // next begins.
  EXPECT_EQ(vertices, 6u * 999u);
}

// An image set of one 64 x 32 atlas: "wide" tiles across, "block" both ways.
class ImageSetDrawTest : public RenderInterfaceTest {
 protected:
  ImageSetDrawTest() {
    // One VertTile is written in capitals on purpose for the tests below: the three by three case
    // holds only if 'TRUE' counts as true.
    TiXmlDocument document;
    document.Parse(
        "<S Name='skin' Imagefile='a'>"
        "<Image Name='wide' XPos='0' YPos='0' Width='8' Height='4' HorizTile='true'/>"
        "<Image Name='block' XPos='8' YPos='0' Width='16' Height='16' HorizTile='true' "
        "VertTile='TRUE'/>"
        "</S>");
    // The texture reference is empty; the 64 and 32 give the atlas size by which pixel positions
    // become texture coordinates.
    set_.Fill("skin.imageset", *document.RootElement(), TextureRef(), 64, 32);
    // The clip has to be set before drawing, since images outside it are dropped.
    context_.clip = {0, 0, 1280, 720};
    context_.BindImageSet(&set_, 0);
  }
  // Ends the binding while set_ and the base fixture's context still exist, as a destructor's body
  // runs before its members and base are destroyed.
  ~ImageSetDrawTest() override { context_.EndImageSet(); }
  // Flushes first, because quads may still be waiting in the batch. The count covers all draws
  // recorded so far, so a test that wants the quads of one call has to clear draws beforehand.
  size_t QuadsDrawn() {
    context_.Flush();
    size_t vertices = 0;
    for (const RecordedDraw& draw : backEnd_.draws) vertices += draw.vertices.size();
    return vertices / 6;
  }
  ImageSet set_;
};

TEST_F(ImageSetDrawTest, ImageZeroAndImagesOutsideTheClipDrawNothing) {
  context_.DrawImageNatural(10, 10, 0, 0xFFFFFFFFu);
  // An x of 2000 is beyond the clip's right edge at 1280, so this valid image is dropped for its
  // position, whereas the call above is dropped for its index 0.
  context_.DrawImageNatural(2000, 10, set_.FindImageIndex("wide"), 0xFFFFFFFFu);
  EXPECT_EQ(QuadsDrawn(), 0u);
  context_.DrawImageNatural(10, 10, set_.FindImageIndex("wide"), 0xFFFFFFFFu);
  EXPECT_EQ(QuadsDrawn(), 1u);
  EXPECT_EQ(batch_.Mode(), 3) << "images draw in mode 3";
}

TEST_F(ImageSetDrawTest, TilesRepeatAlongTheirAxesAndTheLastOneIsCut) {
  struct Case {
    const char* image;
    WidgetRect rect;
    size_t quads;
  };
  const Case cases[] = {
      {"wide", {0, 0, 20, 4}, 3},    // 8 + 8 + 4 across, one row (no vertical tiling)
      {"block", {0, 0, 10, 10}, 1},  // one tile larger than the rectangle, cut to it
      {"block", {0, 0, 40, 40}, 9},  // three by three
      {"block", {0, 0, 0, 40}, 0},   // an empty rectangle
  };
  for (const Case& each : cases) {
    // Without this the quads of earlier rows would be counted again. For the 40 by 40 row the
    // 16-pixel tiles are 16, 16 and 8 each way, which makes nine.
    backEnd_.draws.clear();
    context_.DrawImageTiled(each.rect, set_.FindImageIndex(each.image), 0xFFFFFFFFu);
    EXPECT_EQ(QuadsDrawn(), each.quads) << each.image << " " << each.rect.w;
  }
  backEnd_.draws.clear();
  context_.DrawImageTiled({0, 0, 10, 10}, set_.FindImageIndex("block"), 0xFFFFFFFFu);
  context_.Flush();
  ASSERT_EQ(backEnd_.draws.size(), 1u);
  EXPECT_FLOAT_EQ(backEnd_.draws[0].vertices[2].x, 10) << "cut to the rectangle";
  // "block" starts at 8 and is 16 wide, so its right edge in the atlas is 24 of 64. The tile ends
  // at 10 instead of 16 but keeps that coordinate, so the whole image is squeezed into the smaller
  // quad, not cropped.
  EXPECT_FLOAT_EQ(backEnd_.draws[0].vertices[2].u, 24.0f / 64.0f) << "the full corners kept";
}

// ---- The image widget -------------------------------------------------------------

class ImageWidgetTest : public ::testing::Test {
 protected:
  ImageWidget* Image() {
    auto* const image =
        static_cast<ImageWidget*>(manager_.CreateWidgetByType(&ImageWidget::kTypeInfo));
    manager_.AddRoot(image);
    return image;
  }
  // Declared before manager_, so lines logged while the manager is built or destroyed are still
  // captured.
  WidgetLogCapture log_;
  IWidgetManager manager_{nullptr, 1280, 720};
};

TEST_F(ImageWidgetTest, SlotsOutsideTheRangeOrEmptyAreNotShown) {
  ImageWidget* const image = Image();
  EXPECT_FALSE(image->SetImage(8));
  EXPECT_FALSE(image->SetImage(-1));
  // Slot 3 is within the range, unlike 8 and -1, and is refused because nothing was loaded into
  // it.
  EXPECT_FALSE(image->SetImage(3));
  EXPECT_EQ(image->GetCurrentImage(), 0);
}

TEST_F(ImageWidgetTest, AnUnresolvedReferenceLogsBothLinesAndKeepsTheSlot) {
  ImageWidget* const image = Image();
  // The failure is logged twice, first for setting the image and then for loading it, and the test
  // fixes that order.
  EXPECT_FALSE(image->LoadImageFile(2, "set:none image:nothing", false));
  ASSERT_EQ(WidgetLogCapture::Lines().size(), 2u);
  EXPECT_EQ(WidgetLogCapture::Lines()[0].text,
            "ImageWidget::LoadImageFile can't set image 'set:none image:nothing'");
  EXPECT_EQ(WidgetLogCapture::Lines()[1].text,
            "ImageWidget::LoadImageFile can't load 'set:none image:nothing'");
  EXPECT_EQ(image->GetSlotTexture(2), nullptr);
}

// The loader is a plain function with no object to store into, so the flags go to a global. It
// returns an empty reference, which makes the load fail after the flags have been noted.
uint32_t gLoadedFlags = 0;
TextureRef RecordFlags(const char*, uint32_t flags) {
  gLoadedFlags = flags;
  return {};
}

TEST_F(ImageWidgetTest, TexturesLoadWithTheWidgetFlagsAndNoCacheAddsItsBit) {
  manager_.SetTextureLoader(&RecordFlags);
  ImageWidget* const image = Image();
  image->LoadImageFile(0, "ui/a.edds", false);
  EXPECT_EQ(gLoadedFlags, 0x4080u);
  image->LoadImageFile(0, "ui/a.edds", true);
  // The last argument adds 0x200 to the 0x4080 of the plain load and changes no other bit.
  EXPECT_EQ(gLoadedFlags, 0x4280u);
  EXPECT_EQ(WidgetLogCapture::Lines().back().text,
            "ImageWidget::LoadImageFile can't load 'ui/a.edds'")
      << "no renderer gives a texture here";
}

// Gives null both when the layout cannot be read and when no widget comes of it, so callers check
// one result.
Widget* FromLayout(IWidgetManager& manager, const std::string& xml) {
  const WidgetSourcePtr source = manager.ReadLayout(xml, nullptr);
  return source != nullptr ? manager.CreateWidgets(*source, nullptr) : nullptr;
}

TEST_F(ImageWidgetTest, LayoutAttributesSetTheDrawingFlags) {
  struct Case {
    const char* properties;
    uint32_t set;
    uint32_t clear;
  };
  // Bits in set must all be present and bits in clear absent; others are ignored. The empty row
  // fixes the defaults: filtering on and no blending. The last row shows that a switch may be
  // written as 1 or as true.
  const Case cases[] = {
      {"<property name='filter' value='0'/>", NOFILTER, 0},
      {"", 0, NOFILTER | BLEND | ADDITIVE},
      {"<property name='mode' value='2'/>", BLEND | ADDITIVE, 0},
      {"<property name='mode' value='1'/>", BLEND, ADDITIVE},
      {"<property name='stretch' value='1'/><property name='flip v' value='true'/>",
       STRETCH | FLIPV, FLIPU},
  };
  for (const Case& each : cases) {
    Widget* const image =
        FromLayout(manager_, std::string("<layout><widget class='ImageWidget' name='i'>") +
                                 each.properties + "</widget></layout>");
    ASSERT_NE(image, nullptr) << each.properties;
    EXPECT_EQ(image->GetFlags() & each.set, each.set) << each.properties;
    EXPECT_EQ(image->GetFlags() & each.clear, 0u) << each.properties;
  }
}

// ---- The embedded-layout widget ---------------------------------------------------

WidgetSourcePtr ServeInner(const char* file, LayoutListener* listener) {
  IWidgetManager* const manager = static_cast<IWidgetManager*>(GetWidgetManager());
  // Any other file name gives null, which is how the missing-layout test gets its failure.
  if (std::string_view(file) != "inner.layout" || manager == nullptr) return nullptr;
  return manager->ReadLayout("<layout><widget class='FrameWidget' name='content'/></layout>",
                             listener);
}

// A layout that embeds itself.
WidgetSourcePtr ServeSelf(const char*, LayoutListener* listener) {
  // The loader receives no manager, so it takes the global one, which the fixture has to set
  // beforehand. The file name is ignored: each load returns a widget that asks for another load,
  // one level deeper.
  auto* const manager = static_cast<IWidgetManager*>(GetWidgetManager());
  return manager->ReadLayout(
      "<layout><widget class='EmbededWidget' name='again'>"
      "<property name='layout' value='self.layout'/></widget></layout>",
      listener);
}

class EmbededWidgetTest : public ImageWidgetTest {
 protected:
  EmbededWidgetTest() {
    SetWidgetManager(&manager_);
    manager_.SetLayoutLoader(&ServeInner);
  }
  // Clears the global pointer before the base fixture destroys the manager it points to.
  ~EmbededWidgetTest() override { SetWidgetManager(nullptr); }
};

TEST_F(EmbededWidgetTest, ALoadedLayoutBecomesTheContentAndTakesLaterChildren) {
  Widget* const embedded =
      FromLayout(manager_,
                 "<layout><widget class='EmbededWidget' name='e'><property name='layout' "
                 "value='inner.layout'/>"
                 "<widget class='FrameWidget' name='later'/></widget></layout>");
  ASSERT_NE(embedded, nullptr);
  EXPECT_TRUE(embedded->IsEmbedded());
  Widget* const content = embedded->GetChildren();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetName(), "content");
  // "later" is written in the layout as a second child of the embedding widget. That the content
  // has no sibling shows it was not added beside it.
  EXPECT_EQ(content->GetSibling(), nullptr);
  ASSERT_NE(content->GetChildren(), nullptr);
  EXPECT_EQ(content->GetChildren()->GetName(), "later") << "added under the layout's root";
}

TEST_F(EmbededWidgetTest, AMissingLayoutIsLoggedAndTheWidgetStaysEmpty) {
  Widget* const embedded = FromLayout(
      manager_,
      "<layout><widget class='EmbededWidget' name='e'><property name='layout' value='gone.layout'/>"
      "</widget></layout>");
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->GetChildren(), nullptr);
  ASSERT_FALSE(WidgetLogCapture::Lines().empty());
  EXPECT_EQ(WidgetLogCapture::Lines().back().text, "Cannot load layout 'gone.layout'");
  Widget* const child = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  embedded->AddChild(child, true);
  EXPECT_EQ(embedded->GetChildren(), child) << "then added to it directly";
}

TEST_F(EmbededWidgetTest, ALayoutEmbeddingItselfStopsAtTheNestingBound) {
  manager_.SetLayoutLoader(&ServeSelf);
  Widget* const outer = FromLayout(
      manager_,
      "<layout><widget class='EmbededWidget' name='e'><property name='layout' value='self.layout'/>"
      "</widget></layout>");
  ASSERT_NE(outer, nullptr);
  int depth = 0;
  // Each layout holds a single widget, so following the first child downwards counts one per
  // nested load. The innermost widget's own load is the one refused and logged.
  for (Widget* at = outer->GetChildren(); at != nullptr; at = at->GetChildren()) ++depth;
  EXPECT_EQ(depth, WidgetManager::kMaxEmbeddedLayouts);
  EXPECT_EQ(WidgetLogCapture::Lines().back().text,
            "Cannot load layout 'self.layout': more than 256 layouts embedded 16 deep");
}

// A layout that embeds itself twice: without a bound on the loads, 2^16.
WidgetSourcePtr ServeTwice(const char*, LayoutListener* listener) {
  auto* const manager = static_cast<IWidgetManager*>(GetWidgetManager());
  return manager->ReadLayout(
      "<layout><widget class='FrameWidget' name='pair'>"
      "<widget class='EmbededWidget' name='a'><property name='layout' value='x'/></widget>"
      "<widget class='EmbededWidget' name='b'><property name='layout' value='x'/></widget>"
      "</widget></layout>",
      listener);
}

TEST_F(EmbededWidgetTest, ALayoutEmbeddingItselfManyTimesStopsAtTheLoadBound) {
  manager_.SetLayoutLoader(&ServeTwice);
  const WidgetSourcePtr source = ServeTwice("x", nullptr);
  // The source makes one pair and two embedded widgets before any load is counted, and an allowed
  // load adds three more, hence the plus one in the limit below.
  ASSERT_NE(manager_.CreateWidgets(*source, nullptr), nullptr);
  // Every load makes three widgets: its pair and two embedded widgets.
  EXPECT_LE(manager_.WidgetCount(), 3u * (WidgetManager::kMaxEmbeddedLoads + 1));
  // The bound is per outermost layout: the next one loads again.
  const size_t before = manager_.WidgetCount();
  ASSERT_NE(manager_.CreateWidgets(*source, nullptr), nullptr);
  // Without nested loads the second creation would add just its own three widgets, so more than
  // three shows that the count of loads started afresh.
  EXPECT_GT(manager_.WidgetCount() - before, 3u);
}

TEST_F(EmbededWidgetTest, AFrameCanBeTheActiveWindowAWorkspaceCannot) {
  Widget* const frame = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  manager_.AddRoot(frame);
  EXPECT_TRUE(manager_.SetActiveWindow(frame, false));
  // The refusal leaves the earlier choice in place, so the frame is still the active window
  // afterwards.
  EXPECT_FALSE(manager_.SetActiveWindow(manager_.CreateWorkspace(), false));
  EXPECT_EQ(manager_.GetActiveWindow(), frame);
}

}  // namespace
}  // namespace zrn
