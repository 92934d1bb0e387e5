/*
 * Holds the one installed debug sink as an atomic pointer and falls back to a sink that ignores
 * every call, so callers always get a reference to draw to and need no null check.
 */
#include "src/physics/debug_shape_sink.h"

#include <atomic>

namespace zrn {
namespace debug_shape_sink {

class AbsentSink final : public DebugShapeSink {
 public:
  bool IsPresent() const override { return false; }
  void Line(const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
  void Box(const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
  void PlacedBox(const Vector3&, const Vector3&, const Matrix4&, uint32_t, uint32_t) override {}
  void Triangle(const Vector3&, const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
  void Text(const Vector3&, std::string_view) override {}
};

std::atomic<DebugShapeSink*> gInstalledSink{nullptr};

}  // namespace debug_shape_sink

DebugShapeSink& NoDebugShapes() {
  static debug_shape_sink::AbsentSink absent;
  return absent;
}

void InstallDebugShapeSink(DebugShapeSink* sink) {
  // Release pairs with the acquire load in InstalledDebugShapeSink: a thread that sees the pointer
  // also sees what was written to the sink before it was installed.
  debug_shape_sink::gInstalledSink.store(sink, std::memory_order_release);
}

DebugShapeSink& InstalledDebugShapeSink() {
  DebugShapeSink* const sink = debug_shape_sink::gInstalledSink.load(std::memory_order_acquire);
  return sink != nullptr ? *sink : NoDebugShapes();
}

}  // namespace zrn
