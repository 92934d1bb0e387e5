#pragma once
// Types of the expression language: one registered value-type record, a
// union of several, Any (matches everything) or the empty type (nothing in
// common). Union members are kept in one canonical order, the registration
// index of their records, so that set operations and position-by-position
// equality agree.

#include <cstdint>
#include <memory>

#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class GameData;
class ParamArchive;

// One registered value type. The records are static rows; they are
// registered by reference, so a record's address is its identity.
struct GameTypeInfo {
  // Makes the type's default datum; the archive is the one being loaded, or
  // null. Null when the type has no default value.
  using CreateFunction = GameData* (*)(ParamArchive* archive);

  GameTypeInfo(const char* typeName, CreateFunction create, const char* localizedName,
               const char* readableName, const char* description, const char* category);

  RString typeName;       // upper case, the key by which types are found and saved
  CreateFunction create;  // may be null
  RString localizedName;  // "@KEY" of the string tables, or a plain word
  RString readableName;
  RString description;
  RString category;
  // Canonical position among all records, given when first registered.
  int32_t order = -1;
};

// The members of a union, in canonical order.
class CompoundGameType final : public SerializeClass {
 public:
  LSError Serialize(ParamArchive& archive) override;

  AutoArray<const GameTypeInfo*> members;
};

class GameType final : public SerializeClass {
 public:
  GameType() = default;                                  // the empty type
  GameType(const GameTypeInfo* info) : single_(info) {}  // NOLINT: a record is a type
  GameType(const GameType& other);
  GameType& operator=(const GameType& other);
  GameType(GameType&& other) noexcept = default;
  GameType& operator=(GameType&& other) noexcept = default;
  ~GameType() override;

  // Simple types compare by record, which nearly every type check is.
  bool operator==(const GameType& other) const {
    if (compound_ == nullptr && other.compound_ == nullptr) return single_ == other.single_;
    return CompoundEquals(other);
  }
  GameType operator|(const GameType& other) const;
  GameType& operator|=(const GameType& other);
  GameType operator&(const GameType& other) const;
  GameType& operator&=(const GameType& other);

  // A union of one member becomes that simple type, of none the empty type.
  void Normalize();
  bool IsEmpty() const { return single_ == nullptr && compound_ == nullptr; }
  bool IsAny() const;
  bool IsSimple() const { return single_ != nullptr; }
  bool IsControlType() const;
  bool IsSwitchType() const;

  const GameTypeInfo* Single() const { return single_; }
  const CompoundGameType* Compound() const { return compound_.get(); }
  // The member records: one for a simple type, none for the empty type.
  int MemberCount() const;
  const GameTypeInfo* Member(int index) const;

  // Saves or loads the member names under "type". Loading resolves names
  // through the type table the archive carries (see game_type_table.h).
  LSError Serialize(ParamArchive& archive) override;

 private:
  bool CompoundEquals(const GameType& other) const;
  void MergeUnion(const AutoArray<const GameTypeInfo*>& other);
  void MergeIntersection(const AutoArray<const GameTypeInfo*>& other);
  void SetMembers(AutoArray<const GameTypeInfo*> members);

  const GameTypeInfo* single_ = nullptr;
  std::unique_ptr<CompoundGameType> compound_;
};

// The core records in registration order, and their count.
constexpr int kCoreTypeCount = 16;
const GameTypeInfo& CoreTypeInfo(int index);

extern const GameType GameInt32;
extern const GameType GameInt64;
extern const GameType GameScalar;
extern const GameType GameBool;
extern const GameType GameArray;
extern const GameType GameString;
extern const GameType GameNothing;
extern const GameType GameAny;
extern const GameType GameNamespace;
extern const GameType GameIf;
extern const GameType GameWhile;
extern const GameType GameFor;
extern const GameType GameSwitch;
extern const GameType GameException;
extern const GameType GameWith;
extern const GameType GameCode;
extern const GameType GameNumeric;
extern const GameType GameStringOrArray;
extern const GameType GameCodeOrString;
extern const GameType GameControlTypes;
