#pragma once
// A host whose root compile holds the sample Engine project's sources and
// one corpus program, so the engine natives are bound as the engine binds
// them and run from script.

#include <string>
#include <vector>

#include "tests/src/script/support/host_fixture.h"

namespace zrn::test {

class EngineNativesFixture : public HostFixture {
 protected:
  // Text of a file below the source tree.
  static std::string SourceFile(const std::string& relative);
  // Compiles the sample Engine project's sources, the corpus program (a file
  // of tests/src/script/corpus/run/engine_natives) and the extra text as one
  // root.
  bool CompileCorpus(const std::string& corpus, const std::string& extra = {});
  // The int answer of the script function name; "" or the machine's error.
  std::string Run(const char* name, int32_t& answer);
  // The errors logged on the script channel, one text.
  static std::string ScriptErrors();
};

}  // namespace zrn::test
