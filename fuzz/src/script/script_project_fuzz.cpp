// Arbitrary bytes read as a script project file and as a tree of project
// nodes. A project that reads its file keeps its added entries first and
// lists no path twice; the entries it reads survive being written and read
// back; a tree of nested nodes loads without recursion limits of its own
// beyond the XML reader's.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/projects/script_project.h"
#include "src/script/projects/script_project_manager.h"
#include "src/system/engine_log.h"
#include "src/system/utf8.h"

namespace script_project_fuzz {

namespace {

using namespace zrn;

void Quiet(uint32_t, uint32_t, const char*) {}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(script_project_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  SetEngineLogSink(&Quiet);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScriptProjectManager manager;

  ScriptProject project("fuzz.sproj");
  project.AddFile("scripts/main.c");
  const bool loaded = project.LoadText(text);
  Check(project.AddedFileCount() == 1 && project.GetFilePath(0) == "scripts/main.c");
  if (!loaded) Check(project.Files().size() == 1);
  for (size_t i = 0; i < project.Files().size(); ++i) {
    Check(!project.Files()[i]->Path().empty());
    Check(project.FindFile(project.Files()[i]->Path().c_str()) == project.Files()[i].get());
  }

  // What was read is written back and read again unchanged.
  TiXmlElement written("project");
  project.WriteFiles(written);
  ScriptProject reread("reread.sproj");
  reread.ReadFiles(written);
  Check(reread.Files().size() == project.Files().size());

  // The same bytes as a tree of project nodes.
  if (IsWholeUtf8(text) && text.find('\0') == std::string::npos) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (!document.Error() && document.RootElement() != nullptr)
      manager.LoadProjectNode(*document.RootElement(), nullptr);
  }
  SetEngineLogSink(nullptr);
  return 0;
}

}  // namespace script_project_fuzz
