// The world view and the texture root: their layout values, the refresh
// phases and scales scripts set, what is rendered or cleared each frame,
// and the targets made through the renderer and made again on a resize.

#include "widgets/render_target_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/image_widget.h"

namespace zrn {
namespace {

// A world of no entities, for its cameras.
class CameraWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

// Writes down what the widgets ask; makes plain textures as targets.
class RecordingWorldRenderer : public WidgetWorldRenderer {
 public:
  // The request is logged before refusal is checked, so a refused target still shows in calls as a
  // "create" line. The texture returned has format 87 whatever was asked for; a requested format
  // can be checked only in the logged text.
  TextureRef CreateTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t flags,
                          const char* name) override {
    calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height) + " " +
                    std::to_string(format) + " " + std::to_string(flags) + " " + name);
    if (refuse) return {};
    return CreateTexture2D(TestTextureDevice(), ResourceName::FromName(name), width, height, 87,
                           TEXFLAG_IMMUTABLE, 0);
  }
  // Offscreen views take this value as the format of their target, which is why their expected
  // "create" lines read "28". The texture root does not: its lines read "87".
  uint32_t CurrentFormat() override { return 28; }
  // A null rectangle means the whole bound target and is logged as a bare "clear", as the texture
  // root asks for it. A view clears only its own area, "clear 10 20 100 50". Coordinates are cut
  // to whole numbers for the log.
  void Clear(const WidgetRect* rect) override {
    calls.push_back(rect == nullptr ? std::string("clear")
                                    : "clear " + std::to_string(static_cast<int>(rect->x)) + " " +
                                          std::to_string(static_cast<int>(rect->y)) + " " +
                                          std::to_string(static_cast<int>(rect->w)) + " " +
                                          std::to_string(static_cast<int>(rect->h)));
  }
  void PushTarget(Texture& target) override {
    calls.push_back("push " + std::to_string(target.Width()));
  }
  void PopTarget() override { calls.push_back("pop"); }
  // The answer is true whatever the world or camera, so this recorder cannot show an empty camera
  // slot; the test for that uses CurrentWorldRenderer instead. The viewport's position is not
  // logged, only its size.
  bool RenderWorld(BaseWorld& /*world*/, int32_t camera, const WidgetRect& viewport) override {
    calls.push_back("render " + std::to_string(camera) + " " +
                    std::to_string(static_cast<int>(viewport.w)) + "x" +
                    std::to_string(static_cast<int>(viewport.h)));
    return true;
  }

  std::vector<std::string> calls;
  // While set, CreateTarget returns an empty reference, standing for a renderer that cannot make
  // the target.
  bool refuse = false;
};

class RenderTargetWidgetsTest : public FontTestBase {
 protected:
  // The recorder is handed to the manager before any widget is loaded. The world is current only
  // for a moment: tests start with no current world, so a view has one to render only after
  // SetWorld.
  void SetUp() override {
    manager_.SetWorldRenderer(&recorder_);
    SetCurrentWorld(&world_);
    SetCurrentWorld(nullptr);
  }
  // world_ is a member of the fixture and dies after TearDown, so it has to be forgotten here,
  // while it still exists.
  void TearDown() override { ForgetWorld(&world_); }

