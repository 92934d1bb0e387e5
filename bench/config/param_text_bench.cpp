// Configuration text: parse throughput of a large generated configuration
// against a bare tokenizer pass over the same text (the floor any parser
// reading through the same stream has), the cost of destroying the tree
// against that of building it, the memory a tree holds against its text, and
// writer throughput.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"

namespace {

// About 10 MB in the shape of addon configuration: vehicle classes with
// bases, scalar members of every kind, arrays and nested classes.
const std::string& GeneratedText() {
  static const std::string text = [] {
    std::string out = "#line 1 \"generated.cpp\"\nclass CfgVehicles\n{\n";
    out += "\tclass Base { scope = 0; };\n";
    for (int i = 0; i < 15000; ++i) {
      const std::string n = std::to_string(i);
      out += "\tclass Vehicle" + n + " : " + (i == 0 ? "Base" : "Vehicle" + std::to_string(i / 2)) +
             "\n\t{\n";
      out += "\t\tscope = 2;\n\t\tdisplayName = \"Vehicle number " + n + "\";\n";
      out += "\t\tmodel = \"\\data\\models\\vehicle" + n + ".p3d\";\n";
      out += "\t\tmaxSpeed = " + std::to_string(80 + i % 90) + ".5;\n";
      out += "\t\tmass = 1.25e3;\n\t\tid = " + std::to_string(3000000000LL + i) + ";\n";
      out += "\t\tcondition = @\"damage < 0.5\";\n";
      out += "\t\thiddenSelections[] = {\"camo1\", \"camo2\", \"camo3\"};\n";
      out += "\t\tarmorPoints[] = {0.1, 0.25, 0.5, 1, 2, " + n + "};\n";
      out += "\t\tsounds[] = {{\"engine\", db-10, 1}, {\"horn\", db-5, 1.2}};\n";
      out += "\t\tclass Wheels\n\t\t{\n";
      for (int w = 0; w < 4; ++w) {
        out += "\t\t\tclass Wheel" + std::to_string(w) + " { bone = \"wheel_" + std::to_string(w) +
               "\"; radius = 0.45; steering = " + std::to_string(w < 2) + "; };\n";
      }
      out += "\t\t};\n\t};\n";
    }
    out += "};\n";
    return out;
  }();
  return text;
}

std::unique_ptr<QIStream> OpenText(const std::string& text) {
  return std::make_unique<QIPreprocessedStream>(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
}

bool IsSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// The thread's processor time in seconds: on a busy machine the wall clock
// counts the time other processes took.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One parse before the first measured one, so that no measurement pays for
// the process's heap growing to the tree's size for the first time.
void WarmUpOnce(const std::string& text) {
  static const bool warm = [&text] {
    ParamFile file("generated.cpp");
    const std::unique_ptr<QIStream> in = OpenText(text);
    return file.ParseStream(*in) == LSOK;
  }();
  benchmark::DoNotOptimize(warm);
}

// Parsing alone, in the thread's processor time, against the tokenizer below.
void BM_ParseConfigText(benchmark::State& state) {
  const std::string& text = GeneratedText();
  WarmUpOnce(text);
  for (auto _ : state) {
    auto file = std::make_unique<ParamFile>("generated.cpp");
    const std::unique_ptr<QIStream> in = OpenText(text);
    const double start = ThreadSeconds();
    const LSError result = file->ParseStream(*in);
    // Destroying the tree is measured below.
    state.SetIterationTime(ThreadSeconds() - start);
    if (result != LSOK) state.SkipWithError("the generated text did not parse");
    benchmark::DoNotOptimize(file->GetEntryCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseConfigText)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The bytes the C heap has handed out and not taken back, headers included.
int64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// Each iteration parses the text and destroys the tree, timing the two apart;
// the counters give both and their ratio, and what the tree holds: the bytes
// the heap has live for it and what GetMemoryUsed says, each against the
// text's size, and the estimate against the real figure.
void BM_ParseAndDestroyConfigText(benchmark::State& state) {
  const std::string& text = GeneratedText();
  WarmUpOnce(text);
  double parseSeconds = 0.0;
  double destroySeconds = 0.0;
  double held = 0.0;
  double reported = 0.0;
  for (auto _ : state) {
    const int64_t before = HeapBytesInUse();
    const double start = ThreadSeconds();
    auto file = std::make_unique<ParamFile>("generated.cpp");
    {
      const std::unique_ptr<QIStream> in = OpenText(text);
      if (file->ParseStream(*in) != LSOK) state.SkipWithError("the generated text did not parse");
    }
    const double parsed = ThreadSeconds();
    held = static_cast<double>(HeapBytesInUse() - before);
    reported = static_cast<double>(file->GetMemoryUsed() + file->GetObjectSize());
    // Weighing the tree walks it and the heap: not part of destroying it.
    const double weighed = ThreadSeconds();
    file.reset();
    const double destroyed = ThreadSeconds();
    parseSeconds += parsed - start;
    destroySeconds += destroyed - weighed;
  }
  const double n = static_cast<double>(state.iterations());
  const double size = static_cast<double>(text.size());
  state.counters["parse_ms"] = parseSeconds * 1e3 / n;
  state.counters["destroy_ms"] = destroySeconds * 1e3 / n;
  state.counters["destroy_per_parse"] = destroySeconds / parseSeconds;
  state.counters["held_per_text"] = held / size;
  state.counters["reported_per_text"] = reported / size;
  state.counters["reported_per_held"] = reported / held;
}
BENCHMARK(BM_ParseAndDestroyConfigText)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Words, quoted texts and punctuation counted with the same stream reads
// the parser makes, building nothing.
void BM_TokenizeConfigText(benchmark::State& state) {
  const std::string& text = GeneratedText();
  for (auto _ : state) {
    const std::unique_ptr<QIStream> in = OpenText(text);
    const double start = ThreadSeconds();
    int64_t tokens = 0;
    int c = in->Get();
    while (c >= 0) {
      if (IsSpace(c)) {
        c = in->Get();
        continue;
      }
      ++tokens;
      if (c == '"') {
        do c = in->Get();
        while (c >= 0 && c != '"');
        c = in->Get();
      } else if (IsWordChar(c)) {
        do c = in->Get();
        while (IsWordChar(c));
      } else {
        c = in->Get();
      }
    }
    benchmark::DoNotOptimize(tokens);
    state.SetIterationTime(ThreadSeconds() - start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeConfigText)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes the text and forgets it, as a file stream does after each block,
// without the disk: what is left is the writer's own work.
class DiscardingStream final : public QOStream {
 public:
  void Flush(uint64_t) override {
    bufferStart_ += position_;
    position_ = 0;
    used_ = 0;
  }
  void Seek(uint64_t) override {}
};

void RunWriter(benchmark::State& state, bool toMemory) {
  ParamFile file("generated.cpp");
  const std::unique_ptr<QIStream> in = OpenText(GeneratedText());
  if (file.ParseStream(*in) != LSOK) state.SkipWithError("the generated text did not parse");
  int64_t written = 0;
  for (auto _ : state) {
    if (toMemory) {
      QOStrStream out;
      file.SaveText(out, 0, "\r\n");
      written += static_cast<int64_t>(out.GetTotal());
      benchmark::DoNotOptimize(out.GetData());
    } else {
      DiscardingStream out;
      file.SaveText(out, 0, "\r\n");
      written += static_cast<int64_t>(out.GetTotal());
    }
  }
  state.SetBytesProcessed(written);
}

void BM_WriteConfigText(benchmark::State& state) {
  RunWriter(state, false);
}
BENCHMARK(BM_WriteConfigText)->Unit(benchmark::kMillisecond);

// The same into a growing memory stream, whose fresh pages cost as much as
// the writing.
void BM_WriteConfigTextToMemory(benchmark::State& state) {
  RunWriter(state, true);
}
BENCHMARK(BM_WriteConfigTextToMemory)->Unit(benchmark::kMillisecond);

}  // namespace
