/*
 * Copies the sample Engine sources and one corpus program into the host's scripts folder, compiles
 * them together as one root, and then runs script functions by name, handing back their answer and
 * error text.
 */
#include "tests/src/script/engine/engine_natives_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/support/source_tree.h"

namespace zrn::test {

std::string EngineNativesFixture::SourceFile(const std::string& relative) {
  return vorn::test::ReadSourceFile(relative);
}

bool EngineNativesFixture::CompileCorpus(const std::string& corpus, const std::string& extra) {
  const std::string program = SourceFile("tests/src/script/corpus/run/engine_natives/" + corpus);
  // A missing file is reported without leaving the function: the fatal ASSERT macros need a void
  // return type, and this returns bool.
  EXPECT_FALSE(program.empty()) << "the corpus program was not found";
  for (const char* file :
       {"core.c", "engine.c", "engine_natives.c", "physics_natives.c", "world_natives.c"}) {
    const std::string text = SourceFile(std::string("data/sample/scripts/Core/") + file);
    EXPECT_FALSE(text.empty()) << file << " of the sample Engine project was not found";
    Write(std::string("scripts/engine_") + file, text);
  }
  Write("scripts/program.c", program + extra);
  return CompileRoot({"scripts"});
}

std::string EngineNativesFixture::Run(const char* name, int32_t& answer) {
  const std::string error = RunGlobal(*context_, *context_, name);
  const Variable* const result = ResultOf(*context_, name);
  // A function without a result yields -1, so callers that expect 0 see a failure instead of a
  // stale value.
  answer = result != nullptr ? result->value.i : -1;
  return error;
}

std::string EngineNativesFixture::ScriptErrors() {
  std::string text;
  for (const std::string& line : ScriptLines(kLogError)) text += line + "\n";
  return text;
}

}  // namespace zrn::test
