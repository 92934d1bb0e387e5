// The declaration pass over a generated module of 2,000 classes with 20
// members and 20 method prototypes each, in classes per second, beside the
// tokenizer and parser alone over the same source; and the interning of
// 100,000 literal texts in a module's text pool beside a standard hash set.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/script_parser.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace {

// Compares the script compiler with its own tokenizer and parser over one generated source, then a
// text pool's interning with std::unordered_set over one list of texts. Both sides of a pair read
// identical input, from GeneratedDeclarations or from Literals, which is built before the timed
// loop. Items per second count classes in the first pair and texts in the second.
constexpr int kClasses = 2000;

const std::string& GeneratedDeclarations() {
  // Built once, on the first call, and kept until the program ends, so the benchmarks can hold a
  // reference to it.
  static const std::string text = [] {
    std::string source;
    // A class takes 43 lines: its name, the opening brace, 20 members, 20 prototypes and the
    // closing brace. The 2,000 classes make 86,000 lines.
    for (int c = 0; c < kClasses; ++c) {
      source += "class Generated" + std::to_string(c) + "\n{\n";
      for (int m = 0; m < 20; ++m) {
        source += (m % 2 == 0 ? "\tint m_Value" : "\tfloat m_Rate") + std::to_string(m) + ";\n";
      }
      for (int f = 0; f < 20; ++f) {
        source += "\tproto native int Method" + std::to_string(f) + "(int a, float b);\n";
      }
      source += "};\n";
    }
    return source;
  }();
  return text;
}

void BM_DeclarationPass(benchmark::State& state) {
  const std::string& text = GeneratedDeclarations();
  for (auto _ : state) {
    // Each round gets a fresh context and module, so no class from the round before is present.
    // Making them is left out of the time.
    state.PauseTiming();
    auto context = std::make_unique<zrn::ScriptContext>(zrn::CreateStaticBuffer(1 << 20, false));
    zrn::ScriptModule* const module = context->CreateModule("bench", context.get(), 64u << 20);
    zrn::CParser tokenizer;
    state.ResumeTiming();
    tokenizer.AddSource("bench.c", text.data(), static_cast<uint32_t>(text.size()));
    zrn::ScriptCompiler compiler;
    compiler.Init();
    // The runner does nothing, so initialisers handed to it add no run time to the compile figure.
    compiler.SetInitialiserRunner(
        [](zrn::ScriptModule&, zrn::FunctionRecord&, zrn::Class*, void*) {}, nullptr);
    if (!compiler.CompileModule(tokenizer, *context, *module)) state.SkipWithError("compile");
    state.PauseTiming();
    // The module's reference is given up while the context that created it still exists. Both
    // steps are untimed.
    module->ReleaseRef();
    context.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(BM_DeclarationPass)->Unit(benchmark::kMillisecond);

// The peer: tokenizing and parsing the same source without the back end.
void BM_TokenizeAndParseOnly(benchmark::State& state) {
  const std::string& text = GeneratedDeclarations();
  for (auto _ : state) {
    zrn::CParser tokenizer;
    tokenizer.AddSource("bench.c", text.data(), static_cast<uint32_t>(text.size()));
    zrn::ScriptParser parser(tokenizer);
    benchmark::DoNotOptimize(parser.ParseModule());
  }
  state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(BM_TokenizeAndParseOnly)->Unit(benchmark::kMillisecond);

std::vector<std::string> Literals() {
  std::vector<std::string> texts;
  texts.reserve(100000);
  // Only 70,000 texts differ. Index 70000 gives "literal text 0" again, in another std::string, so
  // the last 30,000 have to be matched by content and not by address.
  for (int i = 0; i < 100000; ++i) texts.push_back("literal text " + std::to_string(i % 70000));
  return texts;
}

void BM_InternLiterals(benchmark::State& state) {
  const std::vector<std::string> texts = Literals();
  for (auto _ : state) {
    state.PauseTiming();
    // A new pool per round keeps the first 70,000 texts new to it. Its creation is untimed, but it
    // is destroyed at the end of the body with the timer running, as the set is.
    auto pool = zrn::CreateStaticBuffer(16u << 20, false);
    state.ResumeTiming();
    for (const std::string& text : texts) benchmark::DoNotOptimize(pool->Intern(text.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_InternLiterals)->Unit(benchmark::kMillisecond);

void BM_InternLiteralsStdSet(benchmark::State& state) {
  const std::vector<std::string> texts = Literals();
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    // insert returns the stored element whether or not the text was new, so equal texts yield the
    // same pointer.
    for (const std::string& text : texts) benchmark::DoNotOptimize(set.insert(text).first->c_str());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_InternLiteralsStdSet)->Unit(benchmark::kMillisecond);

}  // namespace
