#include "landscape/terrain_synthesizer.h"

namespace {
TerrainSynthesizer* installedSynthesizer = nullptr;
}  // namespace

TerrainSynthesizer& TheTerrainSynthesizer() {
  static TerrainSynthesizer none;
  return installedSynthesizer != nullptr ? *installedSynthesizer : none;
}

// Takes no ownership: the caller keeps the object alive while it is installed, and can put the
// returned one back later.
TerrainSynthesizer* InstallTerrainSynthesizer(TerrainSynthesizer* synthesizer) {
  TerrainSynthesizer* const previous = installedSynthesizer;
  installedSynthesizer = synthesizer;
  return previous;
}
