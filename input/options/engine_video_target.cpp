/*
 * Forwards the options' video requests to the engine that GetDrawingEngine returns at the moment
 * of the call. Setters do nothing while there is no engine, and getters then answer with a fixed
 * neutral value, so the options can be built and shown without one. Names differ between the two
 * sides in places: anisotropy is the engine's AF quality, HDR precision its HDR quality and the
 * quality preference its preset. Lists are emptied before the engine fills them, so a caller's old
 * entries do not survive.
 */
#include "input/options/engine_video_target.h"

#include "config/param_class.h"
#include "engine/engine.h"

namespace {

// Looked up on each use; no engine pointer is kept between calls, so there is none to renew when
// the drawing engine changes.
Engine* Drawing() {
  return GetDrawingEngine();
}

}  // namespace

bool DrawingEngineVideoTarget::Present() const {
  return Drawing() != nullptr;
}
bool DrawingEngineVideoTarget::IsWindowed() const {
  // No engine counts as windowed, which makes Resolution::Initial report the empty mode instead of
  // reading a size of 0 by 0.
  return Drawing() == nullptr || Drawing()->IsWindowed();
}
int32_t DrawingEngineVideoTarget::Width() const {
  return Drawing() != nullptr ? Drawing()->Width() : 0;
}
int32_t DrawingEngineVideoTarget::Height() const {
  return Drawing() != nullptr ? Drawing()->Height() : 0;
}
int32_t DrawingEngineVideoTarget::BitsPerPixel() const {
  return Drawing() != nullptr ? Drawing()->PixelSize() : 32;
}
void DrawingEngineVideoTarget::SetDisplayMode(bool windowed, int32_t width, int32_t height,
                                              int32_t bits) {
  // Only a full-screen mode reaches the engine. A request for a window, which Resolution::Push
  // sends with zero sizes, changes nothing here.
  if (Engine* const engine = Drawing(); engine != nullptr && !windowed)
    engine->SetResolution(width, height, bits);
}
void DrawingEngineVideoTarget::ListDisplayModes(std::vector<DisplayMode>& modes) {
  modes.clear();
  Engine* const engine = Drawing();
  if (engine == nullptr) return;
  // The engine fills its own record type, so the entries are copied over field by field in the
  // engine's order.
  std::vector<EngineResolution> resolutions;
  engine->ListResolutions(resolutions);
  for (const EngineResolution& r : resolutions) modes.push_back({r.width, r.height, r.pixelSize});
}
void DrawingEngineVideoTarget::SetRefreshRate(int32_t rate) {
  if (Engine* const engine = Drawing()) engine->SetRefreshRate(rate);
}
int32_t DrawingEngineVideoTarget::GetRefreshRate() const {
  return Drawing() != nullptr ? Drawing()->RefreshRate() : 0;
}
void DrawingEngineVideoTarget::ListRefreshRates(std::vector<int32_t>& rates) {
  rates.clear();
  if (Engine* const engine = Drawing()) engine->ListRefreshRates(rates);
}
void DrawingEngineVideoTarget::SetGamma(float gamma) {
  if (Engine* const engine = Drawing()) engine->SetGamma(gamma);
}
float DrawingEngineVideoTarget::GetGamma() const {
  return Drawing() != nullptr ? Drawing()->GetGamma() : 1.0f;
}
float DrawingEngineVideoTarget::GetDefaultGamma() const {
  return Drawing() != nullptr ? Drawing()->GetDefaultGamma() : 1.0f;
}
void DrawingEngineVideoTarget::GetGammaRange(float& lowest, float& highest) const {
  // Without an engine both references stay as the caller set them, so they need values beforehand:
  // Gamma::Write passes in 0.5 and 2.3.
  if (const Engine* const engine = Drawing()) engine->GetGammaRange(lowest, highest);
}
void DrawingEngineVideoTarget::SetBrightness(float brightness) {
  if (Engine* const engine = Drawing()) engine->SetBrightness(brightness);
}
float DrawingEngineVideoTarget::GetBrightness() const {
  return Drawing() != nullptr ? Drawing()->GetBrightness() : 1.0f;
}
float DrawingEngineVideoTarget::GetDefaultBrightness() const {
  return Drawing() != nullptr ? Drawing()->GetDefaultBrightness() : 1.0f;
}
void DrawingEngineVideoTarget::SetTextureQuality(int32_t quality) {
  if (Engine* const engine = Drawing()) engine->SetTextureQuality(quality);
}
int32_t DrawingEngineVideoTarget::GetTextureQuality() const {
  return Drawing() != nullptr ? Drawing()->GetTextureQuality() : 0;
}
int32_t DrawingEngineVideoTarget::SelectTextureQuality(int32_t quality) {
  // Uses the engine's Change call, unlike SetTextureQuality above, and hands back its result; 2 is
  // the answer when there is no engine.
  return Drawing() != nullptr ? Drawing()->ChangeTextureQuality(quality) : 2;
}
void DrawingEngineVideoTarget::SetTextureMemory(int32_t memory) {
  if (Engine* const engine = Drawing()) engine->SetTextureMemory(memory);
}
int32_t DrawingEngineVideoTarget::GetTextureMemory() const {
  return Drawing() != nullptr ? Drawing()->GetTextureMemory() : 0;
}
int32_t DrawingEngineVideoTarget::SelectTextureMemory(int32_t memory) {
  return Drawing() != nullptr ? Drawing()->ChangeTextureMemory(memory) : 2;
}
int32_t DrawingEngineVideoTarget::GetDefaultTextureMemory() const {
  return Drawing() != nullptr ? Drawing()->GetDefaultTextureMemory() : 1;
}
void DrawingEngineVideoTarget::SetQualityPreference(int32_t preference) {
  if (Engine* const engine = Drawing()) engine->SetPreset(preference);
}
int32_t DrawingEngineVideoTarget::GetDefaultQualityPreference() const {
  // On the scale Preset::Push uses, index times 256, the fallback 512 is the preset at index 2.
  return Drawing() != nullptr ? Drawing()->GetDefaultDetailLevel() : 512;
}
void DrawingEngineVideoTarget::SetHDRPrecision(int32_t precision) {
  if (Engine* const engine = Drawing()) engine->SetHDRQuality(precision);
}
void DrawingEngineVideoTarget::SetVSync(bool on) {
  if (Engine* const engine = Drawing()) engine->SetVSync(on);
}
bool DrawingEngineVideoTarget::GetVSync() const {
  // Reads as on without an engine, the same answer VSync::Initial gives when there is no video
  // target.
  return Drawing() == nullptr || Drawing()->GetVSync();
}
void DrawingEngineVideoTarget::SetFSAA(int32_t level) {
  if (Engine* const engine = Drawing()) engine->SetFSAAQuality(level);
}
int32_t DrawingEngineVideoTarget::GetFSAA() const {
  return Drawing() != nullptr ? Drawing()->GetFSAAQuality() : 0;
}
int32_t DrawingEngineVideoTarget::GetMaxFSAA() const {
  // A maximum of 0 leaves FSAAQuality::Count at most one entry, level 0.
  return Drawing() != nullptr ? Drawing()->GetMaxFSAAQuality() : 0;
}
void DrawingEngineVideoTarget::SetATOC(int32_t mask) {
  if (Engine* const engine = Drawing()) engine->SetAlphaToCoverage(mask);
}
int32_t DrawingEngineVideoTarget::GetATOC() const {
  return Drawing() != nullptr ? Drawing()->GetAlphaToCoverage() : 0;
}
void DrawingEngineVideoTarget::SetPPAA(int32_t quality) {
  if (Engine* const engine = Drawing()) engine->SetPPAAQuality(quality);
}
int32_t DrawingEngineVideoTarget::GetPPAA() const {
  return Drawing() != nullptr ? Drawing()->GetPPAAQuality() : 0;
}
void DrawingEngineVideoTarget::SetAnisotropy(int32_t level) {
  if (Engine* const engine = Drawing()) engine->SetAFQuality(level);
}
int32_t DrawingEngineVideoTarget::GetAnisotropy() const {
  return Drawing() != nullptr ? Drawing()->GetAFQuality() : 0;
}
void DrawingEngineVideoTarget::SetPostprocessQuality(int32_t quality) {
  if (Engine* const engine = Drawing()) engine->SetPostprocessEffects(quality);
}
int32_t DrawingEngineVideoTarget::GetPostprocessQuality() const {
  return Drawing() != nullptr ? Drawing()->GetPostprocessEffects() : 0;
}
void DrawingEngineVideoTarget::SetBloom(float bloom) {
  if (Engine* const engine = Drawing()) engine->SetBloom(bloom);
}
float DrawingEngineVideoTarget::GetBloom() const {
  return Drawing() != nullptr ? Drawing()->GetBloom() : 0.0f;
}
void DrawingEngineVideoTarget::SetRotationBlur(float blur) {
  if (Engine* const engine = Drawing()) engine->SetRotationBlur(blur);
}
float DrawingEngineVideoTarget::GetRotationBlur() const {
  return Drawing() != nullptr ? Drawing()->GetRotationBlur() : 0.0f;
}
DisplayMode DrawingEngineVideoTarget::GetFillrate() const {
  const Engine* const engine = Drawing();
  if (engine == nullptr) return {};
  // The screen's own resolution stands in for the fill rate, so a fill-rate list is matched
  // against the full screen size.
  const EngineResolution screen = engine->GetResolution();
  return {screen.width, screen.height, screen.pixelSize};
}
void DrawingEngineVideoTarget::ApplyDefaultUIArea(float aspect) {
  Engine* const engine = Drawing();
  if (engine == nullptr) return;
  // Starts from a copy of the present area, so the triple-head choice is carried into the new
  // preset. The area takes effect only with ApplyUIAreaPreset, after the computation.
  UIAreaPreset preset = engine->UIArea();
  engine->ComputeUIAreaPreset(preset, aspect, preset.tripleHead);
  engine->ApplyUIAreaPreset(preset);
}
void DrawingEngineVideoTarget::SaveUISettings(ParamClass& profile) const {
  if (const Engine* const engine = Drawing()) engine->SaveUISettings(profile);
}
