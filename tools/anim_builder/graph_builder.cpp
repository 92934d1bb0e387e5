/*
 * Turns a JSON description of an animation graph into the bytes of a compiled graph file, then
 * loads those bytes with the engine's own reader before handing them back. Build writes the
 * header, values, bones, IK chains and node tree in that order, and WriteChild recurses through
 * the machine, mixer and layers writers for nested nodes. The version number is passed down to the
 * writers, because it decides which fields exist in the file. A bad field throws GraphRefusal
 * through RefuseGraph, and BuildGraphKind turns that into the error text. Value and bone names are
 * resolved through two thread-local pointers, which Build must set before it writes nodes and
 * BuildGraphKind clears afterwards.
 */
#include "tools/anim_builder/graph_builder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/compiled/anim_system.h"
#include "core/name_hash_crc.h"
#include "resources/counted_ref.h"
#include "src/system/engine_log.h"

namespace anim_builder {
namespace graph_builder {

using rapidjson::Value;

// Carries a refusal from any depth of the writers up to BuildGraphKind, so they need no error
// returns of their own.
struct GraphRefusal {
  std::string text;
};

// Being noreturn, it can end a function that returns a value, and code after a check may rely on
// the check having passed. The where part is a path into the description, such as
// root.states[2].node, so the message names the field at fault.
[[noreturn]] void RefuseGraph(const std::string& where, const std::string& what) {
  throw GraphRefusal{where + ": " + what};
}

// Returns null both for an absent member and for a value that is not an object, so callers can
// probe any JSON value without checking its type first. The pointer refers into the description
// and is valid only as long as that is.
const Value* Member(const Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

// The fallback stands in only for an absent member and is not checked against the range. A member
// that is present but null, fractional or out of range is refused. Bounds are 64-bit so that one
// helper covers both signed and unsigned 32-bit fields, for example 0 to UINT32_MAX.
int64_t WholeOr(const Value& object, const char* name, int64_t fallback, int64_t low, int64_t high,
                const std::string& where) {
  const Value* value = Member(object, name);
  if (value == nullptr) return fallback;
  if (!value->IsInt64() || value->GetInt64() < low || value->GetInt64() > high)
    RefuseGraph(where + "." + name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                        " is expected");
  return value->GetInt64();
}

// An absent member gives the fallback, while one of the wrong type is refused. Whole numbers are
// accepted too, since IsNumber covers integers.
float RealOr(const Value& object, const char* name, float fallback, const std::string& where) {
  const Value* value = Member(object, name);
  if (value == nullptr) return fallback;
  if (!value->IsNumber() || !std::isfinite(value->GetDouble())) RefuseGraph(where + "." + name, "a number is expected");
  return static_cast<float>(value->GetDouble());
}

// Takes the looked-up pointer rather than a name, so a missing member and one of the wrong type
// end in the same refusal. Callers pass the result of Member straight in.
std::string TextOf(const Value* value, const std::string& where) {
  if (value == nullptr || !value->IsString()) RefuseGraph(where, "a text is expected");
  return value->GetString();
}

// The returned number is the type byte Build stores in the file, and CompiledText also chooses the
// expected result type from it. Changing a number here therefore changes both.
uint8_t TypeOf(const Value& entry, const std::string& where) {
  const std::string type = TextOf(Member(entry, "type"), where + ".type");
  if (type == "bool") return 0;
  if (type == "int") return 1;
  if (type == "float") return 2;
  if (type == "flag") return 3;
  RefuseGraph(where + ".type", "one of bool, int, float and flag is expected");
}

// Assembles bytecode from a token list: a plain integer is one byte, an object is a four-byte
// immediate copied in the machine's byte order. On a little-endian machine [7, {"i": 258}] gives
// the five bytes 07 02 01 00 00. An absent list gives no bytes, which is how a value without code
// is described.
std::vector<uint8_t> Code(const Value* code, const std::string& where) {
  std::vector<uint8_t> bytes;
  if (code == nullptr) return bytes;
  if (!code->IsArray()) RefuseGraph(where, "a list of opcodes and immediates is expected");
  for (rapidjson::SizeType i = 0; i < code->Size(); ++i) {
    const Value& token = (*code)[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    // Plain integers are taken as opcodes before any object form is tried. A bare 1.5 is not an
    // integer and has no members, so it falls through to the last refusal below; a float has to be
    // written as {"f": 1.5}.
    if (token.IsInt()) {
      if (token.GetInt() < 0 || token.GetInt() > 255) RefuseGraph(at, "an opcode is a byte");
      bytes.push_back(static_cast<uint8_t>(token.GetInt()));
      continue;
    }
    uint8_t raw[4];
    if (const Value* number = Member(token, "f")) {
      if (!number->IsNumber()) RefuseGraph(at, "a float is expected");
      const float value = static_cast<float>(number->GetDouble());
      std::memcpy(raw, &value, 4);
    } else if (const Value* text = Member(token, "hash")) {
      // A name as the game passes it: its CalcNameHash.
      if (!text->IsString()) RefuseGraph(at, "a name is expected");
      const uint32_t value = CalcNameHash(text->GetString());
      std::memcpy(raw, &value, 4);
    } else {
      // "i" and "v" are encoded alike, and "i" wins when both are given. Tokens that are not
      // objects also arrive here, as Member finds nothing in them.
      const Value* integer = Member(token, "i") != nullptr ? Member(token, "i") : Member(token, "v");
      if (integer == nullptr || !integer->IsInt()) RefuseGraph(at, "an opcode, {\"i\": n}, {\"v\": n}, {\"f\": x} or {\"hash\": name} is expected");
      const int32_t value = integer->GetInt();
      std::memcpy(raw, &value, 4);
    }
    bytes.insert(bytes.end(), raw, raw + 4);
  }
  return bytes;
}

// An expression given as text: compiled by the authored graphs' compiler
// against the values (variables first, then expressions) as its
// variables. Only what both bytecodes share (operations 0 to 94) may be
// used, and the result must be of the value's type.
std::vector<uint8_t> CompiledText(const std::string& text, uint8_t type, const Value* variables,
                                  rapidjson::SizeType variableCount, const Value* expressions,
                                  rapidjson::SizeType expressionCount, const std::string& where) {
  // These functions are known to the authored compiler but have no place in compiled graphs, so
  // they are refused before compiling. The search is over the raw text, so a value name that
  // contains one of them is refused as well.
  static constexpr const char* kAuthoredOnly[] = {"IsCommand", "GetCommandI", "GetCommandF", "GetRemainingTime",
                                                  "RemainingTimeLess", "GetLowerTime", "IsEvent", "GetEventTime"};
  for (const char* function : kAuthoredOnly)
    if (text.find(function) != std::string::npos) RefuseGraph(where, std::string(function) + " is not part of compiled graphs");
  if (text.find('"') != std::string::npos) RefuseGraph(where, "compiled graphs have no texts");
  std::unique_ptr<zrn::AnimCore> core;
  // Interning names and compiling need a current core, so a temporary one is made only when the
  // process has none. It is declared before the controls and the result, so it is destroyed after
  // them on return.
  if (zrn::AnimCore::Current() == nullptr) core = std::make_unique<zrn::AnimCore>(nullptr, 0);
  zrn::AnimGraphControls controls;
  // The position in controls.variables becomes the index the compiled code uses for a value, so
  // the order must match the value numbering of the file: variables first, then expressions. With
  // two variables, the first expression is number 2.
  for (int list = 0; list < 2; ++list) {
    const Value* entries = list == 0 ? variables : expressions;
    const rapidjson::SizeType count = list == 0 ? variableCount : expressionCount;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
      const Value& entry = (*entries)[i];
      const Value* name = Member(entry, "name");
      zrn::AnimVarDecl variable;
      // An entry without a name is still added, under the empty name. Skipping it would shift the
      // numbers of the entries after it.
      variable.nameId = zrn::AnimInternName(name != nullptr && name->IsString() ? name->GetString() : "");
      const uint8_t kind = TypeOf(entry, where);
      // The compiler has no separate kind for flags here, so both int and flag are declared as
      // integers. The expected result type below follows the same mapping.
      variable.kind = kind == 0 ? zrn::AnimValueKind::kBool : kind == 2 ? zrn::AnimValueKind::kFloat : zrn::AnimValueKind::kInt;
      controls.variables.push_back(variable);
    }
  }
  zrn::AnimExprCompileResult result;
  if (!zrn::CompileExpression(text.c_str(), controls, result)) RefuseGraph(where, result.error);
  const zrn::AnimExprType expected =
      type == 0 ? zrn::AnimExprType::kBool : type == 2 ? zrn::AnimExprType::kFloat : zrn::AnimExprType::kInt;
  // No conversion is added: an integer expression given for a float value is refused, not widened.
  if (result.type != expected) RefuseGraph(where, "the expression is not of the value's type");
  return result.code;
}

// The names of the values, variables first, by which nodes and events may
// name them instead of by number.
struct ValueNames {
  std::vector<std::string> names;
};

// Points at a local of Build, so it is valid only while Build runs; BuildGraphKind resets it on
// success and on refusal. It is thread-local so that builds on different threads do not see each
// other's names.
thread_local const ValueNames* gValueNames = nullptr;

// Resolves a reference to a value. Numbers pass through as they are, including -1, which several
// fields use as their default; whether they fit the graph is left to the read-back in Build. Names
// are searched in numbering order, so for a duplicate name the first entry wins, and a variable
// comes before an expression of the same name.
int32_t ValueIndex(const Value& value, const std::string& where) {
  if (value.IsInt()) return value.GetInt();
  if (value.IsString() && gValueNames != nullptr) {
    const std::vector<std::string>& names = gValueNames->names;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == value.GetString()) return static_cast<int32_t>(i);
    RefuseGraph(where, std::string("no value is named ") + value.GetString());
  }
  RefuseGraph(where, "a value number or name is expected");
}

int32_t ValueOr(const Value& object, const char* name, int32_t fallback, const std::string& where) {
  const Value* value = Member(object, name);
  return value != nullptr ? ValueIndex(*value, where + "." + name) : fallback;
}

// Unlike the number helpers, a member of the wrong type is not refused here but gives the
// fallback.
bool FlagOr(const Value& object, const char* name, bool fallback) {
  const Value* value = Member(object, name);
  return value != nullptr && value->IsBool() ? value->GetBool() : fallback;
}

void WriteEvent(zrn::AnimBlockWriter& writer, const Value& event, uint32_t version, const std::string& at);

// Writes the count, then the events. An absent list still writes a count of zero, because the
// reader expects the count to be there.
void WriteEvents(zrn::AnimBlockWriter& writer, const Value* events, uint32_t version, const std::string& where) {
  if (version < 3) {
    if (events != nullptr && events->IsArray() && !events->Empty()) RefuseGraph(where, "files below version 3 hold no events");
    return;
  }
  if (events != nullptr && !events->IsArray()) RefuseGraph(where, "a list of events is expected");
  const rapidjson::SizeType count = events != nullptr ? events->Size() : 0;
  writer.WriteValue(static_cast<uint32_t>(count));
  for (rapidjson::SizeType i = 0; i < count; ++i)
    WriteEvent(writer, (*events)[i], version, where + "[" + std::to_string(i) + "]");
}

// Writes one event, for the event lists of nodes and animations and for the exit event of a
// machine state. The fields up to the condition are shared by both kinds; after them a function
// event has a name hash and its arguments, and a set event has exactly two value numbers. The
// order of the writes is the file layout, so a field added for a newer version must go where the
// reader expects it.
void WriteEvent(zrn::AnimBlockWriter& writer, const Value& event, uint32_t version, const std::string& at) {
  {
    const std::string kind = TextOf(Member(event, "kind"), at + ".kind");
    if (kind != "function" && kind != "set") RefuseGraph(at + ".kind", "function or set is expected");
    writer.WriteValue(static_cast<uint32_t>(kind == "function" ? 1 : 0));
    writer.WriteValue(RealOr(event, "time", 0.0f, at));
    writer.WriteValue(static_cast<int32_t>(WholeOr(event, "timing", 0, INT32_MIN, INT32_MAX, at)));
    if (version >= 23) {
      const Value* random = Member(event, "random");
      writer.WriteValue(static_cast<uint8_t>(random != nullptr && random->IsBool() && random->GetBool() ? 1 : 0));
      writer.WriteValue(RealOr(event, "timeMaximum", 0.0f, at));
    }
    // An event that gives neither field gets probability 1 and condition -1.
    if (version >= 26) writer.WriteValue(RealOr(event, "probability", 1.0f, at));
    if (version >= 28) writer.WriteValue(ValueOr(event, "condition", -1, at));
    if (kind == "function") {
      const std::string name = TextOf(Member(event, "function"), at + ".function");
      writer.WriteValue(CalcNameHash(name.c_str()));
      // Arguments are value numbers or names, not literal values. Anything other than a list
      // counts as no arguments.
      const Value* arguments = Member(event, "arguments");
      const rapidjson::SizeType argumentCount = arguments != nullptr && arguments->IsArray() ? arguments->Size() : 0;
      writer.WriteValue(static_cast<uint32_t>(argumentCount));
      for (rapidjson::SizeType a = 0; a < argumentCount; ++a)
        writer.WriteValue(ValueIndex((*arguments)[a], at + ".arguments"));
    } else {
      writer.WriteValue(ValueOr(event, "variable", 0, at));
      writer.WriteValue(ValueOr(event, "source", 0, at));
    }
  }
}

void WriteNodeId(zrn::AnimBlockWriter& writer, uint32_t version, uint64_t id) {
  if (version < 2) {
    writer.WriteValue(static_cast<uint32_t>(id));
  } else {
    writer.WriteValue(id);
  }
}


// A node without a kind is a void node, number 5. Kinds may also be given as numbers from 0 to
// 255, which lets a description ask for a kind that has no name here; Build relies on this when it
// wants a root that makes nothing.
uint32_t KindOf(const Value& node, const std::string& where) {
  const Value* kind = Member(node, "kind");
  if (kind == nullptr) return 5;
  if (kind->IsString()) {
    const std::string name = kind->GetString();
    if (name == "source") return 1;
    if (name == "machine") return 2;
    if (name == "mixer") return 3;
    if (name == "layers") return 4;
    if (name == "void") return 5;
    if (name == "ik") return 7;
    RefuseGraph(where + ".kind", "one of source, machine, mixer, layers, void and ik is expected");
  }
  return static_cast<uint32_t>(WholeOr(node, "kind", 5, 0, 255, where));
}

// Returns a reference, either into the description or to one shared empty list, so callers can
// loop without a null check. An absent list and an empty one are therefore the same to them.
const Value& ListOf(const Value& object, const char* name, const std::string& where) {
  static const Value empty(rapidjson::kArrayType);
  const Value* list = Member(object, name);
  if (list == nullptr) return empty;
  if (!list->IsArray()) RefuseGraph(where + "." + name, "a list is expected");
  return *list;
}

std::string At(const std::string& where, const char* name, rapidjson::SizeType i) {
  return where + "." + name + "[" + std::to_string(i) + "]";
}

void WriteChild(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where, int depth);

// Writes the body of a source node: its playback fields, then its animations. The version checks
// do not rise steadily, because each field sits at its place in the layout; regrouping them by
// version would move fields and break reading.
void WriteSource(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where) {
  writer.WriteValue(RealOr(node, "referenceSpeed", 0.0f, where));
  // The order of this list is the order of the fields in the file. Inputs left out are written as
  // -1.
  for (const char* input : {"speed", "turn", "turnRate", "direction", "distance"})
    writer.WriteValue(ValueOr(node, input, -1, where));
  writer.WriteValue(ValueOr(node, "restart", 0, where));
  if (version >= 20) writer.WriteValue(ValueOr(node, "normalizedTime", -1, where));
  writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "rootMotion", false)));
  writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "loop", false)));
  if (version >= 35) writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "keepOnLoop", false)));
  writer.WriteValue(RealOr(node, "maxSpeedChange", 0.0f, where));
  if (version >= 20) writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "timeFromInput", false)));
  if (version >= 21) {
    writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "adjustRotation", false)));
    writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "adjustTranslation", false)));
  }
  if (version >= 43) writer.WriteValue(static_cast<uint8_t>(FlagOr(node, "latchTurn", false)));
  const Value& animations = ListOf(node, "animations", where);
  writer.WriteValue(static_cast<uint32_t>(animations.Size()));
  for (rapidjson::SizeType i = 0; i < animations.Size(); ++i) {
    const Value& entry = animations[i];
    const std::string at = At(where, "animations", i);
    writer.WriteString(TextOf(Member(entry, "name"), at + ".name"));
    writer.WriteValue(ValueOr(entry, "condition", 0, at));
    // Files below version 36 hold one more 32-bit field here, written as zero. Without it the
    // weight and all that follows would be read four bytes off.
    if (version < 36) writer.WriteValue(uint32_t{0});
    writer.WriteValue(RealOr(entry, "weight", 1.0f, at));
    WriteEvents(writer, Member(entry, "events"), version < 3 ? 3 : version, at + ".events");
  }
}

