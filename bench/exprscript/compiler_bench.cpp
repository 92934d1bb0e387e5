// Compile throughput over the sample scripts concatenated to about 1 MB,
// beside the preprocessor scanning the same text as a reference point for
// the cost of one pass over script source.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "banks/preprocessor/string_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/exprscript/script_grammar.h"

namespace {

// Joins the sample scripts into one large text, built once on the first call, and measures how
// fast it is compiled and how fast it is preprocessed. Both report bytes of that same text, so the
// two throughputs compare directly.
const std::string& CorpusText() {
  static const std::string text = [] {
    const char* const root = std::getenv("VORN_SOURCE_DIR");
    const char* const files[] = {
        "assignments.sqf", "operators.sqf",  "unary_arrays.sqf", "strings_numbers.sqf",
        "code_blocks.sqf", "separators.sqf", "control_flow.sqf", "switch_try.sqf",
    };
    std::string one;
    for (const char* file : files) {
      std::ifstream in(std::string(root != nullptr ? root : ".") + "/tests/exprscript/scripts/" +
                       file);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      one += bytes.str();
      // Ends each file's last statement, so it cannot run on into the first statement of the next
      // file.
      one += ";\n";
    }
    // Whole copies are appended until the text reaches 1,048,576 bytes, so it never stops in the
    // middle of a script. A joined text of 3,000 bytes would be repeated 350 times, giving
    // 1,050,000. An empty one skips the loop, which would otherwise never end.
    std::string all;
    while (!one.empty() && all.size() < (1u << 20)) all += one;
    return all;
  }();
  return text;
}

void BM_CompileCorpus(benchmark::State& state) {
  GameState interpreter;
  RegisterScriptGrammar(interpreter);
  const Ref<GameDataNamespace> space = new GameDataNamespace(&interpreter, "bench");
  const SourceDoc doc(CorpusText().c_str(), "bench.sqf");
  for (auto _ : state) {
    // The position and the output are new in each iteration, so every pass starts at the beginning
    // of the text with an empty instruction list, while the document is built once outside the
    // timing.
    SourceDocPos position(doc);
    GameInstructionList output;
    interpreter.CompileStatements(doc, position, output, false, space.Get());
    if (interpreter.GetLastErrorCode() != EvalOK) state.SkipWithError("corpus did not compile");
    benchmark::DoNotOptimize(output.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(CorpusText().size()));
}
BENCHMARK(BM_CompileCorpus)->Unit(benchmark::kMillisecond);

void BM_PreprocessCorpus(benchmark::State& state) {
  const std::string& text = CorpusText();
  for (auto _ : state) {
    StringPreprocessor preprocessor(text);
    QOStrStream out;
    if (!preprocessor.Process(out, "bench.sqf")) state.SkipWithError("preprocessor failed");
    benchmark::DoNotOptimize(out.GetTotal());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PreprocessCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
