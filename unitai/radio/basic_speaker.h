#pragma once
// A unit's voice as "CfgVoice" describes it: the radio protocol (a root
// configuration class with the sentences and the words' sound files) and
// the folders of its words. A missing voice falls back to "default", then
// to the first of "voices", each told in the report.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ParamEntry;

class BasicSpeaker final : public RefCount {
 public:
  // The voice of that name in the game configuration's "CfgVoice".
  explicit BasicSpeaker(const RString& name);
  // The same under the given configuration root.
  BasicSpeaker(const ParamEntry& root, const RString& name);

  const RString& Protocol() const { return protocol_; }
  const AutoArray<RString>& Directories() const { return directories_; }
  // The sound file of the word: a "\" word is itself a file (".wss" when
  // it has no extension; the mission folder's copy first), another is
  // looked up in the protocol's "Words" (the words class first) and found
  // in the voice's folder. Empty for a word the protocol lacks ("Protocol
  // %s: Missing word %s").
  RString WordFile(const RString& word, const RString& wordsClass, const RString& missionFolder,
                   bool singleVoice = false) const;
  // The folder words are found in: the second with the sound option
  // "singleVoice", else the first. A voice with one folder always uses
  // it, one with none uses none (the bare names).
  RString WordFolder(bool singleVoice) const;

 private:
  void Load(const ParamEntry& voice);

  const ParamEntry* root_ = nullptr;
  RString protocol_;
  AutoArray<RString> directories_;
};

// What a unit speaks with: its voice and the pitch of its words.
struct UnitSpeaker {
  Ref<BasicSpeaker> speaker;
  float pitch = 1.0f;
};
