// Texture-use requests: needs raised by compare-and-swap and one entry in
// the bank's request queue however many requests arrive.

#include "textures/texture.h"

// The need holds area / scale and only rises here, so the bank is told only when a request asks
// for more than the earlier ones. With a need of 4, area 10 at scale 2 passes (10 > 8) and stores
// 5; area 9 at scale 2 then fails (9 > 10) and queues nothing.
void Texture::RaiseNeed(std::atomic<float>& need, float scale, float area, uint8_t flags) {
  requestFlags_.fetch_or(flags, std::memory_order_relaxed);
  // Written negated so that a NaN scale lands here with the zero and negative ones and never
  // reaches the division.
  if (!(scale > 0.0f)) {
    // No distance to scale by: the whole texture is asked.
    RequestTopLevel(true);
    return;
  }
  float old = need.load(std::memory_order_relaxed);
  do {
    if (!(area > old * scale)) return;
  } while (!need.compare_exchange_weak(old, area / scale, std::memory_order_relaxed));
  GetTextBank().QueueRequest(*this);
}

void Texture::RequestForDraw(float scale, float area, uint8_t flags) { RaiseNeed(drawNeed_, scale, area, flags); }

void Texture::RequestForPreload(float scale, float area, uint8_t flags) {
  RaiseNeed(preloadNeed_, scale, area, flags);
}

bool Texture::RequestTopLevel(bool force) {
  if (force) topLevelWanted_.store(true, std::memory_order_relaxed);
  float distance = requestedDistance_.load(std::memory_order_relaxed);
  // A failed exchange reloads the distance, so the loop ends once it is zero or below, whichever
  // thread lowered it.
  while (distance > 0.0f && !requestedDistance_.compare_exchange_weak(distance, 0.0f, std::memory_order_relaxed)) {
  }
  GetTextBank().QueueRequest(*this);
  return topDetail_ <= loadedDetail_;
}

bool Texture::PreloadForArea(float scale, float area, uint8_t flags, float pixelAreaFactor,
                             float* out) {
  const float asked = area * pixelAreaFactor;
  RequestForPreload(scale, asked, flags);
  const float factor = GetTextBank().DetailFactor();
  const float loaded = scale * loadedDetail_;
  // Lowers the caller's value to the part already loaded: asked 64, factor 1 and loaded 16 turn
  // 1.0 into 0.25.
  if (out != nullptr && asked * *out * factor > loaded) *out = loaded / (factor * asked);
  return loadedDetail_ >= topDetail_ || loaded >= factor * asked;
}

bool Texture::Preload(float scale, float area, uint8_t flags, float pixelAreaFactor, float* out) {
  if (!IsReady()) {
    if (out != nullptr) *out = 0.0f;
    return false;
  }
  if (scale > 0.0f) return PreloadForArea(scale, area, flags, pixelAreaFactor, out);
  const bool loaded = RequestTopLevel(false);
  if (!loaded && out != nullptr) *out = 0.0f;
  return loaded;
}
