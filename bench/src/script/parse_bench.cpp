// Parse throughput of a generated 200,000-line source (classes with members
// and methods, statements of every form, in about the proportions of the
// sample corpus), in source lines per second: the tokenizer alone, and the
// tokenizer with the parser, so that the parser's share shows apart.
#include <benchmark/benchmark.h>

#include <string>

#include "src/script/compiler/script_parser.h"
#include "src/system/cparser.h"

namespace {

// Builds one large source text in memory and times the tokenizer on it, first alone and then
// followed by the parser. Source assembles the text from numbered copies of GeneratedClass on
// first use and hands the same string to both benchmarks. Their results can therefore be
// subtracted to find the parser's cost.
constexpr int kLines = 200000;

// One class of 50 lines; repeated until the source holds kLines lines.
std::string GeneratedClass(int index) {
  // The index goes into the class, enum and typedef names, so repeated copies declare distinct
  // types.
  const std::string name = "Generated" + std::to_string(index);
  return "class " + name +
         " : Base\n"
         "{\n"
         "\tint m_Count;\n"
         "\tstatic const float SCALE = 1.5;\n"
         "\tautoptr array<string> m_Names;\n"
         "\tmap<string, array<int>> m_Table;\n"
         "\n"
         "\tvoid " +
         name +
         "()\n"
         "\t{\n"
         "\t\tm_Count = 0;\n"
         "\t\tm_Names = new array<string>();\n"
         "\t}\n"
         "\n"
         "\tvoid ~" +
         name +
         "() {}\n"
         "\n"
         "\tproto native int Native(int a, out float b);\n"
         "\n"
         "\tint Update(int a, float b, " +
         name +
         " other)\n"
         "\t{\n"
         "\t\tint total = a * 2 + (int) b - other.m_Count;\n"
         "\t\tif (total > 10 && a != 0)\n"
         "\t\t\ttotal -= a << 1;\n"
         "\t\telse\n"
         "\t\t\ttotal += 1;\n"
         "\t\tfor (int i = 0; i < a; i++)\n"
         "\t\t{\n"
         "\t\t\ttotal += m_Table.Get(\"key\").Count() + i;\n"
         "\t\t}\n"
         "\t\tforeach (string key, array<int> values : m_Table)\n"
         "\t\t\ttotal += values.Count();\n"
         "\t\twhile (total > 100)\n"
         "\t\t\ttotal = total / 2;\n"
         "\t\tswitch (total)\n"
         "\t\t{\n"
         "\t\t\tcase 0:\n"
         "\t\t\tcase 1:\n"
         "\t\t\t\ttotal = Print(\"small\",\n"
         "\t\t\t\t\ttotal);\n"
         "\t\t\t\tbreak;\n"
         "\t\t\tdefault:\n"
         "\t\t\t\tSleep(10);\n"
         "\t\t}\n"
         "\t\tint values[3] = {1, 2, 3};\n"
         "\t\tthread Native(values[0], b);\n"
         "\t\treturn total;\n"
         "\t}\n"
         "};\n"
         "\n"
         "enum Mode" +
         std::to_string(index) +
         " { OFF, ON = 4, AUTO }\n"
         "typedef array<" +
         name + "> T" + name + "List;\n";
}

const std::string& Source() {
  // The static initializer runs once per process. At 50 lines a copy, the loop stops after 200,000
  // / 50 = 4,000 classes with exactly kLines lines. If a copy grew to 51 lines, the text would
  // overshoot to 3,922 * 51 = 200,022 while the counters still reported 200,000.
  static const std::string source = [] {
    std::string text;
    int lines = 0;
    for (int index = 0; lines < kLines; ++index) {
      const std::string part = GeneratedClass(index);
      for (const char c : part) lines += c == '\n' ? 1 : 0;
      text += part;
    }
    return text;
  }();
  return source;
}

void BM_TokenizeGeneratedSource(benchmark::State& state) {
  // Fetched before the timing loop, so generating the text isn't measured.
  const std::string& source = Source();
  for (auto _ : state) {
    // A new tokenizer per pass starts without earlier sources, and its construction and
    // destruction count towards the time.
    zrn::CParser tokenizer;
    tokenizer.AddSource("generated.c", source.c_str(), static_cast<uint32_t>(source.size()));
    benchmark::DoNotOptimize(tokenizer.TokenCount());
  }
  // The counter holds the lines of a single pass; this flag multiplies it by the iterations and
  // divides by the time. Ten passes in one second give 2,000,000 lines/s.
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TokenizeGeneratedSource)->Unit(benchmark::kMillisecond);

void BM_TokenizeAndParseGeneratedSource(benchmark::State& state) {
  const std::string& source = Source();
  for (auto _ : state) {
    zrn::CParser tokenizer;
    tokenizer.AddSource("generated.c", source.c_str(), static_cast<uint32_t>(source.size()));
    // Declared after the tokenizer it is built on, so it is destroyed first.
    zrn::ScriptParser parser(tokenizer);
    benchmark::DoNotOptimize(parser.ParseModule());
    // Errors are detected through the tokenizer's count, not through ParseModule's result. The
    // check guards against timing a parse that met errors in the text.
    if (tokenizer.ErrorCount() != 0) state.SkipWithError("the generated source has errors");
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TokenizeAndParseGeneratedSource)->Unit(benchmark::kMillisecond);

}  // namespace
