/*
 * Runs the preprocessor on small sources written to a temporary data root and checks the resulting
 * text, the error code and the messages sent to the frame functions. DataRoot redirects the
 * process-wide path roots while a test runs, and PreprocessFile gathers the outcome of a single
 * run. Line markers are checked literally and also by reading them back into source positions. A
 * stream that ends too early stands in for a failing disk. The later tests use a fixture and go
 * through the reporting layer, where the wording, the place and the number of the messages matter.
 */
#include "banks/preprocessor/file_preprocessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "banks/preprocessor/include_path.h"
#include "banks/preprocessor/preprocessor_functions.h"
#include "banks/streams/output_stream.h"
#include "platform/path_resolver.h"
#include "tests/banks/pieced_stream.h"
#include "tests/banks/preprocessor/preprocess_outcome.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Data files below a temporary root, which relative engine paths resolve
// against for the test's lifetime.
class DataRoot {
 public:
  // The roots in force are saved in the initializer list, before the body replaces them. The
  // folder is created first, so the new root exists even for a test that writes no file.
  DataRoot() : previous_(platform::DiskPaths().Roots()) {
    root_ = dir_.Path() / "data";
    std::filesystem::create_directories(root_);
    platform::DiskPaths().SetRoots({root_.string()});
  }
  // The body runs before the members are destroyed, so the global roots no longer name the
  // temporary folder when dir_ goes away.
  ~DataRoot() { platform::DiskPaths().SetRoots(previous_); }
  // A copy would restore the saved roots a second time, possibly while another object still
  // depends on its own.
  DataRoot(const DataRoot&) = delete;
  DataRoot& operator=(const DataRoot&) = delete;

  void Write(const std::string& name, const std::string& contents) const {
    dir_.Write("data/" + name, contents);
  }
  // A file beside the root, which no include may reach.
  void WriteOutside(const std::string& name, const std::string& contents) const {
    dir_.Write(name, contents);
  }

 private:
  TempDir dir_;
  std::filesystem::path root_;
  std::vector<std::string> previous_;
};

using Outcome = vorn::test::PreprocessOutcome;

// The output is returned on failure too, so a test can check what had been written before the
// error. It is built from pointer and length, which keeps any zero bytes in it.
Outcome PreprocessFile(const char* path, const PreprocessorDefines* defines = nullptr,
                       const PreprocLimits& limits = PreprocLimits()) {
  FilePreprocessor preprocessor(defines);
  preprocessor.SetLimits(limits);
  QOStrStream output;
  const bool ok = preprocessor.Process(output, path);
  return {ok, preprocessor.Error(), std::string(output.GetData(), output.GetTotal())};
}

// Reads the output the way the configuration parser does: a "#line N file"
// line makes the next line line N of that file. Gives every other non-empty
// line its source position.
std::map<std::string, std::string> SourcePositions(const std::string& output) {
  // Keyed by the text of the line: if the same text occurs twice, the later position replaces the
  // earlier one. Sources checked this way therefore need distinct lines.
  std::map<std::string, std::string> positions;
  std::istringstream lines(output);
  std::string line;
  std::string file;
  int next = 1;
  while (std::getline(lines, line)) {
    if (line.rfind("#line ", 0) == 0) {
      const size_t quote = line.find('"');
      next = std::atoi(line.c_str() + 6);
      file = line.substr(quote + 1, line.size() - quote - 2);
      continue;
    }
    // Empty lines are left out of the map but still counted, because they hold the places of
    // directives and joined lines.
    if (!line.empty()) positions[line] = file + ":" + std::to_string(next);
    ++next;
  }
  return positions;
}

TEST(FilePreprocessorTest, LineMarkersAroundIncludedText) {
  DataRoot data;
  data.Write("cfg/main.cpp", "a\nb\n#include \"sub.hpp\"\nc\n");
  data.Write("cfg/sub.hpp", "x\ny\n");
  const Outcome run = PreprocessFile("cfg\\main.cpp");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "#line 1 \"cfg\\main.cpp\"\na\nb\n"
            "#line 1 \"cfg\\sub.hpp\"\nx\ny\n"
            "#line 3 \"cfg\\main.cpp\"\n\nc\n");
}

