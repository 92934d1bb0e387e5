#pragma once
// The script methods of the widget type the toolkit does not have yet:
// the render-target widgets. Each family is reached through one seam
// that answers its methods for a widget, or null ("not present"); with
// nothing installed every such method gives its neutral answer. A widget
// type of the toolkit replaces its family's seam by a direct call once it
// exists.

#include <atomic>
#include <cstdint>
#include <string>

namespace zrn {

class Instance;
class Widget;

// Installs where the widgets of one family find their methods.
template <typename Methods>
class WidgetTypeSeam {
 public:
  using Find = Methods* (*)(Widget& widget);
  static void Install(Find find) { find_.store(find); }
  static Methods* Of(Widget& widget) {
    const Find find = find_.load();
    return find != nullptr ? find(widget) : nullptr;
  }

 private:
  static inline std::atomic<Find> find_{nullptr};
};

// Render targets: the refresh period, the resolution and the world shown.
class RenderTargetWidgetMethods {
 public:
  virtual void SetRefresh(int32_t period, int32_t offset) = 0;
  virtual void SetResolutionScale(float x, float y) = 0;
  virtual void SetWorld(void* world, int32_t camera) = 0;

 protected:
  ~RenderTargetWidgetMethods() = default;
};

}  // namespace zrn
