#pragma once
// A plain radio message: a recorded radio sound of "CfgRadio" or a
// sentence of the speaker's protocol, said by a unit or by a headquarters
// identity, living its ttl when nothing is played.

#include "objects/object_link.h"
#include "unitai/radio/radio_message.h"

class RadioMessageText final : public RadioMessage {
 public:
  static constexpr const char* kTypeName = "TEXT";

  RadioMessageText() = default;
  // The sender is the unit's person (null: none).
  RadioMessageText(RString wave, AIBrain* sender, float ttl);

  const char* TypeName() const override { return kTypeName; }
  float GetDuration() const override { return ttl_; }
  const char* GetPriorityClass() const override { return "Design"; }
  // The wave's name, unless it is a radio sound.
  RString PrepareSentence(SentenceParams& params) const override;
  AIBrain* GetSender() const override;
  bool IsBroadcast() const override { return false; }
  RString GetWave() const override { return wave_; }
  RString GetSenderName() const override { return senderName_; }
  void SetSenderName(RString name) { senderName_ = std::move(name); }

  // The base's keys, "wave", "ttl", "sender", "senderName".
  LSError Serialize(ParamArchive& archive) override;

 private:
  RString wave_;
  ObjectLink sender_;
  RString senderName_;
  float ttl_ = 0.0f;
};

// Registers the factories of the message kinds saved games name.
void InstallRadioMessageKinds();
