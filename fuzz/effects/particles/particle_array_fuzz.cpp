// Arbitrary bytes as script values handed to the particle array and the
// randomisation array, and as a saved source record read back. Whatever
// the bytes, parsing either succeeds with a type or fails leaving the
// record's type as it was, sizes and colours stay within their caps, and
// a loaded record saves again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "effects/particles/particle_commands.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"

namespace particle_array_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Reads values from the bytes: a tag byte picks number, bool, text or
// array; arrays nest at most four deep and hold at most 80 elements.
class ParticleValueReader {
 public:
  ParticleValueReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  GameValue Next(int depth) {
    const uint8_t tag = Byte();
    switch (tag % 5) {
      case 0:
        return GameValue(static_cast<float>(static_cast<int8_t>(Byte())) / 4.0f);
      case 1:
        return GameValue((Byte() & 1) != 0);
      case 2: {
        static const char* const kTexts[] = {"", "Billboard", "SpaceObject", "fx\\drop", "a.sqf", "..\\b.sqf", "x"};
        return GameValue(kTexts[Byte() % 7]);
      }
      default: {
        GameArrayType array;
        if (depth >= 4) return GameValue(array);
        const int count = Byte() % 81;
        for (int i = 0; i < count && at_ < size_; ++i) array.Add(Next(depth + 1));
        return GameValue(array);
      }
    }
  }
  size_t Used() const { return at_; }

 private:
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// No model is ever ready, so nothing is dropped into a World.
class NoModelsScene final : public ParticleEmissionScene {
 public:
  Ref<LODShape> RequestShape(const RString&, bool) override { return Ref<LODShape>(); }
};

void ParseArrays(const uint8_t* data, size_t size) {
  ParticleValueReader reader(data, size);
  const GameValue value = reader.Next(0);
  if (value.GetType() != GameArray) return;
  for (const ParticleArrayMode mode : {ParticleArrayMode::kDrop, ParticleArrayMode::kSource}) {
    GameState state;
    CParticleSourceBase record;
    const Ref<CParticleType> before = record.type = new CParticleType();
    if (ParseParticleArray(state, value.GetArray(), mode, record)) {
      Require(record.type != nullptr && record.type.Get() != before.Get());
      Require(record.type->size.Size() <= kMaxParticleArrayEntries);
      Require(record.type->color.Size() <= kMaxParticleArrayEntries);
      Require(record.frameSequence.frameCount >= 1);
    } else {
      Require(record.type.Get() == before.Get());
    }
  }
  GameState state;
  ParticleRandomization spread;
  ParseParticleRandom(state, value.GetArray(), spread);
  GameState dropState;
  DropParticleCommand(&dropState, value);
}

void LoadRecord(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParamFile file("fuzz.cpp");
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (file.ParseStream(in) != LSOK) return;
  CParticleSourceBase record;
  {
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&file, &file)));
    load.SetPass(1);
    if (record.Serialize(load) != LSOK) return;
    load.SetPass(2);
    if (record.Serialize(load) != LSOK) return;
  }
  ParamArchiveSave save(2);
  Require(record.Serialize(save) == LSOK);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(particle_array_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static NoModelsScene* const scene = [] {
    auto* const made = new NoModelsScene();
    InstallParticleEmissionScene(made);
    return made;
  }();
  (void)scene;
  if (size == 0) return 0;
  // The first byte chooses: script values or a saved record.
  if ((data[0] & 1) == 0) {
    ParseArrays(data + 1, size - 1);
  } else {
    LoadRecord(data + 1, size - 1);
  }
  return 0;
}

}  // namespace particle_array_fuzz
