#include "exprscript/game_value.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_type_table.h"
#include "exprscript/nested_arrays.h"

// Freeing.

namespace {

// Frees this deep on the C++ stack run at once; deeper ones wait in the
// list of the outermost free of the thread.
constexpr int kDirectFreeDepth = 16;

struct DatumFrees {
  int depth = 0;
  std::vector<const GameData*>* waiting = nullptr;
};
constinit thread_local DatumFrees tDatumFrees;

}  // namespace

void GameData::OnUsedZero() const {
  DatumFrees& frees = tDatumFrees;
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
    waiting.pop_back();
    delete next;
  }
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
  scratch.Clear();
  return scratch;
}

namespace {

void CopyCut(const char* text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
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

GameValue::GameValue(float value) : data_(new GameDataScalar(value)) {}
GameValue::GameValue(bool value) : data_(new GameDataBool(value)) {}
GameValue::GameValue(int32_t value) : data_(new GameDataInt32(value)) {}
GameValue::GameValue(const char* text) : data_(new GameDataString(RString(text))) {}
GameValue::GameValue(const RString& text) : data_(new GameDataString(text)) {}
GameValue::GameValue(const GameArrayType& elements) : data_(new GameDataArray(elements)) {}

const GameType& GameValue::GetType() const {
  return data_ ? data_->GetType() : GameAny;
}
bool GameValue::GetBool() const {
  return data_ ? data_->GetBool() : false;
}
int32_t GameValue::GetInt32() const {
  return data_ ? data_->GetInt32() : 0;
}
int64_t GameValue::GetInt64() const {
  return data_ ? data_->GetInt64() : 0;
}
float GameValue::GetScalar() const {
  return data_ ? data_->GetScalar() : 0.0f;
}
RString GameValue::GetString() const {
  return data_ ? data_->GetString() : RString();
}

const GameArrayType& GameValue::GetArray() const {
  const GameData* const data = data_.Get();
  return data != nullptr ? data->GetArray() : GameData::EmptyReadOnlyArray();
}

GameArrayType& GameValue::GetArray() {
  return data_ ? data_->GetArray() : GameData::EmptyScratchArray();
}

RString GameValue::GetText() const {
  return data_ ? data_->GetText() : "<null>";
}

RString GameValue::GetText(EvalError& stopped) const {
  stopped = EvalOK;
  const GameValue& shown = UnwrapSwitches(*this);
  const GameData* const data = shown.GetData();
  if (data != nullptr && data->IsArray()) {
    std::string text;
    stopped = AppendArrayText(data->GetArray(), text);
    return stopped == EvalOK ? RString(text.c_str()) : RString();
  }
  RString text = shown.GetText();
  if (text.GetLength() <= kMaxStringLength) return text;
  stopped = EvalGen;
  return RString();
}

RString GameValue::GetDebugText() const {
  if (!data_) return "<null>";
  std::string text = data_->GetTypeName();
  text += ' ';
  text += data_->GetText().CStr();
  return text.c_str();
}

bool GameValue::IsEqualTo(const GameValue& other) const {
  if (!data_ || data_->IsNil()) return false;
  if (!other.data_ || other.data_->IsNil()) return false;
  if (!(GetType() == other.GetType())) return false;
  return data_->IsEqualTo(*other.data_);
}

bool GameValue::IsEqualTo(const GameValue& other, EvalError& stopped) const {
  stopped = EvalOK;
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
  if (!data_ || !(data_->GetType() == GameNamespace)) return nullptr;
  return static_cast<GameDataNamespace*>(data_.Get());
}
