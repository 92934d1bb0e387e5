#pragma once
// Values of the expression language: a small handle (GameValue) sharing one
// reference-counted datum (GameData) or nothing. Datums are never changed in
// place except arrays, so sharing a datum is the normal way to copy a value.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_array_storage.h"
#include "exprscript/game_type.h"

class GameData;
class GameDataNamespace;
class RememberedNameAnswer;
class GameValue;
class ParamArchive;

using GameArrayType = AutoArray<GameValue, GameArrayStorage>;

// The view that the script debugger has of a value.
class IDebugValue {
 public:
  virtual ~IDebugValue() = default;
  virtual void DebugAddRef() const = 0;
  // A release to zero frees the value.
  virtual void DebugRelease() const = 0;
  // The type's display name and the text form, cut to size-1 characters and
  // terminated (nothing is written when size is 0).
  virtual void GetDebugTypeName(char* buffer, size_t size) const = 0;
  virtual void GetValueText(char* buffer, size_t size) const = 0;
  virtual bool IsArray() const = 0;
  virtual int ItemCount() const = 0;
  // The element with a reference added for the caller; null for an empty
  // element or an index outside the array.
  virtual const IDebugValue* GetItem(int index) const = 0;
};

class GameData : public RefCount, public IDebugValue {
 public:
  // Freeing a datum frees what it holds, and arrays nest to any depth: a
  // datum whose last reference goes while other datums are being freed
  // deeply on the thread waits, and the outermost free deletes the waiting
  // ones in turn, so that freeing never recurses far.
  void OnUsedZero() const override;

  virtual const GameType& GetType() const = 0;

  // Conversions the class does not support report "Bad conversion: ..."
  // to the error log and answer a neutral value.
  virtual bool GetBool() const;
  virtual int32_t GetInt32() const;
  virtual int64_t GetInt64() const;
  virtual float GetScalar() const;
  virtual RString GetString() const;
  // The text a string datum holds, without a copy of its handle; null for
  // every other datum.
  virtual const RString* GetStringText() const { return nullptr; }
  // Where a string datum keeps a name table's answer for its text; null
  // for every other datum.
  virtual const RememberedNameAnswer* NameAnswer() const { return nullptr; }
  // A failed conversion hands out an empty array: the read-only one cannot
  // be written, the writable one is emptied again on every hand-out, so a
  // write into it never changes a later result.
  virtual const GameArrayType& GetArray() const;
  virtual GameArrayType& GetArray();

  // A new datum with the same value, or null when the class cannot be copied.
  virtual Ref<GameData> Clone() const { return nullptr; }
  virtual void SetReadOnly(bool) {}
  virtual bool IsReadOnly() const { return false; }
  virtual RString GetText() const = 0;
  // Called only with a datum whose type equals this one's.
  virtual bool IsEqualTo(const GameData&) const { return false; }
  virtual const char* GetTypeName() const = 0;
  virtual bool IsNil() const { return false; }
  virtual bool CanSerialize() const { return true; }
  // Saves or loads the datum's members; the base writes "type" and, on
  // load, checks it against the datum's own type.
  virtual LSError Serialize(ParamArchive& archive);

  // The debugger's view.
  void DebugAddRef() const final { AddRef(); }
  void DebugRelease() const final { Release(); }
  void GetDebugTypeName(char* buffer, size_t size) const final;
  void GetValueText(char* buffer, size_t size) const final;
  bool IsArray() const override { return false; }
  int ItemCount() const override { return 0; }
  const IDebugValue* GetItem(int) const override { return nullptr; }

  // The shared empty results of failed array conversions.
  static const GameArrayType& EmptyReadOnlyArray();
  static GameArrayType& EmptyScratchArray();
};

// Numbers and truth values, made and dropped on nearly every step, live in
// the handle itself: no datum, no reference count. A caller that asks for
// the datum of such a value gets one, made then and kept by the handle.
class GameValue {
 public:
  GameValue() = default;
  GameValue(GameData* data) : data_(data) {}                 // NOLINT: a value shares its datum
  GameValue(Ref<GameData> data) : data_(std::move(data)) {}  // NOLINT
  GameValue(float value) : number_(value), kind_(Kind::kScalar) {}  // NOLINT: a scalar
  GameValue(bool value) : number_(value ? 1.0f : 0.0f), kind_(Kind::kBool) {}  // NOLINT
  GameValue(int32_t value);                                  // NOLINT
  GameValue(const char* text);                               // NOLINT: null gives an empty string
  GameValue(const RString& text);                            // NOLINT
  GameValue(const GameArrayType& elements);                  // NOLINT: a new writable array
  GameValue(GameArrayType&& elements);                       // NOLINT: the same, taking the elements
  GameValue(const GameValue&) = default;
  GameValue& operator=(const GameValue&) = default;
  // The moved-from value is empty.
  GameValue(GameValue&& other) noexcept
      : data_(std::move(other.data_)), number_(other.number_), kind_(other.kind_) {
    other.kind_ = Kind::kDatum;
  }
  GameValue& operator=(GameValue&& other) noexcept {
    if (this != &other) {
      data_ = std::move(other.data_);
      number_ = other.number_;
      kind_ = other.kind_;
      other.kind_ = Kind::kDatum;
    }
    return *this;
  }

