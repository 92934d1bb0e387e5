/*
 * Implements freeing, conversions, texts and comparison for datums and the handles that share
 * them. Scalars and bools stay in the handle until something asks for their datum; MakeDatum then
 * creates it, and the handle uses the datum from there on. Most handle methods forward to the
 * datum and give a neutral result when there is none. Freeing passes through a per-thread depth
 * count and waiting list.
 */
#include "exprscript/game_value.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_type_table.h"
#include "exprscript/nested_arrays.h"
#include "exprscript/number_text.h"

// Freeing.

namespace {

// Frees this deep on the C++ stack run at once; deeper ones wait in the
// list of the outermost free of the thread.
constexpr int kDirectFreeDepth = 16;

// waiting points to a vector on the stack of the outermost OnUsedZero, so it is valid only while
// depth is above 0.
struct DatumFrees {
  int depth = 0;
  std::vector<const GameData*>* waiting = nullptr;
};
constinit thread_local DatumFrees tDatumFrees;

}  // namespace

void GameData::OnUsedZero() const {
  DatumFrees& frees = tDatumFrees;
  // For arrays nested 40 deep, levels 1 to 16 are deleted recursively and level 17 is put on the
  // list. Once the stack has unwound to depth 1, the loop below deletes level 17, which recurses
  // to level 32, and then level 33 with the rest.
  if (frees.depth >= kDirectFreeDepth) {
    try {
      frees.waiting->push_back(this);
      return;
    } catch (const std::bad_alloc&) {
      // No room to wait: freed at once, a little deeper.
    }
  }
  if (frees.depth > 0) {
    ++frees.depth;
    delete this;
    --frees.depth;
    return;
  }
  std::vector<const GameData*> waiting;
  frees.waiting = &waiting;
  frees.depth = 1;
  delete this;
  while (!waiting.empty()) {
    const GameData* const next = waiting.back();
    // The entry is removed before the delete, because freeing its contents can push further datums
    // onto the same vector.
    waiting.pop_back();
    delete next;
  }
  // The depth stays at 1 until the list is empty, so that datums released by the loop count as
  // nested and do not start a list of their own.
  frees.depth = 0;
  frees.waiting = nullptr;
}

// The datum base: conversions the class does not support.

bool GameData::GetBool() const {
  ErrF("Bad conversion: bool");
  return false;
}

int32_t GameData::GetInt32() const {
  ErrF("Bad conversion: int32");
  return 0;
}

int64_t GameData::GetInt64() const {
  ErrF("Bad conversion: int64");
  return 0;
}

float GameData::GetScalar() const {
  ErrF("Bad conversion: scalar");
  return 0.0f;
}

RString GameData::GetString() const {
  ErrF("Bad conversion: string");
  return RString();
}

const GameArrayType& GameData::GetArray() const {
  ErrF("Bad conversion: array");
  return EmptyReadOnlyArray();
}

GameArrayType& GameData::GetArray() {
  ErrF("Bad conversion: array");
  return EmptyScratchArray();
}

const GameArrayType& GameData::EmptyReadOnlyArray() {
  static const GameArrayType empty;
  return empty;
}

GameArrayType& GameData::EmptyScratchArray() {
  // Values live on the main thread; one scratch array per thread keeps
  // other threads' hand-outs apart all the same.
  thread_local GameArrayType scratch;
  // Every failed writable conversion on this thread returns the same array, so contents reached
  // through an earlier reference are gone after this call.
  scratch.Clear();
  return scratch;
}

namespace {

void CopyCut(const char* text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  // One byte is kept for the terminator: with size 4, "scalar" becomes "sca".
  const size_t length = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
}

}  // namespace

void GameData::GetDebugTypeName(char* buffer, size_t size) const {
  CopyCut(GlobalTypeTable().GetTypeName(GetType()).CStr(), buffer, size);
}

void GameData::GetValueText(char* buffer, size_t size) const {
  CopyCut(GetText().CStr(), buffer, size);
}

// The handle.

void GameValue::MakeDatum() const {
  if (kind_ == Kind::kScalar) {
    data_ = new GameDataScalar(number_);
  } else {
    data_ = new GameDataBool(number_ != 0.0f);
  }
  // The kind changes last, so if the allocation throws, the handle still holds its number. From
  // here on number_ is ignored.
  kind_ = Kind::kDatum;
}

