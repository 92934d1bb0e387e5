#pragma once
// The game's one host object of its Quillon scripts: the table of bound
// native classes, the engine module the script projects compile below, the
// start-up of the game scripts, the per-frame update of the game object
// and the queries other layers ask of the game's scripts.

#include <array>
#include <cstdint>
#include <string_view>

namespace zrn {
class Class;
class ScriptModule;
}  // namespace zrn

namespace game {

class CGame;

class CQuillonAPI {
 public:
  // The bound script classes, in table order; an entry stays null while its
  // class is not bound.
  static constexpr std::array<const char*, 70> kClassNames = {
      "CGame", "UIScriptedMenu", "UIMenuPanel", "UIManager", "Object", "ObjectTyped", "Camera",
      "MenuData", "LOD", "Selection", "Building", "Fountain", "Church", "ProxySubpart",
      "ProxyInventory", "ProxyCrew", "ScriptedEntity", "EntityAI", "Man", "HumanItemBehaviorCfg",
      "Human", "HumanCommandActionCallback", "HumanMovementState", "HumanInputController",
      "VornPlayer", "VornPlayerType", "VornPlayerCameraResult", "VornPlayerCamera", "LightAI",
      "Zombie", "Animal", "Cargo", "InventoryItem", "Weapon", "Magazine", "ItemSuppressor",
      "ItemGrenade", "ItemWatch", "ItemTransmitter", "ItemMegaphone", "ItemRadio", "ItemOptics",
      "ItemGPS", "ItemCompass", "Clothing", "ItemBook", "ItemMap", "SoundOnVehicle",
      "PASBroadcaster", "PASReceiver", "StaticTransmitter", "Transport", "TankOrCar", "Car",
      "World", "OptionsAccess", "NumericOptionsAccess", "ListOptionsAccess",
      "SwitchOptionsAccess", "GameOptions", "Mission", "Input", "EntityScriptedActivity",
      "Action", "ActionMenuContext", "PlayerIdentity", "TreeHard", "TreeSoft", "BushHard",
      "BushSoft"};

  // The host object, made the global one; an existing one stays.
  static CQuillonAPI& Create();
  // Unloads the game and frees the global host.
  static void Destroy();

  CQuillonAPI() = default;
  ~CQuillonAPI();
  CQuillonAPI(const CQuillonAPI&) = delete;
  CQuillonAPI& operator=(const CQuillonAPI&) = delete;

  // The Engine project into the engine's script context; false when it
  // failed to compile.
  bool CompileEngineScripts();
  // GameLib and Game below the Engine module, then the game object from the
  // Game module's entry function; false after a logged failure.
  bool LoadGameScripts();
  // Releases the game object (its mission first) and the game's modules.
  void UnloadGame();

  // "OnUpdate" of the game object, then its deferred calls.
  void UpdateGame(bool simulating, float deltaT);
  // No user interface on the server.
  void UpdateUI(float) {}
  int32_t MessageBox(const char*, const char*, int32_t, int32_t, int32_t, int32_t) { return 0; }
  bool IsGameClient() const { return false; }
  bool NoCharMenu() const;
  bool UseNewChar() const;
  bool UseOldHeli() const;
  bool UsePhysDoors() const;

  // False for a name outside the table.
  bool SetClassEntry(std::string_view name, zrn::Class* cls);
  zrn::Class* FindClassEntry(std::string_view name) const;
  zrn::ScriptModule* EngineModule() const { return engineModule_; }
  // The World project's module, compiled below the Game module once a world
  // asks for it; the missions compile below it. Null until then, or when it
  // failed to compile ("Failed to load entities script!").
  zrn::ScriptModule* CompileWorldScripts();
  zrn::ScriptModule* WorldModule() const { return worldModule_; }
  void ReleaseWorldModule();

 private:
  std::array<zrn::Class*, kClassNames.size()> classes_{};
  zrn::ScriptModule* engineModule_ = nullptr;
  zrn::ScriptModule* worldModule_ = nullptr;
};

// The global host; null before Create and after Destroy.
CQuillonAPI* GetQuillonAPI();
// The script game object; null until the Game module's entry function made
// one (and after the game is unloaded).
CGame* GetGame();
// The compiled Game and GameLib modules; null until they compiled.
zrn::ScriptModule* GetGameScriptModule();
zrn::ScriptModule* GetGameLibScriptModule();

}  // namespace game
