/*
 * Holds the core type records and implements types as sets of record pointers. A type keeps either
 * single_ or compound_, not both, and a finished union has at least two members in canonical
 * order. The set operators settle Any and the empty type first, then merge the ordered lists, and
 * Normalize restores that form. Saving writes member names; loading looks them up in the archive's
 * table and joins them with the same union operator.
 */
#include "exprscript/game_type.h"

#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/core_type_defaults.h"
#include "exprscript/game_type_table.h"

GameTypeInfo::GameTypeInfo(const char* typeName, CreateFunction create, const char* localizedName,
                           const char* readableName, const char* description, const char* category)
    : typeName(typeName),
      create(create),
      localizedName(localizedName),
      readableName(readableName),
      description(description),
      category(category) {}

namespace {

using MemberList = AutoArray<const GameTypeInfo*>;

// Canonical order: registration index; records never registered sort after
// all registered ones, by address, so the order stays total.
bool Before(const GameTypeInfo* a, const GameTypeInfo* b) {
  // A record without an order holds -1 and goes last: 2 comes before -1, and -1 does not come
  // before 2. Two such records have equal orders and fall through to the address.
  if (a->order != b->order) {
    if (a->order < 0) return false;
    if (b->order < 0) return true;
    return a->order < b->order;
  }
  return a < b;
}

bool Contains(const MemberList& list, const GameTypeInfo* info) {
  for (const GameTypeInfo* member : list) {
    if (member == info) return true;
  }
  return false;
}

MemberList OneMember(const GameTypeInfo* info) {
  MemberList list;
  list.Add(info);
  return list;
}

GameTypeInfo MakeCoreRecord(int order, const char* name, GameTypeInfo::CreateFunction create,
                            const char* localized, const char* readable) {
  GameTypeInfo info(name, create, localized, readable, "", "Default");
  // The constructor leaves order at -1. Setting it here lets the unions built below sort correctly
  // before any table has registered the records.
  info.order = order;
  return info;
}

// Row position and the order passed to MakeCoreRecord must agree, since the constants below and
// CoreTypeInfo pick rows by index. Types hold a row's address, so a copied record would count as a
// different type.
GameTypeInfo gCoreTypes[kCoreTypeCount] = {
    MakeCoreRecord(0, "INT32", CreateDefaultInt32, "@STR_EVAL_TYPEINT32", "Number"),
    MakeCoreRecord(1, "INT64", CreateDefaultInt64, "@STR_EVAL_TYPEINT64", "Number"),
    MakeCoreRecord(2, "SCALAR", CreateDefaultScalar, "@STR_EVAL_TYPESCALAR", "Number"),
    MakeCoreRecord(3, "BOOL", CreateDefaultBool, "@STR_EVAL_TYPEBOOL", "Boolean"),
    MakeCoreRecord(4, "ARRAY", CreateDefaultArray, "@STR_EVAL_TYPEARRAY", "Array"),
    MakeCoreRecord(5, "STRING", CreateDefaultString, "@STR_EVAL_TYPESTRING", "String"),
    MakeCoreRecord(6, "NOTHING", CreateDefaultNothing, "@STR_EVAL_TYPENOTHING", "Nothing"),
    MakeCoreRecord(7, "ANY", CreateDefaultAny, "@STR_EVAL_TYPEANY", "Any"),
    MakeCoreRecord(8, "NAMESPACE", CreateDefaultNamespace, "@STR_EVAL_TYPENAMESPACE", "Namespace"),
    MakeCoreRecord(9, "IF", CreateDefaultIf, "if", "If Type"),
    MakeCoreRecord(10, "WHILE", CreateDefaultWhile, "while", "While Type"),
    MakeCoreRecord(11, "FOR", CreateDefaultFor, "for", "for type"),
    MakeCoreRecord(12, "SWITCH", CreateDefaultSwitch, "switch", "Switch Type"),
    MakeCoreRecord(13, "EXCEPTION", CreateDefaultException, "exception", "Exception Type"),
    MakeCoreRecord(14, "WITH", CreateDefaultWith, "with", "With Type"),
    MakeCoreRecord(15, "CODE", CreateDefaultCode, "code", "Code"),
};

}  // namespace

const GameTypeInfo& CoreTypeInfo(int index) {
  return gCoreTypes[index];
}

