// Compiling script projects from their files through the engine file
// system, as start-up does: the three sample projects (cold, a fresh
// context each time), and a generated 100,000-line project of 200 files,
// side by side with Lua 5.4 reading and compiling the same program written
// in Lua from the same kind of files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/src/script/bench_support.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/projects/script_project.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

// Measures compiling from files on disk to a finished module, for the sample projects and for a
// large generated program with a Lua counterpart. BenchFolder supplies a temporary root mounted as
// the engine file system, and the sources are copied or generated into it before the timed loop
// starts. The timed part then covers reading, compiling and releasing. Modules form a chain in
// which each project is compiled against its parent, so they are released from the last one back
// to the first.
constexpr int kFiles = 200;
constexpr int kFunctionsPerFile = 50;  // ten lines each: 100,000 lines

using bench::Quiet;

// A data folder mounted as the engine file system for the benchmark's life.
class BenchFolder {
 public:
  // Declare a BenchFolder before any context that reads through it: locals are destroyed in
  // reverse order, so the mount then outlives the context.
  BenchFolder() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    fileSystem_.AddPath(root_.c_str(), 0, "data", 1, 0);
    std::filesystem::create_directories(root_ + "/profile");
    fileSystem_.AddPath((root_ + "/profile").c_str(), 1, "profile", 1900, 0);
    SetEngineFileSystem(&fileSystem_);
    SetFileSystem(&fileSystem_);
    SetEngineLogSink(&Quiet);
  }
  ~BenchFolder() {
    // The global slots are cleared before fileSystem_ is destroyed as a member, so none of them is
    // left pointing at it.
    SetEngineLogSink(nullptr);
    SetFileSystem(nullptr);
    ClearEngineFileSystem(&fileSystem_);
    std::filesystem::remove_all(root_);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
  IFileSystemPosix fileSystem_{false};
};

void WriteFile(const std::string& path, const std::string& text) {
  // Creating a folder that already exists is harmless, so each file can ask for its parent. The
  // temporary stream below closes at the end of its statement, so the text is on disk before a
  // compile reads it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The file and function numbers are both part of the name, such as F_3_7, so the 10,000 functions
// do not clash within one module.
std::string QuillonFile(int file) {
  std::ostringstream text;
  for (int n = 0; n < kFunctionsPerFile; ++n) {
    text << "int F_" << file << '_' << n << "(int a, int b)\n{\n\tint c = a + b * 2;\n"
         << "\tif (c > 10)\n\t{\n\t\tc = c - 3;\n\t}\n\treturn c;\n}\n\n";
  }
  return text.str();
}

// The Lua function needs only seven lines; the three blank ones after it bring it to ten, so both
// programs have 100,000 lines.
std::string LuaFile(int file) {
  std::ostringstream text;
  for (int n = 0; n < kFunctionsPerFile; ++n) {
    text << "function F_" << file << '_' << n << "(a, b)\n  local c = a + b * 2\n"
         << "  if c > 10 then\n    c = c - 3\n  end\n  return c\nend\n\n\n\n";
  }
  return text.str();
}

ScriptModule* CompileProject(ScriptProject& project, ScriptModule* parent) {
  return project.Compile(parent, nullptr, 1);
}

void BM_CompileSampleProjectsCold(benchmark::State& state) {
  BenchFolder folder;
  std::filesystem::copy(std::string(VORN_BENCH_PROGRAMS) + "/../../../../data/sample/scripts",
                        folder.Root() + "/scripts", std::filesystem::copy_options::recursive);
  ScriptProject engine("scripts/Engine.sproj");
  engine.AddFile("scripts/Core");
  ScriptProject lib("scripts/GameLib.sproj");
  lib.AddFile("scripts/GameLib");
  ScriptProject game("scripts/Game.sproj");
  game.AddFile("scripts/Game");
  for (auto _ : state) {
    // Compiled without a parent, the engine project yields a root context, which the cast relies
    // on. The later steps are skipped once one gives null, so testing gameModule alone detects a
    // failure at any stage.
    auto* const context = static_cast<QuillonScriptContext*>(CompileProject(engine, nullptr));
    ScriptModule* const libModule = context != nullptr ? CompileProject(lib, context) : nullptr;
    ScriptModule* const gameModule =
        libModule != nullptr ? CompileProject(game, libModule) : nullptr;
    if (gameModule == nullptr) {
      state.SkipWithError("the sample projects did not compile");
      break;
    }
    // Children go before the parents they were compiled against. The root is deleted outright, so
    // the next pass starts cold again.
    gameModule->ReleaseRef();
    libModule->ReleaseRef();
    delete context;
  }
  state.SetLabel("Engine, GameLib, Game");
}
BENCHMARK(BM_CompileSampleProjectsCold)->Unit(benchmark::kMillisecond);

void BM_CompileGeneratedProject(benchmark::State& state) {
  BenchFolder folder;
  // Numbering from 1000 keeps every name at four digits, f1000 to f1199, so sorting by name
  // matches sorting by number.
  for (int file = 0; file < kFiles; ++file)
    WriteFile(folder.Root() + "/big/f" + std::to_string(1000 + file) + ".c", QuillonFile(file));
  // This context is created once and stays the parent for all passes; only the project's own
  // module is built anew each time.
  QuillonScriptContext context(CreateStaticBuffer(kDefaultScriptMemorySize, false));
  QuillonScriptContext::SetGlobal(&context);
  ScriptProject project("Big");
  project.AddFile("big");
  project.SetMemorySize(64u << 20);
  for (auto _ : state) {
    ScriptModule* const module = CompileProject(project, &context);
    if (module == nullptr) {
      state.SkipWithError("the generated project did not compile");
      break;
    }
    module->ReleaseRef();
  }
  // The global pointer is cleared while the context still exists, as the context is destroyed when
  // the function returns.
  QuillonScriptContext::SetGlobal(nullptr);
  // Items are source lines: 200 files of 50 functions of ten lines make 100,000 per pass.
  state.SetItemsProcessed(state.iterations() * kFiles * kFunctionsPerFile * 10);
  state.SetLabel("Quillon, 100,000 lines in 200 files, read and compiled");
}
BENCHMARK(BM_CompileGeneratedProject)->Unit(benchmark::kMillisecond);

void BM_LuaCompileGeneratedProject(benchmark::State& state) {
  BenchFolder folder;
  std::vector<std::string> paths;
  for (int file = 0; file < kFiles; ++file) {
    paths.push_back(folder.Root() + "/big/f" + std::to_string(1000 + file) + ".lua");
    WriteFile(paths.back(), LuaFile(file));
  }
  for (auto _ : state) {
    // A new state for each pass keeps earlier chunks from piling up; creating and closing it is
    // part of the timed work.
    lua_State* const lua = luaL_newstate();
    bool ok = true;
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      const std::string text = bytes.str();
      // Loading only compiles the chunk and does not run it. The &= remembers a failure in any
      // file while the rest are still loaded.
      ok &= luaL_loadbuffer(lua, text.data(), text.size(), path.c_str()) == LUA_OK;
      // luaL_loadbuffer pushes one value either way, the compiled chunk or an error message, so
      // one pop keeps the stack level across all 200 files.
      lua_pop(lua, 1);
    }
    lua_close(lua);
    // Tested after lua_close, so the state is freed on failure as well.
    if (!ok) {
      state.SkipWithError("the Lua program did not compile");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles * kFunctionsPerFile * 10);
  state.SetLabel("Lua 5.4, the same program, read and compiled");
}
BENCHMARK(BM_LuaCompileGeneratedProject)->Unit(benchmark::kMillisecond);

}  // namespace
