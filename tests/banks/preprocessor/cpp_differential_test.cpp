// Compares the preprocessor with GCC's on generated sources, token by token.
//
// The sources keep to what both languages share: object-like and
// function-like macros (with "#" and "##"), redefinition and "#undef",
// quoted includes relative to the including file, "#ifdef", "#ifndef",
// "#else" and "#endif" (nested), comments, strings and joined lines.
//
// Left out, because this preprocessor deliberately differs from C there:
// - Arguments are expanded before "#" and "##" use them (C uses them as
//   written): calls of macros whose bodies use "#" or "##" pass plain words.
// - Results are not rescanned: neither the text made by "##" nor a macro name
//   that an expansion leaves before a "(" of the text after it. Pasted words
//   are never macro names, and a function-like macro name is always followed
//   by its "(" inside the same text.
// - A function-like macro name without "(" right after it is an error (C
//   leaves the name alone): calls are always written "F(".
// - Inside a macro body the parameters of every enclosing expansion are
//   visible (C sees only the macro's own): parameter names are unique.
// - "#" turns the argument into text without escaping quotes, and only the
//   seven directives exist: no strings in stringized arguments, no "#if",
//   "#line", "#error" or "#pragma".
// - "__LINE__" counts from 0 and "__FILE__" names the path as resolved;
//   neither is used.
// - Digits followed by letters are two tokens here (a number and a name) and
//   a single quote is an ordinary character: numbers stand apart and there
//   are no character literals.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// A small deterministic generator, so that every run sees the same sources.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

struct FunctionMacro {
  std::string name;
  int parameters;
  bool usesOperators;  // "#" or "##" on a parameter
};

class SourceGenerator {
 public:
  explicit SourceGenerator(uint64_t seed) : random_(seed) {
    for (int i = 0; i < 6; ++i) objects_.push_back("OBJ" + std::to_string(i));
    for (int i = 0; i < 5; ++i) {
      functions_.push_back({"FN" + std::to_string(i), 1 + random_.Below(3), random_.Chance(50)});
    }
  }

  // A file of the given number of lines; includes name the given files.
  std::string File(int lines, const std::vector<std::string>& includes) {
    std::string text;
    std::vector<bool> elseSeen;  // one per open conditional
    for (int i = 0; i < lines; ++i) {
      const int kind = random_.Below(20);
      if (kind < 4) {
        text += Define() + "\n";
      } else if (kind == 4) {
        text += "#undef " + AnyMacroName() + "\n";
      } else if (kind == 5 && !includes.empty()) {
        text += "#include \"" + includes[static_cast<size_t>(random_.Below(static_cast<int>(includes.size())))] + "\"\n";
      } else if (kind == 6 && elseSeen.size() < 3) {
        text += std::string(random_.Chance(50) ? "#ifdef " : "#ifndef ") + ConditionName() + "\n";
        elseSeen.push_back(false);
      } else if (kind == 7 && !elseSeen.empty()) {
        if (!elseSeen.back() && random_.Chance(50)) {
          text += "#else\n";
          elseSeen.back() = true;
        } else {
          text += "#endif\n";
          elseSeen.pop_back();
        }
      } else {
        text += Indent() + TextLine() + "\n";
      }
    }
    for (; !elseSeen.empty(); elseSeen.pop_back()) text += "#endif\n";
    return text;
  }

 private:
  std::string Word() { return "w" + std::to_string(random_.Below(10)); }
  std::string AnyMacroName() {
    if (random_.Chance(50)) return objects_[static_cast<size_t>(random_.Below(6))];
    return functions_[static_cast<size_t>(random_.Below(5))].name;
  }
  std::string ConditionName() { return random_.Chance(80) ? AnyMacroName() : "UNDEFINED" + std::to_string(random_.Below(3)); }
  std::string Indent() { return std::string(static_cast<size_t>(random_.Below(3)), random_.Chance(50) ? ' ' : '\t'); }

