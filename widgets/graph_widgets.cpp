#include "widgets/graph_widgets.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "src/system/engine.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo BasicGraphWidget::kTypeInfo{"BasicGraphWidget"};
const TypeInfo RingBufferGraphWidget::kTypeInfo{"RingBufferGraphWidget"};
const TypeInfo TimeBasedGraphWidget::kTypeInfo{"TimeBasedGraphWidget"};
const TypeInfo TimeBasedGraphWithAxesWidget::kTypeInfo{"TimeBasedGraphWithAxesWidget"};

namespace {

constexpr uint32_t kOrange = 0xFFFFCC00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr size_t kMaxLabel = 15;

double EngineMilliseconds() {
  const Engine* const engine = GetEngine();
  return engine != nullptr ? engine->TotalTime() * 1000.0 : 0.0;
}

void DrawSegment(WidgetDrawContext& draw, float x0, float y0, float x1, float y1, float width,
                 uint32_t color) {
  const WidgetLinePoint line[2] = {{x0, y0, width, color}, {x1, y1, width, color}};
  draw.DrawLineStrip(line, 2);
}

}  // namespace

const TypeInfo* BasicGraphWidget::GetClassType() const {
  return &BasicGraphWidgetClass::kTypeInfo;
}
const TypeInfo* RingBufferGraphWidget::GetClassType() const {
  return &RingBufferGraphWidgetClass::kTypeInfo;
}
const TypeInfo* TimeBasedGraphWidget::GetClassType() const {
  return &TimeBasedGraphWidgetClass::kTypeInfo;
}
const TypeInfo* TimeBasedGraphWithAxesWidget::GetClassType() const {
  return &TimeBasedGraphWithAxesWidgetClass::kTypeInfo;
}

// ---- Points and bounds ------------------------------------------------------------------------

void BasicGraphWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  constexpr std::array<float, 4> kBlack{0.0f, 0.0f, 0.0f, 1.0f};
  graphColor_ = PackAttributeColor(source.GetColor("graph color", kBlack));
}

void BasicGraphWidget::Widen(float x, float y, bool vertical) {
  minX_ = std::min(minX_, x);
  maxX_ = std::max(maxX_, x);
  if (!vertical) return;
  minY_ = std::min(minY_, y);
  maxY_ = std::max(maxY_, y);
}

void BasicGraphWidget::ResetBounds() {
  minX_ = minY_ = 3.4028235e38f;
  maxX_ = maxY_ = -3.4028235e38f;
}

size_t BasicGraphWidget::RecomputeBounds() {
  ResetBounds();
  for (const Point& point : points_) Widen(point[0], point[1], true);
  return points_.size();
}

void BasicGraphWidget::AddPoint(float x, float y) {
  WidgetLock lock(GetManager());
  if (points_.size() >= kMaxPoints) {
    points_.erase(points_.begin());
    points_.push_back({x, y});
    RecomputeBounds();
    return;
  }
  points_.push_back({x, y});
  Widen(x, y, true);
}

void BasicGraphWidget::ShiftX(float by) {
  for (Point& point : points_) point[0] -= by;
  maxX_ -= by;
  minX_ = 0.0f;
}

void RingBufferGraphWidget::SetRingSize(uint32_t size) {
  WidgetLock lock(GetManager());
  ringSize_ = std::min<uint32_t>(size, static_cast<uint32_t>(kMaxPoints));
  std::vector<Point>& points = MutablePoints();
  if (ringSize_ > 0 && points.size() > ringSize_) {
    // The newest points stay, oldest first.
    std::vector<Point> kept;
    for (size_t n = 0; n < points.size(); ++n)
      kept.push_back(points[(FirstPlotted() + n) % points.size()]);
    points.assign(kept.end() - ringSize_, kept.end());
    RecomputeBounds();
  }
  ringStart_ = 0;
}

size_t RingBufferGraphWidget::FirstPlotted() const {
  return Points().empty() ? 0 : ringStart_ % Points().size();
}

void RingBufferGraphWidget::AddPoint(float x, float y) {
  WidgetLock lock(GetManager());
  std::vector<Point>& points = MutablePoints();
  if (ringSize_ > 0 && points.size() >= ringSize_) {
    points[ringStart_] = {x, y};
    ringStart_ = (ringStart_ + 1) % ringSize_;
    RecomputeBounds();
    Widen(x, y, true);
    return;
  }
  BasicGraphWidget::AddPoint(x, y);
}

// ---- Samples ----------------------------------------------------------------------------------

void TimeBasedGraphWidget::AddValue(float value) {
  WidgetLock lock(GetManager());
  pending_ = averaging_ && pending_ != kNone ? (pending_ + value) * 0.5f : value;
  const double now = (clock_ != nullptr ? clock_ : &EngineMilliseconds)();
  if (now - lastSampleTime_ < interval_) return;
  elapsed_ += now - lastSampleTime_;
  lastSampleTime_ = now;
  AddPoint(static_cast<float>(elapsed_), ClampSample(pending_));
  pending_ = kNone;
  // The oldest point moves to x 0.
  const float minX = Bounds()[0];
  ShiftX(minX);
  float largest = 0.0f;
  for (const Point& point : Points()) largest = std::max(largest, point[0]);
  elapsed_ = Points().empty() ? 0.0 : largest;
}

float TimeBasedGraphWithAxesWidget::ClampSample(float value) {
  belowRange_ = aboveRange_ = false;
  const auto [minX, maxX, minY, maxY] = Bounds();
  if (value < minY) {
    belowRange_ = true;
    return minY;
  }
  if (value > maxY) {
    aboveRange_ = true;
    return maxY;
  }
  return value;
}

