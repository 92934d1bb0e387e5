#pragma once
// The sounds of a spoken transmission played one after another through the
// sound scene: the first word starts at once, the later words and their
// pauses wait their turn behind it, and a looped noise (the channel's
// static) plays under them while the channel is heard and the speaker is
// not the local player. The word after an "xmit" mark carries the message:
// it is delivered when that word starts. A transmission is over when its
// chain has played out or its deadline has passed (the deadline guards a
// scene whose waves never finish).
//
// When a word starts on a radio (not the direct speaking channel) while
// its speaker lives, a copy of it is made at the speaker: a listener close
// enough hears the man himself rather than the radio, and either way his
// mouth moves with the word.
//
// A scene that makes no wave (the dedicated server's) leaves nothing
// playing: every word is silent, no deadline is set and the channel goes
// on as if the words took no time.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "objects/object_link.h"
#include "unitai/radio/basic_speaker.h"
#include "unitai/radio/radio_message.h"
#include "unitai/radio/radio_words.h"

class Person;
class PlayingSound;
class SoundScene;

// What a spoken word does to the person saying it: his mouth moves with
// the word's sound file at its pitch. The default moves a human
// character's head; a person without one has no mouth to move.
class RadioLipMovement {
 public:
  virtual ~RadioLipMovement() = default;
  virtual void Start(Person& person, const RString& soundFile, float pitch) const;
};

// Who says the words: the person (null for nobody in the world) and
// whether it is the local player's own person.
struct RadioWordSpeaker {
  Person* person = nullptr;
  bool ownPerson = false;
};

// A whole recorded sound said in place of words, as it is to sound.
struct RadioRecording {
  RString file;
  float volume = 1.0f;
  float frequency = 1.0f;
  float distance = 0.0f;
  // Sounds at the person (moving with him); null: not placed.
  Person* at = nullptr;
};

class RadioWordPlayback {
 public:
  // Seconds a transmission may take before its first word has started.
  static constexpr float kFirstWordDeadline = 120.0f;
  // After a word starts, the transmission may take twice the word's length
  // and this much longer.
  static constexpr float kWordDeadline = 10.0f;
  // A pause this short adds no silence.
  static constexpr float kShortestPause = 0.01f;
  // How far the copy of a word said at its speaker carries, in metres.
  static constexpr float kSpeakerCopyDistance = 60.0f;
  // The radio is heard instead of the speaker himself while it is at
  // least as loud as his voice over this factor.
  static constexpr float kRadioLoudnessFactor = 1.1f;

  // The channel's kind (a direct speaking channel sounds at the person)
  // and its noise word (empty: none).
  RadioWordPlayback(int32_t channelKind, const RString& noise);
  RadioWordPlayback(int32_t channelKind, const RString& noise, const RadioLipMovement& lips);
  ~RadioWordPlayback();
  RadioWordPlayback(const RadioWordPlayback&) = delete;
  RadioWordPlayback& operator=(const RadioWordPlayback&) = delete;

  void SetAudible(bool audible) { audible_ = audible; }

  // Plays the words of the sentence; `message` is the one they say,
  // delivered by the word after an "xmit".
  void TransmitWords(const RadioWordList& words, const RadioWordSpeaker& who, const UnitSpeaker& speaker,
                     const Ref<RadioMessage>& message);
  // Plays one word with the silence after it; `carries` delivers the
  // message when the word starts.
  void SayWord(const RadioWordSpeaker& who, const UnitSpeaker& speaker, const RString& word, float pause,
               const Ref<RadioMessage>& carries, const RString& wordsClass);
  // Plays a recorded sound after what plays, with the noise under it when
  // the channel is heard; `speaker` becomes the transmission's voice.
  void TransmitRecording(const RadioRecording& recording, const UnitSpeaker& speaker);

  // Moves the chain on by the elapsed seconds: a finished word or silence
  // makes way for the next.
  void Advance(float deltaT);
  // Something of the transmission is being played (a word, a silence or
  // the chain behind).
  bool Playing() const { return current_ != nullptr || silenceLeft_ > 0.0f || !chain_.empty(); }
  // The transmission has played out or overrun its deadline.
  bool Terminated() const { return !Playing() || deadline_ <= 0.0f; }
  // Stops the transmission's words and forgets its chain; the noise or
  // closing word beside it is left alone.
  void EndTransmission();

  // The word said once after a transmission, in place of its noise: in
  // the transmission's voice, not placed, at pitch 1. An empty word only
  // stops the noise.
  void PlayClosingWord(const RString& word);
  // The noise or the closing word still sounds.
  bool SidePlaying() const;
  void StopSide();

  // Stops everything and forgets the chain.
  void Stop();

  const PlayingSound* CurrentWave() const { return current_.get(); }
  const PlayingSound* NoiseWave() const { return side_.get(); }
  float SecondsToDeadline() const { return deadline_; }
  const UnitSpeaker& CurrentSpeaker() const { return currentSpeaker_; }

 private:
  struct Pending {
    RString file;  // empty for a silence
    float silence = 0.0f;
    float volume = 1.0f;  // a factor of the speech volume for a word
    float frequency = 1.0f;
    float distance = 0.0f;
    bool word = false;  // a word (not a recording): its start is told
    bool radioEffect = false;
    Ref<RadioMessage> carries;
    // The person it sounds at (moving with him), when placed.
    bool placed = false;
    ObjectLink at;
    // The speaker a word of a radio is copied at when it starts.
    ObjectLink speakerPerson;
  };

  Pending WordOf(const RadioWordSpeaker& who, const UnitSpeaker& speaker, const RString& word,
                 const Ref<RadioMessage>& carries, const RString& wordsClass) const;
  // Starts the sound; null when its person is gone or the scene makes none.
  std::unique_ptr<PlayingSound> StartWave(const Pending& sound, SoundScene& scene) const;
  // Puts the sound first or behind what plays.
  void Queue(Pending sound);
  // A word's start: the message is delivered, the deadline renewed, and
  // the speaker says it himself.
  void OnPlayRadio(const Pending& word);
  void SayAtSpeaker(const Pending& word, Person& speaker);
  void StartNext();
  void StartNoise(Person* at, const RString& wordsClass);

  int32_t kind_;
  RString noiseWord_;
  const RadioLipMovement& lips_;
  bool audible_ = false;
  UnitSpeaker currentSpeaker_;
  std::unique_ptr<PlayingSound> current_;
  // The noise under the words, or the closing word after them.
  std::unique_ptr<PlayingSound> side_;
  float silenceLeft_ = 0.0f;
  float deadline_ = 0.0f;
  // What waits its turn, in order: a vector (which allocates nothing
  // until a transmission has a second word), since every person and
  // vehicle holds a channel.
  std::vector<Pending> chain_;
};