const GameType GameInt32(&gCoreTypes[0]);
const GameType GameInt64(&gCoreTypes[1]);
const GameType GameScalar(&gCoreTypes[2]);
const GameType GameBool(&gCoreTypes[3]);
const GameType GameArray(&gCoreTypes[4]);
const GameType GameString(&gCoreTypes[5]);
const GameType GameNothing(&gCoreTypes[6]);
const GameType GameAny(&gCoreTypes[7]);
const GameType GameNamespace(&gCoreTypes[8]);
const GameType GameIf(&gCoreTypes[9]);
const GameType GameWhile(&gCoreTypes[10]);
const GameType GameFor(&gCoreTypes[11]);
const GameType GameSwitch(&gCoreTypes[12]);
const GameType GameException(&gCoreTypes[13]);
const GameType GameWith(&gCoreTypes[14]);
const GameType GameCode(&gCoreTypes[15]);
// Unions must be defined after GameAny, because operator| asks IsAny and initialisation follows
// the order in the file. Until GameAny is set its single_ is null, like that of a union, so
// GameInt32 | GameInt64 would pass for Any at the next step.
const GameType GameNumeric = GameInt32 | GameInt64 | GameScalar;
const GameType GameStringOrArray = GameString | GameArray;
const GameType GameCodeOrString = GameCode | GameString;
const GameType GameControlTypes =
    GameIf | GameWhile | GameFor | GameSwitch | GameException | GameWith;

// Type values.

GameType::GameType(const GameType& other) : single_(other.single_) {
  if (other.compound_ != nullptr) compound_ = std::make_unique<CompoundGameType>(*other.compound_);
}

GameType& GameType::operator=(const GameType& other) {
  if (this != &other) {
    single_ = other.single_;
    compound_ =
        other.compound_ != nullptr ? std::make_unique<CompoundGameType>(*other.compound_) : nullptr;
  }
  return *this;
}

GameType::~GameType() = default;