  // The properties are appended as the last lines of the one widget, so each needs the four-space
  // indent and a closing line break. The exact flags make position and size plain pixels, the 10
  // 20 100 50 that the expected calls repeat. Failures use EXPECT because ASSERT cannot be used in
  // a function that returns a value; callers test the result for null.
  Widget* Load(const char* type, const std::string& properties = "") {
    std::string layout;
    std::string error;
    EXPECT_TRUE(widget_writer::Write(std::string("layout\n  widget ") + type +
                                         " view\n    property position 10 20\n"
                                         "    property size 100 50\n"
                                         "    property hexactpos 1\n    property vexactpos 1\n"
                                         "    property hexactsize 1\n    property vexactsize 1\n" +
                                         properties,
                                     layout, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) {
      // Callers downcast the result with static_cast, which checks nothing at run time, so the
      // class that was really created is compared here with the one asked for.
      EXPECT_STREQ(made->GetClassName(), type);
    }
    return made;
  }
  RenderTargetWidget* View(const std::string& properties = "") {
    return static_cast<RenderTargetWidget*>(Load("RenderTargetWidget", properties));
  }
  // Stands for one frame of one widget: Draw and EndDraw share a context, and the batch lives only
  // for this call. The clip covers 1280 x 720, so a widget at 10, 20 is not cut. BeginDraw is not
  // called, so a texture root draws here even when nobody asked for its texture.
  void DrawOnce(Widget& widget) {
    WidgetQuadBatch batch;
    WidgetDrawContext context(&renderInterface_, &batch);
    context.clip = {0, 0, 1280, 720};
    widget.Draw(&context);
    widget.EndDraw(&context);
  }

  RecordingWorldRenderer recorder_;
  CameraWorld world_;
};

TEST_F(RenderTargetWidgetsTest, ViewsWithoutAnOffsetGetSuccessivePhasesAndTakeTurns) {
  std::vector<RenderTargetWidget*> views;
  // Offset -1 in a layout asks for the next phase. Only the steps between phases are compared,
  // because views made earlier in the same process may have moved the starting point: 2, 0, 1 is
  // as good as 0, 1, 2.
  for (int n = 0; n < 3; ++n) {
    views.push_back(View("    property refresh 3\n    property offset -1\n"));
    ASSERT_NE(views.back(), nullptr);
    // Without a world a view clears its rectangle instead of rendering, and no "render" call would
    // ever be counted.
    views.back()->SetWorld(&world_, 0);
    views.back()->SetWorldRenderer(&recorder_);
  }
  std::vector<uint32_t> phases;
  for (const RenderTargetWidget* view : views) phases.push_back(view->GetFrameCounter());
  // The process hands phases out in turn; three in a row cover every frame.
  for (size_t n = 1; n < phases.size(); ++n) EXPECT_EQ(phases[n], (phases[n - 1] + 1) % 3);
  std::vector<std::vector<int>> renderedOn(views.size());
  for (int frame = 0; frame < 3; ++frame) {
    for (size_t n = 0; n < views.size(); ++n) {
      // The log is emptied before each draw so that a "render" found in it belongs to this view
      // and this frame.
      recorder_.calls.clear();
      DrawOnce(*views[n]);
      for (const std::string& call : recorder_.calls)
        if (call.rfind("render", 0) == 0) renderedOn[n].push_back(frame);
    }
  }
  std::vector<int> frames;
  for (const auto& rendered : renderedOn) {
    ASSERT_EQ(rendered.size(), 1u) << "once every third frame";
    frames.push_back(rendered[0]);
  }
  // One render per view and no two on the same frame means that each of the three frames carries
  // exactly one render, which is how the phases spread the cost.
  EXPECT_NE(frames[0], frames[1]);
  EXPECT_NE(frames[1], frames[2]);
  EXPECT_NE(frames[0], frames[2]);
  // An offset given in the layout is reduced by the refresh: 7 modulo 3 is 1. It does not depend
  // on the phases handed out before.
  const RenderTargetWidget* const fixed = View("    property refresh 3\n    property offset 7\n");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->GetFrameCounter(), 1u);
}

TEST_F(RenderTargetWidgetsTest, ScriptsSetThePhaseModuloTheRefreshAndClampedScales) {
  RenderTargetWidget* const view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetRefresh(), 0u) << "no refresh in the layout";
  // The counter is the offset modulo the refresh, and a negative offset wraps upwards: 6 modulo 4
  // is 2, and -1 with refresh 4 gives 3. Refresh 0 has no modulus to divide by and gives 0. The
  // rows run on one view, so each call must replace what the last one set.
  const struct {
    int32_t refresh, offset;
    uint32_t counter;
  } refreshes[] = {{4, 6, 2}, {4, -1, 3}, {0, 5, 0}, {1, 9, 0}};
  for (const auto& r : refreshes) {
    view->SetRefresh(r.refresh, r.offset);
    EXPECT_EQ(view->GetFrameCounter(), r.counter) << r.refresh << " " << r.offset;
  }
  // Scales are held between 1/256 (0.00390625) and 256. NaN compares false with everything, so a
  // plain clamp could let it through; here it must end at the lower bound. All the stored values
  // are powers of two, so exact comparison is sound.
  const struct {
    float given, stored;
  } scales[] = {{0.0f, 0.00390625f},
                {1000.0f, 256.0f},
                {0.5f, 0.5f},
                {std::numeric_limits<float>::quiet_NaN(), 0.00390625f}};
  for (const auto& s : scales) {
    view->SetResolutionScale(s.given, 1000.0f);
    EXPECT_EQ(view->GetResolutionScale()[0], s.stored) << s.given;
    EXPECT_EQ(view->GetResolutionScale()[1], 256.0f);
  }
}