  // A word, number, string, punctuation or a macro use.
  std::string Item(int depth) {
    switch (random_.Below(9)) {
      case 0:
        return std::to_string(random_.Below(1000));
      case 1:
        return "\"s " + AnyMacroName() + " // x\"";
      case 2: {
        static const char* const kPunctuation[] = {"=", ";", "{", "}", "[", "]", "+", "-", "*", ":", "."};
        return kPunctuation[random_.Below(11)];
      }
      case 3:
      case 4:
        return objects_[static_cast<size_t>(random_.Below(6))];
      case 5:
      case 6:
        if (depth < 3) return Call(depth + 1);
        return Word();
      default:
        return Word();
    }
  }

  std::string Call(int depth) {
    const FunctionMacro& macro = functions_[static_cast<size_t>(random_.Below(5))];
    std::string call = macro.name + "(";
    for (int i = 0; i < macro.parameters; ++i) {
      if (i > 0) call += random_.Chance(50) ? ", " : ",";
      call += macro.usesOperators ? PlainArgument() : ExpressionArgument(depth);
    }
    return call + ")";
  }

  std::string PlainArgument() { return random_.Chance(70) ? Word() : Word() + " " + Word(); }

  std::string ExpressionArgument(int depth) {
    std::string argument = Item(depth);
    if (random_.Chance(30)) argument += " " + Item(depth);
    if (random_.Chance(15)) argument = "( " + argument + " , " + Word() + " )";
    // Commas and parentheses inside a string do not split arguments.
    if (argument.find(',') == std::string::npos && random_.Chance(5)) argument += " \"a,(b\"";
    return argument;
  }

  std::string Define() {
    if (random_.Chance(50)) {
      const std::string& name = objects_[static_cast<size_t>(random_.Below(6))];
      std::string body;
      const int items = random_.Below(4);
      for (int i = 0; i < items; ++i) body += " " + (random_.Chance(15) ? name : Item(1));
      return "#define " + name + body;
    }
    // A macro keeps its parameters and its use of operators when it is
    // defined again, so that every call written for it still fits.
    const FunctionMacro& macro = functions_[static_cast<size_t>(random_.Below(5))];
    std::vector<std::string> parameters;
    for (int i = 0; i < macro.parameters; ++i) parameters.push_back("p" + macro.name + "_" + std::to_string(i));
    std::string text = "#define " + macro.name + "(";
    for (size_t i = 0; i < parameters.size(); ++i) text += (i > 0 ? ", " : "") + parameters[i];
    text += ")";
    const int items = 1 + random_.Below(4);
    for (int i = 0; i < items; ++i) {
      const std::string& parameter = parameters[static_cast<size_t>(random_.Below(macro.parameters))];
      if (macro.usesOperators) {
        switch (random_.Below(4)) {
          case 0:
            text += " #" + parameter;
            break;
          case 1:
            text += " " + parameter + "##x" + std::to_string(random_.Below(10));
            break;
          case 2:
            text += " y##" + parameter;
            break;
          default:
            text += " " + parameter;
            break;
        }
      } else {
        // Only objects here: a function-like name in a body could be
        // redefined with operators before the body is used.
        text += " " + (random_.Chance(50) ? parameter : (random_.Chance(50) ? Word() : objects_[static_cast<size_t>(random_.Below(6))]));
      }
    }
    return text;
  }

  std::string TextLine() {
    std::string line;
    const int items = 1 + random_.Below(6);
    for (int i = 0; i < items; ++i) line += (i > 0 ? " " : "") + Item(0);
    switch (random_.Below(8)) {
      case 0:
        line += " // " + AnyMacroName() + " comment";
        break;
      case 1:
        line += " /* " + AnyMacroName() + " */ " + Word();
        break;
      case 2:
        line += " \\\n" + Word();
        break;
      default:
        break;
    }
    return line;
  }

  Random random_;
  std::vector<std::string> objects_;
  std::vector<FunctionMacro> functions_;
};

