/*
 * Loads a set of sound names from config and, on request, plays one drawn at random. Play
 * completes the drawn name through the output's file check, offers the request to the local scene
 * first and then decides from that answer whether the clients get it too.
 */
#include "ai/agent/ai_sound_set.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace ai_sound_set {

// The search for a dot starts behind the last "\" or drive prefix: "pack.v2\howl" has no
// extension, "pack.v2\howl.ogg" has one.
bool HasOwnExtension(const std::string& name) {
  size_t start = 0;
  const size_t slash = name.find_last_of('\\');
  if (slash != std::string::npos) start = slash + 1;
  else if (name.size() >= 2 && name[1] == ':') start = 2;
  return name.find('.', start) != std::string::npos;
}

}  // namespace ai_sound_set

void AISoundSet::Load(const ParamEntry& soundClass) {
  distance = FloatOr(soundClass, "distance", 20.0f);
  volume = FloatOr(soundClass, "volume", 1.0f);
  probability = FloatOr(soundClass, "probability", 1.0f);
  const ParamEntryPtr names = soundClass.FindEntry("sounds");
  if (!names || !names->IsArray()) return;
  for (int i = 0; i < names->GetSize(); ++i) {
    const IParamArrayValue& item = names->GetItem(i);
    // Nested arrays in the list are skipped; other items are taken as text.
    if (!item.IsArrayValue()) sounds.emplace_back(item.GetValue().CStr());
  }
}

std::string CompleteSoundName(const std::string& name, const AISoundOutput& output) {
  if (ai_sound_set::HasOwnExtension(name)) return name;
  for (const char* extension : {".wav", ".wss", ".ogg"}) {
    std::string candidate = name + extension;
    if (output.FileExists(candidate)) return candidate;
  }
  return name;
}

void AISoundSet::Play(AISoundOutput& output, const Vector3& position, ::Entity* owner) const {
  if (RandomFloat() > probability) return;
  // The chance is drawn before this test, so an empty set still uses up one random number.
  if (sounds.empty()) return;
  const auto count = static_cast<int>(sounds.size());
  // With 3 names a draw of 0.5 gives 1.0 and index 1; draws of 0 and 1 round to -1 and 3, which
  // the clamp brings back to 0 and 2.
  const int index = std::clamp(static_cast<int>(std::lround(RandomFloat() * static_cast<float>(count) - 0.5f)),
                               0, count - 1);
  AISoundRequest request;
  request.name = CompleteSoundName(sounds[static_cast<size_t>(index)], output);
  request.position = position;
  request.volume = volume;
  request.distance = distance;
  request.owner = owner;
  const bool local = output.PlayLocal(request);
  // The server's scene makes no sound, yet its clients are the ones who
  // hear the creature.
  if (local || output.IsServer()) output.SendToClients(request);
}

}  // namespace zrn
