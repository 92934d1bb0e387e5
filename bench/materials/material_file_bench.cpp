// Reading material files beside the tokenizer they are read with, in one run:
//  - BM_ParseMaterialFiles: the crate and sign materials of the sample
//    parsed and applied 1,000 times (one iteration);
//  - BM_TokenizeMaterialFiles: its peer, CParser tokenizing the same two
//    texts 1,000 times and visiting every token.
// The figure to read: ParseMaterialFiles / TokenizeMaterialFiles (target at
// most 2).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_system.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

// One iteration makes 1,000 rounds over 2 texts, so 2,000 reads on either side. The parse side
// first sets up a material system with the class both texts name, then parses each text from a new
// stream and releases the result. The tokenizer side needs no system and steps through lines and
// tokens alone.
constexpr int kRounds = 1000;

const char* const kCrate =
    "// The sample's wooden crate.\n"
    "material \"crate\" : MatBench\n"
    "{\n"
    "\tColorMap \"graphics/textures/sample/crate_co.edds\" clamp\n"
    "\tNormalMap \"graphics/textures/sample/crate_nm.edds\"\n"
    "\tSpecularPow 32\n"
    "\tColor \"1 0.9 0.8 1\"\n"
    "\tSort opaque\n"
    "\tCastShadow true\n"
    "\tReceiveShadow true\n"
    "\tSurfParm nomarks\n"
    "}\n";

// Color is a bare hexadecimal number here and a quoted list of four in the crate, so each round
// reads both spellings.
const char* const kSign =
    "// The sample's scrolling sign.\n"
    "material \"sign\" : MatBench\n"
    "{\n"
    "\tColorMap \"graphics/textures/sample/sign_co.edds\"\n"
    "\tColor 0xFF8040\n"
    "\tCull none\n"
    "\tSort mark\n"
    "\tSortBias 2\n"
    "\tPassMask nolight\n"
    "\tTCMod shift 0.25 0\n"
    "}\n";

class FileBenchClass final : public MaterialClass {
 public:
  // These names match keys in the texts, so a rename has to be made in both places. Keys such as
  // Sort and Cull have no parameter here.
  explicit FileBenchClass(IMaterialSystem& owner) : MaterialClass(owner) {
    AddParameter(MaterialVarDef(9, 0, "ColorMap", 0, "", "texture", nullptr, ""));
    AddParameter(MaterialVarDef(9, 2, "NormalMap", 0, "", "texture", nullptr, ""));
    AddParameter(MaterialVarDef(1, 0, "SpecularPow", 4, "0", "slider", "0 256 1", ""));
    AddParameter(MaterialVarDef(7, 0, "Color", 3, "1 1 1 1", "color", nullptr, ""));
  }
  // Must equal the name after the colon in both texts. A string literal stays valid after the
  // call.
  void GetClassName(const char*& name) const override { name = "MatBench"; }
  bool MatchesFilter(const MaterialFilter&) const override { return true; }
};

void DropFileBenchLine(uint32_t, uint32_t, const char*) {}

void BM_ParseMaterialFiles(benchmark::State& state) {
  // The empty sink keeps the writing of log lines out of the timing. The previous one is kept and
  // put back after the loop, for benchmarks that run later.
  const EngineLogSink previous = SetEngineLogSink(&DropFileBenchLine);
  IMaterialSystem system(nullptr, nullptr, false);
  system.RegisterClass(std::make_unique<FileBenchClass>(system));
  const std::string texts[] = {kCrate, kSign};
  const ResourceName names[] = {ResourceName::FromName("graphics/materials/sample/crate.emat"),
                                ResourceName::FromName("graphics/materials/sample/sign.emat")};
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int file = 0; file < 2; ++file) {
        CBufferInputStream stream(texts[file].data(), texts[file].size());
        Material* const material = ParseMaterialFile(system, names[file], stream);
        benchmark::DoNotOptimize(material);
        // Gives back the reference that came with the parsed material; a null result carries none.
        if (material != nullptr) material->Release();
      }
    }
  }
  SetEngineLogSink(previous);
}
BENCHMARK(BM_ParseMaterialFiles)->Unit(benchmark::kMillisecond);

void BM_TokenizeMaterialFiles(benchmark::State& state) {
  const std::string texts[] = {kCrate, kSign};
  const char* const names[] = {"graphics/materials/sample/crate.emat",
                               "graphics/materials/sample/sign.emat"};
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int file = 0; file < 2; ++file) {
        // A new parser for each text, so LineCount covers this source alone.
        CParser parser;
        parser.AddSource(names[file], texts[file].c_str(),
                         static_cast<uint32_t>(texts[file].size()));
        for (uint32_t line = 0; line < parser.LineCount(); ++line) {
          parser.SetLine(line);
          // A null token ends the line, and the outer loop then selects the next. The step
          // advances before it fetches; the other order would visit the first token twice.
          for (const CParserToken* token = parser.Token(); token != nullptr;
               parser.NextToken(false), token = parser.Token())
            benchmark::DoNotOptimize(token->text);
        }
      }
    }
  }
}
BENCHMARK(BM_TokenizeMaterialFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