TEST_F(RenderTargetWidgetsTest, EachFrameRendersDirectlyOffscreenOrClears) {
  // Scale 1 draws straight to the screen without a target. Any other scale here multiplies the 100
  // x 50 widget: 0.5 gives 50x25, while 1/256 would give about 0.39 by 0.2 and is raised to 1x1.
  // When the target is refused, nothing follows the request: no push, no render and no clear.
  const struct {
    const char* what;
    bool world;
    float scale;
    int32_t refresh;
    bool refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {"no world: one cleared rectangle", false, 1.0f, 0, false, {"clear 10 20 100 50"}},
      {"straight to the screen", true, 1.0f, 0, false, {"render 2 100x50"}},
      {"half resolution offscreen",
       true,
       0.5f,
       0,
       false,
       {"create 50x25 28 128 WidgetRenderTarget", "push 50", "render 2 50x25", "pop"}},
      // Below a pixel the target is one pixel wide and high.
      {"the smallest scale",
       true,
       0.00390625f,
       0,
       false,
       {"create 1x1 28 128 WidgetRenderTarget", "push 1", "render 2 1x1", "pop"}},
      {"no target can be made", true, 0.5f, 0, true, {"create 50x25 28 128 WidgetRenderTarget"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTargetWidget* const view = View();
    ASSERT_NE(view, nullptr);
    if (c.world) view->SetWorld(&world_, 2);
    view->SetResolutionScale(c.scale, c.scale);
    // The recorder is shared by all the cases, so the switch is assigned in each round, not only
    // when it is to be on.
    recorder_.refuse = c.refuse;
    recorder_.calls.clear();
    DrawOnce(*view);
    EXPECT_EQ(recorder_.calls, c.calls);
    // Each case gets a view of its own. A target kept from an earlier case could otherwise be
    // reused and its "create" line would be absent.
    view->Destroy();
  }
  // A world that is gone is not rendered.
  RenderTargetWidget* const view = View();
  ASSERT_NE(view, nullptr);
  CameraWorld gone;
  SetCurrentWorld(&gone);
  SetCurrentWorld(nullptr);
  // The world is set while it is still known and forgotten afterwards. The view must notice this
  // at draw time and fall back to the same clear as a view that never had a world.
  view->SetWorld(&gone, 0);
  ForgetWorld(&gone);
  recorder_.calls.clear();
  DrawOnce(*view);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"clear 10 20 100 50"}));
}

TEST_F(RenderTargetWidgetsTest, AnEmptyCameraSlotRendersNothingThroughTheRenderer) {
  manager_.SetWorldRenderer(nullptr);
  IRenderer renderer;
  // The current renderer is shared state and the one set here is a local, so the previous one is
  // kept and put back before the local goes out of scope.
  IRenderer* const previous = CurrentRenderer();
  SetCurrentRenderer(&renderer);
  CurrentWorldRenderer current;
  EXPECT_FALSE(current.RenderWorld(world_, 3, {0, 0, 10, 10})) << "camera 3 is free";
  // Allocating slot 3 is the only change between the two RenderWorld calls, so the camera alone
  // decides between false and true.
  ASSERT_EQ(world_.AllocateCamera(3), 3);
  EXPECT_TRUE(current.RenderWorld(world_, 3, {0, 0, 10, 10}));
  SetCurrentRenderer(previous);
}

