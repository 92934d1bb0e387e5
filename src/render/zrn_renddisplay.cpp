/*
 * Keeps a table of adapters, their outputs and modes with a current selection, and computes gamma
 * ramps. The table is filled from the top down, since adding an output needs its adapter's index
 * and adding a mode needs both. Lookups answer an index out of range with null, false or -1. The
 * pointers they return lead into vectors, so a later add or Clear can leave them dangling.
 */
#include "src/render/zrn_renddisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zrn {

int32_t DisplayModes::AddAdapter(std::string name) {
  if (adapters_.size() >= kMaxAdapters) return -1;
  adapters_.push_back({std::move(name), 0, {}});
  return static_cast<int32_t>(adapters_.size() - 1);
}

int32_t DisplayModes::AddOutput(uint32_t adapter, std::string name) {
  if (adapter >= adapters_.size() || adapters_[adapter].outputs.size() >= kMaxOutputs) return -1;
  adapters_[adapter].outputs.push_back({std::move(name), {}, {}, nullptr});
  return static_cast<int32_t>(adapters_[adapter].outputs.size() - 1);
}

const DisplayAdapter* DisplayModes::Adapter(uint32_t index) const {
  return index < adapters_.size() ? &adapters_[index] : nullptr;
}

const DisplayOutput* DisplayModes::Output(uint32_t adapter, uint32_t output) const {
  const DisplayAdapter* const record = Adapter(adapter);
  if (record == nullptr || output >= record->outputs.size()) return nullptr;
  return &record->outputs[output];
}

bool DisplayModes::Select(uint32_t adapter, uint32_t output, uint32_t mode) {
  if (adapter >= adapters_.size()) return false;
  adapter_ = adapter;
  if (output >= adapters_[adapter].outputs.size()) return false;
  output_ = output;
  mode_ = mode;
  return true;
}

// A size is listed once per output: asking for a known one returns its index and keeps its old
// format. The call also makes the adapter the selected one, whether or not a mode is added.
int32_t DisplayModes::AddMode(uint32_t adapter, uint32_t output, uint32_t width, uint32_t height,
                              uint32_t format) {
  if (Output(adapter, output) == nullptr) return -1;
  adapter_ = adapter;
  std::vector<OutputMode>& modes = adapters_[adapter].outputs[output].modes;
  for (size_t i = 0; i < modes.size(); ++i)
    if (modes[i].width == width && modes[i].height == height) return static_cast<int32_t>(i);
  // Starting from the first mode carries over its other fields; size and format are then replaced.
  OutputMode mode = modes.empty() ? OutputMode{} : modes.front();
  mode.width = width;
  mode.height = height;
  mode.format = format;
  if (modes.size() == modes.capacity()) modes.reserve(2 * modes.size() + 1);
  modes.push_back(mode);
  return static_cast<int32_t>(modes.size() - 1);
}

bool DisplayModes::GetMode(uint32_t adapter, uint32_t output, uint32_t index,
                           OutputMode* out) const {
  const DisplayAdapter* const record = Adapter(adapter);
  if (record == nullptr) return false;
  // Here kSelected means the adapter's own currentOutput, whereas Find puts output_ in its place
  // before calling.
  const DisplayOutput* const found =
      Output(adapter, output == kSelected ? record->currentOutput : output);
  if (found == nullptr || index >= found->modes.size()) return false;
  if (out != nullptr) *out = found->modes[index];
  return true;
}

int32_t DisplayModes::Find(uint32_t width, uint32_t height, uint32_t adapter,
                           uint32_t output) const {
  if (adapter == kSelected) adapter = adapter_;
  if (output == kSelected) output = output_;
  OutputMode mode;
  // GetMode fails past the last mode and also for a bad adapter or output, so both cases end the
  // loop and give -1.
  for (uint32_t index = 0; GetMode(adapter, output, index, &mode); ++index)
    if (mode.width == width && mode.height == height) return static_cast<int32_t>(index);
  return -1;
}

bool DisplayModes::AddQualityPair(uint32_t first, uint32_t second) {
  if (qualityPairs_.size() >= kMaxQualityPairs) return false;
  qualityPairs_.emplace_back(first, second);
  return true;
}

const std::pair<uint32_t, uint32_t>* DisplayModes::QualityPair(uint32_t index) const {
  return index < qualityPairs_.size() ? &qualityPairs_[index] : nullptr;
}

bool DisplayModes::SetOutputDevice(uint32_t adapter, uint32_t output,
                                   std::shared_ptr<GpuOutput> device) {
  if (adapter >= adapters_.size() || output >= adapters_[adapter].outputs.size()) return false;
  adapters_[adapter].outputs[output].device = std::move(device);
  return true;
}

uint32_t DisplayModes::ModeCount() const {
  size_t count = 0;
  for (const DisplayAdapter& adapter : adapters_)
    for (const DisplayOutput& output : adapter.outputs) count += output.modes.size();
  return static_cast<uint32_t>(count);
}

// Old indices would name records that are gone, so the selection goes back to 0. The quality pairs
// stay.
void DisplayModes::Clear() {
  adapters_.clear();
  adapter_ = output_ = mode_ = 0;
}

// Each point passes through contrast, then gamma, then brightness, and is last scaled to lo..hi.
// With all three settings at 0, 4 points over 0..1 give 0, 0.25, 0.5 and 0.75. Zero points give an
// empty ramp.
std::vector<float> BuildGammaRamp(int32_t gamma, int32_t contrast, int32_t brightness,
                                  uint32_t points, float lo, float hi) {
  const double g = std::clamp(gamma, -100, 100);
  // Gamma 100 gives an exponent of 0.5, which raises the middle tones; -100 gives 2, which lowers
  // them.
  const double exponent = g < 0 ? 1 + std::abs(g) * 0.01 : 1 - g * 0.5 * 0.01;
  // Contrast 100 gives a cut of 0.12475, so that much is taken off both ends and the rest is
  // stretched by 1 / 0.7505. A negative cut squeezes the range instead. The divisor 1 - 2 * cut
  // stays between 0.7505 and 1.2495, so it cannot reach 0.
  const double cut = std::clamp(std::clamp(contrast, -100, 100) * 0.01, -1.0, 1.0) * 0.25 * 0.499;
  const double lift = std::clamp(std::clamp(brightness, -100, 100) * 0.01, -1.0, 1.0) * 0.25;
  // Brightness 100 lifts the floor to 0.25 and keeps the ceiling at 1; -100 keeps the floor at 0
  // and lowers the ceiling to 0.75.
  const double floor = lift >= 0 ? lift : 0;
  const double ceiling = lift >= 0 ? 1 : 1 + lift;
  std::vector<float> ramp(points);
  for (uint32_t i = 0; i < points; ++i) {
    double x = static_cast<double>(i) / points;
    x = std::min(std::max(x - cut, 0.0) / (1 - 2 * cut), 1.0);
    const double y = std::pow(x, exponent);
    const double v = (y * (ceiling - floor) + floor) * (hi - lo) + lo;
    ramp[i] = static_cast<float>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
  }
  return ramp;
}

}  // namespace zrn
