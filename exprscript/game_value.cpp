#include "exprscript/game_value.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_type_table.h"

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

GameDataNamespace* GameValue::GetNamespace() const {
  if (!data_ || !(data_->GetType() == GameNamespace)) return nullptr;
  return static_cast<GameDataNamespace*>(data_.Get());
}
