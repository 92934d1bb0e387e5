#pragma once
// What the widget natives need of the widget toolkit: the widget manager
// and the operations of its widgets. The dedicated server has no toolkit,
// so GetWidgetManager() answers null and every widget native gives its
// neutral answer (null, false, 0 or the empty text). Each operation's
// default here is that same neutral answer, so a toolkit (or a test's fake)
// overrides only what its widgets do.

#include <cstdint>
#include <string>

namespace zrn {

class Instance;

class Widget {
 public:
  virtual ~Widget() = default;

  // Naming and identity.
  virtual std::string GetName() const { return {}; }
  virtual void SetName(const char* /*name*/) {}
  virtual std::string GetTypeName() const { return {}; }
  virtual int32_t GetTypeID() const { return 0; }
  virtual bool IsControlClass() const { return false; }
  virtual std::string GetStyleName() const { return {}; }

  // The flag word (`WidgetFlags`) and the layout it drives.
  virtual uint32_t GetFlags() const { return 0; }
  virtual void StoreFlags(uint32_t /*flags*/) {}
  virtual void UpdateLayout() {}

  virtual int32_t GetUserID() const { return 0; }
  virtual void SetUserID(int32_t /*id*/) {}
  // The script object stored with the widget (no reference held).
  virtual Instance* GetUserData() const { return nullptr; }
  virtual void SetUserData(Instance* /*data*/) {}
  virtual Instance* GetScript() const { return nullptr; }
  virtual void SetHandler(Instance* /*handler*/) {}

  // The tree.
  virtual Widget* GetParent() const { return nullptr; }
  virtual Widget* GetChildren() const { return nullptr; }
  virtual Widget* GetSibling() const { return nullptr; }
  virtual void AddChild(Widget* /*child*/) {}
  virtual void RemoveChild(Widget* /*child*/) {}
  // Takes the widget out of its parent (or the manager) and destroys it
  // with its descendants.
  virtual void Destroy() {}

  // Placement.
  virtual void GetPos(float& x, float& y) const { x = y = 0.0f; }
  virtual void GetSize(float& x, float& y) const { x = y = 0.0f; }
  virtual void GetScreenPos(float& x, float& y) const { x = y = 0.0f; }
  virtual void GetScreenSize(float& x, float& y) const { x = y = 0.0f; }
  virtual void SetPos(float /*x*/, float /*y*/, bool /*update*/) {}
  virtual void SetSize(float /*x*/, float /*y*/, bool /*update*/) {}
  // A 3x4 transform (four axes of three floats) with its x and y
  // translation already in the widget's units.
  virtual void SetTransform(const float* /*matrix*/) {}
  virtual void SetRotation(float /*x*/, float /*y*/, float /*z*/) {}
  virtual void MarkTransformChanged() {}
  // The widget's coordinate unit of each axis, for translations given in
  // screen units.
  virtual float UnitX() const { return 1.0f; }
  virtual float UnitY() const { return 1.0f; }
  virtual uint32_t GetColor() const { return 0; }
  virtual void SetColor(uint32_t /*argb*/) {}
  virtual int32_t GetSort() const { return 0; }
  virtual void SetSort(int32_t /*sort*/, bool /*update*/) {}

  // Texts: captions, edit boxes, text widgets.
  virtual void SetText(const char* /*text*/) {}
  virtual std::string GetText() const { return {}; }
  virtual void SetTextOffset(float /*x*/, float /*y*/) {}
  virtual void SetTextSpacing(int32_t /*horizontal*/, int32_t /*vertical*/) {}
  virtual void SetTextColor(uint32_t /*argb*/) {}

  // Rich text.
  virtual float GetContentHeight() const { return 0.0f; }
  virtual float GetContentOffset() const { return 0.0f; }
  virtual void SetContentOffset(float /*offset*/, bool /*snap*/) {}

  // Images.
  virtual bool SetImageFromSet(int32_t /*index*/, const char* /*name*/) { return false; }
  virtual bool LoadImageTexture(int32_t /*index*/, const char* /*path*/, bool /*mode*/) {
    return false;
  }
  virtual bool IsRenderTexture() const { return false; }
  virtual void SetImageTexture(int32_t /*index*/, Widget& /*renderTexture*/) {}