// Identifiers and numbers, strings, and single characters; white space and
// line markers dropped.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  const auto isWord = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#' && (i == 0 || text[i - 1] == '\n') && text.compare(i, 6, "#line ") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
    } else if (isWord(c)) {
      const size_t begin = i;
      while (i < text.size() && isWord(text[i])) ++i;
      tokens.push_back(text.substr(begin, i - begin));
    } else if (c == '"') {
      const size_t begin = i++;
      while (i < text.size() && text[i] != '"') ++i;
      tokens.push_back(text.substr(begin, ++i - begin));
    } else {
      tokens.emplace_back(1, c);
      ++i;
    }
  }
  return tokens;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool HaveCpp() { return std::system("command -v cpp >/dev/null 2>&1") == 0; }

// Splits a token stream at the marker tokens between the cases.
std::vector<std::vector<std::string>> SplitCases(const std::vector<std::string>& tokens) {
  std::vector<std::vector<std::string>> cases(1);
  for (const std::string& token : tokens) {
    if (token == "CASE_END") {
      cases.emplace_back();
    } else {
      cases.back().push_back(token);
    }
  }
  return cases;
}

TEST(CppDifferentialTest, GeneratedSourcesGiveTheSameTokens) {
  if (!HaveCpp()) GTEST_SKIP() << "GCC's cpp is not installed";
  // Every case is a folder of its own; one driver file includes them all,
  // forgetting every macro between them, so that one run of each
  // preprocessor covers every case.
  constexpr int kCases = 40;
  TempDir dir;
  std::string driver;
  std::string forgetAll;
  for (int i = 0; i < 6; ++i) forgetAll += "#undef OBJ" + std::to_string(i) + "\n";
  for (int i = 0; i < 5; ++i) forgetAll += "#undef FN" + std::to_string(i) + "\n";
  for (int seed = 1; seed <= kCases; ++seed) {
    const std::string folder = "case" + std::to_string(seed) + "/";
    SourceGenerator generator(static_cast<uint64_t>(seed));
    dir.Write(folder + "sub/inner.h", generator.File(10, {"../leaf.h"}));
    dir.Write(folder + "leaf.h", generator.File(8, {}));
    dir.Write(folder + "main.cfg", generator.File(50, {"leaf.h", "sub/inner.h"}));
    driver += forgetAll + "#include \"" + folder + "main.cfg\"\nCASE_END\n";
  }
  const std::string main = dir.Write("driver.cfg", driver).string();

  const std::string expectedFile = dir.File("cpp.out").string();
  const std::string command = "cpp -P -undef -nostdinc -w " + Quoted(main) + " -o " + Quoted(expectedFile) + " 2>" +
                              Quoted(dir.File("cpp.err").string());
  ASSERT_EQ(std::system(command.c_str()), 0) << TempDir::Read(dir.File("cpp.err"));

  const PreprocessorDefines noMarkers{nullptr, false};
  FilePreprocessor preprocessor(&noMarkers);
  QOStrStream output;
  ASSERT_TRUE(preprocessor.Process(output, main.c_str()))
      << "error " << preprocessor.Error() << " at " << preprocessor.ErrorFile().CStr() << ":"
      << preprocessor.ErrorLine() << "\n" << TempDir::Read(preprocessor.ErrorFile().CStr());

  const std::vector<std::vector<std::string>> ours = SplitCases(Tokens(std::string(output.GetData(), output.GetTotal())));
  const std::vector<std::vector<std::string>> theirs = SplitCases(Tokens(TempDir::Read(expectedFile)));
  ASSERT_EQ(ours.size(), static_cast<size_t>(kCases) + 1);
  ASSERT_EQ(theirs.size(), ours.size());
  size_t compared = 0;
  for (int i = 0; i < kCases; ++i) {
    const std::string folder = dir.File("case" + std::to_string(i + 1)).string();
    EXPECT_EQ(ours[static_cast<size_t>(i)], theirs[static_cast<size_t>(i)])
        << "case " << i + 1 << " in " << folder << "\n--- source\n" << TempDir::Read(folder + "/main.cfg");
    compared += ours[static_cast<size_t>(i)].size();
  }
  // The sources are not all skipped or empty.
  EXPECT_GT(compared, static_cast<size_t>(kCases) * 50);
}

}  // namespace
