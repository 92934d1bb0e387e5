// String table costs: loading a table of 50,000 keys in each file form,
// looking keys up against a case-folding std::unordered_map, and the SAX
// reader's throughput against libxml2's streaming reader (xmllint --stream).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/stringtable/stringtable_loader.h"
#include "banks/stringtable/stringtable_set.h"
#include "banks/xml_sax_reader.h"
#include "core/diagnostics.h"

namespace {

// Generates one table of keys with English and Czech texts, encodes it as CSV, XML and binary, and
// times loading, key lookup and streaming parse over the results. The writers share the same text
// generators, so the forms agree on keys and differ mainly in encoding. The files appear on the
// first request for a path, which the benchmarks make before their timed loops. Loaded tables are
// global state, so a benchmark that loads one also clears it before it returns.
constexpr int kKeyCount = 50000;

std::string KeyName(int i) {
  return "STR_BENCH_KEY_" + std::to_string(i);
}

std::string EnglishText(int i) {
  return "English text number " + std::to_string(i) + " with a few more words";
}

// Must stay free of commas, quotes and markup characters: CsvTable writes this text without quotes
// and XmlTable writes it without escaping.
std::string CzechText(int i) {
  return "Cesky text cislo " + std::to_string(i) + " s nekolika dalsimi slovy";
}

std::string CsvTable() {
  std::string text = "LANGUAGE,English,Czech\n";
  for (int i = 0; i < kKeyCount; ++i) {
    // For i = 7 the row is STR_BENCH_KEY_7,"English text number 7 with a few more words",Cesky
    // text cislo 7 s nekolika dalsimi slovy, so a quoted and a bare field are both parsed on every
    // row.
    text += KeyName(i) + ",\"" + EnglishText(i) + "\"," + CzechText(i) + "\n";
  }
  return text;
}

std::string XmlTable() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project name=\"bench\">\n<Package "
      "name=\"all\">\n";
  for (int i = 0; i < kKeyCount; ++i) {
    // The English element adds an escaped ampersand to the text in Original, which gives a parser
    // one entity to decode per key.
    text += "  <Key ID=\"" + KeyName(i) + "\">\n    <Original>" + EnglishText(i) +
            "</Original>\n    <English>" + EnglishText(i) + " &amp; more</English>\n    <Czech>" +
            CzechText(i) + "</Czech>\n  </Key>\n";
  }
  return text + "</Package>\n</Project>\n";
}

// Writes the header and language names, then one offset slot per language, the key list, and a
// block of texts for each language. Texts carry no key of their own: text i belongs to key i, so
// the loops must run in the same order.
std::string BinarizedTable() {
  QOStrStream out;
  SerializeBinStream f(out);
  int32_t type = 1481460802;
  f.Transfer(type);
  int32_t languageCount = 2;
  f.Transfer(languageCount);
  for (const char* language : {"English", "Czech"}) {
    RString name(language);
    f.TransferString(name);
  }
  f.Transfer(languageCount);
  // The slots are reserved in the order the language names were written, English before Czech.
  // Swapping them would pair each name with the other language's texts.
  const int32_t englishOffset = f.WritePlaceholder();
  const int32_t czechOffset = f.WritePlaceholder();
  int32_t keyCount = kKeyCount;
  f.Transfer(keyCount);
  for (int i = 0; i < kKeyCount; ++i) {
    RString key(KeyName(i).c_str());
    f.TransferString(key);
  }
  // Each slot is patched just before its block is written, while the stream stands at the block's
  // start. The offset also picks the language, so the first pass writes English and the second
  // Czech.
  for (const int32_t offset : {englishOffset, czechOffset}) {
    f.PatchPosition(offset);
    f.Transfer(keyCount);
    for (int i = 0; i < kKeyCount; ++i) {
      RString text((offset == englishOffset ? EnglishText(i) : CzechText(i)).c_str());
      f.TransferString(text);
    }
  }
  // The length is passed explicitly because binary data can contain zero bytes, where a plain C
  // string conversion would stop.
  return std::string(out.GetData(), out.GetTotal());
}