TEST(FilePreprocessorTest, EveryLineKeepsItsSourcePosition) {
  DataRoot data;
  data.Write("main.cpp",
             "one\n"
             "#ifdef NOTHING\n"
             "skipped\n"
             "#endif\n"
             "five /* comment\n"
             "   over lines */ six\n"
             "seven \\\n"
             "continued\n"
             "nine\n"
             "#include \"inc\\header.hpp\"\n"
             "eleven\n"
             "#define F(a, b) a b\n"
             "F(thirteen,\n"
             "  fourteen)\n"
             "fifteen\n");
  // Without a final line end, and with a nested include.
  data.Write("inc/header.hpp", "h1\n#include \"last.hpp\"\nh3");
  // The carriage return must be gone from the output, since getline would otherwise leave it in
  // the key "l1". The last line has no line end, yet the marker that follows must still start on a
  // line of its own to be recognized.
  data.Write("inc/last.hpp", "l1\r\nl2");
  const Outcome run = PreprocessFile("main.cpp");
  ASSERT_TRUE(run.ok) << run.error;
  const std::map<std::string, std::string> positions = SourcePositions(run.output);
  const std::map<std::string, std::string> expected = {
      {"one", "main.cpp:1"},
      {"five ", "main.cpp:5"},
      {" six", "main.cpp:6"},
      {"seven continued", "main.cpp:7"},
      {"nine", "main.cpp:9"},
      {"h1", "inc\\header.hpp:1"},
      {"l1", "inc\\last.hpp:1"},
      {"l2", "inc\\last.hpp:2"},
      {"h3", "inc\\header.hpp:3"},
      {"eleven", "main.cpp:11"},
      {"thirteen fourteen", "main.cpp:13"},
      {"fifteen", "main.cpp:15"},
  };
  EXPECT_EQ(positions, expected) << run.output;
}

TEST(FilePreprocessorTest, LineMarkersCanBeTurnedOff) {
  DataRoot data;
  data.Write("main.cpp", "a\n#include \"sub.hpp\"\nb\n");
  data.Write("sub.hpp", "s\n");
  const PreprocessorDefines noMarkers{nullptr, false};
  const Outcome run = PreprocessFile("main.cpp", &noMarkers);
  ASSERT_TRUE(run.ok);
  // The empty line is what remains of the include directive, after the line end that belongs to
  // "s".
  EXPECT_EQ(run.output, "a\ns\n\nb\n");
}

TEST(FilePreprocessorTest, MacrosFromAnIncludeStayDefined) {
  DataRoot data;
  data.Write("main.cpp", "#include \"macros.hpp\"\nclass C { v = VALUE; w = TWICE(3); };\n");
  data.Write("macros.hpp", "#define VALUE 7\n#define TWICE(x) x*2\n");
  const PreprocessorDefines noMarkers{nullptr, false};
  const Outcome run = PreprocessFile("main.cpp", &noMarkers);
  ASSERT_TRUE(run.ok);
  // Two of the empty lines come from the definitions in the included file, the third from the
  // include line.
  EXPECT_EQ(run.output, "\n\n\nclass C { v = 7; w = 3*2; };\n");
}

TEST(FilePreprocessorTest, IncludedUtf16TextArrivesAsUtf8) {
  DataRoot data;
  // The length is given because the text holds zero bytes, at which a plain literal would be cut:
  // two bytes of mark and six characters of two bytes make 14.
  data.Write("main.cpp", "#include \"wide.hpp\"\n");
  // "t=\"é\";" in UTF-16 little-endian with its mark.
  data.Write("wide.hpp", std::string("\xFF\xFEt\0=\0\"\0\xE9\0\"\0;\0", 14));
  const PreprocessorDefines noMarkers{nullptr, false};
  const Outcome run = PreprocessFile("main.cpp", &noMarkers);
  ASSERT_TRUE(run.ok);
  // The mark is dropped and the single unit E9 becomes the two bytes C3 A9. The final line end
  // belongs to the include line, as the included text has none.
  EXPECT_EQ(run.output, "t=\"\xC3\xA9\";\n");
}