// With values set, entries may be names or numbers and go through ValueIndex, as for transition
// conditions. Without it only numbers are accepted, since transitions have no names to look up.
void WriteIndices(zrn::AnimBlockWriter& writer, const Value& list, const std::string& where, bool values) {
  writer.WriteValue(static_cast<uint32_t>(list.Size()));
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (values) {
      writer.WriteValue(ValueIndex(list[i], at));
    } else {
      if (!list[i].IsInt()) RefuseGraph(at, "a number is expected");
      writer.WriteValue(static_cast<int32_t>(list[i].GetInt()));
    }
  }
}

// Writes the body of a state machine: the counts together at the front, then states, groups and
// transitions, and the initial state last. The groups come before the transitions in the file
// although their count comes after.
void WriteMachine(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where,
                  int depth) {
  const Value& states = ListOf(node, "states", where);
  const Value& transitions = ListOf(node, "transitions", where);
  const Value& groups = ListOf(node, "groups", where);
  if (version < 22 && !groups.Empty()) RefuseGraph(where + ".groups", "files below version 22 have no groups");
  writer.WriteValue(static_cast<uint32_t>(states.Size()));
  writer.WriteValue(static_cast<uint32_t>(transitions.Size()));
  if (version >= 22) writer.WriteValue(static_cast<uint32_t>(groups.Size()));
  for (rapidjson::SizeType i = 0; i < states.Size(); ++i) {
    const Value& state = states[i];
    const std::string at = At(where, "states", i);
    const Value* child = Member(state, "node");
    if (child == nullptr) RefuseGraph(at + ".node", "the state's node is expected");
    // The child's whole subtree is written inline, so the state's transition list starts only
    // after the last byte of that subtree.
    WriteChild(writer, *child, version, at + ".node", depth + 1);
    WriteIndices(writer, ListOf(state, "transitions", at), at + ".transitions", false);
    if (version >= 30) {
      const Value* exit = Member(state, "exit");
      // A presence byte tells the reader whether an event follows, since a state has at most one
      // exit event and no count.
      writer.WriteValue(static_cast<uint8_t>(exit != nullptr ? 1 : 0));
      if (exit != nullptr) WriteEvent(writer, *exit, version, at + ".exit");
    } else if (Member(state, "exit") != nullptr) {
      RefuseGraph(at + ".exit", "files below version 30 have no exit events");
    }
  }
  for (rapidjson::SizeType i = 0; i < groups.Size(); ++i) {
    const std::string at = At(where, "groups", i);
    WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(groups[i], "id", 0, 0, INT64_MAX, at)));
    WriteIndices(writer, ListOf(groups[i], "transitions", at), at + ".transitions", false);
  }
  for (rapidjson::SizeType i = 0; i < transitions.Size(); ++i) {
    const Value& transition = transitions[i];
    const std::string at = At(where, "transitions", i);
    WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(transition, "id", 0, 0, INT64_MAX, at)));
    // Versions below 22 have a 32-bit field here instead of the group number written further down.
    if (version < 22) writer.WriteValue(uint32_t{0});
    writer.WriteValue(static_cast<int32_t>(WholeOr(transition, "target", -1, -1, INT32_MAX, at)));
    WriteIndices(writer, ListOf(transition, "conditions", at), at + ".conditions", true);
    writer.WriteValue(RealOr(transition, "duration", 0.0f, at));
    writer.WriteValue(RealOr(transition, "startTime", 0.0f, at));
    writer.WriteValue(static_cast<uint8_t>(FlagOr(transition, "atEnd", false)));
    writer.WriteValue(static_cast<uint32_t>(WholeOr(transition, "curve", 0, 0, UINT32_MAX, at)));
    // The three fields below stand in layout order, not in order of the versions that added them.
    if (version >= 39) writer.WriteValue(static_cast<int32_t>(WholeOr(transition, "priority", 0, INT32_MIN, INT32_MAX, at)));
    if (version >= 38) writer.WriteValue(static_cast<uint8_t>(FlagOr(transition, "sync", false)));
    if (version >= 22) writer.WriteValue(static_cast<int32_t>(WholeOr(transition, "group", -1, -1, INT32_MAX, at)));
    const Value& windows = ListOf(transition, "windows", at);
    if (version < 25 && !windows.Empty()) RefuseGraph(at + ".windows", "files below version 25 have no windows");
    if (version >= 25) {
      writer.WriteValue(static_cast<uint32_t>(windows.Size()));
      for (rapidjson::SizeType w = 0; w < windows.Size(); ++w) {
        const Value& window = windows[w];
        const std::string wat = At(at, "windows", w);
        // A window is a one-element list for a point in time or a two-element list for a range.
        // The size is tested before the elements are read.
        if (!window.IsArray() || window.Empty() || window.Size() > 2 || !window[0].IsNumber() ||
            (window.Size() == 2 && !window[1].IsNumber()))
          RefuseGraph(wat, "[from] or [from, to] is expected");
        writer.WriteValue(static_cast<float>(window[0].GetDouble()));
        // From version 37 a window is two floats and a byte that says whether the second one
        // counts: [0.5] is written as 0.5, 0, 0 and [0.2, 0.8] as 0.2, 0.8, 1. The byte is what
        // tells a point window from a range that ends at 0. Versions 25 to 36 store the first
        // float alone.
        if (version >= 37) {
          writer.WriteValue(window.Size() == 2 ? static_cast<float>(window[1].GetDouble()) : 0.0f);
          writer.WriteValue(static_cast<uint8_t>(window.Size() == 2 ? 1 : 0));
        } else if (window.Size() == 2) {
          RefuseGraph(wat, "files below version 37 have point windows only");
        }
      }
    }
  }
  writer.WriteValue(static_cast<uint32_t>(WholeOr(node, "initial", 0, 0, UINT32_MAX, where)));
}

