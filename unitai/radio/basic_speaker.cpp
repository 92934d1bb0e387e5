/*
 * Chooses a voice class from the configuration and turns word names into sound file paths. The
 * constructor settles the protocol and the folders once; WordFile then searches the configuration
 * root again on each call, so that root must outlive the speaker. When no voice is found, the
 * protocol and the folder list stay empty, and only words starting with a backslash still give a
 * file.
 */
#include "unitai/radio/basic_speaker.h"

#include <filesystem>
#include <string>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"

namespace basic_speaker {
namespace {

// Gives null for a missing owner, an empty name, or an entry that is a value or array, so lookups
// can be chained without checks in between.
ParamEntryPtr ClassEntry(const ParamEntryPtr& owner, const char* name) {
  if (!owner || name == nullptr || name[0] == '\0') return ParamEntryPtr();
  ParamEntryPtr found = owner->FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

RString TextOf(const ParamEntryPtr& entry) {
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString();
}

// The dot must come after the last slash. "go.ogg" has an extension, while "radio.v2\go" has none,
// because its dot belongs to the folder.
bool HasExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace
}  // namespace basic_speaker

BasicSpeaker::BasicSpeaker(const RString& name) : BasicSpeaker(GlobalConfig(), name) {}

BasicSpeaker::BasicSpeaker(const ParamEntry& root, const RString& name) : root_(&root) {
  using basic_speaker::ClassEntry;
  const ParamEntryPtr voices = root.FindEntry("CfgVoice");
  ParamEntryPtr voice = ClassEntry(voices, name.CStr());
  RString fallback;
  if (!voice && voices) {
    // "default" is a text naming another voice class, not a class itself. An empty speaker name
    // takes this path without a report.
    if (const ParamEntryPtr byDefault = voices->FindEntry("default")) {
      fallback = basic_speaker::TextOf(byDefault);
      if (!name.IsEmpty()) LstF("Speaker %s not found, patched to default %s", name.CStr(), fallback.CStr());
      voice = ClassEntry(voices, fallback.CStr());
    }
  }
  // Reached both when "default" is absent and when it names a class that does not exist.
  if (!voice && voices) {
    const ParamEntryPtr list = voices->FindEntry("voices");
    if (list && list->IsArray() && list->GetSize() > 0) {
      const RString first = list->GetItem(0).GetValue();
      LstF("Speaker %s not found, patched to first %s", fallback.CStr(), first.CStr());
      voice = ClassEntry(voices, first.CStr());
    }
  }
  if (!voice) {
    LstF("No speaker configuration found.");
    return;
  }
  Load(*voice);
}

void BasicSpeaker::Load(const ParamEntry& voice) {
  protocol_ = basic_speaker::TextOf(voice.FindEntry("protocol"));
  const ParamEntryPtr folders = voice.FindEntry("directories");
  for (int i = 0; folders && folders->IsArray() && i < folders->GetSize(); ++i) {
    const RString folder = folders->GetItem(i).GetValue();
    // A leading backslash marks a path from the root and is stripped: "\addon\words\" becomes
    // "addon\words\", while "adam\" becomes "voice\adam\". No separator is added here or in
    // WordFile, so the configured folder has to end with one.
    directories_.Add(folder.CStr()[0] == '\\' ? RString(folder.CStr() + 1)
                                                : RString((std::string("voice\\") + folder.CStr()).c_str()));
  }
}

RString BasicSpeaker::WordFolder(bool singleVoice) const {
  if (directories_.Size() == 0) return RString();
  return directories_[singleVoice && directories_.Size() > 1 ? 1 : 0];
}

// An empty result means there is no file to play. Apart from the mission folder's copy, the
// returned path is not checked for existence.
RString BasicSpeaker::WordFile(const RString& word, const RString& wordsClass, const RString& missionFolder,
                               bool singleVoice) const {
  const char* const text = word.CStr();
  if (text[0] == '\0') return RString();
  if (text[0] == '\\') {
    std::string file(text + 1);
    if (!basic_speaker::HasExtension(file)) file += ".wss";
    if (!missionFolder.IsEmpty()) {
      const std::string inMission = std::string(missionFolder.CStr()) + file;
      // The error_code overload makes a failed check count as "not there" instead of throwing.
      std::error_code error;
      if (std::filesystem::exists(inMission, error)) return RString(inMission.c_str());
    }
    return RString(file.c_str());
  }
  const ParamEntryPtr protocolClass = root_->FindEntry(protocol_.CStr());
  if (protocol_.IsEmpty() || !protocolClass || !protocolClass->IsClass()) return RString();
  const ParamEntryPtr words = protocolClass->FindEntry("Words");
  if (!words || !words->IsClass()) return RString();
  ParamEntryPtr entry;
  if (!wordsClass.IsEmpty()) {
    const ParamEntryPtr inClass = basic_speaker::ClassEntry(words, wordsClass.CStr());
    // A word missing from the words class is not yet an error; the general "Words" class is tried
    // next.
    if (inClass) entry = inClass->FindEntry(text);
  }
  if (!entry) entry = words->FindEntry(text);
  if (!entry) {
    LstF("Protocol %s: Missing word %s", protocol_.CStr(), text);
    return RString();
  }
  // A word's entry is an array whose first item is the file name.
  if (!entry->IsArray() || entry->GetSize() < 1) return RString();
  const RString name = entry->GetItem(0).GetValue();
  // With the folder "voice\adam\", the name "go" ends as "voice\adam\go.wss". A name starting with
  // a backslash ignores the voice's folder.
  std::string file = name.CStr()[0] == '\\'
                         ? std::string(name.CStr() + 1)
                         : std::string(WordFolder(singleVoice).CStr()) + name.CStr();
  if (!basic_speaker::HasExtension(file)) file += ".wss";
  return RString(file.c_str());
}