TEST(FilePreprocessorTest, IncludeNamesResolveInsideTheDataRoot) {
  DataRoot data;
  data.Write("top.hpp", "top");
  data.Write("cfg/sub.hpp", "sub");
  data.Write("cfg/inner/deep.hpp", "deep");
  data.WriteOutside("outside.hpp", "outside");
  struct Case {
    const char* include;
    const char* content;  // null: refused as not found
  };
  // The including file lies in cfg, so one ".." reaches the root and is allowed, while a second
  // one leaves it. A leading slash of either kind starts at the root. The file outside really
  // exists, so those cases fail because of the path and not because nothing is there.
  const Case cases[] = {
      {"\"sub.hpp\"", "sub"},
      {"<sub.hpp>", "sub"},
      {"\"inner\\deep.hpp\"", "deep"},
      {"\"inner/deep.hpp\"", "deep"},
      {"\"\\top.hpp\"", "top"},
      {"\"/top.hpp\"", "top"},
      {"\"..\\top.hpp\"", "top"},
      {"\"..\\..\\outside.hpp\"", nullptr},
      {"\"\\..\\outside.hpp\"", nullptr},
      {"\"inner\\..\\..\\..\\outside.hpp\"", nullptr},
      {"\"\\\\server\\share\\x.hpp\"", nullptr},
      {"\"//server/share/x.hpp\"", nullptr},
      {"\"C:\\x.hpp\"", nullptr},
      {"\"\"", nullptr},
      {"\"missing.hpp\"", nullptr},
  };
  const PreprocessorDefines noMarkers{nullptr, false};
  int caseIndex = 0;
  for (const Case& c : cases) {
    // A fresh recorder for each case, so that a message from an earlier case cannot satisfy or
    // spoil a later check.
    RecordingFrameFunctions frames;
    // A file of its own per case: a rewrite of one name within the file
    // system's time-stamp granularity could be served from the file cache.
    const std::string main = "main" + std::to_string(caseIndex++) + ".cpp";
    data.Write("cfg/" + main, std::string("#include ") + c.include + "\n");
    const Outcome run = PreprocessFile(("cfg\\" + main).c_str(), &noMarkers);
    if (c.content != nullptr) {
      EXPECT_TRUE(run.ok) << c.include;
      // The added line end is that of the include line, since the included files end without one.
      EXPECT_EQ(run.output, std::string(c.content) + "\n") << c.include;
      EXPECT_TRUE(frames.Texts(Slot::ErrorMessage).empty()) << c.include;
    } else {
      EXPECT_FALSE(run.ok) << c.include;
      EXPECT_EQ(run.error, kPreprocCannotOpen) << c.include;
      EXPECT_EQ(run.output.find("outside"), std::string::npos) << c.include;
      EXPECT_TRUE(frames.Contains(Slot::ErrorMessage, "Include file ")) << c.include;
      EXPECT_TRUE(frames.Contains(Slot::ErrorMessage, " not found.")) << c.include;
    }
  }
}

// A source whose reads stop before its size: a disk that failed mid-file.
class CutShortStream : public vorn::test::PiecedStream {
 public:
  // The stream claims 64 bytes more than it delivers, so its end cannot pass for the end of the
  // file. The text is not moved into the base, because size_ is computed from it afterwards.
  explicit CutShortStream(std::string bytes) : PiecedStream(bytes, 2), size_(bytes.size() + 64) {}
  uint64_t GetDataSize() const override { return size_; }

 private:
  uint64_t size_;
};

class CutShortPreprocessor : public FilePreprocessor {
 public:
  CutShortPreprocessor() : FilePreprocessor(nullptr) {}

 protected:
  // Reports any name as present, so that processing gets as far as opening the stream and no file
  // on disk is needed.
  bool SourceExists(const char*) override { return true; }
  std::unique_ptr<QIStream> OpenSourceStream(const char*) override {
    return std::make_unique<CutShortStream>("a\nb\nc");
  }
};

TEST(FilePreprocessorTest, ATextCutShortByAReadErrorFails) {
  RecordingFrameFunctions frames;
  CutShortPreprocessor preprocessor;
  QOStrStream output;
  EXPECT_FALSE(preprocessor.Process(output, "settings.cfg"));
  EXPECT_EQ(preprocessor.Error(), kPreprocReadFailed);
  EXPECT_STREQ(preprocessor.ErrorFile().CStr(), "settings.cfg");
  // Two line ends were read before the data stopped, so the failure lies in the third line.
  EXPECT_EQ(preprocessor.ErrorLine(), 3);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "cannot read settings.cfg after line 3"));
}

