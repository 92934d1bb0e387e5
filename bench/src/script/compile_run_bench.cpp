// Quillon programs compiled from source and run, side by side with the same
// programs in Lua 5.4 (bench/src/script/programs/*.c and *.lua): recursive
// Fibonacci, an integer and float loop, and virtual and non-virtual method
// calls, and n-body on five bodies with vector members. Each side's checksum must agree before a
// figure counts. Loading and compiling stay outside the timed region. Also the compile speed of a
// generated 200,000-line module, the parser alone and the whole compile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/src/script/program_runner.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/script_parser.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

using bench::LuaRun;
using bench::QuillonRun;

BENCHMARK_CAPTURE(QuillonRun, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, arithmetic, "arithmetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, arithmetic, "arithmetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, methods, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, methods, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, nbody, "nbody")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, nbody, "nbody")->Unit(benchmark::kMillisecond);

// 20,000 lines in the corpus's mix: classes with members and methods,
// loops, conditions, calls and arithmetic. Ten of them make the 200,000
// lines measured (one module's operand and call-site tables hold 65,535
// and 8,192 entries).
std::string GeneratedModule() {
  std::string text;
  char piece[1024];
  for (int n = 0; Lines(text) < 20000; ++n) {
    std::snprintf(piece, sizeof piece,
                  "class Item%d\n{\n\tint m_Count;\n\tfloat m_Weight = 1.5;\n"
                  "\tint Add(int v)\n\t{\n\t\tm_Count += v;\n\t\treturn m_Count;\n\t}\n};\n"
                  "int Work%d(int n)\n{\n\tint total = 0;\n\tfor (int i = 0; i < n; i++)\n\t{\n"
                  "\t\tif (i %% 3 == 0)\n\t\t\tcontinue;\n\t\ttotal += i * 2 + n;\n\t}\n"
                  "\tItem%d item = new Item%d();\n\ttotal = total + item.Add(n);\n"
                  "\tdelete item;\n\treturn total;\n}\n",
                  n, n, n, n);
    text += piece;
  }
  return text;
}

void ParseOnly(benchmark::State& state) {
  const std::string text = GeneratedModule();
  for (auto _ : state) {
    for (int module = 0; module < 10; ++module) {
      bench::PrintedErrors errors;
      CParser tokenizer;
      tokenizer.SetErrorHandler(&errors);
      tokenizer.AddSource("gen.c", text.c_str(), static_cast<uint32_t>(text.size()));
      ScriptParser parser(tokenizer);
      benchmark::DoNotOptimize(parser.ParseModule());
    }
  }
  state.counters["lines/s"] = benchmark::Counter(
      10.0 * static_cast<double>(Lines(text)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void WholeCompile(benchmark::State& state) {
  const std::string text = GeneratedModule();
  for (auto _ : state) {
    bench::PrintedErrors errors;
    ScriptContext context{CreateStaticBuffer(1 << 20, false)};
    for (int index = 0; index < 10; ++index) {
      CParser tokenizer;
      tokenizer.SetErrorHandler(&errors);
      tokenizer.AddSource("gen.c", text.c_str(), static_cast<uint32_t>(text.size()));
      ScriptModule* const module = context.CreateModule("gen", &context, 1u << 25);
      ScriptCompiler compiler;
      compiler.Init();
      compiler.SetInitialiserRunner([](ScriptModule&, FunctionRecord&, Class*, void*) {}, nullptr);
      if (!compiler.CompileModule(tokenizer, context, *module)) {
        state.SkipWithError("compile failed");
      }
      module->ReleaseRef();
    }
  }
  state.counters["lines/s"] = benchmark::Counter(
      10.0 * static_cast<double>(Lines(text)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(WholeCompile)->Unit(benchmark::kMillisecond);

}  // namespace
