/*
 * Test code swaps the engine's log sink, feeds effect text to the reader and answers material
 * requests from memory, so that a test can check what was logged, rejected or asked for. ReadText
 * returns the container whose children Emitors lists. TiledMaterials hands out one shared
 * TiledMaterial, whose counter shows whether acquires and releases balance.
 */
#pragma once
// Shared pieces of the particle tests: the engine log captured while one
// lives, parse errors collected, effects read from text, and a material
// source of fixed tiling that counts uses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"

namespace zrn::particle_test {

// The lines are static because the sink is a plain function with no object to write to.
// Overlapping instances therefore share one list, and creating or destroying either empties it.
class LogLines {
 public:
  LogLines() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~LogLines() {
    // Overlapping instances must end in reverse order: if the older went first, the younger would
    // put Capture back for good.
    SetEngineLogSink(previous_);
    Lines().clear();
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // How many lines hold the text.
  size_t Count(std::string_view text) const {
    size_t count = 0;
    for (const std::string& line : Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

 private:
  static void Capture(uint32_t, uint32_t, const char* text) { Lines().push_back(text); }
  EngineLogSink previous_;
};

class ParseErrors final : public CParseErrorHandler {
 public:
  void OnError(int, const char* file, int line, const char* message) override {
    messages.push_back(std::string(file != nullptr ? file : "") + "(" + std::to_string(line) +
                       "): " + message);
  }
  std::vector<std::string> messages;
};

inline ContainerPtr ReadText(ParticleSystem& system, std::string_view text,
                             ParseErrors* errors = nullptr, const char* name = "fx.ptc") {
  CBufferInputStream stream(text.data(), text.size());
  return ReadParticleEffectFile(system, stream, name, errors);
}

// The emitters of an effect container.
inline std::vector<BaseContainer*> Emitors(const BaseContainer& effect) {
  std::vector<BaseContainer*> emitors;
  const PropertyArray* const array = effect.GetArray<kPropertyObject>("Emitors");
  // An effect without the property gives a null array and so an empty result.
  for (uint32_t i = 0; array != nullptr && i < array->count; ++i)
    emitors.push_back(static_cast<BaseContainer*>(const_cast<Item*>(
        *static_cast<const Item* const*>(PropertyArrayElement(*array, 142, i)))));
  return emitors;
}

class TiledMaterial final : public ParticleMaterial {
 public:
  TiledMaterial(uint32_t across, uint32_t down) : across_(across), down_(down) {}
  uint32_t TilesAcross() const override { return across_; }
  uint32_t TilesDown() const override { return down_; }
  void Acquire() override { ++uses; }
  void Release() override { --uses; }
  int uses = 0;

 private:
  uint32_t across_;
  uint32_t down_;
};

class TiledMaterials final : public ParticleMaterialSource {
 public:
  TiledMaterials(uint32_t across, uint32_t down)
      : material(std::make_shared<TiledMaterial>(across, down)) {}
  // Every name gets the same material, so its uses add up across names. Both lists grow by one
  // entry a call, repeats included, and so share their indices.
  std::shared_ptr<ParticleMaterial> GetMaterial(const char* name, uint32_t flags) override {
    asked.emplace_back(name);
    askedFlags.push_back(flags);
    return material;
  }
  std::shared_ptr<TiledMaterial> material;
  std::vector<std::string> asked;
  std::vector<uint32_t> askedFlags;
};

}  // namespace zrn::particle_test