// Writes each input as its child subtree followed by its threshold, then the fields of the mixer
// itself. Inputs are written in the order given and are not sorted by threshold.
void WriteMixer(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where,
                int depth) {
  const Value& inputs = ListOf(node, "inputs", where);
  writer.WriteValue(static_cast<uint32_t>(inputs.Size()));
  for (rapidjson::SizeType i = 0; i < inputs.Size(); ++i) {
    const std::string at = At(where, "inputs", i);
    const Value* child = Member(inputs[i], "node");
    if (child == nullptr) RefuseGraph(at + ".node", "the input's node is expected");
    WriteChild(writer, *child, version, at + ".node", depth + 1);
    writer.WriteValue(RealOr(inputs[i], "threshold", 0.0f, at));
  }
  writer.WriteValue(ValueOr(node, "parameter", 0, where));
  writer.WriteValue(RealOr(node, "rate", 0.0f, where));
  if (version >= 31) writer.WriteValue(RealOr(node, "fade", 0.0f, where));
}

// Points at the "bones" list inside the description, or is null when there is none. Build sets it
// just before writing the root, and BuildGraphKind clears it so that it does not outlive the
// description.
thread_local const Value* gBoneNames = nullptr;

// A bone's number is its position in the description's bones list. With bones ["hip", "spine"],
// "spine" gives 1. Numbers are taken as given, and a name is refused when the description has no
// bones list.
uint32_t BoneNumber(const Value& bone, const std::string& where) {
  if (bone.IsUint()) return bone.GetUint();
  if (bone.IsString() && gBoneNames != nullptr) {
    for (rapidjson::SizeType i = 0; i < gBoneNames->Size(); ++i)
      if ((*gBoneNames)[i].IsString() && std::string((*gBoneNames)[i].GetString()) == bone.GetString()) return i;
    RefuseGraph(where, std::string("the bones list has no ") + bone.GetString());
  }
  RefuseGraph(where, "a bone number or name is expected");
}

