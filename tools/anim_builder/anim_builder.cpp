/*
 * Turns a JSON description of keyed bone poses into the bytes of an animation file. ReadKeys
 * checks the keys against the skeleton, PoseAt samples them at each phase time, Absolute chains
 * the sampled poses into matrices and SourceFile lays these out as a source file. For the
 * binarized forms, Binarized then loads those source bytes into the runtime animation class and
 * has it serialize itself. A faulty field is thrown as a Refusal and becomes the error text in
 * BuildAnimation, which first hands clip, graph and text kinds to their own builders.
 */
#include "tools/anim_builder/anim_builder.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/math/matrix4.h"
#include "modelanim/skeletal/animation_files.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tools/anim_builder/clip_builder.h"
#include "tools/anim_builder/graph_builder.h"
#include "tools/anim_builder/skeleton_description.h"
#include "tools/anim_builder/text_builder.h"

namespace anim_builder {

namespace {

using rapidjson::Value;

// Carries the message from any depth of Build up to the handler in BuildAnimation, so the readers
// in between return plain values and need no error path.
struct Refusal {
  std::string text;
};

// Since this does not return, callers go on after their check as if it held: Build dereferences
// skeletonPath, and ReadFormat ends without a return value.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw Refusal{where + ": " + what};
}

const Value* Member(const Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

float Number(const Value& value, const std::string& where) {
  if (!value.IsNumber() || !std::isfinite(value.GetDouble())) Refuse(where, "a number is expected");
  return static_cast<float>(value.GetDouble());
}

Vector3 ReadVector(const Value& value, const std::string& where) {
  if (!value.IsArray() || value.Size() != 3) Refuse(where, "three numbers are expected");
  return {Number(value[0], where), Number(value[1], where), Number(value[2], where)};
}

enum class Format { Source, SourceOld, Binarized3, Binarized2 };

Format ReadFormat(const Value* value) {
  if (value == nullptr || !value->IsString()) Refuse("format", "a format name is expected");
  const std::string name = value->GetString();
  if (name == "rtm0101") return Format::Source;
  if (name == "rtm0100") return Format::SourceOld;
  if (name == "bmtr3") return Format::Binarized3;
  if (name == "bmtr2") return Format::Binarized2;
  Refuse("format", "one of rtm0101, rtm0100, bmtr3 and bmtr2 is expected, not " + name);
}

// One bone's change at a key: turned about its rest position (degrees
// about x, then y, then z) and moved in its parent's space.
struct BonePose {
  Vector3 turn;
  Vector3 move;
};

struct Key {
  float time = 0.0f;
  std::vector<BonePose> bones;
};

// Times must rise strictly, as PoseAt divides by the gap between two neighbours. A bone that a key
// leaves out gets a default BonePose there, not the pose of the key before.
std::vector<Key> ReadKeys(const Value* keys, const skeleton_description::BoneSet& skeleton) {
  if (keys == nullptr || !keys->IsArray() || keys->Empty()) Refuse("keys", "a list of keys is expected");
  std::vector<Key> read;
  for (rapidjson::SizeType i = 0; i < keys->Size(); ++i) {
    const std::string where = "keys[" + std::to_string(i) + "]";
    const Value& entry = (*keys)[i];
    const Value* time = Member(entry, "time");
    if (time == nullptr) Refuse(where + ".time", "a time from 0 to 1 is expected");
    Key key;
    key.time = Number(*time, where + ".time");
    if (key.time < 0.0f || key.time > 1.0f || (!read.empty() && key.time <= read.back().time)) {
      Refuse(where + ".time", "times rise from 0 to 1");
    }
    // One slot per skeleton bone in skeleton order, so later steps find a pose by bone index,
    // whatever order the JSON names the bones in.
    key.bones.resize(skeleton.bones.size());
    if (const Value* bones = Member(entry, "bones")) {
      if (!bones->IsObject()) Refuse(where + ".bones", "an object of bones is expected");
      for (const auto& bone : bones->GetObject()) {
        const std::string at = where + ".bones." + bone.name.GetString();
        const int index = skeleton.FindBone(bone.name.GetString());
        if (index < 0) Refuse(at, "the skeleton has no such bone");
        BonePose& pose = key.bones[static_cast<size_t>(index)];
        if (const Value* turn = Member(bone.value, "turn")) pose.turn = ReadVector(*turn, at + ".turn");
        if (const Value* move = Member(bone.value, "move")) pose.move = ReadVector(*move, at + ".move");
      }
    }
    read.push_back(std::move(key));
  }
  return read;
}

// Each bone's pose at the time, linear between the keys around it.
std::vector<BonePose> PoseAt(const std::vector<Key>& keys, float time) {
  // next becomes the first key at or after the time. Times before the first key or after the last
  // hold that end key's pose.
  size_t next = 0;
  while (next < keys.size() && keys[next].time < time) ++next;
  if (next == 0) return keys.front().bones;
  if (next == keys.size()) return keys.back().bones;
  const Key& a = keys[next - 1];
  const Key& b = keys[next];
  // With keys at 0.2 and 0.6 a time of 0.3 gives f = 0.1 / 0.4 = 0.25, so three quarters of a and
  // one quarter of b. A time equal to b's gives 1 and so b's own pose.
  const float f = (time - a.time) / (b.time - a.time);
  std::vector<BonePose> pose(a.bones.size());
  for (size_t i = 0; i < pose.size(); ++i) {
    // Angles are blended as plain numbers, not along the shorter arc: halfway from 350 to 10
    // degrees lies 180, not 0.
    pose[i].turn = a.bones[i].turn * (1.0f - f) + b.bones[i].turn * f;
    pose[i].move = a.bones[i].move * (1.0f - f) + b.bones[i].move * f;
  }
  return pose;
}

// The model-space matrix of every bone, parents first.
std::vector<Matrix4> Absolute(const skeleton_description::BoneSet& skeleton,
                              const std::vector<BonePose>& pose) {
  constexpr float kRadians = 3.14159265f / 180.0f;
  std::vector<Matrix4> absolute(skeleton.bones.size());
  // The parent's matrix is read from the entries already filled, so a bone has to stand after its
  // parent in the skeleton.
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const skeleton_description::Bone& bone = skeleton.bones[i];
    Matrix4 x, y, z;
    x.SetRotationX(pose[i].turn.x * kRadians);
    y.SetRotationY(pose[i].turn.y * kRadians);
    z.SetRotationZ(pose[i].turn.z * kRadians);
    // The rightmost factor acts first, which gives the order x, y, z. The position set below keeps
    // the rest point in place when move is zero: a rest at (0, 1, 0) turned 180 degrees about z
    // becomes (0, -1, 0), the position is then (0, 2, 0), and their sum is (0, 1, 0) again.
    // Without turn or move the matrix is the identity.
    Matrix4 local = z * y * x;
    // About the rest position: p -> R (p - rest) + rest + move.
    local.position = bone.position + pose[i].move - local.orientation * bone.position;
    absolute[i] = bone.parentIndex >= 0 ? absolute[static_cast<size_t>(bone.parentIndex)] * local
                                        : local;
  }
  return absolute;
}

// Appends values as they lie in memory, so numbers take the byte order of the machine that runs
// the builder.
class SourceWriter {
 public:
  void Bytes(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void Float(float value) { Bytes(&value, 4); }
  void Int(int32_t value) { Bytes(&value, 4); }
  void Name(const std::string& name) {
    // The field is zero-filled and its last byte is left alone, so a name is terminated even when
    // it is too long and gets cut.
    char padded[AnimationRT::kSourceNameBytes] = {};
    std::memcpy(padded, name.data(), std::min(name.size(), sizeof(padded) - 1));
    Bytes(padded, sizeof(padded));
  }
  void Matrix(const Matrix4& m) {
    for (int c = 0; c < 3; ++c) {
      const Vector3 column = m.orientation.Column(c);
      Float(column.x);
      Float(column.y);
      Float(column.z);
    }
    Float(m.position.x);
    Float(m.position.y);
    Float(m.position.z);
  }
  const std::string& Text() const { return bytes_; }

 private:
  std::string bytes_;
};

// times and phases run side by side, and each phase holds one matrix per skeleton bone. The old
// form has no room for the step along x and y, which is why Build refuses them for it.
std::string SourceFile(bool old, const Vector3& step, const skeleton_description::BoneSet& skeleton,
                       const std::vector<float>& times,
                       const std::vector<std::vector<Matrix4>>& phases) {
  SourceWriter out;
  out.Bytes(old ? "RTM_0100" : "RTM_0101", 8);
  if (!old) {
    out.Float(step.x);
    out.Float(step.y);
  }
  out.Float(step.z);
  out.Int(static_cast<int32_t>(phases.size()));
  out.Int(static_cast<int32_t>(skeleton.bones.size()));
  for (const skeleton_description::Bone& bone : skeleton.bones) out.Name(bone.name);
  for (size_t phase = 0; phase < phases.size(); ++phase) {
    out.Float(times[phase]);
    for (size_t bone = 0; bone < skeleton.bones.size(); ++bone) {
      out.Name(skeleton.bones[bone].name);
      out.Matrix(phases[phase][bone]);
    }
  }
  return out.Text();
}

// The source file read for the skeleton, every phase loaded, written
// binarized.
std::string Binarized(const std::string& source, const skeleton_description::BoneSet& skeleton,
                      int32_t version, int32_t resident) {
  const Ref<Skeleton> runtime = new ::Skeleton(InternedString(skeleton.name.c_str()),
                                               skeleton_description::MakeSource(skeleton));
  const AnimationBytesFile file(source.data(), source.size());
  const Ref<AnimationRT> animation =
      new AnimationRT(runtime, RString("anim_builder.rtm"), false, false, nullptr, &file);
  QIStrStream in(source.data(), static_cast<int32_t>(source.size()));
  if (!animation->Load(in)) Refuse("keys", "the animation does not read back");
  animation->Lock(true);
  animation->SetFullLoadLocks(resident);
  QOStrStream out;
  SerializeBinStream stream(out);
  if (!animation->SerializeBin(stream, version)) Refuse("format", "the animation cannot be binarized");
  // The length is passed along because binary data can hold zero bytes, which would end a C string
  // early.
  return std::string(out.GetData(), out.GetTotal());
}

std::string Build(const rapidjson::Document& document, const std::string& folder) {
  if (!document.IsObject()) Refuse("description", "an object is expected");
  const Format format = ReadFormat(Member(document, "format"));
  const Value* skeletonPath = Member(document, "skeleton");
  if (skeletonPath == nullptr || !skeletonPath->IsString())
    Refuse("skeleton", "the path of a skeleton description is expected");
  skeleton_description::BoneSet skeleton;
  std::string error;
  const std::string path =
      (folder.empty() ? std::string() : folder + "/") + skeletonPath->GetString();
  if (!skeleton_description::ReadSkeletonFile(path, skeleton, error)) Refuse("skeleton", error);
  const Vector3 step =
      Member(document, "step") != nullptr ? ReadVector(*Member(document, "step"), "step") : Vector3();
  if (format == Format::SourceOld && (step.x != 0.0f || step.y != 0.0f))
    Refuse("step", "the rtm0100 form keeps only the step along z");
  const std::vector<Key> keys = ReadKeys(Member(document, "keys"), skeleton);

  std::vector<float> times;
  if (const Value* phases = Member(document, "phases")) {
    if (!phases->IsInt() || phases->GetInt() < 1 || phases->GetInt() > AnimationRT::kMaxPhases)
      Refuse("phases", "a phase count from 1 to 1,048,576 is expected");
    // Phases are spread evenly with both ends included: 5 gives 0, 0.25, 0.5, 0.75 and 1. A single
    // phase sits at 0, which also avoids a division by zero.
    const int count = phases->GetInt();
    for (int i = 0; i < count; ++i)
      times.push_back(count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f);
  } else {
    // Without a phase count each key becomes a phase at its own time, where PoseAt gives that
    // key's pose with no share of its neighbour.
    for (const Key& key : keys) times.push_back(key.time);
  }
  std::vector<std::vector<Matrix4>> matrices;
  for (const float time : times) matrices.push_back(Absolute(skeleton, PoseAt(keys, time)));

  int32_t resident = 0;
  if (const Value* value = Member(document, "resident")) {
    if (!value->IsInt() || value->GetInt() < 0) Refuse("resident", "a count of 0 or more is expected");
    resident = value->GetInt();
  }
  // Both binarized forms start from the newer source layout, so the full step reaches them.
  const std::string source = SourceFile(format == Format::SourceOld, step, skeleton, times, matrices);
  if (format == Format::Source || format == Format::SourceOld) return source;
  return Binarized(source, skeleton, format == Format::Binarized3 ? 3 : 2, resident);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string BuildAnimation(const std::string& json, const std::string& folder, std::string& error) {
  rapidjson::Document document;
  document.Parse(json.c_str(), json.size());
  if (document.HasParseError()) {
    error = "offset " + std::to_string(document.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(document.GetParseError());
    return {};
  }
  if (IsClipKind(document)) return BuildClipKind(document, folder, error);
  if (IsGraphKind(document)) return BuildGraphKind(document, error);
  if (IsTextKind(document)) return BuildTextKind(document, error);
  // This kind writes its files itself and has no single string of bytes to return, so it is
  // refused here and handled in BuildAnimationFile.
  if (IsAuthoredGraphKind(document)) {
    error = "format agr: its files are written by BuildAnimationFile";
    return {};
  }
  try {
    return Build(document, folder);
  } catch (const Refusal& refusal) {
    error = refusal.text;
    return {};
  }
}

bool BuildAnimationFile(const std::string& descriptionPath, const std::string& outputPath,
                        std::string& error) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    error = "cannot read " + descriptionPath;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  {
    // Looks for the authored graph kind first, since BuildAnimation refuses it. A parse error is
    // passed over here: BuildAnimation parses the text again and reports it with its offset.
    rapidjson::Document document;
    document.Parse(text.str().c_str(), text.str().size());
    if (!document.HasParseError() && IsAuthoredGraphKind(document)) {
      if (BuildAuthoredGraphFiles(document, outputPath, error)) return true;
      error = descriptionPath + ": " + error;
      return false;
    }
  }
  const std::string bytes = BuildAnimation(text.str(), FolderOf(descriptionPath), error);
  // Empty bytes are the failure signal, so a builder must not return an empty result as success.
  if (bytes.empty()) {
    error = descriptionPath + ": " + error;
    return false;
  }
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also sees a write that fails late, as on a full
  // disk.
  out.close();
  if (!out) {
    error = "cannot write " + outputPath;
    return false;
  }
  return true;
}

}  // namespace anim_builder
