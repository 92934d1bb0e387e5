#pragma once
// The animation layer's file kinds of the animation builder:
//
// - "skeletons": the skeleton definitions XML, from a list of skeletons,
//   each a name and its bones: the bones of a bone set file ("boneSet",
//   in that file's order) and/or listed ones ({"name", "index",
//   "movement"}).
// - "anm5" and, for tests, "anm4": an animation clip (IFF form "ANIM"
//   with a SET5 or SET4 chunk) from its frame rate, frame count, tracks of
//   position and rotation keys, events and properties, its sub-chunks in
//   the order "chunks" gives (FPS, HEAD, DATA, EVNT, CPRP by default).
//
// Each build reads its file back with the animation layer's reader and
// refuses a description whose file would read back differently.

#include <rapidjson/document.h>

#include <string>

namespace anim_builder {

// True when the description's format is one of these kinds.
bool IsClipKind(const rapidjson::Value& description);
// The file's bytes; empty with the error (naming the field at fault) when
// the description is refused.
std::string BuildClipKind(const rapidjson::Value& description, const std::string& folder,
                          std::string& error);

}  // namespace anim_builder
