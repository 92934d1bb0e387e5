#pragma once
// A game screen at its simplest: a widget event handler with one layout
// root, created by Init and shown or hidden as a whole.
//
// The root is held weakly: a layout destroyed behind the screen's back
// reads as no layout instead of freed memory.

#include <cstdint>

#include "widgets/widget.h"
#include "widgets/widget_events.h"
#include "widgets/widget_rect.h"

class UIScreen;

class UIModule : public zrn::WidgetEventHandler {
 public:
  static constexpr uint32_t kShownFlag = 2;

  UIModule() = default;
  UIModule(const UIModule&) = delete;
  UIModule& operator=(const UIModule&) = delete;
  ~UIModule() override = default;

  // Creates the layout; false when it could not.
  virtual bool Init() { return true; }
  virtual void Cleanup() {}
  virtual bool HasLayout() const { return GetLayoutRoot() != nullptr; }
  virtual void Update(float deltaT) {}
  virtual void Show(bool show);
  virtual UIScreen* AsScreen() { return nullptr; }
  zrn::Widget* GetLayoutRoot() const { return root_.Get(); }
  // The root's placement as its layout stores it (position and size, the
  // root's 16-byte record), copied; all zero without a layout.
  zrn::WidgetRect GetRootRecord() const {
    const zrn::Widget* const root = GetLayoutRoot();
    return root != nullptr ? root->StoredRect() : zrn::WidgetRect{};
  }
  bool IsShown() const { return (flags_ & kShownFlag) != 0; }

 protected:
  void SetLayoutRoot(zrn::Widget* root) { root_.Reset(root); }

 private:
  uint32_t flags_ = 0;
  zrn::WidgetRef root_;
};
