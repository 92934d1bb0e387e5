#pragma once
// How a value of each data type looks inside a message record and inside a
// value holder. Plain types use the core's own: bool, uint8_t, int32_t,
// int64_t, float, RString (String), InternedString (StringB), Vector3,
// Matrix3 (Matrix and RawMatrix, stored aside, up, direction), Quaternion;
// growable arrays are AutoArray.

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

// An object reference: the creating player and the object's id.
struct NetworkRef {
  int32_t creator = 0;
  int64_t id = 0;
  bool operator==(const NetworkRef&) const = default;
};

struct NetworkIntRef {
  int32_t value = 0;
  NetworkRef ref;
  bool operator==(const NetworkIntRef&) const = default;
};

struct NetworkSentenceWord {
  RString word;
  float value = 0.0f;
};

// Word and value pairs, and one further text that is copied with the value
// but never sent.
struct NetworkSentence {
  AutoArray<NetworkSentenceWord> words;
  RString extra;
};

struct NetworkLocalizedString {
  RString text;
  int32_t kind = 0;
};

struct NetworkBlock16 {
  uint8_t bytes[16] = {};
  bool operator==(const NetworkBlock16&) const = default;
};

// A script variable's name. Names up to kInline characters (nearly all)
// live inside the record, so that a decoded update allocates nothing for
// them; a longer one is kept on the heap.
class NetworkVariableName {
 public:
  static constexpr size_t kInline = 31;

  NetworkVariableName() { inline_[0] = 0; }
  NetworkVariableName(const char* text) { Assign(text, text != nullptr ? std::strlen(text) : 0); }
  NetworkVariableName(const RString& text) : NetworkVariableName(text.CStr()) {}
  NetworkVariableName(const NetworkVariableName& other) { Assign(other.CStr(), other.length_); }
  NetworkVariableName& operator=(const NetworkVariableName& other) {
    if (this != &other) Assign(other.CStr(), other.length_);
    return *this;
  }
  NetworkVariableName(NetworkVariableName&& other) noexcept { TakeFrom(other); }
  NetworkVariableName& operator=(NetworkVariableName&& other) noexcept {
    if (this != &other) TakeFrom(other);
    return *this;
  }
  NetworkVariableName& operator=(const char* text) {
    Assign(text, text != nullptr ? std::strlen(text) : 0);
    return *this;
  }
  NetworkVariableName& operator=(const RString& text) { return *this = text.CStr(); }

  // The text may hold no NUL within `length`.
  void Assign(const char* text, size_t length) {
    if (length <= kInline) {
      if (length > 0) std::memmove(inline_, text, length);
      inline_[length] = 0;
      long_.reset();
    } else {
      auto copy = std::make_unique_for_overwrite<char[]>(length + 1);
      std::memcpy(copy.get(), text, length);
      copy[length] = 0;
      long_ = std::move(copy);
    }
    length_ = length;
  }
  const char* CStr() const { return length_ <= kInline ? inline_ : long_.get(); }
  size_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  friend bool operator==(const NetworkVariableName& a, const char* b) {
    return std::strcmp(a.CStr(), b != nullptr ? b : "") == 0;
  }

 private:
  void TakeFrom(NetworkVariableName& other) {
    length_ = other.length_;
    long_ = std::move(other.long_);
    if (length_ <= kInline) {
      std::memcpy(inline_, other.inline_, length_ + 1);
    } else {
      inline_[0] = 0;
    }
    other.length_ = 0;
    other.inline_[0] = 0;
  }

  // Only the text and its NUL are ever read.
  char inline_[kInline + 1];
  size_t length_ = 0;
  std::unique_ptr<char[]> long_;
};

// A variable's serialized value: a number, a flag or a short text (nearly
// all) fits inside the record, so that a decoded update allocates nothing
// for it either.
using NetworkVariableBytes = AutoArray<uint8_t, MemAllocLocal<uint8_t, 16, HalvingArrayGrowth>>;

// One script variable: its name and its serialized value.
struct NetworkVariable {
  // Made without zeroing the inline storage first: arrays of them are
  // sized before a decode fills them.
  NetworkVariable() {}
  NetworkVariable(NetworkVariableName name, NetworkVariableBytes value)
      : name(std::move(name)), value(std::move(value)) {}