  // Lists (rows and columns) and combo boxes (items).
  virtual void ClearItems() {}
  virtual int32_t GetNumItems() const { return 0; }
  virtual void RemoveRow(int32_t /*row*/) {}
  virtual void EnsureVisible(int32_t /*row*/) {}
  virtual void SelectRow(int32_t /*row*/) {}
  virtual int32_t GetSelectedRow() const { return -1; }
  virtual int32_t AddRow(const char* /*text*/, Instance* /*data*/, int32_t /*column*/,
                         int32_t /*row*/) {
    return -1;
  }
  virtual void SetCell(int32_t /*row*/, const char* /*text*/, Instance* /*data*/,
                       int32_t /*column*/) {}
  virtual std::string GetCell(int32_t /*row*/, int32_t /*column*/) const { return {}; }
  virtual Instance* GetCellData(int32_t /*row*/, int32_t /*column*/) const { return nullptr; }
  virtual void SetCellColor(int32_t /*row*/, int32_t /*column*/, uint32_t /*argb*/) {}
  virtual int32_t AddItem(const char* /*text*/) { return -1; }
  virtual void SetItem(int32_t /*index*/, const char* /*text*/) {}
  virtual void RemoveItem(int32_t /*index*/) {}
  virtual void SetCurrentItem(int32_t /*index*/) {}
  virtual int32_t GetCurrentItem() const { return -1; }

  // Render targets.
  virtual void SetRefresh(int32_t /*period*/, int32_t /*offset*/) {}
  virtual void SetResolutionScale(float /*x*/, float /*y*/) {}
  // Whether the widget shows a world (only render targets do).
  virtual bool IsRenderTarget() const { return false; }
  virtual void SetWorld(void* /*world*/, int32_t /*camera*/) {}

  // Ranges: sliders and progress bars.
  virtual float GetMin() const { return 0.0f; }
  virtual float GetMax() const { return 0.0f; }
  virtual float GetCurrent() const { return 0.0f; }
  virtual void SetCurrent(float /*value*/) {}

  // Multi-line edit boxes.
  virtual void SetLine(int32_t /*index*/, const char* /*text*/) {}
  virtual std::string GetLine(int32_t /*index*/) const { return {}; }
  virtual int32_t GetLinesCount() const { return 0; }
  virtual int32_t GetCarriageLine() const { return 0; }
  virtual int32_t GetCarriagePos() const { return 0; }

  // Check boxes and buttons.
  virtual bool IsChecked() const { return false; }
  virtual void SetChecked(bool /*checked*/) {}
  virtual void SetTextHorizontalAlignment(int32_t /*alignment*/) {}
  virtual void SetTextVerticalAlignment(int32_t /*alignment*/) {}
  virtual bool GetState() const { return false; }
  virtual void SetState(bool /*pressed*/) {}
  virtual float GetTextProportion() const { return 0.0f; }
  virtual void SetTextProportion(float /*proportion*/) {}

  // Videos: the sound, the clock since the last rewind and repeating.
  virtual void PlaySound() {}
  virtual void StopSound() {}
  virtual void RewindClock() {}
  virtual int32_t ClockMilliseconds() const { return 0; }
  virtual void SetRepeat(bool /*on*/) {}
  virtual bool IsPlaying() const { return false; }
  virtual void ReleaseVideo() {}
};

class WidgetManager {
 public:
  virtual ~WidgetManager() = default;

  // The widget behind a script object of a widget class, and back.
  virtual Widget* WidgetOf(Instance* object) = 0;
  virtual Instance* ObjectOf(Widget* widget) = 0;

  virtual void SetCursorWidget(Widget* /*widget*/) {}
  virtual void ShowCursorWidget(bool /*show*/) {}
  virtual bool LoadImageSet(const char* /*path*/) { return false; }
  virtual void LoadStyles(const char* /*path*/) {}
  virtual bool SetActiveWindow(Widget* /*widget*/, bool /*active*/) { return false; }
  virtual void SetFocus(Widget* /*widget*/) {}
  virtual Widget* GetFocus() { return nullptr; }
  virtual void SetModal(Widget* /*widget*/) {}
  virtual Widget* GetWidgetUnderCursor() { return nullptr; }
  virtual void GetScreenSize(int32_t& width, int32_t& height) { width = height = 0; }
  virtual void GetMousePos(int32_t& x, int32_t& y) { x = y = 0; }
  virtual void ReportMouse(int32_t /*x*/, int32_t /*y*/, int32_t /*left*/, int32_t /*right*/,
                           int32_t /*middle*/, int32_t /*wheel*/, int32_t /*third*/) {}
  // A new widget of the type identity under parent (the workspace when
  // null), or null.
  virtual Widget* CreateWidget(int32_t /*typeId*/, float /*x*/, float /*y*/, float /*width*/,
                               float /*height*/, uint32_t /*flags*/, uint32_t /*color*/,
                               int32_t /*sort*/, Widget* /*parent*/) {
    return nullptr;
  }
  // The widgets of a layout file under parent; null when it does not load.
  virtual Widget* CreateWidgets(const char* /*layout*/, Widget* /*parent*/) { return nullptr; }
  // The tree lock every widget operation holds while it runs.
  virtual void LockTree() {}
  virtual void UnlockTree() {}
};

// The engine's widget manager; null on the dedicated server.
WidgetManager* GetWidgetManager();
void SetWidgetManager(WidgetManager* manager);

}  // namespace zrn
