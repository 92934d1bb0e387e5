#pragma once
// A radio channel: the messages waiting to be said, highest priority first,
// and the one being said. Each step it moves on once the message's words
// (or its duration, when nothing is played) are over and its closing word
// has been said: the message is delivered to its receivers, its text goes
// to the chat and to the other machines, and the next one starts. The
// words play through the sound scene (radio_word_playback.h); the server's
// scene plays none, so its words take no time: a message with a sentence
// is delivered at the next step, one without after its duration.
//
// Messages come from scripts, conversations and clients: a queue holds at
// most kMaxQueued; a message past that pushes out the oldest of the lowest
// priority, which is cancelled and counted.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "unitai/radio/radio_message.h"
#include "unitai/radio/radio_word_playback.h"
#include "unitai/radio/radio_words.h"

class AIBrain;
class Object;
class Person;
class RadioChannel;

// What a channel reaches beyond itself: the World's flags, the chat and
// the other machines. Installed by the composition root; without it no
// sentence is spoken, nothing is shown and nothing is sent.
class RadioChannelWorld {
 public:
  virtual ~RadioChannelWorld() = default;
  // The World's "enableSentences".
  virtual bool SentencesEnabled() const { return false; }
  // A networked game, where texts are shown even when nobody hears them.
  virtual bool NetworkGame() const { return false; }
  // A line of the channel's chat.
  virtual void AddChatLine(int32_t kind, AIBrain* speaker, const RString& text, bool playerMsg) {}
  // A line said by no unit, under a sender's name (the headquarters).
  virtual void AddSenderChatLine(int32_t kind, const RString& senderName, const RString& text) {}
  // The text and the words to the other machines on the channel.
  virtual void SendRadioChat(int32_t kind, AIBrain& speaker, Object* owner, const RString& text,
                             const RadioWordList& words) {}
  // How the walls between the listener and the person muffle what he says
  // (1: not at all); left as given without a World.
  virtual void GetSoundObstruction(const Person& person, float& obstruction, float& occlusion) const {}
  // The World's global channel, and its custom channel 0 to 9 while that
  // one is in use: where else a unit may be saying something. Null
  // without a World.
  virtual RadioChannel* WorldGlobalChannel() { return nullptr; }
  virtual RadioChannel* WorldCustomChannelInUse(int32_t index) { return nullptr; }
  // The person is a member of custom channel 0 to 9.
  virtual bool IsCustomChannelMember(int32_t index, const Person& person) const { return false; }
};
RadioChannelWorld& TheRadioChannelWorld();
RadioChannelWorld* InstallRadioChannelWorld(RadioChannelWorld* world);

class RadioChannel final : public RefCount, public SerializeClass {
 public:
  static constexpr int32_t kGlobalKind = 0;
  static constexpr int32_t kVehicleKind = 1;
  static constexpr int32_t kDirectKind = 5;
  // The World's ten custom channels are kinds 6 to 15.
  static constexpr int32_t kFirstCustomKind = 6;
  // The longest queue: outside input fills it.
  static constexpr size_t kMaxQueued = 64;

  // The channel of the kind with the keys of its configuration class
  // ("RadioChannels" >> ...); a missing class leaves every key at zero.
  RadioChannel(int32_t kind, const ParamEntryPtr& config);

  int32_t Kind() const { return kind_; }
  int32_t Level() const { return level_; }
  const RadioPauses& Pauses() const { return pauses_; }
  bool IsAudible() const { return audible_; }
  float PauseTimer() const { return pauseTimer_; }
  RadioMessage* ActualMessage() const { return actual_.Get(); }
  // What the channel plays: the transmission's words and its noise.
  const RadioWordPlayback& Playback() const { return playback_; }
  const std::vector<Ref<RadioMessage>>& MessageQueue() const { return queue_; }
  // The messages pushed out of a full queue so far.
  int64_t DroppedForSpace() const { return droppedForSpace_; }

  // Gives the message its priority and expiry from the speaker's protocol
  // and queues it behind those of equal or higher priority.
  void EnqueueMessage(Ref<RadioMessage> message);
  // One step of the channel for its owner (the person or the vehicle).
  void Simulate(float deltaT, Object* owner);
  // A channel that stops being heard cancels what it says.
  void SetAudible(bool audible);
  // Delivers the message being said unless delivered, and drops it.
  void CancelActualMessage();
  // Puts an undelivered message being said back at the front.
  void RequeueActualMessage();
  void InterruptSender(const AIBrain& unit);
  // The unit says (or says next) a message on this channel.
  bool IsSenderActive(const AIBrain& unit) const;
  // Ends the message being said and starts the next.
  void NextMessage(Object* owner);
  // Says a whole recorded sound (radio_wave.h) instead of words, for the
  // unit or, without one, the headquarters identity: its title goes to the
  // chat; the next message waits the duration when there is no file to
  // play. The server plays none, so a file is not waited for; elsewhere
  // the sound plays as the transmission, at the unit's person when the
  // channel's sound is placed ("sound3D").
  void TransmitWave(const RString& wave, AIBrain* sender, const RString& identityName, const RString& playerName,
                    float duration);

  // "audible", "actualMsg", "messageQueue".
  LSError Serialize(ParamArchive& archive) override;

 private:
  void Insert(Ref<RadioMessage> message);
  void Start(Ref<RadioMessage> message, AIBrain* sender, Object* owner, bool silently);
  // The person saying a message and whether he is the local player's.
  static RadioWordSpeaker SpeakerOf(const AIBrain* unit);
  // After a transmission, one of the voice's closing words ("micOuts");
  // false when none is to be said.
  bool SayClosingWord();
  void StopWaves() { playback_.Stop(); }

  int32_t kind_;
  int32_t level_ = 0;
  RString noise_;
  RString micOuts_;
  RadioWordPlayback playback_;
  RadioPauses pauses_;
  bool sound3D_ = false;
  bool audible_ = false;
  float pauseTimer_ = 0.0f;
  Ref<RadioMessage> actual_;
  std::vector<Ref<RadioMessage>> queue_;
  int64_t droppedForSpace_ = 0;
};

// The root class the unit's voice names as its radio protocol; none
// without a unit, a voice, a protocol name or such a class.
ParamEntryPtr RadioProtocolOf(const AIBrain* unit);

// The channel of highest level, other than `skip`, on which the unit says a
// message: the World's global channel, its vehicle's channel, the World's
// custom channels in use and its person's direct channel, a later one
// winning a tie.
RadioChannel* FindSenderChannel(const AIBrain* unit, const RadioChannel* skip);
