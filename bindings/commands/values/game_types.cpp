#include "bindings/commands/values/game_types.h"

#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_type_table.h"

namespace {

// Each record takes its canonical position when it is built, so that unions
// built before the game registers its types already keep their members in
// registration order.
GameTypeInfo MakeGameRecord(const char* name, GameTypeInfo::CreateFunction create,
                            const char* localized, const char* readable, const char* description,
                            const char* category = "General") {
  GameTypeInfo info(name, create, localized, readable, description, category);
  info.order = ReserveTypeOrder();
  return info;
}

const GameTypeInfo* MakeGameRecords() {
  static GameTypeInfo records[kGameTypeCount] = {
    MakeGameRecord("OBJECT", CreateGameDataObject, "@STR_EVAL_TYPEOBJECT", "Object",
                   "A game object (like a soldier, vehicle or building)."),
    MakeGameRecord("VECTOR", nullptr, "@STR_EVAL_TYPEVECTOR", "Vector", ""),
    MakeGameRecord("TRANS", nullptr, "@STR_EVAL_TYPETRANS", "Transformation", ""),
    MakeGameRecord("ORIENT", nullptr, "@STR_EVAL_TYPEORIENT", "Orientation", ""),
    MakeGameRecord("SIDE", CreateGameDataSide, "@STR_EVAL_TYPESIDE", "Side",
                   "The name of the side (see <f>west</f>, <f>east</f>, <f>civilian</f> and "
                   "<f>resistance</f>)."),
    MakeGameRecord("SCRIPT", CreateGameDataScript, "Script", "Script", ""),
    MakeGameRecord("TARGET", CreateGameDataTarget, "Target", "Target", ""),
    MakeGameRecord("CONFIG", CreateGameDataConfig, "Config entry", "Config", "Config file entry."),
    MakeGameRecord("TEAM_MEMBER", CreateGameDataTeamMember, "Team member", "Team member",
                   "Team member (agent or team).", "Agents"),
  };
  return records;
}

}  // namespace

// Built on first use, so that a type named from another file's initialiser
// finds its record complete.
const GameTypeInfo& GameTypeInfoAt(int index) {
  static const GameTypeInfo* const records = MakeGameRecords();
  return records[index];
}

const GameType GameObject(&GameTypeInfoAt(0));
const GameType GameVector(&GameTypeInfoAt(1));
const GameType GameTrans(&GameTypeInfoAt(2));
const GameType GameOrient(&GameTypeInfoAt(3));
const GameType GameSide(&GameTypeInfoAt(4));
const GameType GameScript(&GameTypeInfoAt(5));
const GameType GameTarget(&GameTypeInfoAt(6));
const GameType GameConfig(&GameTypeInfoAt(7));
const GameType GameTeamMember(&GameTypeInfoAt(8));
