#pragma once
// The core datum classes. Each class takes its memory from a fixed-size
// block allocator of its size class, never from the general heap.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "exprscript/remembered_name_answer.h"

class GameVarSpace;

// Datums of the small size class (scalar, bool, if, integers, string, while
// and with) share one allocator. Scripts make and drop them on nearly every
// step, so the blocks freed most recently are taken and given back inline;
// the rest goes to the allocator. One thread at a time (the main thread).
namespace small_datum_blocks {

struct FreedBlock {
  FreedBlock* next;
};
struct RecentlyFreed {
  FreedBlock* head = nullptr;
  int count = 0;
  size_t blockSize = 0;  // set when the allocator is made
};
inline constexpr int kMaxRecentlyFreed = 1024;
extern constinit RecentlyFreed gRecentlyFreed;

void* AllocateFromAllocator(size_t size);
void FreeToAllocator(void* block, size_t size);

inline void* Allocate(size_t size) {
  RecentlyFreed& freed = gRecentlyFreed;
  FreedBlock* const block = freed.head;
  if (block != nullptr && size <= freed.blockSize) [[likely]] {
    freed.head = block->next;
    --freed.count;
    return block;
  }
  return AllocateFromAllocator(size);
}

inline void Free(void* block, size_t size) {
  RecentlyFreed& freed = gRecentlyFreed;
  if (size <= freed.blockSize && freed.count < kMaxRecentlyFreed) [[likely]] {
    freed.head = ::new (block) FreedBlock{freed.head};
    ++freed.count;
    return;
  }
  FreeToAllocator(block, size);
}

}  // namespace small_datum_blocks

#define VORN_SMALL_DATUM_ALLOCATION                   \
  static void* operator new(size_t size) {            \
    return small_datum_blocks::Allocate(size);        \
  }                                                   \
  static void operator delete(void* p, size_t size) { \
    small_datum_blocks::Free(p, size);                \
  }

class GameDataScalar final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataScalar(float value = 0.0f) : value_(value) {}
  const GameType& GetType() const override { return GameScalar; }
  bool GetBool() const override { return value_ != 0.0f; }
  int32_t GetInt32() const override;
  int64_t GetInt64() const override;
  float GetScalar() const override { return value_; }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "float"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  float value_;
};

class GameDataBool : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataBool(bool value = false) : value_(value) {}
  const GameType& GetType() const override { return GameBool; }
  bool GetBool() const override { return value_; }
  int32_t GetInt32() const override { return value_ ? 1 : 0; }
  int64_t GetInt64() const override { return value_ ? 1 : 0; }
  float GetScalar() const override { return value_ ? 1.0f : 0.0f; }
  Ref<GameData> Clone() const override;
  RString GetText() const override { return value_ ? "true" : "false"; }
  bool IsEqualTo(const GameData& other) const override { return other.GetBool() == value_; }
  const char* GetTypeName() const override { return "bool"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  bool value_;
};

// The result of `if`: the condition's truth value.
class GameDataIf final : public GameDataBool {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataIf(bool condition = false) : GameDataBool(condition) {}
  const GameType& GetType() const override { return GameIf; }
  Ref<GameData> Clone() const override;
  const char* GetTypeName() const override { return "if"; }
};

class GameDataInt32 final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataInt32(int32_t value = 0) : value_(value) {}
  const GameType& GetType() const override { return GameInt32; }
  bool GetBool() const override { return value_ != 0; }
  int32_t GetInt32() const override { return value_; }
  int64_t GetInt64() const override { return value_; }
  float GetScalar() const override { return static_cast<float>(value_); }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override { return other.GetInt32() == value_; }
  const char* GetTypeName() const override { return "int32"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  int32_t value_;
};

class GameDataInt64 final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataInt64(int64_t value = 0) : value_(value) {}
  const GameType& GetType() const override { return GameInt64; }
  bool GetBool() const override { return value_ != 0; }
  int32_t GetInt32() const override { return static_cast<int32_t>(value_); }
  int64_t GetInt64() const override { return value_; }
  float GetScalar() const override { return static_cast<float>(value_); }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override { return other.GetInt64() == value_; }
  const char* GetTypeName() const override { return "int64"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  int64_t value_;
};

class GameDataString final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  GameDataString() = default;
  explicit GameDataString(RString text) : text_(std::move(text)) {}
  // A text holds no other datum: freeing it never goes deeper.
  void OnUsedZero() const override { delete this; }
  const GameType& GetType() const override { return GameString; }
  RString GetString() const override { return text_; }
  const RString* GetStringText() const override { return &text_; }
  const RememberedNameAnswer* NameAnswer() const override { return &nameAnswer_; }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "string"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  RString text_;
  // Made with the text, which changes only when a load replaces it.
  RememberedNameAnswer nameAnswer_;
};