// Writes each layer as its child subtree, its flags and condition, and then its bone mask. A layer
// without bones writes a count of zero.
void WriteLayers(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where,
                 int depth) {
  const Value& layers = ListOf(node, "layers", where);
  writer.WriteValue(static_cast<uint32_t>(layers.Size()));
  for (rapidjson::SizeType i = 0; i < layers.Size(); ++i) {
    const Value& layer = layers[i];
    const std::string at = At(where, "layers", i);
    const Value* child = Member(layer, "node");
    if (child == nullptr) RefuseGraph(at + ".node", "the layer's node is expected");
    WriteChild(writer, *child, version, at + ".node", depth + 1);
    if (version < 27) writer.WriteValue(uint32_t{0});
    writer.WriteValue(static_cast<uint8_t>(FlagOr(layer, "additive", false)));
    if (version >= 40) {
      writer.WriteValue(static_cast<uint8_t>(FlagOr(layer, "server", true)));
    } else if (!FlagOr(layer, "server", true)) {
      RefuseGraph(at + ".server", "files below version 40 evaluate every layer on the server");
    }
    writer.WriteValue(ValueOr(layer, "condition", -1, at));
    const Value& bones = ListOf(layer, "bones", at);
    const Value& weights = ListOf(layer, "weights", at);
    // Weights run in parallel with the bones. This check is what allows weights[b] to be read by
    // bone index in the loop below.
    if (!weights.Empty() && weights.Size() != bones.Size())
      RefuseGraph(at + ".weights", "one weight per bone is expected");
    if (version < 27 && !weights.Empty()) RefuseGraph(at + ".weights", "files below version 27 have no weights");
    writer.WriteValue(static_cast<uint32_t>(bones.Size()));
    for (rapidjson::SizeType b = 0; b < bones.Size(); ++b) {
      writer.WriteValue(BoneNumber(bones[b], At(at, "bones", b)));
      if (version >= 27) {
        if (!weights.Empty() && !weights[b].IsNumber()) RefuseGraph(At(at, "weights", b), "a number is expected");
        // Leaving the weights out gives every listed bone full weight, 1.
        writer.WriteValue(weights.Empty() ? 1.0f : static_cast<float>(weights[b].GetDouble()));
      }
    }
  }
}

