// Preprocessing throughput on a generated 10 MB configuration text, against
// GCC's preprocessor on the same file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/preprocessor/string_preprocessor.h"
#include "banks/streams/output_stream.h"

namespace {

// Builds one configuration text of about 10 MiB and preprocesses it from memory, from a file and
// with GCC's cpp. The text is generated once and the file is written from it once, so all three
// work on the same bytes and their throughputs can be compared. Both are fetched before the timed
// loops, which keeps generation and writing out of the results.
constexpr size_t kTextSize = 10u << 20;

// Classes of the kind configuration files hold: members, arrays, strings,
// comments, conditionals and macros with and without parameters.
std::string ConfigurationText() {
  std::string text =
      "#define DEFAULT_ARMOR 2\n"
      "#define QUOTE(x) #x\n"
      "#define CONCAT(a,b) a##b\n"
      "#define ITEM(name, base, mass) class name: base { scope = 2; weight = mass; armor = "
      "DEFAULT_ARMOR; };\n"
      "class CfgVehicles\n{\n\tclass Item_Base;\n";
  // Stops only after a whole block, so the text ends slightly above kTextSize with every inner
  // class closed. Throughput is therefore counted from text.size(), not from the constant.
  for (int i = 0; text.size() < kTextSize; ++i) {
    const std::string n = std::to_string(i);
    // For i = 100 this is ITEM(Item_100, Item_Base, 3), as 100 % 97 is 3. Its expansion holds
    // DEFAULT_ARMOR, which has to be expanded in turn.
    text += "\tITEM(Item_" + n + ", Item_Base, " + std::to_string(i % 97) + ")\n";
    text += "\tclass Thing_" + n + ": Item_" + n + "\n\t{\n";
    // The slashes are inside a string, so they must not start a comment.
    text += "\t\tdisplayName = \"Thing " + n + " // not a comment\";\n";
    text += "\t\tmodel = QUOTE(thing_" + n + ".p3d);\n";
    text += "\t\tvalue = CONCAT(val_, " + n + ");\n";
    text += "\t\thiddenSelections[] = {\"camo\", \"camo2\", \"zbytek\"};\n";
    text += "\t\t/* inventory slots\n\t\t   of this thing */\n";
    text += "\t\tinventorySlot[] = {\"Back\", \"Hips\"}; // where it goes\n";
    // EXTRA is not defined in the text, so the #else branch is the one kept.
    text += "#ifdef EXTRA\n\t\textra = 1;\n#else\n\t\textra = 0;\n#endif\n";
    text += "\t};\n";
  }
  text += "};\n";
  return text;
}

const std::string& Text() {
  static const std::string text = ConfigurationText();
  return text;
}

// The text as a file, removed at exit.
class TextFile {
 public:
  TextFile() : path_(std::filesystem::temp_directory_path() / "vorn-preprocessor-bench.cpp") {
    // The temporary stream is closed at the end of this statement, so the file is fully written
    // before a benchmark opens it.
    std::ofstream(path_, std::ios::binary) << Text();
  }
  ~TextFile() {
    // With an error code, remove reports a failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const TextFile& File() {
  static const TextFile file;
  return file;
}

void BM_PreprocessString(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    // The preprocessor and its output are new in each iteration, so no macros or output carry
    // over; making them is timed too.
    StringPreprocessor preprocessor(text);
    QOStrStream output;
    if (!preprocessor.Process(output, "config.cpp")) state.SkipWithError("preprocessing failed");
    benchmark::DoNotOptimize(output.GetTotal());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PreprocessString)->Unit(benchmark::kMillisecond);

void BM_PreprocessFile(benchmark::State& state) {
  const std::string path = File().Path();
  for (auto _ : state) {
    FilePreprocessor preprocessor(nullptr);
    QOStrStream output;
    if (!preprocessor.Process(output, path.c_str())) state.SkipWithError("preprocessing failed");
    benchmark::DoNotOptimize(output.GetTotal());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text().size()));
}
BENCHMARK(BM_PreprocessFile)->Unit(benchmark::kMillisecond);

// The whole run of GCC's preprocessor, process start included.
void BM_GccCppOnFile(benchmark::State& state) {
  if (std::system("command -v cpp >/dev/null 2>&1") != 0) {
    state.SkipWithError("GCC's cpp is not installed");
    return;
  }
  // -undef and -nostdinc leave out predefined macros and the system include folders, -P drops line
  // markers and -w silences warnings, so cpp works on little but the text itself.
  const std::string command = "cpp -P -undef -nostdinc -w '" + File().Path() + "' -o /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cpp failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text().size()));
}
// The work happens in a child process, whose CPU time the benchmark's own thread does not show, so
// wall time is used.
BENCHMARK(BM_GccCppOnFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
