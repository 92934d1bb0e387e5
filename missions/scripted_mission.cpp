/*
 * Runs a mission that consists of one script. Load only notes the path, and CreateVehicles later
 * preprocesses the file and executes the text in the World's mission namespace. The result of
 * RunScriptFileNow speaks for the preprocessing alone, not for what the script did.
 */
#include "missions/scripted_mission.h"

#include <strings.h>

#include <cstring>

#include "banks/fileserver/unchanged_files_scope.h"
#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "platform/path_resolver.h"
#include "world/world.h"

bool RunScriptFileNow(const char* path, GameDataNamespace& space, FilePreprocessor& preprocessor) {
  QOStrStream out;
  {
    // The preprocessor probes each file before it opens it; nothing writes
    // them meanwhile, so one look at the disk's change reports and one
    // check of each file serve both.
    const platform::DiskLookupBatch lookups(platform::DiskPaths());
    // Both scopes end with this block, before the script is executed, so they cover the
    // preprocessing only.
    const UnchangedFilesScope unchanged;
    if (!preprocessor.Process(out, path)) return false;
  }
  const RString text = out.Text();
  GameState& state = GlobalGameState();
  // Must outlive the context that points to it, so it is declared before BeginContext and still
  // exists at EndContext.
  GameVarSpace locals;
  const uint32_t handle = state.BeginContext(&locals);
  state.Execute(text.CStr(), nullptr, &space);
  state.EndContext(handle);
  return true;
}

bool RunScriptFileNow(const char* path, GameDataNamespace& space) {
  FilePreprocessor preprocessor(nullptr);
  return RunScriptFileNow(path, space, preprocessor);
}

bool ScriptedMission::Load(const char* path, const char* className) {
  // Another part, such as "Intro", is refused without touching what an earlier load stored.
  if (className == nullptr || strcasecmp(className, "Mission") != 0) return false;
  scriptPath_ = path;
  loaded_ = true;
  return true;
}

void ScriptedMission::CreateVehicles(AutoArray<VehicleInit>&, int32_t) {
  if (!loaded_) return;
  World* const world = GetWorld();
  if (world == nullptr || world->MissionNamespace() == nullptr) return;
  // Made here rather than inside the shorter overload, so that the error, file and line can still
  // be read for the message.
  FilePreprocessor preprocessor(nullptr);
  if (!RunScriptFileNow(scriptPath_.CStr(), *world->MissionNamespace(), preprocessor)) {
    LstF("Mission script %s cannot be preprocessed: %s (%s, line %d)", scriptPath_.CStr(),
         PreprocErrorText(preprocessor.Error()), preprocessor.ErrorFile().CStr(),
         static_cast<int>(preprocessor.ErrorLine()));
  }
}

void ScriptedMission::SetMode(int32_t mode) {
  if (World* const world = GetWorld()) world->SetMode(mode);
}
