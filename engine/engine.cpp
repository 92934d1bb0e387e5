/*
 * Supplies the base engine's defaults for frame timing, scene colours and flat drawing, and holds
 * the process's engine pointer. RecordFrameTime feeds a history of frame durations, and the
 * refresh and maximum figures come from its newest eight entries. The colour setters store their
 * values, then recompute the scene's output colour or hand the light colours to ApplyLightColors.
 * Rectangles end in Draw2DFull, lines in DrawLineRaw and polygons in DrawPolyEdges or
 * DrawPolyFilled, which a device supplies. Lines and polygons need their Prepare call first;
 * DrawLineScaled and DrawLineOffset leave it to the caller.
 */
#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "models/face_data.h"
#include "models/shape.h"
#include "textures/texture.h"

namespace {

// Atomic so that a thread loading the pointer also sees the construction finished before the
// engine was installed: the exchange releases, the load acquires.
std::atomic<Engine*> processEngine{nullptr};

// The pixel formats a drawing engine cannot sample.
constexpr int32_t kRefusedTextureFormats[] = {7, 8, 10, 21, 30};

}  // namespace

GameUISettings& TheGameUISettings() {
  static GameUISettings settings;
  return settings;
}

Engine* GetDrawingEngine() {
  return processEngine.load(std::memory_order_acquire);
}

// Swaps the pointer and deletes nothing; what becomes of the returned engine is up to the caller.
Engine* InstallDrawingEngine(Engine* engine) {
  return processEngine.exchange(engine, std::memory_order_acq_rel);
}

Engine::Engine() : creationTimeMs_(static_cast<int32_t>(GetPerformanceTime(1000.0))) {
  // The durations have no initialiser of their own, so this fill must precede any query. Until
  // real frames arrive, the average and the maximum both read 70 ms.
  std::fill(std::begin(frameDurations_), std::end(frameDurations_), kInitialFrameMs);
  lastFrameMs_ = kInitialFrameMs;
  debugFontSize_ = debugTextSize_;
}

Engine::~Engine() {
  // The fonts let their sizes go before the cache itself; the debug font
  // goes last.
  fonts_.clear();
  // Implicit destruction runs against declaration order and would drop this reference before the
  // cache; the explicit resets put the cache first.
  secondDebugFont_ = nullptr;
  messages_.clear();
  debugFont_ = nullptr;
}

int32_t Engine::ClockMs() const {
  return static_cast<int32_t>(GetPerformanceTime(1000.0));
}

// --- frame timing ---

float Engine::MaxRecentFrameTime() const {
  return static_cast<float>(MaxOfLastFrames(8)) * 0.001f;
}

float Engine::AverageRefreshesPerFrame() const {
  return static_cast<float>(RefreshRate()) * AverageOfLastFrames(8) * 0.001f;
}

// Milliseconds times refreshes per second times 0.001, rounded to nearest: a longest frame of 70
// ms at 60 Hz gives 4.2, so 4.
int32_t Engine::MaxRefreshesPerFrame() const {
  return static_cast<int32_t>(std::lround(static_cast<float>(MaxOfLastFrames(8)) *
                                          static_cast<float>(RefreshRate()) * 0.001f));
}

void Engine::ResetFrameTimeHistory(int32_t ms) {
  std::fill(std::begin(frameDurations_), std::end(frameDurations_), ms);
  frameStartMs_ = ClockMs();
}

int32_t Engine::RecordFrameTime() {
  const int32_t now = ClockMs();
  // Zero means the clock was never stamped. This call has no earlier frame to measure from, so it
  // leaves the history untouched.
  if (frameStartMs_ == 0) {
    frameStartMs_ = now;
    return 0;
  }
  const int32_t duration = now - frameStartMs_;
  ShiftFrameHistory(duration);
  frameStartMs_ = now;
  return duration;
}

void Engine::ShiftFrameHistory(int32_t duration) {
  // Copying down by one is valid on the overlapping range because the destination starts before
  // the source. Both arrays shift together, so an index means the same frame in each.
  std::copy(std::begin(frameDurations_) + 1, std::end(frameDurations_),
            std::begin(frameDurations_));
  std::copy(std::begin(frameCounters_) + 1, std::end(frameCounters_), std::begin(frameCounters_));
  lastFrameMs_ = duration;
  frameDurations_[kFrameHistory - 1] = duration;
  frameCounters_[kFrameHistory - 1] = 0;
}

float Engine::AverageOfLastFrames(int32_t n) const {
  if (n <= 0) return 0.0f;
  n = std::min(n, kFrameHistory);
  int64_t sum = 0;
  // The newest entries sit at the end: n = 8 reads indices 56 to 63.
  for (int32_t i = kFrameHistory - n; i < kFrameHistory; ++i) sum += frameDurations_[i];
  return static_cast<float>(sum) / static_cast<float>(n);
}