// Reached when at least one side is a union. A union can be unequal to a simple or empty type
// without a look at its members, because Normalize leaves none with fewer than two.
bool GameType::CompoundEquals(const GameType& other) const {
  if (compound_ == nullptr || other.compound_ == nullptr) return false;
  const MemberList& a = compound_->members;
  const MemberList& b = other.compound_->members;
  if (a.Size() != b.Size()) return false;
  for (int i = 0; i < a.Size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool GameType::IsAny() const {
  return single_ == GameAny.single_;
}

int GameType::MemberCount() const {
  if (compound_ != nullptr) return compound_->members.Size();
  return single_ != nullptr ? 1 : 0;
}

const GameTypeInfo* GameType::Member(int index) const {
  return compound_ != nullptr ? compound_->members[index] : single_;
}

GameType GameType::operator|(const GameType& other) const {
  if (IsAny() || other.IsAny()) return GameAny;
  GameType result(*this);
  result |= other;
  return result;
}

GameType& GameType::operator|=(const GameType& other) {
  if (IsAny() || other.IsAny()) return *this = GameAny;
  if (IsEmpty()) return *this = other;
  if (other.IsEmpty()) return *this;
  if (single_ != nullptr && other.single_ == single_) return *this;
  // The merge needs a list on this side, so a simple type first becomes a union of one. An equal
  // simple type has already returned, so the merge yields at least two members.
  if (single_ != nullptr) {
    compound_ = std::make_unique<CompoundGameType>();
    compound_->members = OneMember(single_);
    single_ = nullptr;
  }
  MergeUnion(other.compound_ != nullptr ? other.compound_->members : OneMember(other.single_));
  Normalize();
  return *this;
}

GameType GameType::operator&(const GameType& other) const {
  if (IsAny()) return other;
  if (other.IsAny()) return *this;
  GameType result(*this);
  result &= other;
  return result;
}

GameType& GameType::operator&=(const GameType& other) {
  if (other.IsAny()) return *this;
  if (IsAny()) return *this = other;
  if (IsEmpty()) return *this;
  if (other.IsEmpty()) return *this = GameType();
  if (single_ != nullptr) {
    const bool shared = other.single_ != nullptr ? other.single_ == single_
                                                 : Contains(other.compound_->members, single_);
    if (!shared) single_ = nullptr;
    return *this;
  }
  if (other.single_ != nullptr) {
    return *this =
               Contains(compound_->members, other.single_) ? GameType(other.single_) : GameType();
  }
  // The overlap may be one member or none, which Normalize then reduces: GameStringOrArray (orders
  // 4, 5) and GameCodeOrString (5, 15) share only 5, which gives the simple type GameString.
  MergeIntersection(other.compound_->members);
  Normalize();
  return *this;
}

// Needs a compound on this side and both lists in canonical order; otherwise a shared record could
// be added twice. With orders 4, 5 and 5, 15 it adds 4, then 5 once while both indexes advance,
// then the remaining 15.
void GameType::MergeUnion(const MemberList& other) {
  const MemberList& mine = compound_->members;
  MemberList merged;
  int a = 0;
  int b = 0;
  while (a < mine.Size() && b < other.Size()) {
    if (mine[a] == other[b]) {
      merged.Add(mine[a++]);
      ++b;
    } else if (Before(mine[a], other[b])) {
      merged.Add(mine[a++]);
    } else {
      merged.Add(other[b++]);
    }
  }
  while (a < mine.Size()) merged.Add(mine[a++]);
  while (b < other.Size()) merged.Add(other[b++]);
  compound_->members = std::move(merged);
}

void GameType::MergeIntersection(const MemberList& other) {
  const MemberList& mine = compound_->members;
  // The result is built in a list of its own, since other is this type's own list when a union is
  // intersected with itself.
  MemberList merged;
  int a = 0;
  int b = 0;
  while (a < mine.Size() && b < other.Size()) {
    if (mine[a] == other[b]) {
      merged.Add(mine[a++]);
      ++b;
    } else if (Before(mine[a], other[b])) {
      // The record that sorts first cannot occur further on in the other list. For the same
      // reason, whatever remains when one list ends is dropped.
      ++a;
    } else {
      ++b;
    }
  }
  compound_->members = std::move(merged);
}

void GameType::Normalize() {
  if (compound_ == nullptr) return;
  const int count = compound_->members.Size();
  if (count == 1) {
    // The record is read before reset frees the list that holds it.
    single_ = compound_->members[0];
    compound_.reset();
  } else if (count == 0) {
    compound_.reset();
  }
}

bool GameType::IsControlType() const {
  // Any & GameControlTypes gives GameControlTypes, so Any has to be ruled out separately. One
  // control member is enough: GameIf | GameBool answers true.
  return !IsAny() && !(*this & GameControlTypes).IsEmpty();
}

bool GameType::IsSwitchType() const {
  return !(*this & GameSwitch).IsEmpty();
}

// Saved form.

namespace {

// GameType::Serialize passes the same object as type and loaded. That works because type is read
// only while saving and loaded is written only while loading.
LSError SerializeMembers(ParamArchive& archive, const GameType& type, GameType* loaded) {
  if (archive.IsSaving()) {
    AutoArray<RString> names;
    if (type.IsEmpty()) names.Add(RString());
    for (int i = 0; i < type.MemberCount(); ++i) names.Add(type.Member(i)->typeName);
    return archive.SerializeStringArray("type", names, 0);
  }
  if (archive.GetPass() != 1) return LSOK;
  *loaded = GameType();
  AutoArray<RString> names;
  if (const LSError error = archive.SerializeStringArray("type", names, 0)) return error;
  const GameTypeTable& table = ArchiveTypeTable(archive);
  // The order and repetition of saved names do not matter, because |= puts each record in its
  // canonical place and keeps it once.
  for (const RString& name : names) {
    if (name.IsEmpty()) {
      *loaded = GameAny;
      break;
    }
    const GameTypeInfo* info = table.FindType(name.CStr());
    if (info == nullptr) {
      LstF("Unknown variable type %s", name.CStr());
      // An unknown name is logged and left out while the others still load; if no name is known,
      // the result is the empty type.
      continue;
    }
    *loaded |= GameType(info);
  }
  loaded->Normalize();
  return LSOK;
}

}  // namespace

LSError GameType::Serialize(ParamArchive& archive) {
  return SerializeMembers(archive, *this, this);
}

LSError CompoundGameType::Serialize(ParamArchive& archive) {
  GameType type;
  for (const GameTypeInfo* member : members) type |= GameType(member);
  GameType loaded;
  const LSError error = SerializeMembers(archive, type, &loaded);
  // While saving, loaded stays empty and must not replace members. In the first loading pass it
  // does so even after a read error, which leaves the list empty.
  if (archive.IsLoading() && archive.GetPass() == 1) {
    members.Clear();
    for (int i = 0; i < loaded.MemberCount(); ++i) members.Add(loaded.Member(i));
  }
  return error;
}
