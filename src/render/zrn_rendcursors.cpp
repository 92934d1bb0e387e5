// The renderer's display-mode lookups, gamma settings and cursors. There
// is no window on this platform: a cursor is its record (texture, clamped
// hotspot) and showing or choosing one changes only the renderer's state.

#include <algorithm>
#include <memory>
#include <vector>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendswapchain.h"
#include "src/system/engine_log.h"

namespace zrn {

// The caller passes the address of a const DisplayAdapter pointer, or null just to ask whether the
// index exists.
bool IRenderer::GetAdapter(uint32_t index, void* out) {
  const DisplayAdapter* const adapter = display_.Adapter(index);
  if (adapter == nullptr) return false;
  if (out != nullptr) *static_cast<const DisplayAdapter**>(out) = adapter;
  return true;
}

bool IRenderer::GetOutput(uint32_t adapter, uint32_t output, void* out) {
  const DisplayOutput* const record = display_.Output(adapter, output);
  if (record == nullptr) return false;
  if (out != nullptr) *static_cast<const DisplayOutput**>(out) = record;
  return true;
}

// Without apply the choice is only recorded, and ApplyDisplaySettings is left for the caller.
bool IRenderer::SelectDisplayMode(uint32_t adapter, uint32_t output, uint32_t mode, bool apply) {
  if (!display_.Select(adapter, output, mode)) return false;
  return apply ? ApplyDisplaySettings() : true;
}

GpuOutput* IRenderer::SelectedOutputDevice() const {
  const DisplayOutput* const output =
      display_.Output(display_.SelectedAdapter(), display_.SelectedOutput());
  return output != nullptr ? output->device.get() : nullptr;
}

// Being windowed without force, or having no main swap chain, counts as success. False means that
// no output is selected or that the swap chain refused.
bool IRenderer::EnterFullscreen(bool force) {
  if (presentation_.windowed && !force) return true;
  if (mainSwapChain_ == nullptr) return true;
  GpuOutput* const output = SelectedOutputDevice();
  if (output == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  return !GpuFailed(mainSwapChain_->SetFullscreenState(true, output));
}

// Leaving needs no output, so it goes ahead even when none is selected.
bool IRenderer::LeaveFullscreen(bool force) {
  if (presentation_.windowed && !force) return true;
  if (mainSwapChain_ == nullptr) return true;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  return !GpuFailed(mainSwapChain_->SetFullscreenState(false, nullptr));
}

// A successful read is kept, and later calls return it even when windowed. A failure leaves done
// unset, so the next call tries again.
bool IRenderer::ReadGammaCapabilities() {
  if (gammaCaps_.done) return true;
  GpuOutput* const output = presentation_.windowed ? nullptr : SelectedOutputDevice();
  GpuGammaCapabilities read;
  if (output == nullptr || GpuFailed(output->GetGammaControlCapabilities(read))) return false;
  gammaCaps_.read = read;
  gammaCaps_.valid = true;
  gammaCaps_.done = true;
  EngineLog(kLogInformation, kRenderLogChannel,
            "HWGamma allowed: <%2.2f, %2.2f>, controll points %d, hw scale/bias %s", read.minimum,
            read.maximum, read.points, read.scaleAndOffset ? "supported" : "unsupported");
  return true;
}

void IRenderer::SetGammaRamp(int32_t gamma, int32_t contrast, int32_t brightness) {
  // Stored before any test, so the settings are kept even when no ramp can be set now.
  gamma_ = {gamma, contrast, brightness};
  if (presentation_.windowed || device_ == nullptr || context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  if (!ReadGammaCapabilities()) return;
  if (SelectedOutputDevice() == nullptr || mainSwapChain_ == nullptr || !gammaCaps_.valid) return;
  std::shared_ptr<GpuOutput> output;
  // The ramp goes to the output the swap chain reports, not to one looked up by the selection.
  if (GpuFailed(mainSwapChain_->ContainingOutput(output)) || output == nullptr) return;
  const GpuGammaCapabilities& caps = gammaCaps_.read;
  const std::vector<float> ramp =
      BuildGammaRamp(gamma, contrast, brightness, caps.points, caps.minimum, caps.maximum);
  // Red, green and blue take the same values.
  std::vector<float> ramps;
  // The channels follow one another whole, not interleaved: 256 points give 768 values, with the
  // second channel starting at 256.
  ramps.reserve(ramp.size() * 3);
  for (int channel = 0; channel < 3; ++channel) ramps.insert(ramps.end(), ramp.begin(), ramp.end());
  output->SetGammaControl(ramps);
}

// Returns the cursor's number counted from 1, or -1 on failure. Numbers stay valid as cursors are
// added, because records go at the end.
int32_t IRenderer::CreateCursor(Texture* texture, const GpuRect& rect, int32_t hotspotX,
                                int32_t hotspotY) {
  if (texture == nullptr || texture->Format() != 87) return -1;
  // A rect of four zeros stands for the whole texture. Any other rect with no width or height is
  // refused below.
  const bool whole = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
  const int32_t width = whole ? static_cast<int32_t>(texture->Width()) : rect.right - rect.left;
  const int32_t height = whole ? static_cast<int32_t>(texture->Height()) : rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return -1;
  TextureLock lock;
  // The lock is a trial: no pixels are read, but a texture that cannot be locked does not become a
  // cursor.
  if (!texture->Lock(0, nullptr, lock, nullptr, true)) return -1;
  texture->Unlock(0);
  CursorRecord record;
  record.texture = TextureRef::Share(texture);
  // With a width of 32, a hotspot of 40 becomes 31 and -5 becomes 0. std::clamp needs its low
  // bound not above its high one, which the size test above ensures.
  record.hotspotX = std::clamp(hotspotX, 0, width - 1);
  record.hotspotY = std::clamp(hotspotY, 0, height - 1);
  cursors_.push_back(std::move(record));
  return static_cast<int32_t>(cursors_.size());
}

IRenderer::CursorHotspot IRenderer::CursorHotspotOf(int32_t index) const {
  // Cursor 1 is the first record; 0, negative numbers and numbers past the end answer {-1, -1}.
  if (index < 1 || static_cast<size_t>(index) > cursors_.size()) return {-1, -1};
  const CursorRecord& record = cursors_[index - 1];
  return {record.hotspotX, record.hotspotY};
}

// Returns the cursor that was set before the call, so a caller can put it back. Index 0 asks for
// it without changing anything.
int32_t IRenderer::SetCursor(int32_t index, bool force) {
  const int32_t previous = cursorIndex_;
  if (index == 0) return previous;
  if (index != cursorIndex_ || force) cursorIndex_ = index;
  return previous;
}

void IRenderer::RefreshCursor() {
  const int32_t previous = cursorIndex_;
  // Makes the number differ from the current one, so that SetCursor takes it again without force.
  cursorIndex_ = -1;
  SetCursor(previous, false);
}

// Returns the state asked for, not the one before.
bool IRenderer::ShowCursor(bool show, bool force) {
  if (force || show != cursorShown_) cursorShown_ = show;
  return show;
}

}  // namespace zrn