int32_t Engine::MaxOfLastFrames(int32_t n) const {
  if (n <= 0) return 0;
  n = std::min(n, kFrameHistory);
  return *std::max_element(std::end(frameDurations_) - n, std::end(frameDurations_));
}

// --- the scene's colours ---

void Engine::ComputeClearColor(bool flag) {
  // Brightness comes through the virtual getter, so a derived engine can substitute its own.
  // Brightness 1.2 with accommodation 0.5 and white modulation gives 0.6 in each channel; alpha
  // stays 1.
  const float k = GetSceneBrightness() * accommodation_;
  sceneOutputColor_ = Color(k * modulateColor_.r, k * modulateColor_.g, k * modulateColor_.b, 1.0f);
}

void Engine::SetAccommodation(bool flag, float accommodation, bool second) {
  // The first pass may also be forced by the caller's flag; the base
  // computes the same colour either way.
  for (const bool pass : {flag, second}) {
    // The state is stored before each pass because ComputeClearColor is virtual and reads it from
    // the members.
    modulateColor_ = kWhite;
    accommodation_ = accommodation;
    accommodationFlag_ = second;
    ComputeClearColor(pass);
  }
}

void Engine::SetLightColors(const Color& color, const Color& second, float nightValue) {
  float f = 1.0f;
  if (nightValue > 0.26f) {
    f = 0.25f;
  } else if (nightValue >= 0.1f) {
    // Falls linearly from 1 at 0.1 to 0.25 at 0.26, 6.25 being 1 / 0.16, so it meets both
    // neighbouring cases without a jump. A night value of 0.18 gives 1 - 0.5 * 0.75 = 0.625.
    f = 1.0f - (nightValue - 0.1f) * 6.25f * 0.75f;
  }
  // The dimming leaves alpha alone, and the second light is passed on undimmed.
  mainLightColor_ = Color(f * color.r, f * color.g, f * color.b, color.a);
  secondLightColor_ = second;
  ApplyLightColors(mainLightColor_, secondLightColor_);
}

namespace {

// The value within [lowest, highest]; a value that is no number the lowest.
float Bounded(float value, float lowest, float highest) {
  // The negated comparison is deliberate: any comparison with NaN is false, so NaN lands here,
  // whereas value <= lowest would let it through.
  if (!(value > lowest)) return lowest;
  return value >= highest ? highest : value;
}

}  // namespace

void Engine::SetBrightness(float brightness) {
  brightness_ = Bounded(brightness, 0.5f, 1.5f);
}

void Engine::SetAdaptationFloor(float floor) {
  adaptationFloor_ = Bounded(floor, 0.1f, 1.0f);
}

float Engine::GetGammaRange(float& lowest, float& highest) const {
  lowest = 1.0f;
  highest = 1.0f;
  return 1.0f;
}

bool Engine::AcceptsTextureFormat(int32_t format) const {
  return std::find(std::begin(kRefusedTextureFormats), std::end(kRefusedTextureFormats), format) ==
         std::end(kRefusedTextureFormats);
}

void Engine::ResetTextureBias() {
  AbstractTextBank& bank = TextBank();
  const float bias = 1.3f * bank.BaseBias();
  // 1.3862944 is ln 4, so the factor is 4 to the power of -bias: a base bias of 1 gives bias 1.3
  // and a factor of about 0.165.
  bank.SetBias(bias, std::exp(-1.3862944f * bias));
}

// --- flat drawing ---

void Engine::Draw2DColorScaled(const Draw2DColorParams& params, const Rect2D& rect,
                               const Rect2D& clip) {
  // Both rectangles are moved by the UI area's origin; their width and height are not scaled.
  Draw2DColor(params, UIRectOffset(rect), UIRectOffset(clip));
}

void Engine::Draw2DTextureScaled(const Draw2DFullParams& params, const Rect2D& rect,
                                 const Rect2D& clip) {
  Draw2DFull(params, UIRectOffset(rect), UIRectOffset(clip));
}

void Engine::Draw2DScaled(const Draw2DParams& params, const Rect2D& rect, const Rect2D& clip) {
  Draw2D(params, UIRectOffset(rect), UIRectOffset(clip));
}

// The texture stays null, and the caller's flags replace the full record's default.
void Engine::Draw2DColor(const Draw2DColorParams& params, const Rect2D& rect, const Rect2D& clip) {
  Draw2DFullParams full;
  std::copy(std::begin(params.colors), std::end(params.colors), std::begin(full.colors));
  full.flags = params.flags;
  Draw2DFull(full, rect, clip);
}

