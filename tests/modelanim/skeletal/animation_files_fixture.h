/*
 * MemoryAnimationFiles stands in for the disk: it opens streams over strings kept by name, and
 * each stream records its preload requests in the opener and answers them from a single position
 * mark. The builders below write files in which the x of a phase is its number, and NumberOf reads
 * that number back, so a test can tell which phase it was given. Tests set the files and the mark
 * first, then let the animations read.
 */
#pragma once
// Animation files in memory for the cache and streaming tests: files by
// name, ranges that are not ready yet, and the requests the animations
// made of them.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/strings/interned_string.h"
#include "modelanim/skeletal/animation_files.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/modelanim/skeletal/animation_fixture.h"

namespace animation_test {

struct PreloadRequest {
  int32_t priority;
  uint64_t position;
  uint64_t size;
};

class MemoryAnimationFiles final : public AnimationFileOpener {
 public:
  // Putting a name again replaces its bytes, which is how a test changes a file between the
  // reading of its header and its load.
  void Put(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  void Remove(const std::string& name) { files_.erase(name); }
  // Ranges that begin at or after the position are not ready.
  void NotReadyFrom(uint64_t position) { notReadyFrom_ = position; }
  void AllReady() { notReadyFrom_ = UINT64_MAX; }

  std::unique_ptr<QIStream> Open(const char* path) const override {
    const std::lock_guard guard(lock_);
    // Every call is counted, even one for a name that is not there.
    ++opens_;
    const auto found = files_.find(path);
    // A missing file is an empty stream and not null, and the animation reports it as not found or
    // empty. Names have to match exactly, including case.
    if (found == files_.end()) return std::make_unique<QIStrStream>();
    return std::make_unique<Stream>(*this, found->second);
  }

  int32_t Opens() const {
    const std::lock_guard guard(lock_);
    return opens_;
  }
  const std::vector<PreloadRequest>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

 private:
  // The stream keeps a reference to its opener for the requests and the mark, so the opener has to
  // outlive it.
  class Stream final : public QIStrStream {
   public:
    Stream(const MemoryAnimationFiles& files, const std::string& bytes)
        : QIStrStream(bytes.data(), static_cast<int32_t>(bytes.size())), files_(files) {}
    // The answer is given at once; the object and context passed in are not used, so no later
    // notice follows a refusal.
    bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                       int32_t priority, uint64_t position, uint64_t size) override {
      files_.requests_.push_back({priority, position, size});
      // What counts is the end of the range. With the mark at 100, 40 bytes from 60 are ready,
      // while 41 bytes from 60 are not, although they begin before it.
      return position + size <= files_.notReadyFrom_;
    }

   private:
    const MemoryAnimationFiles& files_;
  };

  std::map<std::string, std::string> files_;
  uint64_t notReadyFrom_ = UINT64_MAX;
  // Open is const and streams see the opener as const, so what they record has to be mutable.
  mutable std::vector<PreloadRequest> requests_;
  mutable std::mutex lock_;
  mutable int32_t opens_ = 0;
};

inline std::string WriteBinarized(AnimationRT& animation) {
  QOStrStream out;
  SerializeBinStream stream(out);
  animation.SerializeBin(stream);
  return std::string(out.GetData(), out.GetTotal());
}

// The resident field of a binarized file: 0 loads only the first phase.
inline void SetResident(std::string& bytes, int32_t resident) {
  // This is byte 25: the magic, the version, the reversed flag, the three floats of the step and
  // the phase count come before it.
  constexpr size_t kResidentAt = 4 + 4 + 1 + 12 + 4;
  // The offset is not a multiple of four, so the value is copied by bytes.
  std::memcpy(bytes.data() + kResidentAt, &resident, 4);
}

// A source file of phases whose bones all sit at x = the phase's number.
inline std::string NumberedPhases(const std::vector<std::string>& bones, int32_t phases,
                                  bool old) {
  SourceFile file(bones, old);
  for (int32_t i = 0; i < phases; ++i) {
    // Four phases get the times 0, 1/3, 2/3 and 1. A single phase gets 0, which avoids a division
    // by zero.
    file.Phase(phases > 1 ? static_cast<float>(i) / static_cast<float>(phases - 1) : 0.0f,
               std::vector<Matrix4>(bones.size(), Translation({static_cast<float>(i), 0, 0})));
  }
  return file.Bytes();
}

// A "BMTR" 3 file of phases whose bones all sit at x = the phase's number,
// written field by field as the binarizer does.
inline std::string NumberedBinarized(const std::vector<std::string>& bones, int32_t phases,
                                     int32_t resident) {
  QOStrStream out;
  SerializeBinStream stream(out);
  // Version 3 blocks are LZO, so this has to agree with the version written below.
  stream.SetUseLzo(true);
  int32_t magic = static_cast<int32_t>(AnimationRT::kBinarizedMagic);
  int32_t version = 3;
  uint8_t reversed = 0;
  float step = 0.0f;
  int32_t phaseCount = phases;
  int32_t bonesPerPhase = static_cast<int32_t>(bones.size());
  int32_t names = bonesPerPhase;
  stream.Transfer(magic);
  stream.Transfer(version);
  stream.Transfer(reversed);
  for (int i = 0; i < 3; ++i) stream.Transfer(step);
  stream.Transfer(phaseCount);
  stream.Transfer(resident);
  stream.Transfer(bonesPerPhase);
  stream.Transfer(names);
  for (const std::string& bone : bones) {
    InternedString name(bone.c_str());
    stream.TransferInternedString(name);
  }
  std::vector<float> times(static_cast<size_t>(phases));
  for (int32_t i = 0; i < phases; ++i)
    times[static_cast<size_t>(i)] =
        phases > 1 ? static_cast<float>(i) / static_cast<float>(phases - 1) : 0.0f;
  int32_t timeCount = phases;
  stream.Transfer(timeCount);
  stream.TransferBuffer(times.data(), phases * 4, true);
  std::vector<uint8_t> block(bones.size() * BoneTransform::kBytes);
  for (int32_t phase = 0; phase < phases; ++phase) {
    BoneTransform transform;
    // These transforms are stored as they are, without being made relative to a parent, so every
    // bone of the phase holds the number.
    transform.SetTranslation({static_cast<float>(phase), 0, 0});
    for (size_t bone = 0; bone < bones.size(); ++bone)
      transform.Write(block.data() + bone * BoneTransform::kBytes);
    int32_t count = bonesPerPhase;
    stream.Transfer(count);
    stream.TransferBuffer(block.data(), static_cast<int32_t>(block.size()), true);
  }
  return std::string(out.GetData(), out.GetTotal());
}

// The phase number a numbered phase holds.
inline int32_t NumberOf(const AnimationRTPhase* phase) {
  // Phases count from 0, so -1 cannot be taken for one of them.
  if (phase == nullptr || phase->transforms.Empty()) return -1;
  // The first transform has to belong to a root bone: in a source file all bones share one place,
  // so a child is at 0 relative to its parent.
  return static_cast<int32_t>(phase->transforms[0].GetTranslation().x);
}

}  // namespace animation_test
