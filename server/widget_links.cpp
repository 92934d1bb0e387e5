/*
 * Connects the widget toolkit to the current renderer's cursor and supplies a render interface
 * that draws nothing. The renderer is looked up anew in each cursor operation, so nothing here
 * goes stale when it changes or goes away.
 */
#include "server/widget_links.h"

#include "src/render/zrn_renderer.h"
#include "widgets/widget_cursor.h"
#include "widgets/widget_render_interface.h"

namespace {

class RendererCursor final : public zrn::WidgetHardwareCursor {
 public:
  // The renderer has no window here to move a cursor in: its position is
  // the pointer's, which the widget manager keeps.
  void SetPosition(int32_t, int32_t) override {}
  int32_t Show(bool show) override {
    zrn::IRenderer* const renderer = zrn::CurrentRenderer();
    // Gives 1 only when a renderer exists and its own ShowCursor reports true; a missing renderer
    // and a false answer both give 0.
    return renderer != nullptr && renderer->ShowCursor(show, false) ? 1 : 0;
  }
  int32_t SelectImage(int32_t image) override {
    zrn::IRenderer* const renderer = zrn::CurrentRenderer();
    return renderer != nullptr ? renderer->SetCursor(image, false) : 0;
  }
  int32_t MakeImage(zrn::Texture& texture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t hotSpotX, int32_t hotSpotY) override {
    zrn::IRenderer* const renderer = zrn::CurrentRenderer();
    if (renderer == nullptr) return 0;
    return renderer->CreateCursor(&texture, {left, top, right, bottom}, hotSpotX, hotSpotY);
  }
};

}  // namespace

zrn::WidgetHardwareCursor& ServerWidgetCursor() {
  static RendererCursor cursor;
  return cursor;
}

zrn::IWidgetRenderInterface& ServerWidgetRenderInterface() {
  // Declared before the interface that is built on it; statics are destroyed in reverse order, so
  // it also outlives that interface.
  static zrn::NullWidgetBackEnd backEnd;
  static zrn::IWidgetRenderInterface renderInterface(backEnd);
  return renderInterface;
}