// The three forms written once to a temporary folder, removed at exit.
class BenchTables {
 public:
  BenchTables() {
    // A writable array, since mkdtemp replaces the trailing X characters in place. If it fails,
    // folder_ stays empty and the destructor has nothing to remove.
    char pattern[] = "/tmp/vorn_stringtable_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/text");
    std::filesystem::create_directories(folder_ + "/xml");
    std::filesystem::create_directories(folder_ + "/binarized");
    Write("text/strings.csv", CsvTable());
    Write("xml/strings.xml", XmlTable());
    Write("binarized/strings.bin", BinarizedTable());
  }
  ~BenchTables() {
    // Passing an error code selects the overload that reports filesystem errors through it instead
    // of throwing from the destructor.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // The name the loader is given; each folder holds one form of it.
  std::string Path(const char* form) const { return folder_ + "/" + form + "/strings.csv"; }
  // The SAX reader and xmllint open the file directly, so they need its real name and not the .csv
  // name that Path gives.
  std::string XmlPath() const { return folder_ + "/xml/strings.xml"; }

 private:
  void Write(const char* name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is flushed before the
    // next one is written.
    std::ofstream(folder_ + "/" + name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string folder_;
};

const BenchTables& TheTables() {
  // Built on the first call and destroyed at normal program exit, so the benchmarks share one set
  // of files.
  static const BenchTables tables;
  return tables;
}

void LoadForm(benchmark::State& state, const char* form) {
  // Resolved before the loop, so that creating the files is not timed when this is the first
  // benchmark to run.
  const std::string path = TheTables().Path(form);
  for (auto _ : state) {
    if (!LoadStringtable("Global", path.c_str(), 0, true))
      state.SkipWithError("the table did not load");
    benchmark::DoNotOptimize(TheStringtables().TableCount());
  }
  // One item is one key, so the reported rate is keys loaded per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeyCount);
  ClearStringtables();
}

void BM_LoadTextForm(benchmark::State& state) {
  LoadForm(state, "text");
}
BENCHMARK(BM_LoadTextForm)->Unit(benchmark::kMillisecond);

void BM_LoadXmlForm(benchmark::State& state) {
  LoadForm(state, "xml");
}
BENCHMARK(BM_LoadXmlForm)->Unit(benchmark::kMillisecond);

void BM_LoadBinarizedForm(benchmark::State& state) {
  LoadForm(state, "binarized");
}
BENCHMARK(BM_LoadBinarizedForm)->Unit(benchmark::kMillisecond);

// Keys looked up in another letter case than they were loaded in.
std::vector<std::string> LookupKeys() {
  std::vector<std::string> keys;
  // Steps of 7 from 0 to 49994 give 7143 keys spread over the whole table.
  for (int i = 0; i < kKeyCount; i += 7) {
    std::string key = KeyName(i);
    // Adding 32 turns an ASCII capital into its small letter: S (83) becomes s (115). Digits and
    // underscores pass unchanged.
    for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    keys.push_back(key);
  }
  return keys;
}

void BM_StringtableLookup(benchmark::State& state) {
  LoadStringtable("Global", TheTables().Path("binarized").c_str(), 0, true);
  const std::vector<std::string> keys = LookupKeys();
  for (auto _ : state) {
    for (const std::string& key : keys) benchmark::DoNotOptimize(FindLocalizedText(key.c_str()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
  ClearStringtables();
}
BENCHMARK(BM_StringtableLookup);

// Folds ASCII letters alone. The hash and the comparison both go through it, which keeps them in
// agreement.
char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Keys that FoldedEqual calls equal must hash alike, so every character is folded first. "Ab" and
// "aB" both give 97 * 33 + 98 = 3299. Overflow on long keys wraps, which is well defined for
// size_t.
struct FoldedHash {
  size_t operator()(std::string_view key) const {
    size_t h = 0;
    for (const char c : key) h = h * 33 + static_cast<unsigned char>(FoldCase(c));
    return h;
  }
};

struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    // Unequal lengths are rejected first, which also keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
  }
};

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual> map;
  for (int i = 0; i < kKeyCount; ++i) map.emplace(KeyName(i), CzechText(i));
  const std::vector<std::string> keys = LookupKeys();
  for (auto _ : state) {
    // Tests presence without reading the stored text. The keys are already std::string, so find
    // needs no temporary.
    for (const std::string& key : keys) benchmark::DoNotOptimize(map.find(key) != map.end());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

// Counts events and keeps nothing.
class CountingReader : public SAXParser {
 public:
  int64_t events = 0;

 protected:
  void OnStartElement(const RString&, const SAXAttributes&) override { ++events; }
  void OnEndElement(const RString&) override { ++events; }
  void OnCharacters(const RString&) override { ++events; }
};

void BM_SaxReaderFromFile(benchmark::State& state) {
  const std::string path = TheTables().XmlPath();
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    // Reader and stream are new in each iteration, so opening the file is part of the measured
    // time and the event count starts at zero.
    CountingReader reader;
    reader.SetTrimText(true);
    reader.SetDecodeAttributeEntities(true);
    QIFStream in;
    in.Open(path.c_str());
    if (!reader.Parse(in)) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(reader.events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_SaxReaderFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file through libxml2's streaming reader in its own process, so
// the process start is part of each iteration.
void BM_XmllintStream(benchmark::State& state) {
  // The shell's command -v exits with a nonzero status when the program is not found, and the
  // benchmark is then skipped.
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  const std::string path = TheTables().XmlPath();
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
  const std::string command = "xmllint --stream --noout '" + path + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
// The parsing happens in a child process, which this process's CPU time leaves out, so the rate is
// based on wall time.
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the process start alone costs, to set against the run above.
void BM_XmllintStreamEmptyDocument(benchmark::State& state) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  // A pipeline's exit status is that of its last command, so a failure of xmllint is still noticed
  // here.
  const std::string command = "echo '<a/>' | xmllint --stream --noout -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
}
BENCHMARK(BM_XmllintStreamEmptyDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