void Engine::Draw2D(const Draw2DParams& params, const Rect2D& rect, const Rect2D& clip) {
  Draw2DFullParams full;
  std::copy(std::begin(params.colors), std::end(params.colors), std::begin(full.colors));
  full.flags = params.flags;
  full.texture = params.texture;
  full.mipLevel = params.mipLevel;
  // Expands the two ranges into the corner order top-left, top-right, bottom-left, bottom-right: u
  // alternates along a row, v changes between rows.
  const float u[4] = {params.uMin, params.uMax, params.uMin, params.uMax};
  const float v[4] = {params.vMin, params.vMin, params.vMax, params.vMax};
  std::copy(std::begin(u), std::end(u), std::begin(full.u));
  std::copy(std::begin(v), std::end(v), std::begin(full.v));
  Draw2DFull(full, rect, clip);
}

uint32_t Engine::DrawFadeColor(uint32_t color, float alpha, int32_t argument) {
  // Rounds to the nearest byte, so 0.5 becomes 128 and 0.001 becomes 0, which draws nothing.
  const long a = std::lround(alpha * 255.0f);
  if (a < 1) return color;
  const uint32_t alphaByte = static_cast<uint32_t>(std::min(a, 255L));
  // The colour's own alpha byte is replaced: 0xFF102030 at alpha 0.5 is drawn as 0x80102030, while
  // the caller gets the original back.
  DrawFullscreen((alphaByte << 24) | (color & 0xFFFFFFu), 255, argument);
  return color;
}

void Engine::DrawFullscreen(uint32_t color, int32_t value, int32_t argument) {
  // Kept in a local reference until the draw returns, since the parameters carry a bare pointer.
  const Ref<Texture> white = TextBank().DefaultWhiteTexture();
  Draw2DParams params;
  std::fill(std::begin(params.colors), std::end(params.colors), color);
  params.flags = 0x82108u;
  params.texture = white.Get();
  Draw2D(params, {0.0f, 0.0f, static_cast<float>(WidthBB()), static_cast<float>(HeightBB())},
         kUnclippedRect);
}

void Engine::DrawPolyEdgesT(const Texture* texture, uint32_t flags, const EngineVertex2D* vertices,
                            int32_t count) {
  // The draw call takes neither texture nor flags, so they must be set up here first.
  PreparePoly(texture, flags, count);
  DrawPolyEdges(vertices, count);
}

void Engine::DrawPolyFilledT(const Texture* texture, uint32_t flags, const EngineVertex2D* vertices,
                             int32_t count) {
  PreparePoly(texture, flags, count);
  DrawPolyFilled(vertices, count);
}

namespace {

Line2D MovedLine(Line2D line, float dx, float dy) {
  line.x1 += dx;
  line.x2 += dx;
  line.y1 += dy;
  line.y2 += dy;
  return line;
}

}  // namespace

void Engine::DrawLineScaled(const Line2D& line, const Rect2D& clip) {
  const float w = static_cast<float>(UIWidth());
  const float h = static_cast<float>(UIHeight());
  const float left = static_cast<float>(UILeft());
  const float top = static_cast<float>(UITop());
  Line2D scaled = line;
  scaled.x1 = w * line.x1 + left;
  scaled.x2 = w * line.x2 + left;
  scaled.y1 = h * line.y1 + top;
  scaled.y2 = h * line.y2 + top;
  DrawLineRaw(scaled, UIRectScaled(clip));
}

void Engine::DrawLineOffset(const Line2D& line, const Rect2D& clip) {
  DrawLineRaw(MovedLine(line, static_cast<float>(UILeft()), static_cast<float>(UITop())),
              UIRectOffset(clip));
}

void Engine::DrawLinesOffset(const Line2D* lines, int32_t count, const Rect2D& clip) {
  if (count <= 0) return;
  // One preparation serves the whole batch; an empty batch returns before touching the device
  // state.
  PrepareLine();
  const Rect2D moved = UIRectOffset(clip);
  const float left = static_cast<float>(UILeft());
  const float top = static_cast<float>(UITop());
  for (int32_t i = 0; i < count; ++i) DrawLineRaw(MovedLine(lines[i], left, top), moved);
}

void Engine::DrawLines(const Line2D* lines, int32_t count, const Rect2D& clip) {
  if (count <= 0) return;
  PrepareLine();
  for (int32_t i = 0; i < count; ++i) DrawLineRaw(lines[i], clip);
}

void Engine::DrawLineScaledPrepared(const Line2D& line, const Rect2D& clip) {
  PrepareLine();
  DrawLineScaled(line, clip);
}

void Engine::DrawLineOffsetPrepared(const Line2D& line, const Rect2D& clip) {
  PrepareLine();
  DrawLineOffset(line, clip);
}

void Engine::DrawLine(const Line2D& line, const Rect2D& clip) {
  PrepareLine();
  DrawLineRaw(line, clip);
}
