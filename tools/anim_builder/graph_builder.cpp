#include "tools/anim_builder/graph_builder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_system.h"
#include "core/name_hash_crc.h"
#include "resources/counted_ref.h"

namespace anim_builder {
namespace graph_builder {

using rapidjson::Value;

struct GraphRefusal {
  std::string text;
};

[[noreturn]] void RefuseGraph(const std::string& where, const std::string& what) {
  throw GraphRefusal{where + ": " + what};
}

const Value* Member(const Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

int64_t WholeOr(const Value& object, const char* name, int64_t fallback, int64_t low, int64_t high,
                const std::string& where) {
  const Value* value = Member(object, name);
  if (value == nullptr) return fallback;
  if (!value->IsInt64() || value->GetInt64() < low || value->GetInt64() > high)
    RefuseGraph(where + "." + name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                        " is expected");
  return value->GetInt64();
}

float RealOr(const Value& object, const char* name, float fallback, const std::string& where) {
  const Value* value = Member(object, name);
  if (value == nullptr) return fallback;
  if (!value->IsNumber() || !std::isfinite(value->GetDouble())) RefuseGraph(where + "." + name, "a number is expected");
  return static_cast<float>(value->GetDouble());
}

std::string TextOf(const Value* value, const std::string& where) {
  if (value == nullptr || !value->IsString()) RefuseGraph(where, "a text is expected");
  return value->GetString();
}

uint8_t TypeOf(const Value& entry, const std::string& where) {
  const std::string type = TextOf(Member(entry, "type"), where + ".type");
  if (type == "bool") return 0;
  if (type == "int") return 1;
  if (type == "float") return 2;
  if (type == "flag") return 3;
  RefuseGraph(where + ".type", "one of bool, int, float and flag is expected");
}

std::vector<uint8_t> Code(const Value* code, const std::string& where) {
  std::vector<uint8_t> bytes;
  if (code == nullptr) return bytes;
  if (!code->IsArray()) RefuseGraph(where, "a list of opcodes and immediates is expected");
  for (rapidjson::SizeType i = 0; i < code->Size(); ++i) {
    const Value& token = (*code)[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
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
    } else {
      const Value* integer = Member(token, "i") != nullptr ? Member(token, "i") : Member(token, "v");
      if (integer == nullptr || !integer->IsInt()) RefuseGraph(at, "an opcode, {\"i\": n}, {\"v\": n} or {\"f\": x} is expected");
      const int32_t value = integer->GetInt();
      std::memcpy(raw, &value, 4);
    }
    bytes.insert(bytes.end(), raw, raw + 4);
  }
  return bytes;
}

void WriteEvents(zrn::AnimBlockWriter& writer, const Value* events, uint32_t version, const std::string& where) {
  if (version < 3) {
    if (events != nullptr && events->IsArray() && !events->Empty()) RefuseGraph(where, "files below version 3 hold no events");
    return;
  }
  if (events != nullptr && !events->IsArray()) RefuseGraph(where, "a list of events is expected");
  const rapidjson::SizeType count = events != nullptr ? events->Size() : 0;
  writer.WriteValue(static_cast<uint32_t>(count));
  for (rapidjson::SizeType i = 0; i < count; ++i) {
    const Value& event = (*events)[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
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
    if (version >= 26) writer.WriteValue(RealOr(event, "probability", 1.0f, at));
    if (version >= 28) writer.WriteValue(static_cast<int32_t>(WholeOr(event, "condition", -1, -1, INT32_MAX, at)));
    if (kind == "function") {
      const std::string name = TextOf(Member(event, "function"), at + ".function");
      writer.WriteValue(CalcNameHash(name.c_str()));
      const Value* arguments = Member(event, "arguments");
      const rapidjson::SizeType argumentCount = arguments != nullptr && arguments->IsArray() ? arguments->Size() : 0;
      writer.WriteValue(static_cast<uint32_t>(argumentCount));
      for (rapidjson::SizeType a = 0; a < argumentCount; ++a) {
        if (!(*arguments)[a].IsInt()) RefuseGraph(at + ".arguments", "value numbers are expected");
        writer.WriteValue(static_cast<int32_t>((*arguments)[a].GetInt()));
      }
    } else {
      writer.WriteValue(static_cast<int32_t>(WholeOr(event, "variable", 0, INT32_MIN, INT32_MAX, at)));
      writer.WriteValue(static_cast<int32_t>(WholeOr(event, "source", 0, INT32_MIN, INT32_MAX, at)));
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

std::string Build(const Value& description) {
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
        writer.WriteValue(static_cast<uint8_t>(cacheable == nullptr || (cacheable->IsBool() && cacheable->GetBool())));
      } else if (Member(entry, "cacheable") != nullptr) {
        RefuseGraph(where + ".cacheable", "files below version 33 make every value cacheable");
      }
      const std::vector<uint8_t> code = Code(Member(entry, "code"), where + ".code");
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
  if (version >= 42) writer.WriteValue(uint32_t{0});  // IK chains come with the IK node
  const Value* root = Member(description, "root");
  if (root == nullptr || !root->IsObject()) RefuseGraph("root", "the root node is expected");
  WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(*root, "id", 0, 0, INT64_MAX, "root")));
  if (version >= 34) writer.WriteValue(static_cast<int32_t>(WholeOr(*root, "key", 0, INT32_MIN, INT32_MAX, "root")));
  const auto kind = static_cast<uint32_t>(WholeOr(*root, "kind", 5, 0, 255, "root"));
  writer.WriteValue(kind);
  WriteNodeId(writer, version, static_cast<uint64_t>(WholeOr(*root, "nodeId", 0, 0, INT64_MAX, "root")));
  WriteEvents(writer, Member(*root, "events"), version, "root.events");
  const auto graphId = static_cast<uint32_t>(WholeOr(description, "graphId", 0, 0, UINT32_MAX, "description"));
  if (version >= 24) {
    writer.WriteValue(graphId);
  } else if (graphId != 0) {
    RefuseGraph("graphId", "files below version 24 have no graph id");
  }
  std::string file(reinterpret_cast<const char*>(writer.Data()), writer.Size());

  // Read back: the whole tree loads when the root is a void node, and not
  // otherwise; the definitions and the graph id are the description's.
  const auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  if (!system->Load(writer.Data(), writer.Size(), nullptr)) RefuseGraph("description", "the file does not read back");
  if (system->HasRoot() != (kind == 5))
    RefuseGraph(kind == 5 ? "description" : "root.kind",
                kind == 5 ? "the system would load without a root (an expression or an event does not fit)"
                          : "only void roots load yet");
  // Nothing after a root that does not load is read.
  if (system->Definitions().size() != static_cast<size_t>(variableCount) + expressionCount ||
      (system->HasRoot() && system->GraphId() != graphId))
    RefuseGraph("description", "the definitions do not read back");
  return file;
}

}  // namespace graph_builder

bool IsGraphKind(const rapidjson::Value& description) {
  const rapidjson::Value* format = graph_builder::Member(description, "format");
  return format != nullptr && format->IsString() && std::string(format->GetString()) == "ag";
}

std::string BuildGraphKind(const rapidjson::Value& description, std::string& error) {
  try {
    return graph_builder::Build(description);
  } catch (const graph_builder::GraphRefusal& refusal) {
    error = refusal.text;
    return {};
  }
}

}  // namespace anim_builder
