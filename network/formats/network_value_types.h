#pragma once
// How a value of each data type looks inside a message record and inside a
// value holder. Plain types use the core's own: bool, uint8_t, int32_t,
// int64_t, float, RString (String), InternedString (StringB), Vector3,
// Matrix3 (Matrix and RawMatrix, stored aside, up, direction), Quaternion;
// growable arrays are AutoArray.

#include <cstdint>
#include <memory>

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

// One script variable: its name and its serialized value.
struct NetworkVariable {
  RString name;
  AutoArray<uint8_t> value;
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
