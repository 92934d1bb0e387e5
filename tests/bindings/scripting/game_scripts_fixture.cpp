/*
 * Supplies the script sources for the five default folders and the helpers that write, configure,
 * load and inspect them. A test writes sources, calls SetupProjects, then LoadGame, which compiles
 * the engine project before the game's. Results come back on two paths: script globals that the
 * sample classes change as they are called, read through GameGlobal and MissionGlobal, and logged
 * lines, read through Errors and CountLines. Teardown runs in a fixed order, because the script
 * objects depend on the context and engine below them.
 */
#include "tests/bindings/scripting/game_scripts_fixture.h"

#include "src/script/host/engine_script_host.h"
#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"

namespace game::test {

const char* const kCoreSource = "int g_CoreReady = 1;\n";

const char* const kCoreWithSerializer =
    "class Serializer\n"
    "{\n"
    "\tproto bool Read(void value);\n"
    "\tproto bool Write(void value);\n"
    "};\n";

const char* const kGameLibSource =
    "class Param {}\n"
    "class Param1<Class T1> extends Param { T1 param1; }\n"
    "class Param2<Class T1, Class T2> extends Param { T1 param1; T2 param2; }\n"
    "class Param3<Class T1, Class T2, Class T3> extends Param { T1 param1; T2 param2; T3 param3; }\n"
    "class Param4<Class T1, Class T2, Class T3, Class T4> extends Param\n"
    "{ T1 param1; T2 param2; T3 param3; T4 param4; }\n"
    "typedef Param1<string> LogLineParams;\n"
    "typedef Param3<int, float, string> ProgressParams;\n";

// TestGame turns each callback into a global a test can read: two updates of 0.5 leave g_Updates
// at 2 and g_Time at 1. OnEvent resets g_LastHadParams first, so it describes the latest event
// only, while the other counters keep adding up. GameWith depends on the exact text of the opening
// CGame lines.
const char* const kGameSource =
    "class CGame\n"
    "{\n"
    "\tproto native void CreateMission(string path);\n"
    "\tproto native void RequestExit(int code);\n"
    "\tvoid OnAfterCreate() {}\n"
    "\tvoid OnUpdate(bool doSim, float timeslice) {}\n"
    "\tvoid OnEvent(int eventTypeId, Param params) {}\n"
    "}\n"
    "class Mission\n"
    "{\n"
    "\tvoid OnInit() {}\n"
    "\tvoid OnMissionStart() {}\n"
    "\tvoid OnMissionFinish() {}\n"
    "}\n"
    "proto native CGame GetGame();\n"
    "int g_Created;\n"
    "int g_Updates;\n"
    "float g_Time;\n"
    "int g_Events;\n"
    "int g_LastEvent;\n"
    "Param g_LastParams;\n"
    "int g_LastHadParams;\n"
    "int g_Keys;\n"
    "int g_Progress;\n"
    "class TestGame extends CGame\n"
    "{\n"
    "\toverride void OnAfterCreate() { g_Created = g_Created + 1; }\n"
    "\toverride void OnUpdate(bool doSim, float timeslice)\n"
    "\t{\n"
    "\t\tg_Updates = g_Updates + 1;\n"
    "\t\tg_Time = g_Time + timeslice;\n"
    "\t}\n"
    "\toverride void OnEvent(int eventTypeId, Param params)\n"
    "\t{\n"
    "\t\tg_Events = g_Events + 1;\n"
    "\t\tg_LastEvent = eventTypeId;\n"
    "\t\tg_LastHadParams = 0;\n"
    "\t\tif (params) g_LastHadParams = 1;\n"
    "\t\tif (eventTypeId == ProgressEventTypeID) g_Progress = g_Progress + 1;\n"
    "\t}\n"
    "\tvoid OnKeyPress(int key) { g_Keys = g_Keys + 1; }\n"
    "}\n"
    "void AskToExit(int code) { GetGame().RequestExit(code); }\n"
    "CGame CreateGame()\n"
    "{\n"
    "\treturn new TestGame();\n"
    "}\n";

const char* const kWorldSource = "int g_WorldReady = 1;\n";

// Each step appends to g_Trace, so order can be checked as well as occurrence: a mission made for
// path "a" that is initialised and started leaves "init a;start a;".
const char* const kMissionSource =
    "string g_Trace;\n"
    "class TestMission extends Mission\n"
    "{\n"
    "\tstring m_Name;\n"
    "\toverride void OnInit() { g_Trace = g_Trace + \"init \" + m_Name + \";\"; }\n"
    "\toverride void OnMissionStart() { g_Trace = g_Trace + \"start \" + m_Name + \";\"; }\n"
    "\toverride void OnMissionFinish() { g_Trace = g_Trace + \"finish \" + m_Name + \";\"; }\n"
    "}\n"
    "Mission CreateMission(string path)\n"
    "{\n"
    "\tTestMission mission = new TestMission();\n"
    "\tmission.m_Name = path;\n"
    "\treturn mission;\n"
    "}\n"
    "void DestroyMission(Mission mission)\n"
    "{\n"
    "\tg_Trace = g_Trace + \"destroy;\";\n"
    "\tdelete mission;\n"
    "}\n";

// Inserts right after CGame's opening brace. The head is 14 characters and stands at position 0 of
// kGameSource, so declarations go in at 14. The two texts must agree character for character: a
// failed find gives npos, which wraps round in the addition to 13 and puts the text in the wrong
// place without an error.
std::string GameWith(const char* declarations, const char* callers) {
  std::string game = kGameSource;
  const std::string head = "class CGame\n{\n";
  game.insert(game.find(head) + head.size(), declarations);
  return game + callers;
}

// The context is built on the string buffer, so strings_ has to be filled first; it is also
// declared before host_ and so outlives it.
GameScriptsTest::GameScriptsTest() {
  strings_ = zrn::CreateStaticBuffer(1024, false);
  host_ = zrn::CreateEngineScriptContext(*strings_);
}

// The API goes while the manager, context and engine still exist, then each of these in turn. The
// resets are written out because the context switch below must come after host_ is gone and before
// the base class is destroyed.
GameScriptsTest::~GameScriptsTest() {
  CQuillonAPI::Destroy();
  manager_.reset();
  host_.reset();
  engine_.reset();
  // String values of the fixture's own context are released through the
  // process's current context.
  zrn::ScriptContext::SetCurrentContext(context_);
}

void GameScriptsTest::WriteSources(const std::string& core, const std::string& gameLib,
                                   const std::string& game, const std::string& world,
                                   const std::string& mission) {
  const std::pair<const char*, const std::string*> files[] = {
      {"scripts/Core/core.c", &core},       {"scripts/GameLib/lib.c", &gameLib},
      {"scripts/Game/game.c", &game},       {"scripts/World/world.c", &world},
      {"scripts/Mission/mission.c", &mission}};
  // A skipped folder keeps any file an earlier call wrote there, which lets a test replace the
  // game sources and leave core as it is.
  for (const auto& [path, text] : files) {
    if (!text->empty()) Write(path, *text);
  }
}

void GameScriptsTest::WriteDefaultSources() {
  WriteSources(kCoreSource, kGameLibSource, kGameSource, kWorldSource, kMissionSource);
}

void GameScriptsTest::SetupProjects(const std::vector<ScriptModuleSetting>& modules,
                                    bool sampleEntries) {
  std::vector<ScriptModuleSetting> settings;
  if (sampleEntries) {
    settings.push_back({true, "game", "scripts/Game", "CreateGame"});
    settings.push_back({true, "mission", "scripts/Mission", "CreateMission"});
  }
  // The caller's modules follow the sample ones, so a second "game" setting comes after the one
  // naming CreateGame; the start-up tests count on the later entry function being used.
  settings.insert(settings.end(), modules.begin(), modules.end());
  manager_->SetupProjects(settings, &addons_);
}

bool GameScriptsTest::LoadGame() {
  CQuillonAPI& api = CQuillonAPI::Create();
  // False can therefore mean either stage; a test that must tell them apart calls the two API
  // methods itself.
  if (!api.CompileEngineScripts()) return false;
  return api.LoadGameScripts();
}

std::vector<std::string> GameScriptsTest::Errors() {
  return ScriptLines(zrn::kLogError);
}

size_t GameScriptsTest::CountLines(const std::string& text) {
  size_t count = 0;
  for (const zrn::test::LoggedLine& line : Logged()) {
    // Counts lines, not occurrences: a line holding the text twice adds one.
    if (line.text.find(text) != std::string::npos) ++count;
  }
  return count;
}

zrn::Variable* GameScriptsTest::GameGlobal(const char* name) const {
  zrn::ScriptModule* const module = GetGameScriptModule();
  return module != nullptr ? zrn::test::GlobalOf(*module, name) : nullptr;
}

// The mission module is reached through the game object, so this is null without a game, even
// where GameGlobal would still find its module.
zrn::Variable* GameScriptsTest::MissionGlobal(const char* name) const {
  const CGame* const game = GetGame();
  zrn::ScriptModule* const module = game != nullptr ? game->MissionModule() : nullptr;
  return module != nullptr ? zrn::test::GlobalOf(*module, name) : nullptr;
}

}  // namespace game::test
