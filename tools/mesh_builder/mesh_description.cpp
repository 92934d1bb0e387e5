// The JSON form of a mesh description.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "tools/mesh_builder/mesh_builder.h"

namespace mesh_builder {
namespace {

using rapidjson::Value;

// A JSON number that a float holds. The document has no NaN or infinity,
// but a double beyond the float range would become one.
std::optional<float> FloatOf(const Value& value) {
  if (!value.IsNumber()) return std::nullopt;
  const double number = value.GetDouble();
  // The range is tested as a double, before narrowing: 1e39 is beyond the largest float, about
  // 3.4e38, and gives no value.
  if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
  return static_cast<float>(number);
}

// An absent key is no error and leaves out as it was, so the caller's initial values act as
// defaults. A present key must hold exactly N numbers. When a later element is bad, the earlier
// ones have already been stored, so out should not be used after a failure.
template <size_t N>
bool ReadFloats(const Value& object, const char* key, std::array<float, N>& out, std::string& error) {
  const auto found = object.FindMember(key);
  if (found == object.MemberEnd()) return true;
  if (!found->value.IsArray() || found->value.Size() != N) {
    error = std::string("\"") + key + "\" needs " + std::to_string(N) + " numbers";
    return false;
  }
  for (rapidjson::SizeType i = 0; i < N; ++i) {
    const std::optional<float> number = FloatOf(found->value[i]);
    if (!number) {
      error = std::string("\"") + key + "\" needs numbers";
      return false;
    }
    out[i] = *number;
  }
  return true;
}

// Unlike ReadFloats, this treats a wrong type or an out-of-range number like an absent key and
// returns the fallback without a message.
float NumberOr(const Value& object, const char* key, float fallback) {
  const auto found = object.FindMember(key);
  if (found == object.MemberEnd()) return fallback;
  return FloatOf(found->value).value_or(fallback);
}

// Negative numbers, fractions and values beyond 32 bits fall back as well: -1 with a fallback of 1
// gives 1.
uint32_t UintOr(const Value& object, const char* key, uint32_t fallback) {
  const auto found = object.FindMember(key);
  return found != object.MemberEnd() && found->value.IsUint() ? found->value.GetUint() : fallback;
}

std::string TextOr(const Value& object, const char* key, const std::string& fallback) {
  const auto found = object.FindMember(key);
  return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : fallback;
}

// A skeleton file: bones with a name, a parent (empty for a root) and a
// position in model space. Parents come before their children.
bool ReadSkeleton(const std::string& path, std::vector<BoneDescription>& bones, std::string& error) {
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    error = "cannot read the skeleton " + path;
    return false;
  }
  std::stringstream text;
  text << input.rdbuf();
  rapidjson::Document document;
  document.Parse(text.str().c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("bones") ||
      !document["bones"].IsArray()) {
    error = path + ": not a skeleton";
    return false;
  }
  // Names map to bone numbers, while absolute and lastChild run parallel to bones. The numbers
  // come from bones.size(), so bones must be empty on entry.
  std::map<std::string, size_t> index;
  std::vector<std::array<float, 3>> absolute;
  std::vector<int32_t> lastChild;
  for (const Value& bone : document["bones"].GetArray()) {
    BoneDescription described;
    described.name = TextOr(bone, "name", "");
    std::array<float, 3> position{};
    if (!ReadFloats(bone, "position", position, error)) return false;
    const std::string parent = TextOr(bone, "parent", "");
    const size_t self = bones.size();
    // Names have to be unique because children find their parent by name.
    if (described.name.empty() || index.count(described.name) != 0) {
      error = path + ": bone " + std::to_string(self) + " has no name of its own";
      return false;
    }
    described.position = position;
    size_t linkFrom = 0;
    bool asChild = true;
    if (parent.empty()) {
      if (self == 0) {
        // The first bone has nothing to hang from; SIZE_MAX marks that and skips the linking
        // below.
        linkFrom = SIZE_MAX;
      } else {
        // Further roots follow bone 0 as its siblings.
        linkFrom = 0;
        asChild = false;
      }
    } else {
      const auto found = index.find(parent);
      // A bone enters the index only at the end of its turn, so one that names itself or a later
      // bone as parent is refused here, and the links cannot form a loop.
      if (found == index.end()) {
        error = path + ": bone " + described.name + " names the unknown parent " + parent;
        return false;
      }
      linkFrom = found->second;
      // Turns the model-space position into one relative to the parent: a parent at y 1 and a
      // child at y 3 give 2. Subtraction is enough because the bones keep their identity rotation.
      for (int k = 0; k < 3; ++k) described.position[k] = position[k] - absolute[linkFrom][k];
    }
    bones.push_back(described);
    absolute.push_back(position);
    lastChild.push_back(-1);
    if (linkFrom == SIZE_MAX) {
      index.emplace(described.name, self);
      continue;
    }
    if (asChild) {
      // The parent points to its first child, and further children are chained through next. For
      // bone 0 with children 1 and 2, child of 0 is 1 and next of 1 is 2; lastChild saves walking
      // the chain.
      if (lastChild[linkFrom] < 0)
        bones[linkFrom].child = static_cast<uint16_t>(self);
      else
        bones[static_cast<size_t>(lastChild[linkFrom])].next = static_cast<uint16_t>(self);
      lastChild[linkFrom] = static_cast<int32_t>(self);
    } else {
      // No parent tracks the last root, so the chain is walked from bone 0 to its end.
      size_t at = 0;
      while (bones[at].next != kNone) at = bones[at].next;
      bones[at].next = static_cast<uint16_t>(self);
    }
    index.emplace(described.name, self);
  }
  return true;
}

// Builds a box from "half" and "material" and can bind it to bones. The mesh's materials and bones
// must be filled in already, since both are checked against here.
bool ReadPart(const Value& object, const MeshDescription& mesh, PartDescription& part, std::string& error) {
  std::array<float, 3> half{0.5f, 0.5f, 0.5f};
  if (!ReadFloats(object, "half", half, error)) return false;
  part = BoxPart(half[0], half[1], half[2], static_cast<uint16_t>(UintOr(object, "material", kNone)));
  // kNone passes as "no material"; with two materials, 0 and 1 are accepted and 2 is refused.
  if (part.material != kNone && part.material >= mesh.materials.size()) {
    error = "a part names material " + std::to_string(part.material) + " of " + std::to_string(mesh.materials.size());
    return false;
  }
  const auto skin = object.FindMember("skinBones");
  if (skin != object.MemberEnd()) {
    if (!skin->value.IsArray() || skin->value.Empty()) {
      error = "\"skinBones\" needs bone names";
      return false;
    }
    for (const Value& name : skin->value.GetArray()) {
      // An entry that is not a string matches no bone, so the search runs to the end and gives the
      // same error as an unknown name.
      size_t bone = 0;
      while (bone < mesh.bones.size() && (!name.IsString() || mesh.bones[bone].name != name.GetString())) ++bone;
      if (bone == mesh.bones.size()) {
        error = "\"skinBones\" names a bone the skeleton lacks";
        return false;
      }
      // The number fits a byte because ParseMeshDescription refuses more than 256 bones before it
      // reads parts.
      part.boneList.push_back(static_cast<uint8_t>(bone));
    }
    // This bit makes LevelData write the skin records and the index after each position; without
    // it the lists filled below would stay out of the block.
    part.streams |= 0x10;
    part.bonesPerVertex = 1;
    for (size_t v = 0; v < part.positions.size(); ++v) {
      SkinRecord record;
      // Deals the corners out to the listed bones in turn: with three bones the eight corners get
      // 0, 1, 2, 0, 1, 2, 0, 1. The number points into boneList, not the mesh's bones, and the
      // record's default weights give that bone the full 1.
      record.bones[0] = static_cast<uint8_t>(v % part.boneList.size());
      part.skinRecords.push_back(record);
      part.positionSkinRecords.push_back(static_cast<uint32_t>(v));
    }
  }
  return true;
}

}  // namespace

