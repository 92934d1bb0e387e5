#pragma once
// The words of a spoken transmission played one after another through the
// sound scene: the first word starts at once, the later words and their
// pauses wait their turn behind it, and a looped noise (the channel's
// static) plays under them while the channel is heard and the speaker is
// not the local player. The word after an "xmit" mark carries the message:
// it is delivered when that word starts. A transmission is over when its
// chain has played out or its deadline has passed (the deadline guards a
// scene whose waves never finish).
//
// A scene that makes no wave (the dedicated server's) leaves nothing
// playing: every word is silent, no deadline is set and the channel goes
// on as if the words took no time.

#include <cstdint>
#include <deque>
#include <memory>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "unitai/radio/basic_speaker.h"
#include "unitai/radio/radio_message.h"
#include "unitai/radio/radio_words.h"

class Object;
class PlayingSound;
class SoundScene;

// Who says the words: the person (null for nobody in the world), where it
// is, and whether it is the local player's own person.
struct RadioWordSpeaker {
  const Object* person = nullptr;
  Vector3 position;
  Vector3 velocity;
  bool ownPerson = false;
};

class RadioWordPlayback {
 public:
  // Seconds a transmission may take before its first word has started.
  static constexpr float kFirstWordDeadline = 120.0f;
  // After a word starts, the transmission may take this much longer
  // (the scene does not tell a wave's length, so none is counted).
  static constexpr float kWordDeadline = 10.0f;
  // A pause this short adds no silence.
  static constexpr float kShortestPause = 0.01f;
  // Times the noise loop repeats.
  static constexpr int32_t kNoiseRepeats = 1000;

  // The channel's kind (a direct speaking channel sounds at the person),
  // its noise word (empty: none) and the mission folder "\" words are
  // looked for in first.
  RadioWordPlayback(int32_t channelKind, const RString& noise, const RString& missionFolder);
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

  // Moves the chain on by the elapsed seconds: a finished word or silence
  // makes way for the next.
  void Advance(float deltaT);
  // Something is being played (a word, a silence or the chain behind).
  bool Playing() const { return current_ != nullptr || silenceLeft_ > 0.0f || !chain_.empty(); }
  // The transmission has played out or overrun its deadline.
  bool Terminated() const { return !Playing() || deadline_ <= 0.0f; }
  // Stops the words and the noise and forgets the chain.
  void Stop();

  const PlayingSound* CurrentWave() const { return current_.get(); }
  const PlayingSound* NoiseWave() const { return noise_.get(); }
  float SecondsToDeadline() const { return deadline_; }
  const UnitSpeaker& CurrentSpeaker() const { return currentSpeaker_; }

 private:
  struct Pending {
    RString file;  // empty for a silence
    float silence = 0.0f;
    Ref<RadioMessage> carries;
    RadioWordSpeaker who;
    float pitch = 1.0f;
  };

  RString WordFileOf(const BasicSpeaker& speaker, const RString& word, const RString& wordsClass) const;
  std::unique_ptr<PlayingSound> MakeWave(const Pending& word, SoundScene& scene) const;
  // The wave's start: the message is delivered and the deadline renewed.
  void OnPlayRadio(Pending& word);
  void StartNext();
  void StartNoise(const RadioWordSpeaker& who, const RString& wordsClass);

  int32_t kind_;
  RString noiseWord_;
  RString missionFolder_;
  bool audible_ = false;
  UnitSpeaker currentSpeaker_;
  std::unique_ptr<PlayingSound> current_;
  std::unique_ptr<PlayingSound> noise_;
  float silenceLeft_ = 0.0f;
  float deadline_ = 0.0f;
  std::deque<Pending> chain_;
};
