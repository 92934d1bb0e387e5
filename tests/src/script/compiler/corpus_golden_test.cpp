// Every source of the corpus against its golden file: the tree dump and
// warnings of a clean source (".tree"), the error lines of a broken one
// (".err"). With VORN_UPDATE_GOLDEN=1 the golden files are written instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/script/support/parse_source.h"
#include "tests/support/source_tree.h"

namespace zrn::test {
namespace {

namespace fs = std::filesystem;

fs::path CorpusRoot() {
  return vorn::test::SourceTree() / "tests/src/script/corpus";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Updating() {
  const char* const update = std::getenv("VORN_UPDATE_GOLDEN");
  return update != nullptr && *update == '1';
}

// Every header under the corpus, by its path from the corpus root.
std::map<std::string, std::string> Headers() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(CorpusRoot())) {
    if (entry.path().extension() == ".h") {
      files[fs::relative(entry.path(), CorpusRoot()).generic_string()] = ReadFile(entry.path());
    }
  }
  return files;
}

std::vector<fs::path> Sources(const fs::path& folder) {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".c") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void CheckGolden(const fs::path& golden, const std::string& actual) {
  if (Updating()) {
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (VORN_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(actual, ReadFile(golden)) << "differs from " << golden;
}

TEST(ParserCorpus, CleanSourcesMatchTheirTreeDumps) {
  const IncludeFiles includes(Headers());
  const std::vector<fs::path> sources = Sources(CorpusRoot());
  ASSERT_FALSE(sources.empty());
  for (const fs::path& path : sources) {
    SCOPED_TRACE(path.filename().string());
    const ParsedSource source(path.filename().string(), ReadFile(path));
    EXPECT_EQ(source.tokenizer.ErrorCount(), 0) << Joined(source.Errors());
    std::string actual = source.Dump();
    if (!source.Warnings().empty()) actual += "\n" + Joined(source.Warnings());
    CheckGolden(fs::path(path).replace_extension(".tree"), actual);
  }
}

TEST(ParserCorpus, BrokenSourcesReportTheirErrorLines) {
  const IncludeFiles includes(Headers());
  const std::vector<fs::path> sources = Sources(CorpusRoot() / "errors");
  ASSERT_FALSE(sources.empty());
  for (const fs::path& path : sources) {
    SCOPED_TRACE(path.filename().string());
    const ParsedSource source("errors/" + path.filename().string(), ReadFile(path));
    // The count decides whether a compile fails; every counted error was
    // also reported in the "file(line): error: message" form.
    EXPECT_GT(source.tokenizer.ErrorCount(), 0);
    EXPECT_EQ(static_cast<size_t>(source.tokenizer.ErrorCount()), source.Errors().size());
    CheckGolden(fs::path(path).replace_extension(".err"), Joined(source.Errors()));
  }
}

}  // namespace
}  // namespace zrn::test