  NetworkVariableName name;
  NetworkVariableBytes value;
};

struct NetworkVariables {
  NetworkRef owner;
  AutoArray<NetworkVariable> variables;
};

// A synchronized script variable. The expression text travels; its compiled
// code is made only by a compiler hook (see NetworkValueContext), never by
// the codec itself.
struct NetworkSynchronizedVariable {
  RString name;
  float value = 0.0f;
  RString expression;
  std::shared_ptr<const void> compiledCode;
  bool flag = false;
};

// Only count and value travel; the first eight bytes stay local.
struct NetworkTransferAmmoInfo {
  uint8_t local[8] = {};
  int32_t count = 0;
  float value = 0.0f;
};

// Input entries of a player-input record.
struct NetworkInputAxis {
  uint32_t id = 0;
  float value = 0.0f;
  bool operator==(const NetworkInputAxis&) const = default;
};

struct NetworkInputButtonPair {
  uint32_t id = 0;
  bool first = false;
  bool second = false;
  bool operator==(const NetworkInputButtonPair&) const = default;
};

struct NetworkInputButton {
  uint32_t id = 0;
  bool pressed = false;
  bool operator==(const NetworkInputButton&) const = default;
};

struct NetworkInputTarget {
  uint32_t value = 0;
  NetworkRef ref;
  AutoArray<uint8_t> data;
};

// The flag word says which parts travel.
struct NetworkInputEntry {
  static constexpr uint32_t kAxes = 1u << 0;
  static constexpr uint32_t kButtonPairs = 1u << 1;
  static constexpr uint32_t kButtons = 1u << 2;
  static constexpr uint32_t kSecondAxes = 1u << 3;
  static constexpr uint32_t kTarget = 1u << 4;

  uint32_t id = 0;
  uint32_t flags = 0;
  AutoArray<NetworkInputAxis> axes;
  AutoArray<NetworkInputButtonPair> buttonPairs;
  AutoArray<NetworkInputButton> buttons;
  AutoArray<NetworkInputAxis> secondAxes;
  NetworkInputTarget target;
  bool hasTarget = false;
};

struct NetworkInputMessageData {
  int32_t header = 0;
  AutoArray<NetworkInputEntry> entries;
};

// A record that has storage and copy but no wire form.
struct NetworkReserved24 {
  int32_t zero = 0;
  InternedString first;
  InternedString second;
  int32_t indices[4] = {-1, -1, -1, -1};
  Vector3 position;
  const void* link = nullptr;  // not owned
  int32_t value = 0;
  float scale = 1.0f;
};

// The storage of each data type, as a record field or a value holder's
// storage:
//   Bool bool, Byte uint8_t, Integer and Time int32_t, Int64 int64_t,
//   Float float, String RString, StringB InternedString, Vector Vector3,
//   Matrix and RawMatrix Matrix3, Quaternion Quaternion, Ref NetworkRef,
//   LocalizedString NetworkLocalizedString, Sentence NetworkSentence,
//   Variables NetworkVariables, NetworkInputMessageData of the same name,
//   Reserved24 NetworkReserved24, the nested-message types (in a holder)
//   int32_t, and the arrays below.
using NetworkRawData = AutoArray<uint8_t>;
using NetworkBoolArray = AutoArray<bool>;
using NetworkIntArray = AutoArray<int32_t>;
using NetworkFloatArray = AutoArray<float>;
using NetworkStringArray = AutoArray<RString>;  // also StringList
using NetworkStringBArray = AutoArray<InternedString>;
using NetworkRefArray = AutoArray<NetworkRef>;
using NetworkIntRefArray = AutoArray<NetworkIntRef>;
using NetworkBlock16Array = AutoArray<NetworkBlock16>;
using NetworkLocalizedStringArray = AutoArray<NetworkLocalizedString>;
using NetworkSynchronizedVariables = AutoArray<NetworkSynchronizedVariable>;
using NetworkTransferAmmoInfoArray = AutoArray<NetworkTransferAmmoInfo>;
