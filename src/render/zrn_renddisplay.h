#pragma once
// The display facts the engine's mode selection reads: adapters, their
// outputs and the outputs' modes, the selection, and the quality pairs.
// The tables are filled when a device is made; the server makes none, so
// they stay empty and every lookup fails.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zrn {

struct OutputMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshNumerator = 0;
  uint32_t refreshDenominator = 0;
  uint32_t format = 0;
  uint32_t scanlineOrdering = 0;
  uint32_t scaling = 0;
};

class GpuOutput;

struct DisplayOutput {
  std::string name;
  std::string deviceName;
  std::vector<OutputMode> modes;
  // The device's output, set by device creation; null on the server.
  std::shared_ptr<GpuOutput> device;
};

struct DisplayAdapter {
  std::string name;
  uint32_t currentOutput = 0;
  std::vector<DisplayOutput> outputs;
};

class DisplayModes {
 public:
  static constexpr uint32_t kMaxAdapters = 4;
  static constexpr uint32_t kMaxOutputs = 4;
  static constexpr uint32_t kMaxQualityPairs = 8;
  // -1 as an adapter or output: the selected one.
  static constexpr uint32_t kSelected = 0xFFFFFFFF;

  // What device creation fills in; -1 when the table is full.
  int32_t AddAdapter(std::string name);
  int32_t AddOutput(uint32_t adapter, std::string name);

  // False for an adapter or output out of range.
  bool SetOutputDevice(uint32_t adapter, uint32_t output, std::shared_ptr<GpuOutput> device);
  const DisplayAdapter* Adapter(uint32_t index) const;
  const DisplayOutput* Output(uint32_t adapter, uint32_t output) const;
  // False for an index out of range; the indices before it are stored.
  bool Select(uint32_t adapter, uint32_t output, uint32_t mode);
  // The first mode of that size, or one appended taking the rest of the
  // output's first mode; -1 for an adapter or output out of range.
  int32_t AddMode(uint32_t adapter, uint32_t output, uint32_t width, uint32_t height,
                  uint32_t format);
  // Output kSelected: the adapter's current output.
  bool GetMode(uint32_t adapter, uint32_t output, uint32_t index, OutputMode* out) const;
  int32_t Find(uint32_t width, uint32_t height, uint32_t adapter, uint32_t output) const;

  // Modes over every adapter and output.
  uint32_t ModeCount() const;
  uint32_t SelectedAdapter() const { return adapter_; }
  uint32_t SelectedOutput() const { return output_; }
  uint32_t SelectedMode() const { return mode_; }

  bool AddQualityPair(uint32_t first, uint32_t second);
  uint32_t QualityPairCount() const { return static_cast<uint32_t>(qualityPairs_.size()); }
  const std::pair<uint32_t, uint32_t>* QualityPair(uint32_t index) const;
  void SelectQualityPair(uint32_t first, uint32_t second) { selectedPair_ = {first, second}; }
  std::pair<uint32_t, uint32_t> SelectedQualityPair() const { return selectedPair_; }

  void Clear();

 private:
  std::vector<DisplayAdapter> adapters_;
  uint32_t adapter_ = 0;
  uint32_t output_ = 0;
  uint32_t mode_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> qualityPairs_;
  std::pair<uint32_t, uint32_t> selectedPair_{};
};

// The hardware gamma ramp of the engine's gamma, contrast and brightness
// (each -100 to 100; 0, 0, 0 is the identity) over points control points
// with converted values from lo to hi.
std::vector<float> BuildGammaRamp(int32_t gamma, int32_t contrast, int32_t brightness,
                                  uint32_t points, float lo, float hi);

}  // namespace zrn