void TimeBasedGraphWithAxesWidget::ResetBounds() {
  const auto [minX, maxX, minY, maxY] = Bounds();
  BasicGraphWidget::ResetBounds();
  SetYBounds(minY, maxY);
}

size_t TimeBasedGraphWithAxesWidget::RecomputeBounds() {
  ResetBounds();
  for (const Point& point : Points()) Widen(point[0], point[1], false);
  return Points().size();
}

void TimeBasedGraphWithAxesWidget::AddPoint(float x, float y) {
  // The y range stays as set.
  const auto [minX, maxX, minY, maxY] = Bounds();
  RingBufferGraphWidget::AddPoint(x, y);
  SetYBounds(minY, maxY);
}

void TimeBasedGraphWithAxesWidget::SetLabels(const char* minLabel, const char* maxLabel) {
  WidgetLock lock(GetManager());
  minLabel_ = std::string(minLabel != nullptr ? minLabel : "").substr(0, kMaxLabel);
  maxLabel_ = std::string(maxLabel != nullptr ? maxLabel : "").substr(0, kMaxLabel);
}

// ---- Drawing ---------------------------------------------------------------------------------

std::vector<BasicGraphWidget::Point> BasicGraphWidget::PlotPoints(const WidgetRect& rect) const {
  std::vector<Point> plotted;
  plotted.reserve(points_.size());
  const float spanX = maxX_ - minX_;
  const float spanY = maxY_ - minY_;
  const size_t first = FirstPlotted();
  for (size_t n = 0; n < points_.size(); ++n) {
    const Point& point = points_[(first + n) % points_.size()];
    // Equal x bounds would divide by zero: such points sit at the left edge.
    const float nx = spanX > 0.0f ? (point[0] - minX_) / spanX : 0.0f;
    const float ny = spanY > 0.0f ? 1.0f - (point[1] - minY_) / spanY : 0.5f;
    plotted.push_back(swapAxes_ ? Point{rect.x + (1.0f - ny) * rect.w, rect.y + nx * rect.h}
                                : Point{rect.x + nx * rect.w, rect.y + ny * rect.h});
  }
  return plotted;
}

void BasicGraphWidget::DrawPlot(WidgetDrawContext& draw, const WidgetRect& rect) const {
  const std::vector<Point> plotted = PlotPoints(rect);
  for (size_t n = 1; n < plotted.size(); ++n) {
    DrawSegment(draw, plotted[n - 1][0], plotted[n - 1][1], plotted[n][0], plotted[n][1], 2.0f,
                graphColor_);
  }
}

void BasicGraphWidget::DrawGraphFrame(WidgetDrawContext& draw, const WidgetRect& rect) const {
  BeginStyleDraw(draw);
  DrawStyleFrame(draw, rect, StateNumber("Normal"), draw.color, kPlainFrame);
  draw.Flush();
}

void BasicGraphWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  DrawGraphFrame(*draw, rect);
  draw->EndImageSet();
  DrawPlot(*draw, {rect.x + 3.0f, rect.y + 3.0f, rect.w - 6.0f, rect.h - 6.0f});
  draw->Flush();
}

float TimeBasedGraphWithAxesWidget::ZeroLineY(const WidgetRect& rect) const {
  const auto [minX, maxX, minY, maxY] = Bounds();
  const float span = maxY - minY;
  return span > 0.0f ? rect.y + rect.h - (-minY / span) * rect.h : rect.y + rect.h * 0.5f;
}

void TimeBasedGraphWithAxesWidget::DrawLabel(WidgetDrawContext& draw, const std::string& text,
                                             uint32_t color, float x, float y) const {
  IRenderFont* const font = GetSizedFont();
  if (text.empty() || font == nullptr || !BeginText(draw, GetRect())) return;
  font->RenderText8(draw.target, x, y, text.c_str(), static_cast<int32_t>(text.size()), color, 0,
                    0.0f, 0.0f);
  font->EndText(draw.target);
}

void TimeBasedGraphWithAxesWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  DrawGraphFrame(*draw, rect);
  draw->EndImageSet();
  const IRenderFont* const font = GetSizedFont();
  const float line = font != nullptr ? static_cast<float>(font->LineHeight()) : 12.0f;
  const WidgetRect plot{rect.x + 3.0f, rect.y + line + 3.0f, rect.w - 6.0f,
                        rect.h - 2.0f * (line + 3.0f)};
  const auto [screenX, screenY] = GetScreenPos();
  const float screenH = GetScreenSize()[1];
  DrawLabel(*draw, maxLabel_, aboveRange_ ? kOrange : GetTextColor(), std::trunc(screenX),
            std::trunc(screenY));
  DrawLabel(*draw, minLabel_, belowRange_ ? kOrange : GetTextColor(), std::trunc(screenX),
            std::trunc(screenY + screenH - line));
  if (Bounds()[2] < 0.0f) {
    const float y0 = ZeroLineY(plot);
    DrawSegment(*draw, plot.x - 1.0f, y0, plot.x + plot.w + 1.0f, y0, 1.0f, kWhite);
  }
  DrawSegment(*draw, plot.x - 1.0f, plot.y - 1.0f, plot.x - 1.0f, plot.y + plot.h + 1.0f, 1.0f,
              belowRange_ || aboveRange_ ? kOrange : kWhite);
  DrawPlot(*draw, plot);
  draw->Flush();
}

}  // namespace zrn
