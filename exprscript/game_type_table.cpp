/*
 * Keeps record pointers in registration order and searches them linearly, by address for identity
 * and by name for lookups. Canonical orders come from one counter shared by all tables, so they
 * belong to the record and not to a table. The texts for a type are made by intersecting it with
 * each registered record.
 */
#include "exprscript/game_type_table.h"

#include <atomic>
#include <string>

#include "banks/stringtable/stringtable_set.h"
#include "config/param_archive.h"
#include "core/strings/c_string.h"
#include "exprscript/game_state.h"

namespace {

// Records registered after the core ones continue the canonical order.
std::atomic<int32_t> gNextTypeOrder{kCoreTypeCount};

RString Localize(const RString& name) {
  const char* text = name.CStr();
  if (text[0] == '@') return LocalizeStringByName(text + 1);
  return name;
}

}  // namespace

// The first call on a fresh counter gives 16, right after the core orders 0 to 15; the atomic step
// keeps concurrent callers from getting the same number.
int32_t ReserveTypeOrder() {
  return gNextTypeOrder.fetch_add(1);
}

GameTypeTable GameTypeTable::WithCoreTypes() {
  GameTypeTable table;
  for (int i = 0; i < kCoreTypeCount; ++i) table.Register(CoreTypeInfo(i));
  return table;
}

void GameTypeTable::Register(const GameTypeInfo& info) {
  if (FindTypeIndex(&info) >= 0) return;
  if (info.order < 0) const_cast<GameTypeInfo&>(info).order = gNextTypeOrder.fetch_add(1);
  types_.Add(&info);
}

const GameTypeInfo* GameTypeTable::FindType(const char* name) const {
  for (const GameTypeInfo* info : types_) {
    // If two records share a name, the one registered first is found.
    if (StrICmp(info->typeName.CStr(), name) == 0) return info;
  }
  return nullptr;
}

int GameTypeTable::FindTypeIndex(const GameTypeInfo* info) const {
  for (int i = 0; i < types_.Size(); ++i) {
    if (types_[i] == info) return i;
  }
  return -1;
}

RString GameTypeTable::JoinMatching(const GameType& type, bool localized) const {
  std::string names;
  for (const GameTypeInfo* info : types_) {
    // The Any record is skipped because Any & type gives type back and would match every non-empty
    // type. With the core records, GameStringOrArray yields "ARRAY,STRING".
    if (GameType(info).IsAny() || (GameType(info) & type).IsEmpty()) continue;
    if (!names.empty()) names += ',';
    names += localized ? Localize(info->localizedName).CStr() : info->typeName.CStr();
  }
  return names.c_str();
}

RString GameTypeTable::GetTypeNames(const GameType& type) const {
  if (type.IsAny()) return "ANY";
  if (type == GameNothing) return "NOTHING";
  return JoinMatching(type, false);
}

RString GameTypeTable::GetTypeName(const GameType& type) const {
  if (type.IsAny()) return LocalizeStringByName("STR_EVAL_TYPEANY");
  if (type == GameNothing) return LocalizeStringByName("STR_EVAL_TYPENOTHING");
  return JoinMatching(type, true);
}

GameTypeTable& GlobalTypeTable() {
  return GlobalGameState().TypeTable();
}

const GameTypeTable& ArchiveTypeTable(const ParamArchive& archive) {
  return ArchiveGameState(archive).TypeTable();
}
