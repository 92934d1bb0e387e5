/*
 * Turns the JSON text of a skeleton into a checked BoneSet and gives that set in two other forms,
 * a configuration class text and an engine skeleton source. ReadSkeletonFile loads the text and
 * hands it to ReadSkeleton, which checks and appends the bones one at a time in list order. A
 * parent is looked up among the bones already appended, so parentIndex is smaller than the bone's
 * own index. SkeletonClassText and MakeSource check nothing themselves and rely on a set read this
 * way.
 */
#include "tools/anim_builder/skeleton_description.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/strings/interned_string.h"

namespace skeleton_description {

namespace {

bool IsBoneName(const std::string& name) {
  // 31 characters pass, 32 do not.
  if (name.empty() || name.size() > 31) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// The position is written only after all three entries pass, so a refused value leaves it as it
// was.
bool ReadPosition(const rapidjson::Value& value, Vector3& position) {
  if (!value.IsArray() || value.Size() != 3) return false;
  float coordinates[3];
  for (rapidjson::SizeType i = 0; i < 3; ++i) {
    if (!value[i].IsNumber() || !std::isfinite(value[i].GetDouble())) return false;
    coordinates[i] = static_cast<float>(value[i].GetDouble());
  }
  position = {coordinates[0], coordinates[1], coordinates[2]};
  return true;
}

}  // namespace

int BoneSet::FindBone(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool ReadSkeleton(const std::string& json, BoneSet& skeleton, std::string& error) {
  rapidjson::Document document;
  document.Parse(json.c_str(), json.size());
  if (document.HasParseError()) {
    error = "offset " + std::to_string(document.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(document.GetParseError());
    return false;
  }
  if (!document.IsObject() || !document.HasMember("name") || !document["name"].IsString() ||
      !IsBoneName(document["name"].GetString())) {
    error = "name: a skeleton name of lower-case letters, digits and _ is expected";
    return false;
  }
  // Bones the caller's set held from an earlier read are dropped here. A failure before this point
  // leaves the set untouched, a later one leaves it partly filled.
  skeleton = BoneSet();
  skeleton.name = document["name"].GetString();
  if (!document.HasMember("bones") || !document["bones"].IsArray() || document["bones"].Empty()) {
    error = "bones: a list of bones is expected";
    return false;
  }
  const rapidjson::Value& bones = document["bones"];
  for (rapidjson::SizeType i = 0; i < bones.Size(); ++i) {
    const std::string where = "bones[" + std::to_string(i) + "]";
    const rapidjson::Value& entry = bones[i];
    if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString() ||
        !IsBoneName(entry["name"].GetString())) {
      error = where + ".name: a bone name of lower-case letters, digits and _ is expected";
      return false;
    }
    Bone bone;
    bone.name = entry["name"].GetString();
    if (skeleton.FindBone(bone.name) >= 0) {
      error = where + ".name: " + bone.name + " is listed twice";
      return false;
    }
    if (entry.HasMember("parent")) {
      if (!entry["parent"].IsString()) {
        error = where + ".parent: a bone name is expected";
        return false;
      }
      bone.parent = entry["parent"].GetString();
    }
    if (!bone.parent.empty()) {
      // The bone itself is not in the list yet, so it cannot be its own parent. With pelvis listed
      // before spine, spine naming pelvis gets index 0, while pelvis naming spine is refused. An
      // empty parent counts as a missing one and keeps -1.
      bone.parentIndex = skeleton.FindBone(bone.parent);
      if (bone.parentIndex < 0) {
        error = where + ".parent: " + bone.parent + " is not a bone listed before";
        return false;
      }
    }
    if (!entry.HasMember("position") || !ReadPosition(entry["position"], bone.position)) {
      error = where + ".position: three numbers are expected";
      return false;
    }
    skeleton.bones.push_back(bone);
  }
  return true;
}

bool ReadSkeletonFile(const std::string& path, BoneSet& skeleton, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ReadSkeleton(text.str(), skeleton, error)) {
    // The field error gets the path in front, as in "human.json: bones[1].position: three numbers
    // are expected".
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::string SkeletonClassText(const BoneSet& skeleton) {
  std::string text = "class " + skeleton.name +
                     "\n{\n  isDiscrete = 0;\n  skeletonInherit = \"\";\n  skeletonBones[] =\n  {\n";
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const Bone& bone = skeleton.bones[i];
    // Names go in without escaping, which holds because ReadSkeleton admits no quotes or
    // backslashes.
    text += "    \"" + bone.name + "\", \"" + bone.parent + "\"";
    text += i + 1 < skeleton.bones.size() ? ",\n" : "\n";
  }
  text += "  };\n};\n";
  return text;
}

Ref<SkeletonSource> MakeSource(const BoneSet& skeleton) {
  Ref<SkeletonSource> source = new SkeletonSource(RString(skeleton.name.c_str()));
  for (const Bone& entry : skeleton.bones) {
    SkeletonBone bone;
    InternString(bone.name, entry.name.c_str());
    // Positions and parentIndex are not passed on; the parent's name alone carries the link.
    if (!entry.parent.empty()) InternString(bone.parent, entry.parent.c_str());
    source->bones.Add(bone);
  }
  // Runs after the loop because a hierarchy needs the whole bone list.
  source->BuildHierarchy();
  return source;
}

}  // namespace skeleton_description
