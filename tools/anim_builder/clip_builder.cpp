/*
 * Builds animation clips and skeleton definitions from a JSON description, and returns neither
 * before the runtime's own loader has read it back. BuildClipKind picks the path by format.
 * BuildSkeletons gathers bones and writes them as XML; BuildClip gathers tracks, events and
 * properties, quantizes the keys into tagged chunks and nests these in a FORM. Both then load the
 * result through an AnimationSystem and compare the bones, or the keys and events, with what they
 * gathered. A mismatch or a faulty field is thrown as a ClipRefusal, which becomes the error text
 * in BuildClipKind.
 */
#include "tools/anim_builder/clip_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "resources/counted_ref.h"
#include "tools/anim_builder/skeleton_description.h"

namespace anim_builder {
namespace clip_builder {

using rapidjson::Value;

// Caught in BuildClipKind; BuildAnimation calls that outside its own try block, so a refusal must
// not get past it.
struct ClipRefusal {
  std::string text;
};

[[noreturn]] void RefuseClip(const std::string& where, const std::string& what) {
  throw ClipRefusal{where + ": " + what};
}

const Value* Field(const Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

std::string Text(const Value* value, const std::string& where) {
  if (value == nullptr || !value->IsString()) RefuseClip(where, "a text is expected");
  return std::string(value->GetString(), value->GetStringLength());
}

double Real(const Value& value, const std::string& where) {
  if (!value.IsNumber() || !std::isfinite(value.GetDouble())) RefuseClip(where, "a number is expected");
  return value.GetDouble();
}

// Both ends are allowed. A number written with a fraction, even 3.0, is a double to RapidJSON and
// is refused. Callers cast the result to a narrower type, so their limits have to fit that type.
int64_t Whole(const Value& value, const std::string& where, int64_t low, int64_t high) {
  if (!value.IsInt64() || value.GetInt64() < low || value.GetInt64() > high)
    RefuseClip(where, "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                          " is expected");
  return value.GetInt64();
}

// Works on one character at a time, so the ampersands it writes are not escaped again. Apostrophes
// stay as they are, because the attributes are put in double quotes.
std::string EscapeXml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// ---- skeleton definitions ----------------------------------------------------------------

struct DefinedBone {
  std::string name;
  std::string index;  // empty: no attribute
  // Decides whether the attribute is written, so an empty index text given in the description
  // still appears as an empty attribute.
  bool hasIndex = false;
  bool movement = false;
};

struct DefinedSkeleton {
  std::string name;
  std::vector<DefinedBone> bones;
};

std::string SkeletonsXml(const std::vector<DefinedSkeleton>& skeletons) {
  std::string xml = "<?xml version=\"1.0\"?>\n<skeletons>\n";
  for (const DefinedSkeleton& skeleton : skeletons) {
    xml += "  <skeleton name=\"" + EscapeXml(skeleton.name) + "\">\n";
    for (const DefinedBone& bone : skeleton.bones) {
      xml += "    <bone name=\"" + EscapeXml(bone.name) + "\"";
      if (bone.hasIndex) xml += " index=\"" + EscapeXml(bone.index) + "\"";
      if (bone.movement) xml += " movement=\"1\"";
      xml += "/>\n";
    }
    xml += "  </skeleton>\n";
  }
  xml += "</skeletons>\n";
  return xml;
}

std::string BuildSkeletons(const Value& description, const std::string& folder) {
  const Value* list = Field(description, "skeletons");
  if (list == nullptr || !list->IsArray() || list->Empty())
    RefuseClip("skeletons", "a list of skeletons is expected");
  std::vector<DefinedSkeleton> skeletons;
  for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
    const std::string where = "skeletons[" + std::to_string(i) + "]";
    const Value& entry = (*list)[i];
    DefinedSkeleton skeleton;
    skeleton.name = Text(Field(entry, "name"), where + ".name");
    if (skeleton.name.empty()) RefuseClip(where + ".name", "a skeleton needs a name");
    // boneSet and bones may both be given: the bones of the set come first, without index or
    // movement, and the listed ones follow.
    if (const Value* boneSet = Field(entry, "boneSet")) {
      skeleton_description::BoneSet set;
      std::string error;
      const std::string path = (folder.empty() ? std::string() : folder + "/") + Text(boneSet, where + ".boneSet");
      if (!skeleton_description::ReadSkeletonFile(path, set, error)) RefuseClip(where + ".boneSet", error);
      for (const skeleton_description::Bone& bone : set.bones) skeleton.bones.push_back({bone.name, {}, false, false});
    }
    if (const Value* bones = Field(entry, "bones")) {
      if (!bones->IsArray()) RefuseClip(where + ".bones", "a list of bones is expected");
      for (rapidjson::SizeType b = 0; b < bones->Size(); ++b) {
        const std::string at = where + ".bones[" + std::to_string(b) + "]";
        const Value& bone = (*bones)[b];
        DefinedBone defined;
        defined.name = Text(Field(bone, "name"), at + ".name");
        if (const Value* index = Field(bone, "index")) {
          defined.hasIndex = true;
          // A number must lie from 0 to 249. An index given as text is written without a range
          // check, and the read-back below decides whether the loader takes it.
          defined.index = index->IsString() ? Text(index, at + ".index")
                                            : std::to_string(Whole(*index, at + ".index", 0, 249));
        }
        if (const Value* movement = Field(bone, "movement")) {
          if (!movement->IsBool()) RefuseClip(at + ".movement", "true or false is expected");
          defined.movement = movement->GetBool();
        }
        skeleton.bones.push_back(std::move(defined));
      }
    }
    skeletons.push_back(std::move(skeleton));
  }
  const std::string xml = SkeletonsXml(skeletons);

  // Read back: every skeleton with every bone, in order, under its name.
  zrn::AnimationSystem system;
  if (!system.LoadSkeletonsFromText("skeletons.anim.xml", xml))
    RefuseClip("skeletons", "the definitions do not read back");
  if (system.Skeletons().size() != skeletons.size())
    RefuseClip("skeletons", "a skeleton would not read back");
  for (size_t i = 0; i < skeletons.size(); ++i) {
    const zrn::AnimSkeleton& read = *system.Skeletons()[i];
    const std::string where = "skeletons[" + std::to_string(i) + "]";
    if (read.Name() != skeletons[i].name || read.Bones().size() != skeletons[i].bones.size())
      RefuseClip(where, "its bones would not all read back (duplicates, conflicting indices or too many)");
    for (size_t b = 0; b < read.Bones().size(); ++b) {
      const zrn::AnimSkeletonBone& bone = read.Bones()[b];
      std::string expected = skeletons[i].bones[b].name;
      // Bone names are expected back in lower case, so "Head" has to return as "head"; characters
      // outside A to Z are left alone.
      for (char& c : expected) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (bone.name != expected)
        RefuseClip(where + ".bones[" + std::to_string(b) + "]", "the bone would not read back");
      if (bone.globalIndex < 0)
        RefuseClip(where + ".bones[" + std::to_string(b) + "]", "the bone gets no global index");
    }
  }
  return xml;
}

// ---- clips -------------------------------------------------------------------------------

struct ChannelKeys {
  std::vector<uint16_t> frames;
  std::vector<std::vector<double>> values;
  // One minimum and one range serve all components of the channel, so a component with a small
  // spread is stored in the same coarse steps as the widest one.
  float minimum = 0.0f;
  float range = 0.0f;
};

struct ClipTrack {
  std::string bone;
  uint8_t flag = 0;
  ChannelKeys position;
  ChannelKeys rotation;
};

struct ClipEvent {
  uint32_t frame = 0;
  std::string name;
  bool hasParameter = false;
  std::string parameter;
  int32_t value = 0;
};

// These three copy the value in the machine's byte order; chunk sizes go through PutBigEndian
// instead, which writes 300 as 0, 0, 1, 44 on any machine.
void PutU16(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void PutU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void PutF32(std::string& out, float value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void PutBigEndian(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, 4);
}
// id must have four readable bytes, as no length is checked. The size counts the data alone,
// without the eight bytes of header, and no padding follows data of odd length.
void PutChunk(std::string& out, const char* id, const std::string& data) {
  out.append(id, 4);
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  out += data;
}
// The stored length counts the closing zero: "hit" takes a 4-byte length of 4 and then 4 bytes of
// text, and an empty text has length 1. An absent text is the length 0xFFFFFFFF with nothing after
// it.
void PutText(std::string& out, bool present, const std::string& text) {
  if (!present) {
    PutU32(out, 0xFFFFFFFFu);
    return;
  }
  PutU32(out, static_cast<uint32_t>(text.size() + 1));
  out += text;
  out += '\0';
}

// An absent channel is allowed and gives no keys with a minimum and range of 0. Frames must rise
// strictly, so a frame holds at most one key.
ChannelKeys ReadChannel(const Value* channel, uint32_t components, const std::string& where) {
  ChannelKeys keys;
  if (channel == nullptr) return keys;
  const Value* frames = Field(*channel, "frames");
  const Value* values = Field(*channel, "values");
  if (frames == nullptr || !frames->IsArray() || values == nullptr || !values->IsArray() ||
      frames->Size() != values->Size())
    RefuseClip(where, "as many frames as values are expected");
  double low = 0.0;
  double high = 0.0;
  for (rapidjson::SizeType k = 0; k < frames->Size(); ++k) {
    const std::string at = where + ".frames[" + std::to_string(k) + "]";
    const auto frame = static_cast<uint16_t>(Whole((*frames)[k], at, 0, 65535));
    if (!keys.frames.empty() && frame <= keys.frames.back()) RefuseClip(at, "frames rise");
    keys.frames.push_back(frame);
    const Value& value = (*values)[k];
    const std::string valueAt = where + ".values[" + std::to_string(k) + "]";
    if (!value.IsArray() || value.Size() != components)
      RefuseClip(valueAt, std::to_string(components) + " numbers are expected");
    std::vector<double> components_read;
    for (rapidjson::SizeType c = 0; c < components; ++c) {
      const double v = Real(value[c], valueAt);
      // The first number of the first key seeds both ends; values is still empty then, as a key is
      // added after its components are read. Starting from 0 instead would stretch the range of
      // keys that lie from 5 to 7 to 0 to 7 and waste precision.
      if (keys.values.empty() && c == 0) low = high = v;
      low = std::min(low, v);
      high = std::max(high, v);
      components_read.push_back(v);
    }
    keys.values.push_back(std::move(components_read));
  }
  keys.minimum = static_cast<float>(low);
  keys.range = static_cast<float>(high - low);
  return keys;
}

// All frames come first, then all values, so a channel of two position keys is 4 bytes of frames
// and 12 of values.
void PutChannelData(std::string& out, const ChannelKeys& keys) {
  for (const uint16_t frame : keys.frames) PutU16(out, frame);
  for (const std::vector<double>& value : keys.values) {
    for (const double v : value) {
      // Maps the channel's range onto 0 to 65535: with minimum -1 and range 4 a value of 0 gives
      // 0.25 and is stored as 16384. A range of 0 would divide by zero, so 0 is stored and the
      // minimum alone carries the value. The clamp catches a unit that rounding of minimum and
      // range to float has pushed slightly past an end.
      const double unit = keys.range > 0.0f ? (v - keys.minimum) / keys.range : 0.0;
      PutU16(out, static_cast<uint16_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 65535.0)));
    }
  }
}

// Whether a channel read back holds the description's keys.
bool SameChannel(const zrn::AnimTrackChannel& read, const ChannelKeys& keys) {
  if (read.KeyCount() != keys.frames.size()) return false;
  // One quantization step plus some slack for float rounding that grows with the size of the
  // values. Minimum -1 and range 4 give about 0.000061 + 0.00006 = 0.000121.
  const double tolerance = keys.range / 65535.0 + 1e-5 * (1.0 + std::fabs(keys.minimum) + keys.range);
  float value[4];
  for (size_t k = 0; k < keys.frames.size(); ++k) {
    // The reader gives a single key as a constant, so its frame is not compared. A channel without
    // keys passes once the counts agree.
    if (keys.frames.size() >= 2) {
      if (read.Frames()[k] != keys.frames[k]) return false;
      read.Dequantize(static_cast<uint32_t>(k), value);
    } else {
      std::copy(read.Constant(), read.Constant() + read.Components(), value);
    }
    for (uint32_t c = 0; c < read.Components(); ++c)
      if (std::fabs(value[c] - keys.values[k][c]) > tolerance) return false;
  }
  return true;
}

std::string BuildClip(const Value& description, bool set5) {
  const Value* fpsValue = Field(description, "fps");
  const uint32_t fps = fpsValue != nullptr ? static_cast<uint32_t>(Whole(*fpsValue, "fps", 1, 1000)) : 30;
  const Value* framesValue = Field(description, "frames");
  if (framesValue == nullptr) RefuseClip("frames", "the clip's frame count is expected");
  const auto frameCount = static_cast<uint16_t>(Whole(*framesValue, "frames", 1, 65535));

  std::vector<ClipTrack> tracks;
  const Value* trackList = Field(description, "tracks");
  if (trackList == nullptr || !trackList->IsArray()) RefuseClip("tracks", "a list of tracks is expected");
  if (trackList->Size() > 255) RefuseClip("tracks", "at most 255 tracks fit a clip");
  for (rapidjson::SizeType i = 0; i < trackList->Size(); ++i) {
    const std::string where = "tracks[" + std::to_string(i) + "]";
    const Value& entry = (*trackList)[i];
    ClipTrack track;
    track.bone = Text(Field(entry, "bone"), where + ".bone");
    if (track.bone.empty() || track.bone.size() > 31) RefuseClip(where + ".bone", "a name of 1 to 31 characters is expected");
    if (const Value* flag = Field(entry, "flag")) track.flag = static_cast<uint8_t>(Whole(*flag, where + ".flag", 0, 255));
    // The SET4 record has no place for the flag, so a nonzero one is refused rather than dropped.
    if (track.flag != 0 && !set5) RefuseClip(where + ".flag", "only anm5 clips keep a track flag");
    track.position = ReadChannel(Field(entry, "position"), 3, where + ".position");
    track.rotation = ReadChannel(Field(entry, "rotation"), 4, where + ".rotation");
    tracks.push_back(std::move(track));
  }

  std::vector<ClipEvent> events;
  if (const Value* eventList = Field(description, "events")) {
    if (!eventList->IsArray()) RefuseClip("events", "a list of events is expected");
    for (rapidjson::SizeType i = 0; i < eventList->Size(); ++i) {
      const std::string where = "events[" + std::to_string(i) + "]";
      const Value& entry = (*eventList)[i];
      ClipEvent event;
      const Value* frame = Field(entry, "frame");
      if (frame == nullptr) RefuseClip(where + ".frame", "a frame is expected");
      event.frame = static_cast<uint32_t>(Whole(*frame, where + ".frame", 0, 65535));
      event.name = Text(Field(entry, "name"), where + ".name");
      if (event.name.size() > zrn::kAnimEventNameMax)
        RefuseClip(where + ".name", "names of at most 254 characters are kept");
      if (const Value* parameter = Field(entry, "parameter")) {
        event.hasParameter = true;
        event.parameter = Text(parameter, where + ".parameter");
      }
      if (const Value* value = Field(entry, "value"))
        event.value = static_cast<int32_t>(Whole(*value, where + ".value", INT32_MIN, INT32_MAX));
      events.push_back(std::move(event));
    }
  }
  std::vector<std::pair<std::string, std::string>> properties;
  if (const Value* propertyList = Field(description, "properties")) {
    if (!propertyList->IsObject()) RefuseClip("properties", "an object of texts is expected");
    for (const auto& property : propertyList->GetObject())
      properties.emplace_back(property.name.GetString(), Text(&property.value, "properties." + std::string(property.name.GetString())));
  }

  // The default puts FPS ahead of EVNT, as event times are read back at the rate known by then,
  // and HEAD ahead of DATA, as the check below demands.
  std::vector<std::string> order = {"FPS", "HEAD", "DATA", "EVNT", "CPRP"};
  if (const Value* chunks = Field(description, "chunks")) {
    if (!chunks->IsArray()) RefuseClip("chunks", "a list of chunk names is expected");
    // A given list replaces the default, so a chunk it leaves out is not written; events without
    // an EVNT chunk then fail the read-back.
    order.clear();
    for (rapidjson::SizeType i = 0; i < chunks->Size(); ++i) {
      const std::string name = Text(&(*chunks)[i], "chunks[" + std::to_string(i) + "]");
      if (name != "FPS" && name != "HEAD" && name != "DATA" && name != "EVNT" && name != "CPRP")
        RefuseClip("chunks[" + std::to_string(i) + "]", "one of FPS, HEAD, DATA, EVNT and CPRP is expected");
      order.push_back(name);
    }
  }
  // True when a is present and b is either later or absent; false when a is absent. With tracks, a
  // list lacking HEAD is therefore refused, while one that has HEAD but lacks DATA gets past this
  // check.
  const auto before = [&order](const char* a, const char* b) {
    const auto pa = std::find(order.begin(), order.end(), a);
    const auto pb = std::find(order.begin(), order.end(), b);
    return pa != order.end() && (pb == order.end() || pa < pb);
  };
  if (!tracks.empty() && !before("HEAD", "DATA")) RefuseClip("chunks", "HEAD comes before DATA");

  std::string set;
  for (const std::string& chunk : order) {
    std::string data;
    if (chunk == "FPS") {
      PutU32(data, fps);
      // The written zero is the fourth byte of the id, which PutChunk copies.
      PutChunk(set, "FPS\0", data);
    } else if (chunk == "HEAD") {
      // One record per track, 56 bytes in SET5 and 64 in SET4. SET4 has two zero floats between
      // the position and rotation scales and a zero count between their key counts; SET5 ends with
      // the flag and a zero byte instead.
      for (const ClipTrack& track : tracks) {
        char name[32] = {};
        std::memcpy(name, track.bone.data(), track.bone.size());
        data.append(name, 32);
        PutF32(data, track.position.minimum);
        PutF32(data, track.position.range);
        if (!set5) {
          PutF32(data, 0.0f);
          PutF32(data, 0.0f);
        }
        PutF32(data, track.rotation.minimum);
        PutF32(data, track.rotation.range);
        PutU16(data, frameCount);
        PutU16(data, static_cast<uint16_t>(track.position.frames.size()));
        if (!set5) PutU16(data, 0);
        PutU16(data, static_cast<uint16_t>(track.rotation.frames.size()));
        if (set5) {
          data += static_cast<char>(track.flag);
          data += '\0';
        }
      }
      PutChunk(set, "HEAD", data);
    } else if (chunk == "DATA") {
      // Nothing here marks where a track begins: the key counts in HEAD and the same track order
      // place the data. A position key takes 8 bytes and a rotation key 10, so 2 and 3 keys make
      // 46 bytes.
      for (const ClipTrack& track : tracks) {
        PutChannelData(data, track.position);
        PutChannelData(data, track.rotation);
      }
      PutChunk(set, "DATA", data);
    } else if (chunk == "EVNT") {
      PutU16(data, static_cast<uint16_t>(events.size()));
      for (const ClipEvent& event : events) {
        // Frames are stored, not seconds, so the time of an event depends on the rate the loader
        // applies.
        PutU32(data, event.frame);
        PutText(data, true, event.name);
        PutText(data, event.hasParameter, event.parameter);
        PutU32(data, static_cast<uint32_t>(event.value));
      }
      PutChunk(set, "EVNT", data);
    } else {
      PutU16(data, static_cast<uint16_t>(properties.size()));
      for (const auto& [key, value] : properties) {
        PutText(data, true, key);
        PutText(data, true, value);
      }
      PutChunk(set, "CPRP", data);
    }
  }
  // The set chunk goes inside a FORM whose data opens with ANIM, so n bytes of chunks make a file
  // of n + 20 bytes: the 8-byte FORM header, the 4-byte type and the 8-byte set header.
  std::string form = "ANIM";
  PutChunk(form, set5 ? "SET5" : "SET4", set);
  std::string file;
  PutChunk(file, "FORM", form);

  // Read back over a skeleton of the clip's bones.
  std::vector<DefinedSkeleton> skeleton(1);
  skeleton[0].name = "clip";
  for (const ClipTrack& track : tracks) {
    std::string lower = track.bone;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // HEAD holds the name as written while skeleton bones come back in lower case, so a name with
    // capitals is refused here.
    if (lower != track.bone) RefuseClip("tracks", "bone names are lower case: " + track.bone);
    const bool known = std::any_of(skeleton[0].bones.begin(), skeleton[0].bones.end(),
                                   [&](const DefinedBone& bone) { return bone.name == lower; });
    if (!known) skeleton[0].bones.push_back({lower, {}, false, false});
  }
  zrn::AnimationSystem system;
  system.LoadSkeletonsFromText("clip.xml", SkeletonsXml(skeleton));
  zrn::AnimCore core(nullptr, 0);
  const auto clip = zrn::CountedRef<zrn::Animation>::Adopt(new zrn::Animation());
  if (!clip->Load(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &system, &core))
    RefuseClip("description", "the clip does not read back");
  // Without an FPS chunk the rate read back has to be 30, whatever fps the description gives.
  const bool hasRate = std::find(order.begin(), order.end(), "FPS") != order.end();
  if (clip->FrameRate() != (hasRate ? fps : 30)) RefuseClip("fps", "the frame rate does not read back");
  // The later of two tracks of one bone is the one kept.
  std::map<std::string, const ClipTrack*> kept;
  for (const ClipTrack& track : tracks) kept[track.bone] = &track;
  for (const auto& [bone, track] : kept) {
    const zrn::AnimTrack* const read = clip->GetTrack(system.FindBoneIndex(bone));
    if (read == nullptr || !SameChannel(read->Position(), track->position) ||
        !SameChannel(read->Rotation(), track->rotation) || read->Flag() != track->flag)
      RefuseClip("tracks", "the keys of " + bone + " do not read back");
  }
  if (clip->Events().size() != events.size()) RefuseClip("events", "the events do not read back");
  // The loader is expected to turn frames into seconds while it reads EVNT, at the rate known at
  // that point. At 60 fps frame 45 is 0.75 s when FPS came first, and 1.5 s at the default 30 when
  // it did not.
  const float rate = before("FPS", "EVNT") ? static_cast<float>(fps) : 30.0f;
  for (size_t i = 0; i < events.size(); ++i) {
    const zrn::AnimEventKey& read = clip->Events()[i];
    const char* const name = core.NameText(read.nameId);
    if (std::fabs(read.time - static_cast<float>(events[i].frame) * (1.0f / rate)) > 1e-6f ||
        std::string(name != nullptr ? name : "") != events[i].name || read.value != events[i].value ||
        read.hasParameter != events[i].hasParameter || read.parameter != events[i].parameter)
      RefuseClip("events[" + std::to_string(i) + "]", "the event does not read back");
  }
  return file;
}

}  // namespace clip_builder

// A value that is not an object, or has no format text, is simply not of this kind; BuildAnimation
// then tries the others.
bool IsClipKind(const rapidjson::Value& description) {
  const rapidjson::Value* format = clip_builder::Field(description, "format");
  if (format == nullptr || !format->IsString()) return false;
  const std::string name = format->GetString();
  return name == "skeletons" || name == "anm5" || name == "anm4";
}

std::string BuildClipKind(const rapidjson::Value& description, const std::string& folder,
                          std::string& error) {
  try {
    const std::string format = clip_builder::Text(clip_builder::Field(description, "format"), "format");
    if (format == "skeletons") return clip_builder::BuildSkeletons(description, folder);
    // Any format but "skeletons" and "anm5" ends up as SET4 here, which relies on the caller
    // having asked IsClipKind first.
    return clip_builder::BuildClip(description, format == "anm5");
  } catch (const clip_builder::ClipRefusal& refusal) {
    error = refusal.text;
    return {};
  }
}

}  // namespace anim_builder
