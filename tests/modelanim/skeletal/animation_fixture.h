/*
 * Builds skeletons and animation files in memory and loads them through AnimationRT, so a test
 * needs no file on disk. SourceFile writes the header and the bone names when it is constructed,
 * each Phase call appends one block and corrects the phase count written earlier, and the finished
 * bytes go to LoadBytes. Bytes are only ever appended, so phases must be added in the order in
 * which the file should hold them.
 */
#pragma once
// Small animations for the tests: skeletons of named bones and source
// animation files of absolute matrices, written in memory.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "modelanim/skeletal/animation_rt.h"

namespace animation_test {

// A skeleton of the names, each under the given parent (-1 for none).
inline Ref<Skeleton> SkeletonOf(const std::vector<std::string>& names,
                         const std::vector<int32_t>& parents) {
  Ref<SkeletonSource> source = new SkeletonSource(RString("anim_test"));
  for (size_t i = 0; i < names.size(); ++i) {
    SkeletonBone bone;
    InternString(bone.name, names[i].c_str());
    // The parent is given as an index but stored as a name, so a parent may also come later in the
    // list. There must be a parent value for every name.
    if (parents[i] >= 0) InternString(bone.parent, names[static_cast<size_t>(parents[i])].c_str());
    source->bones.Add(bone);
  }
  source->BuildHierarchy();
  return new Skeleton(InternedString("anim_test"), source);
}

inline Matrix4 Translation(const Vector3& at) {
  Matrix4 matrix;
  matrix.SetIdentity();
  matrix.position = at;
  return matrix;
}

// An "RTM_0101" (or "RTM_0100") file: per phase its time and one absolute
// matrix per named bone.
class SourceFile {
 public:
  // The parameter is moved into bones_, so the body has to read bones_ and not bones.
  SourceFile(std::vector<std::string> bones, bool old = false) : bones_(std::move(bones)) {
    Append(old ? "RTM_0100" : "RTM_0101", 8);
    if (old) {
      Float(2.5f);
    } else {
      Float(1);
      Float(2);
      Float(3);
    }
    // Kept as an offset, since appending may move the buffer. It is 8 + 12 = 20 for the newer tag
    // and 8 + 4 = 12 for the old one.
    phaseCountAt_ = bytes_.size();
    Int(0);
    Int(static_cast<int32_t>(bones_.size()));
    for (const std::string& name : bones_) Name(name);
  }
  // Needs one matrix per bone, in the order of the constructor's names. A block takes 4 bytes and
  // another 32 + 48 for each bone, so 164 bytes for two bones.
  void Phase(float time, const std::vector<Matrix4>& matrices) {
    Float(time);
    for (size_t i = 0; i < bones_.size(); ++i) {
      Name(bones_[i]);
      const Matrix4& m = matrices[i];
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
    // The count in the header is overwritten after each phase, so Bytes gives a file with a
    // matching count at any moment.
    const int32_t phases = ++phases_;
    std::memcpy(bytes_.data() + phaseCountAt_, &phases, 4);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  void Append(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void Float(float value) { Append(&value, 4); }
  void Int(int32_t value) { Append(&value, 4); }
  void Name(const std::string& name) {
    // Zeroes fill the rest of the field. A name of 32 characters or more is cut and leaves no
    // terminating zero.
    char padded[32] = {};
    std::memcpy(padded, name.data(), std::min<size_t>(name.size(), 32));
    Append(padded, 32);
  }

  std::vector<std::string> bones_;
  std::string bytes_;
  size_t phaseCountAt_ = 0;
  int32_t phases_ = 0;
};

// Returns the animation even when loading fails; a caller that cares passes loaded to find out.
inline Ref<AnimationRT> LoadBytes(const Ref<Skeleton>& skeleton, const std::string& bytes,
                           bool reversed = false, bool* loaded = nullptr) {
  Ref<AnimationRT> animation = new AnimationRT(skeleton, RString("anims\\test.rtm"), reversed);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  const bool ok = animation->Load(in);
  if (loaded != nullptr) *loaded = ok;
  return animation;
}

}  // namespace animation_test