TEST_F(RenderTargetWidgetsTest, ATextureRootDrawsOnRequestIntoATargetOfItsSize) {
  // With the recorder removed, targets come from the current renderer. The recorder makes plain
  // textures, which would fail the RenderTarget type check below.
  manager_.SetWorldRenderer(nullptr);
  IRenderer renderer;
  IRenderer* const previous = CurrentRenderer();
  SetCurrentRenderer(&renderer);
  auto* const root = static_cast<RTTextureWidget*>(Load("RTTextureWidget"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsWorkspace());
  root->SetSize(256, 256);
  EXPECT_FALSE(root->BeginDraw(nullptr)) << "nobody asked for the texture";
  // Asking for the texture is itself the request: it returns null because nothing has been drawn,
  // yet it makes the next BeginDraw true. That BeginDraw uses the request up, so the one after it
  // is false again.
  EXPECT_EQ(root->GetRenderTexture(), nullptr) << "none before the first draw";
  EXPECT_TRUE(root->BeginDraw(nullptr));
  EXPECT_FALSE(root->BeginDraw(nullptr)) << "one draw per request";
  DrawOnce(*root);
  Texture* const first = root->GetRenderTexture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 256u);
  EXPECT_EQ(first->Format(), 87u);
  EXPECT_TRUE(first->IsKindOf(&RenderTarget::kTypeInfo));
  DrawOnce(*root);
  EXPECT_EQ(root->GetRenderTexture(), first) << "the same size keeps the target";
  // A new size must lead to a new target by the next draw. The pointer in first is not used after
  // this point, since the root need not keep the old target.
  root->SetSize(512, 256);
  DrawOnce(*root);
  Texture* const second = root->GetRenderTexture();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Width(), 512u);
  EXPECT_EQ(second->Height(), 256u);
  // The root is destroyed while the renderer its targets were made through is still current and
  // alive.
  root->Destroy();
  SetCurrentRenderer(previous);
}

TEST_F(RenderTargetWidgetsTest, TheLayoutSwitchesOfTheTextureRoot) {
  // "render always" makes BeginDraw true without a request, and noclear leaves out the "clear"
  // between push and pop. DrawOnce draws whatever BeginDraw answered, so both rows record their
  // calls.
  const struct {
    const char* properties;
    bool always;
    std::vector<std::string> calls;
  } cases[] = {
      {"", false, {"create 100x50 87 128 RTTextureWidget", "push 100", "clear", "pop"}},
      {"    property \"render always\" 1\n    property noclear 1\n",
       true,
       {"create 100x50 87 128 RTTextureWidget", "push 100", "pop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    auto* const root = static_cast<RTTextureWidget*>(Load("RTTextureWidget", c.properties));
    ASSERT_NE(root, nullptr);
    root->SetWorldRenderer(&recorder_);
    EXPECT_EQ(root->BeginDraw(nullptr), c.always);
    recorder_.calls.clear();
    DrawOnce(*root);
    EXPECT_EQ(recorder_.calls, c.calls);
    root->Destroy();
  }
}

// An image shows what a texture root draws: its target, counted, in the
// slot; nothing from another widget or from a root never drawn.
TEST_F(RenderTargetWidgetsTest, AnImageSlotTakesTheTextureRootsTarget) {
  manager_.SetWorldRenderer(nullptr);
  IRenderer renderer;
  IRenderer* const previous = CurrentRenderer();
  SetCurrentRenderer(&renderer);
  auto* const root = static_cast<RTTextureWidget*>(Load("RTTextureWidget"));
  auto* const image = static_cast<ImageWidget*>(Load("ImageWidget"));
  ASSERT_NE(root, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->SetImageTexture(0, root)) << "no target before the first draw";
  EXPECT_FALSE(image->SetImageTexture(0, image)) << "an image is no texture root";
  EXPECT_FALSE(image->SetImageTexture(0, nullptr));
  root->SetSize(128, 64);
  DrawOnce(*root);
  // Checked only now that the root has a target, so the slot number is the sole reason left for
  // the refusal.
  EXPECT_FALSE(image->SetImageTexture(8, root)) << "slots are 0 to 7";
  ASSERT_TRUE(image->SetImageTexture(3, root));
  Texture* const target = image->GetSlotTexture(3);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Width(), 128u);
  // The slot holds its own count: the root going keeps the texture alive.
  root->Destroy();
  EXPECT_EQ(image->GetSlotTexture(3)->Height(), 64u);
  image->Destroy();
  SetCurrentRenderer(previous);
}

}  // namespace
}  // namespace zrn