TEST(ResolveIncludePathTest, NamesAgainstTheIncluder) {
  struct Case {
    const char* includer;
    const char* name;
    const char* resolved;  // null: refused
  };
  // Only the names are worked on; none of these files is created. Steps with ".." stay in the
  // result but may not climb above the start: from cfg one step up is accepted and two are
  // refused, and from /srv/data three are refused.
  const Case cases[] = {
      {"cfg\\main.cpp", "sub.hpp", "cfg\\sub.hpp"},
      {"cfg/main.cpp", "sub.hpp", "cfg/sub.hpp"},
      {"a\\b/main.cpp", "x.h", "a\\x.h"},  // the last backslash wins
      {"main.cpp", "sub.hpp", "sub.hpp"},
      {"cfg\\main.cpp", "\\root.hpp", "root.hpp"},
      {"cfg\\main.cpp", "/root.hpp", "root.hpp"},
      {"cfg\\main.cpp", "..\\up.hpp", "cfg\\..\\up.hpp"},
      {"cfg\\main.cpp", ".\\here.hpp", "cfg\\.\\here.hpp"},
      {"/srv/data/main.cpp", "sub.hpp", "/srv/data/sub.hpp"},
      {"cfg\\main.cpp", "..\\..\\x.hpp", nullptr},
      {"/srv/data/main.cpp", "../../../etc/passwd", nullptr},
      {"cfg\\main.cpp", "\\\\server\\x", nullptr},
      {"cfg\\main.cpp", "d:x.hpp", nullptr},
      {"cfg\\main.cpp", "", nullptr},
      {"cfg\\main.cpp", "\\", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<RString> resolved = ResolveIncludePath(c.includer, c.name);
    if (c.resolved == nullptr) {
      EXPECT_FALSE(resolved.has_value()) << c.includer << " + " << c.name;
    } else {
      // Has to be an ASSERT, as the next line dereferences the optional.
      ASSERT_TRUE(resolved.has_value()) << c.includer << " + " << c.name;
      EXPECT_STREQ(resolved->CStr(), c.resolved) << c.includer << " + " << c.name;
    }
  }
}

// Covers a file that includes itself and two that include each other. Both end at the nesting
// limit, which the default limits set to 32 levels.
TEST(FilePreprocessorTest, IncludeCyclesEndWithAnError) {
  DataRoot data;
  data.Write("self.hpp", "x\n#include \"self.hpp\"\n");
  data.Write("a.hpp", "#include \"b.hpp\"\n");
  data.Write("b.hpp", "#include \"a.hpp\"\n");
  for (const char* top : {"self.hpp", "a.hpp"}) {
    RecordingFrameFunctions frames;
    const Outcome run = PreprocessFile(top);
    EXPECT_FALSE(run.ok) << top;
    EXPECT_EQ(run.error, kPreprocIncludeTooDeep) << top;
    EXPECT_TRUE(frames.Contains(Slot::ErrF, "includes nested deeper than 32 levels")) << top;
  }
}

// Failures are reported as warnings, which the silenced logs suppress.
class PreprocessorFunctionsTest : public ::testing::Test {
 protected:
  // The setting outlives a single test, so the value found here is put back by the destructor.
  PreprocessorFunctionsTest() : previousSilenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~PreprocessorFunctionsTest() override { SetLogsSilenced(previousSilenced_); }

  DataRoot data_;
  RecordingFrameFunctions frames_;

 private:
  bool previousSilenced_;
};

TEST_F(PreprocessorFunctionsTest, MissingIncludeIsReportedWithItsPlace) {
  data_.Write("cfg/main.cpp", "a\n#include \"gone.hpp\"\nb\n");
  QOStrStream output;
  EXPECT_FALSE(GPreprocessorFunctions->Preprocess(output, "cfg\\main.cpp", nullptr));
  // Comparing the whole list also proves that the message is sent exactly once. It carries the
  // resolved path, while the log line checked next has the name as written in the directive.
  EXPECT_EQ(frames_.Texts(Slot::ErrorMessage),
            std::vector<std::string>{"Include file cfg\\gone.hpp not found."});
  EXPECT_TRUE(frames_.Contains(Slot::LstF, "Cannot include file gone.hpp"));
  EXPECT_EQ(
      frames_.Texts(Slot::Warning),
      std::vector<std::string>{
          "Preprocessor failed on file cfg\\main.cpp - error 1 (source cfg\\main.cpp, line 2): "
          "a source cannot be opened."});
}

TEST_F(PreprocessorFunctionsTest, ErrorInAnIncludedFileNamesThatFile) {
  data_.Write("main.cpp", "a\n\n#include \"sub.hpp\"\n");
  data_.Write("sub.hpp", "s\n#endif\n");
  QOStrStream output;
  // The report names both files: the one asked for, and the one holding the stray directive with
  // the line counted inside it.
  EXPECT_FALSE(GPreprocessorFunctions->Preprocess(output, "main.cpp", nullptr));
  EXPECT_EQ(frames_.Texts(Slot::Warning),
            std::vector<std::string>{
                "Preprocessor failed on file main.cpp - error 6 (source sub.hpp, line 2): else or "
                "endif outside a conditional."});
}

// A caller that reports in its own words is told what and where, and
// nothing is reported for it.
TEST_F(PreprocessorFunctionsTest, AFailureTheCallerTakesIsDescribedNotReported) {
  data_.Write("main.cpp", "a\n#include \"sub.hpp\"\n");
  data_.Write("sub.hpp", "s\n/* never closed\n");
  QOStrStream output;
  PreprocessFailure failure;
  EXPECT_FALSE(GPreprocessorFunctions->Preprocess(output, "main.cpp", nullptr, failure));
  EXPECT_EQ(failure.text, "a /* comment is not closed by */");
  EXPECT_EQ(failure.file, "sub.hpp");
  // The line is the one where the comment opens, not the end of the file where its absence of a
  // close is noticed.
  EXPECT_EQ(failure.line, 2);
  EXPECT_TRUE(frames_.Calls().empty());
}

// No source was opened, so the warning leaves out the part with the source and the line.
TEST_F(PreprocessorFunctionsTest, MissingTopFileGivesTheShortReport) {
  QOStrStream output;
  EXPECT_FALSE(GPreprocessorFunctions->Preprocess(output, "nothere.cpp", nullptr));
  EXPECT_EQ(frames_.Texts(Slot::ErrorMessage),
            std::vector<std::string>{"Include file nothere.cpp not found."});
  EXPECT_EQ(frames_.Texts(Slot::Warning),
            std::vector<std::string>{"Preprocessor failed on file nothere.cpp - error 1: a "
                                     "source cannot be opened."});
}

TEST_F(PreprocessorFunctionsTest, SuccessWritesTheTextAndReportsNothing) {
  data_.Write("main.cpp", "#define X 1\nv = X;\n");
  QOStrStream output;
  EXPECT_TRUE(GPreprocessorFunctions->Preprocess(output, "main.cpp", nullptr));
  EXPECT_EQ(std::string(output.GetData(), output.GetTotal()), "#line 1 \"main.cpp\"\n\nv = 1;\n");
  EXPECT_TRUE(frames_.Calls().empty());
}

// Called on an object of the base class itself, the text must come through without markers and
// with the definition and its use untouched. Each filler line carries the size reached so far, so
// no two are alike and a lost or repeated block would show.
TEST_F(PreprocessorFunctionsTest, TheBaseCopiesTheFileUnchanged) {
  std::string text = "#define X 1\nX\n";
  while (text.size() < 10000) text += "line of text " + std::to_string(text.size()) + "\n";
  data_.Write("main.cpp", text);
  PreprocessorFunctions copier;
  QOStrStream output;
  EXPECT_TRUE(copier.Preprocess(output, "main.cpp", nullptr));
  EXPECT_EQ(std::string(output.GetData(), output.GetTotal()), text);
  // A separate stream, so that the zero total proves the failed call wrote nothing.
  QOStrStream none;
  EXPECT_FALSE(copier.Preprocess(none, "nothere.cpp", nullptr));
  EXPECT_EQ(none.GetTotal(), 0u);
}

}  // namespace