  GameData* GetData() const {
    if (kind_ != Kind::kDatum) [[unlikely]] MakeDatum();
    return data_.Get();
  }
  bool IsNull() const { return kind_ == Kind::kDatum && data_.IsNull(); }
  // A scalar or bool held in the handle (it has no datum until asked).
  bool IsInline() const { return kind_ != Kind::kDatum; }
  // A scalar held in the handle.
  bool IsInlineScalar() const { return kind_ == Kind::kScalar; }
  // The same as assigning GameValue(value), without a value to move.
  void AssignScalar(float value) {
    if (kind_ == Kind::kDatum) data_ = nullptr;
    number_ = value;
    kind_ = Kind::kScalar;
  }
  void AssignBool(bool value) {
    if (kind_ == Kind::kDatum) data_ = nullptr;
    number_ = value ? 1.0f : 0.0f;
    kind_ = Kind::kBool;
  }
  // The same handle: the same datum (or none), or the same number or truth
  // value held in the handle. Cheaper than IsEqualTo and never true for a
  // value merely equal.
  bool IsSameHandle(const GameValue& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ == Kind::kDatum) return data_.Get() == other.data_.Get();
    return std::bit_cast<uint32_t>(number_) == std::bit_cast<uint32_t>(other.number_);
  }
  // The empty value or a nil.
  [[gnu::always_inline]] bool IsNilOrEmpty() const {
    return kind_ == Kind::kDatum && (data_.IsNull() || data_->IsNil());
  }
  // Whether the value is nil: it holds no datum, or the nil datum. Nothing
  // is a value of its own and not nil.
  bool GetNil() const { return IsNilOrEmpty(); }

  // Any for the empty value.
  const GameType& GetType() const {
    if (kind_ == Kind::kScalar) return GameScalar;
    if (kind_ == Kind::kBool) return GameBool;
    return data_ ? data_->GetType() : GameAny;
  }
  bool GetBool() const {
    if (kind_ != Kind::kDatum) return number_ != 0.0f;
    return data_ ? data_->GetBool() : false;
  }
  int32_t GetInt32() const;
  int64_t GetInt64() const;
  float GetScalar() const {
    if (kind_ != Kind::kDatum) return number_;
    return data_ ? data_->GetScalar() : 0.0f;
  }
  RString GetString() const;
  // The text of a string value without a copy; null for any other value.
  const RString* GetStringText() const {
    return kind_ == Kind::kDatum && data_ ? data_->GetStringText() : nullptr;
  }
  const RememberedNameAnswer* NameAnswer() const {
    return kind_ == Kind::kDatum && data_ ? data_->NameAnswer() : nullptr;
  }
  const GameArrayType& GetArray() const;
  GameArrayType& GetArray();

  // "<null>" for the empty value. Empty for an array nested too deeply or
  // whose text would be too long (see nested_arrays.h).
  RString GetText() const;
  // The same, with the error that stopped the text: DIM for nesting, GEN
  // for length.
  RString GetText(EvalError& stopped) const;
  // The class name, a blank and the text form ("float 1.5").
  RString GetDebugText() const;
  // Empty values and nils are never equal; types must be equal.
  bool IsEqualTo(const GameValue& other) const;
  // The same, with DIM for arrays nested too deeply to compare (unequal).
  bool IsEqualTo(const GameValue& other, EvalError& stopped) const;
  // The namespace datum when the value is a namespace, else null.
  GameDataNamespace* GetNamespace() const;
  // Whether the value can be saved with a game; the empty value can.
  bool CanSerialize() const {
    return kind_ != Kind::kDatum || data_.IsNull() || data_->CanSerialize();
  }

  // Saves or loads the value as the member class "data".
  LSError Serialize(ParamArchive& archive);

 private:
  enum class Kind : uint8_t { kDatum, kScalar, kBool };

  // Gives a scalar or bool held in the handle its datum.
  void MakeDatum() const;

  mutable Ref<GameData> data_;
  // The scalar, or 1 and 0 for true and false.
  mutable float number_ = 0.0f;
  mutable Kind kind_ = Kind::kDatum;
};

template <>
struct IsTriviallyRelocatable<GameValue> : std::true_type {};
