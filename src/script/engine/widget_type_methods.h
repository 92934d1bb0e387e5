#pragma once
// The script methods of widget types the toolkit does not have yet: list,
// range, render-target, single-line edit, button and video widgets. Each
// family is reached through one seam that answers its methods for a widget, or null
// ("not present"); with nothing installed every such method gives its
// neutral answer. A widget type of the toolkit replaces its family's seam by
// a direct call once it exists.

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

class UIWidgetMethods {
 public:
  virtual void SetTextColor(uint32_t argb) = 0;

 protected:
  ~UIWidgetMethods() = default;
};

// List boxes (rows and cells) and combo boxes (items).
class ListWidgetMethods {
 public:
  virtual void ClearItems() = 0;
  virtual int32_t GetNumItems() const = 0;
  virtual void RemoveRow(int32_t row) = 0;
  virtual void EnsureVisible(int32_t row) = 0;
  virtual void SelectRow(int32_t row) = 0;
  virtual int32_t GetSelectedRow() const = 0;
  virtual int32_t AddRow(const char* text, Instance* data, int32_t column, int32_t row) = 0;
  virtual void SetCell(int32_t row, const char* text, Instance* data, int32_t column) = 0;
  virtual std::string GetCell(int32_t row, int32_t column) const = 0;
  virtual Instance* GetCellData(int32_t row, int32_t column) const = 0;
  virtual void SetCellColor(int32_t row, int32_t column, uint32_t argb) = 0;
  virtual int32_t AddItem(const char* text) = 0;
  virtual void SetItem(int32_t index, const char* text) = 0;
  virtual void RemoveItem(int32_t index) = 0;
  virtual void SetCurrentItem(int32_t index) = 0;
  virtual int32_t GetCurrentItem() const = 0;

 protected:
  ~ListWidgetMethods() = default;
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

// Sliders and progress bars.
class RangeWidgetMethods {
 public:
  virtual float GetMin() const = 0;
  virtual float GetMax() const = 0;
  virtual float GetCurrent() const = 0;
  virtual void SetCurrent(float value) = 0;

 protected:
  ~RangeWidgetMethods() = default;
};

// Edit boxes, single and multi-line.
class EditWidgetMethods {
 public:
  virtual void SetText(const char* text) = 0;
  virtual std::string GetText() const = 0;
  virtual void SetLine(int32_t index, const char* text) = 0;
  virtual std::string GetLine(int32_t index) const = 0;
  virtual int32_t GetLinesCount() const = 0;
  virtual int32_t GetCarriageLine() const = 0;
  virtual int32_t GetCarriagePos() const = 0;

 protected:
  ~EditWidgetMethods() = default;
};

// Buttons and check boxes.
class ButtonWidgetMethods {
 public:
  virtual void SetText(const char* text) = 0;
  virtual bool IsChecked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual void SetTextOffset(float x, float y) = 0;
  virtual void SetTextHorizontalAlignment(int32_t alignment) = 0;
  virtual void SetTextVerticalAlignment(int32_t alignment) = 0;
  virtual bool GetState() const = 0;
  virtual void SetState(bool pressed) = 0;
  virtual float GetTextProportion() const = 0;
  virtual void SetTextProportion(float proportion) = 0;

 protected:
  ~ButtonWidgetMethods() = default;
};

// Videos: the sound, the clock since the last rewind and repeating.
class VideoWidgetMethods {
 public:
  virtual void PlaySound() = 0;
  virtual void StopSound() = 0;
  virtual void RewindClock() = 0;
  virtual int32_t ClockMilliseconds() const = 0;
  virtual void SetRepeat(bool on) = 0;
  virtual bool IsPlaying() const = 0;
  virtual void ReleaseVideo() = 0;

 protected:
  ~VideoWidgetMethods() = default;
};

}  // namespace zrn