// A child reference: its id, key and kind, then the node.
void WriteChild(zrn::AnimBlockWriter& writer, const Value& node, uint32_t version, const std::string& where, int depth) {
  if (!node.IsObject()) RefuseGraph(where, "a node is expected");
  // The root is at depth 0 and each machine, mixer or layers node adds one for its children. The
  // check also bounds the recursion of the writers, and it runs before anything of this node is
  // written.
  if (depth > zrn::kAnimMaxTemplateDepth) RefuseGraph(where, "nodes nest too deep");
  WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(node, "id", 0, 0, INT64_MAX, where)));
  // Files below version 34 store no keys: a key given is not written.
  if (version >= 34) writer.WriteValue(static_cast<int32_t>(WholeOr(node, "key", 0, INT32_MIN, INT32_MAX, where)));
  // The kind written here has to agree with the body chosen by the switch below, as the reader can
  // only tell from it what follows.
  const uint32_t kind = KindOf(node, where);
  writer.WriteValue(kind);
  WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(node, "nodeId", 0, 0, INT64_MAX, where)));
  WriteEvents(writer, Member(node, "events"), version, where + ".events");
  switch (kind) {
    case 1:
      WriteSource(writer, node, version, where);
      break;
    case 2:
      WriteMachine(writer, node, version, where, depth);
      break;
    case 3:
      WriteMixer(writer, node, version, where, depth);
      break;
    case 4:
      WriteLayers(writer, node, version, where, depth);
      break;
    case 7:
      writer.WriteValue(static_cast<int32_t>(WholeOr(node, "chain", -1, -1, INT32_MAX, where)));
      break;
    // Void nodes and kinds without a writer here have no body, so the node ends after its events.
    default:
      break;
  }
}