// Fills mesh in order of dependency: materials and bones before the levels whose parts refer to
// them. Lists are appended to, so mesh should be fresh, and after a failure it may be partly
// filled.
bool ParseMeshDescription(const std::string& json, const std::string& baseFolder, MeshDescription& mesh,
                          std::string& error) {
  rapidjson::Document document;
  document.Parse(json.c_str());
  if (document.HasParseError()) {
    error = std::string("JSON error at offset ") + std::to_string(document.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(document.GetParseError());
    return false;
  }
  if (!document.IsObject()) {
    error = "the description is not an object";
    return false;
  }
  if (!ReadFloats(document, "box", mesh.box, error) ||
      !ReadFloats(document, "collisionParameters", mesh.collisionParameters, error))
    return false;
  mesh.lodReferenceSize = NumberOr(document, "lodReferenceSize", 0);
  mesh.setting = static_cast<uint8_t>(UintOr(document, "setting", 1));
  // Entries that are not strings are skipped and take no number, so in ["a", 5, "b"] the material
  // "b" is number 1.
  if (document.HasMember("materials") && document["materials"].IsArray())
    for (const Value& name : document["materials"].GetArray())
      if (name.IsString()) mesh.materials.emplace_back(name.GetString());
  const std::string skeleton = TextOr(document, "skeleton", "");
  if (!skeleton.empty() && !ReadSkeleton(baseFolder + "/" + skeleton, mesh.bones, error)) return false;
  // Bone numbers are kept in single bytes in a part's bone list, so 255 is the highest usable one.
  if (mesh.bones.size() > 256) {
    error = "more than 256 bones";
    return false;
  }
  if (!document.HasMember("levels") || !document["levels"].IsArray() || document["levels"].Empty() ||
      document["levels"].Size() > 6) {
    error = "\"levels\" needs one to six levels";
    return false;
  }
  for (const Value& level : document["levels"].GetArray()) {
    LevelDescription described;
    described.switchFactor = NumberOr(level, "switchFactor", 0);
    described.value = UintOr(level, "value", 0);
    if (level.HasMember("parts") && level["parts"].IsArray())
      for (const Value& part : level["parts"].GetArray()) {
        PartDescription made;
        if (!ReadPart(part, mesh, made, error)) return false;
        described.parts.push_back(std::move(made));
      }
    mesh.levels.push_back(std::move(described));
  }
  // Collision is optional. A box without a name or material keeps an empty text, which still takes
  // an entry in the string table, and a missing size stays 1 on each axis.
  if (document.HasMember("collision") && document["collision"].IsArray())
    for (const Value& box : document["collision"].GetArray()) {
      CollisionBoxDescription described;
      described.name = TextOr(box, "name", "");
      described.material = TextOr(box, "material", "");
      if (!ReadFloats(box, "position", described.position, error) || !ReadFloats(box, "size", described.size, error))
        return false;
      mesh.collisionBoxes.push_back(described);
    }
  return true;
}

}  // namespace mesh_builder
