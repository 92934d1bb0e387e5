#pragma once
// The game's script values: an object, a side, a configuration entry, a
// scheduled script, an AI target and an AI team member. A value never owns
// what it refers to: its link reads null once the thing is gone, and the
// value then behaves as the null value of its type.

#include <cstdint>
#include <utility>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/strings/enum_name_table.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_links.h"
#include "exprscript/game_value.h"
#include "exprscript/script_vm.h"

// Side numbers.
enum TargetSide : int32_t {
  TEast = 0,
  TWest = 1,
  TGuerrila = 2,
  TCivilian = 3,
  TSideUnknown = 4,
  TEnemy = 5,
  TFriendly = 6,
  TLogic = 7,
  TEmpty = 8,
  TAmbientLife = 9,
};

// The program's side names, ended by a row with an empty name and -1.
const EnumName* SideNames();

// A value that also builds the game's values.
class GameValueExt : public GameValue {
 public:
  using GameValue::GameValue;
  explicit GameValueExt(ScriptObject* object);
  explicit GameValueExt(TargetSide side);
  explicit GameValueExt(ParamEntryPtr entry);
  explicit GameValueExt(ScriptVM* script);
  explicit GameValueExt(ScriptTeamMember* member);
};

class GameDataObject final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  explicit GameDataObject(ScriptObject* object = nullptr) : object_(object) {}
  ScriptObject* GetObject() const { return object_.Get(); }

  const GameType& GetType() const override { return GameObject; }
  Ref<GameData> Clone() const override { return new GameDataObject(object_.Get()); }
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "object"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<ScriptObject> object_;
  // The network id read in the first load pass, resolved in the second.
  ScriptNetworkId loadedId_;
};

class GameDataSide final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  explicit GameDataSide(int32_t side = TSideUnknown) : side_(side) {}
  int32_t GetSide() const { return side_; }

  const GameType& GetType() const override { return GameSide; }
  Ref<GameData> Clone() const override { return new GameDataSide(side_); }
  // "ERROR" for a number the side table lacks.
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "side"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  int32_t side_;
};

class GameDataConfig final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  GameDataConfig() = default;
  explicit GameDataConfig(ParamEntryPtr entry);
  // The entry; one of the mission's description is looked up again there
  // by its names, and is null while the description holds none of them.
  ParamEntryPtr GetEntry() const;

  // An entry holds no datum: freeing it never goes deeper.
  void OnUsedZero() const override { delete this; }
  const GameType& GetType() const override { return GameConfig; }
  Ref<GameData> Clone() const override { return new GameDataConfig(*this); }
  // The names from the root down to the entry, joined by "/"; empty for the
  // null config.
  RString GetText() const override;
  // The same entry, whatever its owner.
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "config"; }
  // The path of names, resolved on load from the root of the game's
  // configuration.
  LSError Serialize(ParamArchive& archive) override;

  // The longest saved path a load accepts.
  static constexpr int kMaxPathNames = 64;

 private:
  GameDataConfig(const GameDataConfig&) = default;

  // An entry of the game's configuration, which lives as long as the
  // program.
  ParamEntryPtr entry_;
  // An entry of any other tree is one of the mission's description, which
  // is cleared when the mission ends while values (in the parsing or the
  // profile namespace) live on: the names below its root.
  AutoArray<RString> missionPath_;
  bool inMission_ = false;
};

class GameDataScript final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  explicit GameDataScript(ScriptVM* script = nullptr);
  ScriptVM* GetScript() const { return script_.Get(); }

  const GameType& GetType() const override { return GameScript; }
  Ref<GameData> Clone() const override { return new GameDataScript(script_.Get()); }
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "script"; }
  // The script's position among the World's scheduled scripts that may be
  // saved; -1 for none.
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<ScriptVM> script_;
  int32_t loadedIndex_ = -1;
};

class GameDataTarget final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  explicit GameDataTarget(ScriptTarget* target = nullptr) : target_(target) {}
  ScriptTarget* GetTarget() const { return target_.Get(); }

  const GameType& GetType() const override { return GameTarget; }
  Ref<GameData> Clone() const override { return new GameDataTarget(target_.Get()); }
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "target"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<ScriptTarget> target_;
};

class GameDataTeamMember final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  explicit GameDataTeamMember(ScriptTeamMember* member = nullptr) : member_(member) {}
  ScriptTeamMember* GetMember() const { return member_.Get(); }

  const GameType& GetType() const override { return GameTeamMember; }
  Ref<GameData> Clone() const override { return new GameDataTeamMember(member_.Get()); }
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "teamMember"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<ScriptTeamMember> member_;
};

// The types' create functions: a new value holding the type's default.
GameData* CreateGameDataObject(ParamArchive* archive);
GameData* CreateGameDataSide(ParamArchive* archive);
GameData* CreateGameDataConfig(ParamArchive* archive);
GameData* CreateGameDataScript(ParamArchive* archive);
GameData* CreateGameDataTarget(ParamArchive* archive);
GameData* CreateGameDataTeamMember(ParamArchive* archive);