class GameDataArray final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  GameDataArray() = default;
  explicit GameDataArray(const GameArrayType& elements) : elements_(elements) {}
  explicit GameDataArray(GameArrayType&& elements) : elements_(std::move(elements)) {}
  const GameType& GetType() const override { return GameArray; }
  const GameArrayType& GetArray() const override { return elements_; }
  GameArrayType& GetArray() override { return elements_; }
  // Deep: nested arrays are copied; elements that cannot be copied become
  // nil of Any. The copy is writable.
  Ref<GameData> Clone() const override;
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  bool IsReadOnly() const override { return readOnly_; }
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "array"; }
  LSError Serialize(ParamArchive& archive) override;
  bool IsArray() const override { return true; }
  int ItemCount() const override { return elements_.Size(); }
  const IDebugValue* GetItem(int index) const override;

 private:
  GameArrayType elements_;
  bool readOnly_ = false;
};

// A typed nothing: converts to every neutral value without a report.
class GameDataNil final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  explicit GameDataNil(const GameType& type = GameAny) : type_(type) {}
  const GameType& GetType() const override { return type_; }
  bool GetBool() const override { return false; }
  int32_t GetInt32() const override { return 0; }
  int64_t GetInt64() const override { return 0; }
  float GetScalar() const override { return 0.0f; }
  RString GetString() const override { return RString(); }
  const GameArrayType& GetArray() const override { return EmptyReadOnlyArray(); }
  GameArrayType& GetArray() override { return EmptyScratchArray(); }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  const char* GetTypeName() const override { return "void"; }
  bool IsNil() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  GameType type_;
};

class GameDataNothing final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  const GameType& GetType() const override { return GameNothing; }
  Ref<GameData> Clone() const override;
  RString GetText() const override { return "nothing"; }
  const char* GetTypeName() const override { return "nothing"; }
};

// The result of `while`: the condition code, or none.
class GameDataWhile final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataWhile(Ref<GameData> condition = nullptr) : condition_(std::move(condition)) {}
  const GameType& GetType() const override { return GameWhile; }
  RString GetString() const override;
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "while"; }
  LSError Serialize(ParamArchive& archive) override;
  const Ref<GameData>& Condition() const { return condition_; }

 private:
  Ref<GameData> condition_;
};

// The result of `with`: the namespace, or none.
class GameDataWith final : public GameData {
 public:
  VORN_SMALL_DATUM_ALLOCATION;
  explicit GameDataWith(Ref<GameDataNamespace> space = nullptr) : space_(std::move(space)) {}
  const GameType& GetType() const override { return GameWith; }
  RString GetString() const override { return "namespace"; }
  Ref<GameData> Clone() const override;
  RString GetText() const override { return "namespace"; }
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "with"; }
  LSError Serialize(ParamArchive& archive) override;
  const Ref<GameDataNamespace>& Namespace() const { return space_; }

 private:
  Ref<GameDataNamespace> space_;
};

// The result of `switch`: the tested value and the two values its cases
// work with; the commands that use them give them their meaning.
class GameDataSwitch final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  GameDataSwitch();
  const GameType& GetType() const override { return GameSwitch; }
  Ref<GameData> Clone() const override;
  // The tested value's text (a switch may test a switch, to any depth).
  RString GetText() const override;
  const char* GetTypeName() const override { return "Switch <invisible>"; }

  // 0 searching, 1 a case matched, 2 its block chosen.
  int state = 0;
  GameValue tested;
  GameValue selected;
  GameValue fallback;
};

// The result of `for`: a counted loop or a loop of three code parts.
class GameDataForClass final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  const GameType& GetType() const override { return GameFor; }
  Ref<GameData> Clone() const override;
  RString GetText() const override { return "ForType <invisible>"; }
  const char* GetTypeName() const override { return "ForType"; }

  RString variable;
  float from = 0.0f;
  float to = 0.0f;
  float step = 1.0f;
  GameValue init;
  GameValue condition;
  GameValue next;
};

// A thrown value on its way to a handler.
class GameDataException final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  GameDataException();
  const GameType& GetType() const override { return GameException; }
  RString GetText() const override { return "ExceptionType <invisible>"; }
  const char* GetTypeName() const override { return "GameExceptionHelpType"; }

  GameValue thrown;
  GameValue handler;
  // The code of the try block and the local variables current when it was
  // made.
  GameValue tryCode;
  GameVarSpace* variables = nullptr;
};

#undef VORN_SMALL_DATUM_ALLOCATION