// Writes the IK chains, which belong to the whole graph and stand between the bones and the root
// node. An ik node refers to one by number through its "chain" field.
void WriteIKChains(zrn::AnimBlockWriter& writer, const Value& description, uint32_t version) {
  const Value& chains = ListOf(description, "ikChains", "description");
  if (version < 42) {
    if (!chains.Empty()) RefuseGraph("ikChains", "files below version 42 have no IK chains");
    return;
  }
  writer.WriteValue(static_cast<uint32_t>(chains.Size()));
  for (rapidjson::SizeType i = 0; i < chains.Size(); ++i) {
    const std::string at = "ikChains[" + std::to_string(i) + "]";
    writer.WriteValue(static_cast<uint32_t>(WholeOr(chains[i], "mode", 0, 0, UINT32_MAX, at)));
    const Value& entries = ListOf(chains[i], "entries", at);
    writer.WriteValue(static_cast<uint32_t>(entries.Size()));
    for (rapidjson::SizeType e = 0; e < entries.Size(); ++e) {
      const std::string eat = At(at, "entries", e);
      writer.WriteString(TextOf(Member(entries[e], "end"), eat + ".end"));
      writer.WriteString(TextOf(Member(entries[e], "target"), eat + ".target"));
      const Value& offset = ListOf(entries[e], "offset", eat);
      if (!offset.Empty() && offset.Size() != 3) RefuseGraph(eat + ".offset", "three numbers are expected");
      // The offset is three floats in the file in every case: an absent or empty list writes three
      // zeros, and any other length has been refused above.
      for (rapidjson::SizeType c = 0; c < 3; ++c) {
        if (!offset.Empty() && !offset[c].IsNumber()) RefuseGraph(eat + ".offset", "three numbers are expected");
        writer.WriteValue(offset.Empty() ? 0.0f : static_cast<float>(offset[c].GetDouble()));
      }
    }
  }
}

