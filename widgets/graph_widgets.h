#pragma once
// Widgets that plot a series of points as a polyline in a styled frame: the
// basic graph keeps every point, the ring-buffer graph can keep only the
// newest ones, the time-based graph samples a value at a fixed interval
// against elapsed time (its time axis always starting at 0), and the graph
// with axes adds a fixed vertical range with clamping, an axis, a zero line
// and two labels.
//
// A graph holds at most kMaxPoints points; past that the oldest goes. Equal
// x bounds plot every point at the left edge, equal y bounds at mid-height.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/ui_widget.h"

namespace zrn {

class WidgetDrawContext;

class BasicGraphWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaxPoints = 65536;
  using Point = std::array<float, 2>;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BasicGraphWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;

  virtual void AddPoint(float x, float y);
  virtual void ResetBounds();
  // Answers the point count.
  virtual size_t RecomputeBounds();

  // The points as they are plotted into rect, in plotting order.
  std::vector<Point> PlotPoints(const WidgetRect& rect) const;
  const std::vector<Point>& Points() const { return points_; }
  std::array<float, 4> Bounds() const { return {minX_, maxX_, minY_, maxY_}; }
  void SetSwapAxes(bool swap) { swapAxes_ = swap; }
  uint32_t GetGraphColor() const { return graphColor_; }

 protected:
  // The index plotting starts at and goes on from, wrapping.
  virtual size_t FirstPlotted() const { return 0; }
  void DrawPlot(WidgetDrawContext& draw, const WidgetRect& rect) const;
  void DrawGraphFrame(WidgetDrawContext& draw, const WidgetRect& rect) const;
  void Widen(float x, float y, bool vertical);
  std::vector<Point>& MutablePoints() { return points_; }
  void SetYBounds(float minY, float maxY) {
    minY_ = minY;
    maxY_ = maxY;
  }
  void ShiftX(float by);

 private:
  float maxX_ = -3.4028235e38f;
  float minX_ = 3.4028235e38f;
  float maxY_ = -3.4028235e38f;
  float minY_ = 3.4028235e38f;
  std::vector<Point> points_;
  bool swapAxes_ = false;
  uint32_t graphColor_ = 0xFF000000u;
};

class RingBufferGraphWidget : public BasicGraphWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BasicGraphWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RingBufferGraphWidget"; }
  const TypeInfo* GetClassType() const override;

  void AddPoint(float x, float y) override;
  // 0 keeps every point; a ring holds at most kMaxPoints.
  void SetRingSize(uint32_t size);
  uint32_t GetRingStart() const { return ringStart_; }

 protected:
  size_t FirstPlotted() const override;

 private:
  uint32_t ringSize_ = 0;
  uint32_t ringStart_ = 0;
};

class TimeBasedGraphWidget : public RingBufferGraphWidget {
 public:
  static const TypeInfo kTypeInfo;
  // Milliseconds of engine time.
  using Clock = double (*)();
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || RingBufferGraphWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TimeBasedGraphWidget"; }
  const TypeInfo* GetClassType() const override;

  // A sample once the interval has passed since the last one.
  void AddValue(float value);
  void SetInterval(double milliseconds) { interval_ = milliseconds; }
  void SetAveraging(bool averaging) { averaging_ = averaging; }
  // The engine's clock by default.
  void SetClock(Clock clock) { clock_ = clock; }

 protected:
  // The value about to be plotted, which the axes graph clamps.
  virtual float ClampSample(float value) { return value; }

 private:
  static constexpr float kNone = -3.4028235e38f;
  double interval_ = 100.0;
  double lastSampleTime_ = 0.0;
  double elapsed_ = 0.0;
  float pending_ = 0.0f;
  bool averaging_ = false;
  Clock clock_ = nullptr;
};

class TimeBasedGraphWithAxesWidget : public TimeBasedGraphWidget {
 public:
  static const TypeInfo kTypeInfo;
  TimeBasedGraphWithAxesWidget() { SetYBounds(0.0f, 1.0f); }
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || TimeBasedGraphWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TimeBasedGraphWithAxesWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void ResetBounds() override;
  size_t RecomputeBounds() override;
  void AddPoint(float x, float y) override;

  void SetRange(float minY, float maxY) { SetYBounds(minY, maxY); }
  // Each keeps at most 15 characters.
  void SetLabels(const char* minLabel, const char* maxLabel);
  bool IsBelowRange() const { return belowRange_; }
  bool IsAboveRange() const { return aboveRange_; }
  // Where the zero line of rect lies.
  float ZeroLineY(const WidgetRect& rect) const;

 protected:
  float ClampSample(float value) override;
  // The labels' font is chosen for 12 px lines, whatever the graph's size.
  int32_t FontPixelHeight() const override { return 12; }

 private:
  void DrawLabel(WidgetDrawContext& draw, const std::string& text, uint32_t color, float x,
                 float y) const;

  std::string minLabel_;
  std::string maxLabel_;
  bool belowRange_ = false;
  bool aboveRange_ = false;
};

}  // namespace zrn
