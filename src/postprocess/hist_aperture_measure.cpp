/*
 * Estimates the frame's brightness from a histogram of cumulative pixel shares and moves the
 * camera's aperture towards the target brightness. For each draw the caller stores a query's count
 * with StoreQueryResult and then takes a threshold from NextDrawThreshold; both work from the same
 * bin cursor. Update rebuilds the bins if the scale changed, reads the percentile and lets Adapt
 * change the aperture when the error is large enough or a jump is under way.
 */
#include "src/postprocess/hist_aperture_measure.h"

#include <algorithm>
#include <cmath>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendquery.h"

namespace zrn {

namespace {

constexpr uint32_t kOcclusionQueryType = 1;
// Beyond this ratio of measured to target brightness the aperture moves.
constexpr float kAdaptationBand = 1.05f;
// The ratio taken for a black frame.
constexpr float kBlackFrameRatio = 2.1f;
constexpr float kNoDataFraction = 0.000001f;
constexpr float kNoDataLuminance = 0.2f;
constexpr float kJumpRate = 0.25f;

}  // namespace

HistApertureMeasure::HistApertureMeasure() {
  if (IRenderer* const renderer = CurrentRenderer())
    for (RenderQuery*& query : queries_) query = renderer->CreateQuery(kOcclusionQueryType);
  BuildBins(scale);
}

HistApertureMeasure::~HistApertureMeasure() {
  for (RenderQuery* query : queries_)
    if (query != nullptr) query->Release();
}

void HistApertureMeasure::BuildBins(float binScale) {
  for (uint32_t i = 0; i < kBinCount; ++i) {
    // Cubing the bounds makes dark bins far narrower than bright ones. At scale 1, bin 0 ends near
    // 0.0000085 while bin 48 runs from about 0.94 to 1. Rebuilding also zeroes the fractions, so
    // Percentile reports no data until the top bin is filled again.
    const float low = static_cast<float>(i) / kBinCount;
    const float high = static_cast<float>(i + 1) / kBinCount;
    bins_[i] = {low * low * low * binScale, high * high * high * binScale, 0.0f};
  }
  binScale_ = binScale;
}

float HistApertureMeasure::Percentile(float fraction, int32_t& bin) const {
  if (bins_[kBinCount - 1].fraction < kNoDataFraction) {
    bin = -1;
    return kNoDataLuminance;
  }
  float above = 1.0f;
  for (int32_t i = static_cast<int32_t>(kBinCount) - 1; i >= 0; --i) {
    const Bin& b = bins_[static_cast<size_t>(i)];
    if (b.fraction < fraction) {
      // Example: for 0.9, with bin 30 at 0.8 and bin 31 at 0.95, u is 0.1 / 0.15, two thirds of
      // the way through bin 30. The divisor is positive because the bins already passed hold at
      // least the wanted fraction.
      const float u = std::clamp((fraction - b.fraction) / (above - b.fraction), 0.0f, 1.0f);
      bin = i;
      return b.lower + (b.upper - b.lower) * u;
    }
    above = b.fraction;
  }
  bin = -1;
  return 0.0f;
}

void HistApertureMeasure::Update(uint32_t frameNumber, float dt) {
  if (frameNumber == frameNumber_) return;
  if (scale != binScale_) BuildBins(scale);
  queryRing_ = (queryRing_ + 1) % kQueryRings;
  measuredLuminance_ = Percentile(visibleFraction_, measuredBin_);
  const float target = targetBrightness_;
  // The ratio is the same for too dark and too bright: against a target of 0.3, 0.33 gives 1.1 and
  // adapts, 0.31 gives 1.03 and does not. Zero is handled apart to avoid dividing by it.
  const float ratio = measuredLuminance_ == 0
                          ? kBlackFrameRatio
                          : std::max(measuredLuminance_ / target, target / measuredLuminance_);
  if (ratio > kAdaptationBand || jump_) {
    Adapt(target, speedDarkToBright_, speedBrightToDark_, dt);
    appliedLuminance_ = measuredLuminance_;
  }
}

float HistApertureMeasure::LowerLimit() const {
  return std::exp2(minEV_) * baseAperture_;
}

float HistApertureMeasure::UpperLimit() const {
  return std::exp2(maxEV_) * baseAperture_;
}

void HistApertureMeasure::Adapt(float target, float upSpeed, float downSpeed, float dt) {
  const float measured = measuredLuminance_;
  const float low = LowerLimit();
  const float high = UpperLimit();
  float factor = 1.0f;
  // During a jump the brightness is ignored: the aperture only drifts back towards the limits,
  // unclamped, and the flag clears once it lies between them.
  if (jump_) {
    if (aperture_ > high)
      factor = std::exp(-kJumpRate * dt * downSpeed);
    else if (aperture_ < low)
      factor = 2.0f - std::exp(-kJumpRate * dt * upSpeed);
  } else if (target > measured) {
    // Too dark: open.
    factor = 1.0f + (1.0f - std::exp(-downSpeed * dt)) * (target - measured);
  } else {
    const float q = measured > 0 ? target / measured : 1.0f;
    factor = 1.0f - (1.0f - std::exp(-upSpeed * dt)) * (measured - target) * q;
  }
  aperture_ *= factor;
  if (jump_) {
    if (aperture_ >= low && aperture_ <= high) jump_ = false;
  } else {
    aperture_ = std::clamp(aperture_, low, high);
  }
}

void HistApertureMeasure::StoreQueryResult(uint32_t count, uint32_t pixels) {
  const float share =
      pixels != 0 ? std::min(1.0f, static_cast<float>(count) / static_cast<float>(pixels)) : 1.0f;
  // A lag of 28 in a ring of 49 is 21 bins behind the cursor: cursor 21 writes bin 0. The result
  // must be stored before NextDrawThreshold moves the cursor.
  bins_[(binCursor_ + kResultBinLag) % kBinCount].fraction = share;
}

float HistApertureMeasure::NextDrawThreshold() {
  const float threshold = bins_[binCursor_].upper;
  binCursor_ = (binCursor_ + 1) % kBinCount;
  return threshold;
}

}  // namespace zrn