// An int32 gets a datum at once; number_ is a float, in which 16777217 would become 16777216.
GameValue::GameValue(int32_t value) : data_(new GameDataInt32(value)) {}
GameValue::GameValue(const char* text) : data_(new GameDataString(RString(text))) {}
GameValue::GameValue(const RString& text) : data_(new GameDataString(text)) {}
GameValue::GameValue(const GameArrayType& elements) : data_(new GameDataArray(elements)) {}
GameValue::GameValue(GameArrayType&& elements) : data_(new GameDataArray(std::move(elements))) {}

int32_t GameValue::GetInt32() const {
  const GameData* const data = GetData();
  return data ? data->GetInt32() : 0;
}
int64_t GameValue::GetInt64() const {
  const GameData* const data = GetData();
  return data ? data->GetInt64() : 0;
}
RString GameValue::GetString() const {
  const GameData* const data = GetData();
  return data ? data->GetString() : RString();
}

const GameArrayType& GameValue::GetArray() const {
  const GameData* const data = GetData();
  return data != nullptr ? data->GetArray() : GameData::EmptyReadOnlyArray();
}

GameArrayType& GameValue::GetArray() {
  GameData* const data = GetData();
  // Elements written through an empty handle land in the scratch array; the handle itself stays
  // empty.
  return data != nullptr ? data->GetArray() : GameData::EmptyScratchArray();
}

RString GameValue::GetText() const {
  if (kind_ == Kind::kScalar) {
    char text[48];
    FormatScalar(number_, text, sizeof(text));
    return text;
  }
  if (kind_ == Kind::kBool) return number_ != 0.0f ? "true" : "false";
  return data_ ? data_->GetText() : "<null>";
}

RString GameValue::GetText(EvalError& stopped) const {
  stopped = EvalOK;
  // A number or truth value can neither nest nor grow too long, so it needs no limit check.
  if (IsInline()) return GetText();
  const GameValue& shown = UnwrapSwitches(*this);
  const GameData* const data = shown.GetData();
  if (data != nullptr && data->IsArray()) {
    std::string text;
    stopped = AppendArrayText(data->GetArray(), text);
    // Text gathered before the error is discarded, so a caller never gets a partial array text.
    return stopped == EvalOK ? RString(text.c_str()) : RString();
  }
  RString text = shown.GetText();
  if (text.GetLength() <= kMaxStringLength) return text;
  stopped = EvalGen;
  return RString();
}

RString GameValue::GetDebugText() const {
  const GameData* const data = GetData();
  if (data == nullptr) return "<null>";
  std::string text = data->GetTypeName();
  text += ' ';
  text += data->GetText().CStr();
  return text.c_str();
}

bool GameValue::IsEqualTo(const GameValue& other) const {
  if (IsNilOrEmpty() || other.IsNilOrEmpty()) return false;
  // No numeric conversion takes place: an int32 1 and a scalar 1 are unequal.
  if (!(GetType() == other.GetType())) return false;
  // The same type: both held in their handles, or both datums.
  if (kind_ != Kind::kDatum && other.kind_ != Kind::kDatum) return number_ == other.number_;
  // If just one side is still held in its handle, GetData makes its datum here, so two datums of
  // the same type are compared.
  return GetData()->IsEqualTo(*other.GetData());
}

bool GameValue::IsEqualTo(const GameValue& other, EvalError& stopped) const {
  stopped = EvalOK;
  if (IsInline() || other.IsInline()) return IsEqualTo(other);
  const GameData* const data = data_.Get();
  const GameData* const otherData = other.data_.Get();
  if (data == nullptr || otherData == nullptr || !data->IsArray() || !otherData->IsArray()) {
    return IsEqualTo(other);
  }
  bool equal = false;
  stopped = CompareArrays(data->GetArray(), otherData->GetArray(), equal);
  return equal;
}

GameDataNamespace* GameValue::GetNamespace() const {
  // The type check is what makes the cast below valid. The returned pointer adds no reference, so
  // it relies on the value, or another owner, keeping the datum alive.
  if (kind_ != Kind::kDatum || !data_ || !(data_->GetType() == GameNamespace)) return nullptr;
  return static_cast<GameDataNamespace*>(data_.Get());
}
