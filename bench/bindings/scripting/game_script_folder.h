#pragma once
// The game scripts of a temporary data folder mounted as the engine's file
// system: an engine, its script context and the Game project, the script
// API created and the scripts compiled. What the game-script benchmarks
// stand on.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "src/script/host/engine_script_host.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/file_system.h"
#include "src/system/file_system_posix.h"
#include "src/system/static_buffer.h"

namespace game_script_folder {

class GameScriptFolder {
 public:
  // Files by path under the folder; "scripts/Core/core.c" is added.
  explicit GameScriptFolder(std::initializer_list<std::pair<const char*, std::string>> files)
      : root_(MakeFolder()) {
    Write("scripts/Core/core.c", "int g_Core;\n");
    for (const auto& [path, text] : files) Write(path, text);
    std::filesystem::create_directories(root_ + "/profile");
    fileSystem_.AddPath(root_.c_str(), 0, "data", 1, 0);
    fileSystem_.AddPath((root_ + "/profile").c_str(), 1, "profile", 1900, 0);
    zrn::SetEngineFileSystem(&fileSystem_);
    zrn::SetFileSystem(&fileSystem_);
    zrn::SetEngineLogSink(&Quiet);
    strings_ = zrn::CreateStaticBuffer(1024, false);
    host_ = zrn::CreateEngineScriptContext(*strings_);
    manager_.SetupProjects({{true, "game", "scripts/Game", "CreateGame"}}, nullptr);
    game::CQuillonAPI& api = game::CQuillonAPI::Create();
    ready_ = !root_.empty() && api.CompileEngineScripts() && api.LoadGameScripts();
  }
  ~GameScriptFolder() {
    game::CQuillonAPI::Destroy();
    host_.reset();
    zrn::SetEngineLogSink(nullptr);
    zrn::SetFileSystem(nullptr);
    zrn::ClearEngineFileSystem(&fileSystem_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  GameScriptFolder(const GameScriptFolder&) = delete;
  GameScriptFolder& operator=(const GameScriptFolder&) = delete;

  // The scripts compiled and loaded.
  bool Ready() const { return ready_; }
  const std::string& Root() const { return root_; }
  // Writes a file at the path under the folder.
  void Write(const std::string& path, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(root_) / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  static void Quiet(uint32_t, uint32_t, const char*) {}
  static std::string MakeFolder() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
  }
  std::string root_;
  zrn::IFileSystemPosix fileSystem_{false};
  zrn::Engine engine_{nullptr, "", 1 << 16};
  std::unique_ptr<zrn::IStaticBuffer> strings_;
  std::unique_ptr<zrn::EngineScriptContext> host_;
  game::ScriptProjectManagerGame manager_;
  bool ready_ = false;
};

}  // namespace game_script_folder
