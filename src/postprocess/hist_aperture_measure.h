#pragma once
// The eye adaptation of a world camera: a luminance histogram built from
// occlusion-query counts, its percentile, and the aperture moved towards the
// target brightness at the dark-to-bright and bright-to-dark speeds.
//
// The bins' cumulative fractions arrive three frames after their draws (a
// ring of three query sets of seven); a result not ready leaves its bin. The
// aperture stays within 2^MinEV and 2^MaxEV of the base aperture except
// after a jump, which holds until it lies within them again.

#include <array>
#include <cstdint>

#include "src/base_world/camera.h"

namespace zrn {

class RenderQuery;

class HistApertureMeasure final : public ExposureMeasure {
 public:
  static constexpr uint32_t kBinCount = 49;
  static constexpr uint32_t kQueriesPerFrame = 7;
  static constexpr uint32_t kQueryRings = 3;
  // The bin a query of this frame measured: issued three frames and 21 bins
  // before the bin the cursor now points at.
  static constexpr uint32_t kResultBinLag = 28;

  struct Bin {
    float lower = 0;
    float upper = 0;
    float fraction = 0;
  };

  // Makes its queries through the current renderer (none without one).
  HistApertureMeasure();
  ~HistApertureMeasure() override;
  HistApertureMeasure(const HistApertureMeasure&) = delete;
  HistApertureMeasure& operator=(const HistApertureMeasure&) = delete;

  // The camera reads the aperture; a starting value is written directly.
  float Measure() override { return aperture_; }
  void SetValue(float value) override { aperture_ = value; }
  float GetAperture() const { return aperture_; }
  // Jumps to the value and holds it while it lies within the limits.
  void SetAperture(float value) {
    aperture_ = value;
    jump_ = true;
  }

  float ExposureEV() const { return exposureValue; }
  float ExposureScale() const { return scale; }
  void BuildBins(float binScale);
  // The luminance below which the fraction of the pixels lies, and its bin
  // (-1 without data or without such a bin).
  float Percentile(float fraction, int32_t& bin) const;
  // One adaptation step of the frame; nothing twice for one frame number.
  void Update(uint32_t frameNumber, float dt);
  void Adapt(float target, float upSpeed, float downSpeed, float dt);

  // The settings of the current frame.
  void SetFrameSettings(float target, float darkToBright, float brightToDark,
                        float visibleFraction) {
    targetBrightness_ = target;
    speedDarkToBright_ = darkToBright;
    speedBrightToDark_ = brightToDark;
    visibleFraction_ = visibleFraction;
  }
  float TargetBrightness() const { return targetBrightness_; }

  // The count a query of the current ring answered before the next draw:
  // min(1, count / pixels) becomes the lagging bin's fraction.
  void StoreQueryResult(uint32_t count, uint32_t pixels);
  // The threshold of the next draw (the cursor's bin's upper bound), then
  // the cursor moves on.
  float NextDrawThreshold();
  RenderQuery* Query(uint32_t j) const { return queries_[queryRing_ * kQueriesPerFrame + j]; }

  const std::array<Bin, kBinCount>& Bins() const { return bins_; }
  void SetBinFraction(uint32_t bin, float fraction) { bins_[bin % kBinCount].fraction = fraction; }
  uint32_t BinCursor() const { return binCursor_; }
  uint32_t QueryRing() const { return queryRing_; }
  float MeasuredLuminance() const { return measuredLuminance_; }
  int32_t MeasuredBin() const { return measuredBin_; }
  float AppliedLuminance() const { return appliedLuminance_; }
  bool Jumping() const { return jump_; }
  float LowerLimit() const;
  float UpperLimit() const;
  const std::array<float, 2>& OutputRange() const { return outputRange_; }

 private:
  uint32_t frameNumber_ = 0;
  float aperture_ = 1.0f;
  float baseAperture_ = 1.0f;
  float minEV_ = -20;
  float maxEV_ = 20;
  float targetBrightness_ = 0.3f;
  float speedDarkToBright_ = 1.0f;
  float speedBrightToDark_ = 2.0f;
  float visibleFraction_ = 0.9f;
  bool jump_ = false;
  uint32_t queryRing_ = 0;
  uint32_t binCursor_ = 0;
  float binScale_ = 1.0f;
  std::array<Bin, kBinCount> bins_{};
  float measuredLuminance_ = 0;
  int32_t measuredBin_ = -1;
  float appliedLuminance_ = 0;
  std::array<float, 2> outputRange_{0.0f, 1.0f};
  std::array<RenderQuery*, kQueryRings * kQueriesPerFrame> queries_{};
};

}  // namespace zrn