// Stands in for the log sink during the read-back, so that a description meant to fail does not
// fill the log.
void QuietReadBack(uint32_t, uint32_t, const char*) {}

// Writes the whole file in the reader's order: magic, version, value counts, values, bones, IK
// chains, root node and graph id. It then loads the result and compares it with the description.
// It throws GraphRefusal on any fault and leaves both name pointers set, so it should be called
// through BuildGraphKind.
std::string Build(const Value& description) {
  // Versions 19 to 43 can be asked for, and a description that gives none gets 43.
  const auto version = static_cast<uint32_t>(WholeOr(description, "version", 43, 19, 43, "description"));
  zrn::AnimBlockWriter writer;
  writer.WriteValue(zrn::kAnimSystemMagic);
  writer.WriteValue(version);
  const Value* variables = Member(description, "variables");
  const Value* expressions = Member(description, "expressions");
  if ((variables != nullptr && !variables->IsArray()) || (expressions != nullptr && !expressions->IsArray()))
    RefuseGraph("description", "variables and expressions are lists");
  const rapidjson::SizeType variableCount = variables != nullptr ? variables->Size() : 0;
  const rapidjson::SizeType expressionCount = expressions != nullptr ? expressions->Size() : 0;
  writer.WriteValue(static_cast<uint32_t>(variableCount));
  writer.WriteValue(static_cast<uint32_t>(expressionCount));
  ValueNames names;
  // All names are gathered before any value is written, so that a node or event can refer to any
  // value. An entry without a usable name gets an empty string here to keep the positions equal to
  // the value numbers; the loop below then refuses it.
  for (const Value* entries : {variables, expressions})
    if (entries != nullptr)
      for (rapidjson::SizeType i = 0; i < entries->Size(); ++i) {
        const Value* name = Member((*entries)[i], "name");
        names.names.push_back(name != nullptr && name->IsString() ? name->GetString() : "");
      }
  gValueNames = &names;
  // Variables and expressions share one record layout and follow each other without a gap. The
  // reader can separate them only by the two counts written above.
  for (int list = 0; list < 2; ++list) {
    const Value* entries = list == 0 ? variables : expressions;
    const rapidjson::SizeType count = list == 0 ? variableCount : expressionCount;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
      const Value& entry = (*entries)[i];
      const std::string where = std::string(list == 0 ? "variables[" : "expressions[") + std::to_string(i) + "]";
      writer.WriteValue(static_cast<uint64_t>(WholeOr(entry, "id", 0, 0, INT64_MAX, where)));
      writer.WriteValue(CalcNameHash(TextOf(Member(entry, "name"), where + ".name").c_str()));
      writer.WriteValue(TypeOf(entry, where));
      const Value* autoReset = Member(entry, "autoReset");
      writer.WriteValue(static_cast<uint8_t>(autoReset != nullptr && autoReset->IsBool() && autoReset->GetBool()));
      if (version >= 33) {
        const Value* cacheable = Member(entry, "cacheable");
        // An absent member means cacheable, while a member that is present counts as true only if
        // it is the boolean true.
        writer.WriteValue(static_cast<uint8_t>(cacheable == nullptr || (cacheable->IsBool() && cacheable->GetBool())));
      } else if (Member(entry, "cacheable") != nullptr) {
        RefuseGraph(where + ".cacheable", "files below version 33 make every value cacheable");
      }
      // Code may be given as text, which is compiled, or as a token list, which is assembled byte
      // by byte. Compiling sees all values of the graph, so an expression may name one that is
      // listed after it.
      const Value* const given = Member(entry, "code");
      const std::vector<uint8_t> code =
          given != nullptr && given->IsString()
              ? CompiledText(given->GetString(), TypeOf(entry, where), variables, variableCount, expressions,
                             expressionCount, where + ".code")
              : Code(given, where + ".code");
      // Variables still write a code size of zero, because the record layout is the same for both
      // lists.
      if (list == 0 && !code.empty()) RefuseGraph(where + ".code", "variables have no code");
      writer.WriteValue(static_cast<uint32_t>(code.size()));
      writer.Write(code.data(), code.size());
    }
  }
  const Value* bones = Member(description, "bones");
  const rapidjson::SizeType boneCount = bones != nullptr && bones->IsArray() ? bones->Size() : 0;
  writer.WriteValue(static_cast<uint32_t>(boneCount));
  for (rapidjson::SizeType i = 0; i < boneCount; ++i)
    writer.WriteString(TextOf(&(*bones)[i], "bones[" + std::to_string(i) + "]"));
  WriteIKChains(writer, description, version);
  const Value* root = Member(description, "root");
  if (root == nullptr || !root->IsObject()) RefuseGraph("root", "the root node is expected");
  gBoneNames = bones != nullptr && bones->IsArray() ? bones : nullptr;
  WriteChild(writer, *root, version, "root", 0);
  const auto graphId = static_cast<uint32_t>(WholeOr(description, "graphId", 0, 0, UINT32_MAX, "description"));
  // The graph id comes after the whole tree. For an older version it is refused only when it is
  // not zero, since zero is also what an absent id gives.
  if (version >= 24) {
    writer.WriteValue(graphId);
  } else if (graphId != 0) {
    RefuseGraph("graphId", "files below version 24 have no graph id");
  }
  std::string file(reinterpret_cast<const char*>(writer.Data()), writer.Size());

  // Read back: the whole tree loads (clips are not opened), and the
  // definitions and the graph id are the description's.
  const auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  // The previous sink is put back directly after the load and before any refusal can be thrown, so
  // a refused build does not leave the engine's log silenced.
  const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&QuietReadBack);
  const bool read = system->Load(writer.Data(), writer.Size(), nullptr);
  zrn::SetEngineLogSink(previous);
  // A successful load is not enough on its own: the reader can accept a file and still drop its
  // root, which the checks below look for.
  if (!read) RefuseGraph("description", "the file does not read back");
  // A root of a kind that makes nothing is how a description asks for a
  // system without a root.
  const uint32_t rootKind = KindOf(*root, "root");
  // "rootless" asks the same of a tree that must not load (damaged
  // fixtures).
  const Value* damaged = Member(description, "rootless");
  // Asking the template factory which kinds make nothing keeps this in step with the engine, with
  // no list of kinds held here.
  const bool rootless = zrn::AnimNodeTemplate::Create(rootKind) == nullptr ||
                        (damaged != nullptr && damaged->IsBool() && damaged->GetBool());
  // Equal values mean a mismatch: either a root loaded where none was wanted, or none loaded where
  // one was. The second case catches value numbers and expressions that the writers passed on
  // without checking them.
  if (system->HasRoot() == rootless)
    RefuseGraph("description",
                rootless ? "a root of a kind that makes nothing loads"
                         : "the system would load without a root (an expression, an event, an index or a node does not fit)");
  // Nothing after a root that does not load is read.
  if (system->Definitions().size() != static_cast<size_t>(variableCount) + expressionCount ||
      (system->HasRoot() && system->GraphId() != graphId))
    RefuseGraph("description", "the definitions do not read back");
  return file;
}

}  // namespace graph_builder

// A description that is not an object, or has no text in "format", gives false and is not an
// error.
bool IsGraphKind(const rapidjson::Value& description) {
  const rapidjson::Value* format = graph_builder::Member(description, "format");
  return format != nullptr && format->IsString() && std::string(format->GetString()) == "ag";
}

// The boundary where refusals stop being exceptions. On success the error is left untouched, so
// callers tell a refusal by the empty result; a built file has at least its header and is never
// empty.
std::string BuildGraphKind(const rapidjson::Value& description, std::string& error) {
  try {
    std::string built = graph_builder::Build(description);
    // Both pointers are cleared because the names they refer to end with Build and the bones with
    // the description. The refusal path below does the same.
    graph_builder::gValueNames = nullptr;
    graph_builder::gBoneNames = nullptr;
    return built;
  } catch (const graph_builder::GraphRefusal& refusal) {
    graph_builder::gValueNames = nullptr;
    graph_builder::gBoneNames = nullptr;
    error = refusal.text;
    return {};
  }
}

}  // namespace anim_builder
