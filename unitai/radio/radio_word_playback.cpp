/*
 * Plays a transmission as one current wave followed by a queue of words, recordings and silences.
 * The first sound starts during the call that brings it, and Advance moves on to the rest as waves
 * finish and silences run out. Starting a sound and announcing it are separate steps: StartWave
 * makes the wave, then OnPlayRadio delivers the message, renews the deadline and may swap the
 * radio wave for a copy at the speaker. A second slot, independent of the queue, holds the noise
 * or the closing word.
 */
#include "unitai/radio/radio_word_playback.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "objects/sound_scene.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_wave.h"
#include "voice/streams/sound_file_length.h"

namespace radio_word_playback {
namespace {

// A word said at its person is half as loud as one over the radio.
constexpr float kPlacedVolume = 0.5f;
constexpr float kPlacedDistance = 100.0f;
// Bounds the report line. The length is checked after a word is added, and the line is then cut to
// exactly this size.
constexpr size_t kEmptyWordLineLength = 1024;

// Every word of the sentence in single quotes, for the report line.
std::string QuotedWords(const RadioWordList& words) {
  std::string line;
  for (const RadioWord& word : words.Words()) {
    line += '\'';
    line += word.word.CStr();
    line += "' ";
    if (line.size() >= kEmptyWordLineLength) {
      line.resize(kEmptyWordLineLength);
      break;
    }
  }
  return line;
}

bool IsXmit(const RString& word) {
  static constexpr char kXmit[] = "xmit";
  const char* const text = word.CStr();
  // The array's size includes the terminating zero, so five characters are compared and the whole
  // word must match. "xmits" fails at the fifth character, and a shorter word fails at its own
  // terminator before anything past it is read.
  for (size_t i = 0; i < sizeof(kXmit); ++i) {
    const char lower = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (lower != kXmit[i]) return false;
  }
  return true;
}

// The living person a link still reaches; null once he is gone.
Person* LinkedPerson(const ObjectLink& link) {
  Object* const object = link.Get();
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<Person*>(object);
}

RString MissionFolder() {
  return RString(TheRadioWaveSounds().MissionFolder().c_str());
}

// One shared instance with static lifetime, because playbacks keep a reference to it and not a
// copy.
const RadioLipMovement& HeadLipMovement() {
  static const RadioLipMovement heads;
  return heads;
}

}  // namespace
}  // namespace radio_word_playback

void RadioLipMovement::Start(Person& person, const RString& soundFile, float pitch) const {
  // Once per word, not per frame: only a human character has a head.
  if (Man* const man = dynamic_cast<Man*>(&person)) man->AttachLipSync(soundFile.CStr(), pitch);
}

RadioWordPlayback::RadioWordPlayback(int32_t channelKind, const RString& noise)
    : RadioWordPlayback(channelKind, noise, radio_word_playback::HeadLipMovement()) {}

// The lip movement is held by reference and must outlive this playback.
RadioWordPlayback::RadioWordPlayback(int32_t channelKind, const RString& noise, const RadioLipMovement& lips)
    : kind_(channelKind), noiseWord_(noise), lips_(lips) {}

// Defined here because the header merely declares PlayingSound, and destroying the unique pointers
// needs the complete type.
RadioWordPlayback::~RadioWordPlayback() = default;

void RadioWordPlayback::TransmitWords(const RadioWordList& words, const RadioWordSpeaker& who,
                                      const UnitSpeaker& speaker, const Ref<RadioMessage>& message) {
  // Remembers a mark until the next word that is spoken. In "xmit", "move", "there" the word
  // "move" carries the message and "there" carries none; an empty word in between does not use up
  // the mark.
  bool xmit = false;
  for (const RadioWord& word : words.Words()) {
    if (word.word.IsEmpty()) {
      LstF("Empty word in sentence %s", radio_word_playback::QuotedWords(words).c_str());
      continue;
    }
    if (radio_word_playback::IsXmit(word.word)) {
      xmit = true;
      continue;
    }
    SayWord(who, speaker, word.word, word.pause, xmit ? message : Ref<RadioMessage>(), words.WordsClass());
    xmit = false;
  }
}

RadioWordPlayback::Pending RadioWordPlayback::WordOf(const RadioWordSpeaker& who, const UnitSpeaker& speaker,
                                                     const RString& word, const Ref<RadioMessage>& carries,
                                                     const RString& wordsClass) const {
  Pending pending;
  pending.file = speaker.speaker->WordFile(word, wordsClass, radio_word_playback::MissionFolder(),
                                           CurrentSoundScene().SingleVoice());
  pending.word = true;
  pending.frequency = speaker.pitch;
  pending.carries = carries;
  // On the direct channel the word sounds at the person itself, as his own
  // voice: no static and no radio placement. On a radio his words are
  // copied at him when they start.
  const bool direct = kind_ == RadioChannel::kDirectKind;
  const bool own = direct || who.ownPerson;
  // The static effect needs a channel with a noise word, and is left off for direct speech and for
  // the local player's own words.
  pending.radioEffect = !noiseWord_.IsEmpty() && !own;
  if (direct && who.person != nullptr) {
    pending.placed = true;
    pending.at = ObjectLink(who.person);
    pending.volume = radio_word_playback::kPlacedVolume;
    pending.distance = radio_word_playback::kPlacedDistance;
  } else if (!direct) {
    // Kept as a link, since the word may wait in the queue while its person disappears. Direct
    // words leave this unset, so no second copy is made of a word already placed at the person.
    pending.speakerPerson = ObjectLink(who.person);
  }
  return pending;
}

void RadioWordPlayback::SayWord(const RadioWordSpeaker& who, const UnitSpeaker& speaker, const RString& word,
                                float pause, const Ref<RadioMessage>& carries, const RString& wordsClass) {
  if (!speaker.speaker) return;
  Pending pending = WordOf(who, speaker, word, carries, wordsClass);
  // With nothing playing, this word opens the transmission and sets its voice. Later words do not
  // replace that voice, which the noise and the closing word also use.
  if (!Playing()) {
    currentSpeaker_ = speaker;
    // Provisional: OnPlayRadio replaces it once the wave exists. If no wave starts, Playing()
    // stays false and Terminated() holds whatever this value is.
    deadline_ = kFirstWordDeadline;
    if (pending.file.IsEmpty()) return;
    current_ = StartWave(pending, CurrentSoundScene());
    // No wave means the pause is dropped too, and the next word is treated as the first.
    if (!current_) return;
    OnPlayRadio(pending);
    const bool own = kind_ == RadioChannel::kDirectKind || who.ownPerson;
    if (audible_ && !noiseWord_.IsEmpty() && !own) {
      StartNoise(nullptr, wordsClass);
    } else {
      // Ends a noise or closing word left over from an earlier transmission.
      side_.reset();
    }
  } else if (!pending.file.IsEmpty()) {
    chain_.push_back(std::move(pending));
  }
  // The pause is queued as an entry without a file, which is how StartNext tells a silence from a
  // sound. A word without a file that arrives while something plays is skipped, yet its pause
  // still counts.
  if (Playing() && pause > kShortestPause) {
    Pending silence;
    silence.silence = pause;
    chain_.push_back(std::move(silence));
  }
}

void RadioWordPlayback::TransmitRecording(const RadioRecording& recording, const UnitSpeaker& speaker) {
  Pending pending;
  pending.file = recording.file;
  pending.volume = recording.volume;
  pending.frequency = recording.frequency;
  pending.distance = recording.distance;
  if (recording.at != nullptr) {
    pending.placed = true;
    pending.at = ObjectLink(recording.at);
  }
  if (!pending.file.IsEmpty()) Queue(std::move(pending));
  currentSpeaker_ = speaker;
  // Comes after the queueing, because Playing() tells whether there is anything to put noise
  // under. Unlike in SayWord the channel need not be audible; StartNoise then mutes the loop.
  if (Playing() && currentSpeaker_.speaker && !noiseWord_.IsEmpty()) StartNoise(recording.at, RString());
}

void RadioWordPlayback::Queue(Pending sound) {
  if (Playing()) {
    chain_.push_back(std::move(sound));
    return;
  }
  // current_ must be set before OnPlayRadio runs, as the copy at the speaker is compared with it
  // and may replace it. A sound that cannot start is dropped.
  current_ = StartWave(sound, CurrentSoundScene());
  if (current_) OnPlayRadio(sound);
}

std::unique_ptr<PlayingSound> RadioWordPlayback::StartWave(const Pending& sound, SoundScene& scene) const {
  if (sound.file.IsEmpty()) return nullptr;
  SoundStart start;
  start.name = sound.file.CStr();
  start.frequency = sound.frequency;
  // A word's volume is a share of the speech setting: at 0.8 a word placed at its person starts at
  // 0.4. A recording's volume is passed on as it is.
  start.volume = sound.word ? scene.ChannelVolume(SoundChannel::kSpeech) * sound.volume : sound.volume;
  Person* person = nullptr;
  if (sound.placed) {
    person = radio_word_playback::LinkedPerson(sound.at);
    // Its person is gone: the word has nobody to sound at.
    if (person == nullptr) return nullptr;
    start.owner = person;
    start.position = person->CurrentState().Position();
    start.velocity = person->CurrentState().Speed();
    start.distance = sound.distance;
  }
  std::unique_ptr<PlayingSound> wave = scene.Play(start);
  if (!wave) return nullptr;
  // Muted instead of skipped, so that the words keep their timing and the message is still
  // delivered on a channel nobody hears.
  if (!audible_) wave->SetVolume(0.0f, sound.frequency);
  if (sound.radioEffect) wave->SetRadioEffect(true);
  // Covers sounds placed at a person. For a word on a radio the mouth is started by SayAtSpeaker.
  if (person != nullptr) lips_.Start(*person, sound.file, sound.frequency);
  return wave;
}

void RadioWordPlayback::OnPlayRadio(const Pending& sound) {
  const float length = SoundFileSeconds(sound.file.CStr());
  if (!sound.word) {
    // A recording is not timed by words: a length the header does not
    // tell waits as long as a transmission's first word may.
    deadline_ = length > 0.0f ? 2.0f * length + kWordDeadline : kFirstWordDeadline;
    return;
  }
  // The flag on the message keeps it from being delivered twice.
  if (sound.carries && !sound.carries->Transmitted()) {
    sound.carries->OnTransmitted(kind_);
    sound.carries->SetTransmitted();
  }
  // Counted afresh from the start of this word: a word of 1.5 seconds allows 13 more seconds, and
  // one of length 0 allows 10.
  deadline_ = 2.0f * length + kWordDeadline;
  Person* const speaker = radio_word_playback::LinkedPerson(sound.speakerPerson);
  // A dead or vanished speaker gets neither copy nor mouth movement, while the radio wave plays
  // on.
  if (speaker != nullptr && !speaker->IsDead()) SayAtSpeaker(sound, *speaker);
}

void RadioWordPlayback::SayAtSpeaker(const Pending& word, Person& speaker) {
  SoundScene& scene = CurrentSoundScene();
  SoundStart start;
  start.name = word.file.CStr();
  start.owner = &speaker;
  start.position = speaker.CurrentState().Position();
  start.velocity = speaker.CurrentState().Speed();
  start.volume = scene.ChannelVolume(SoundChannel::kSpeech) * radio_word_playback::kPlacedVolume;
  start.frequency = word.frequency;
  start.distance = kSpeakerCopyDistance;
  // The copy is started first so that both loudnesses can be compared. With the radio at 0.5 the
  // limit is 0.55: a copy at 0.6 takes over, while one at 0.52 is discarded when this function
  // returns.
  std::unique_ptr<PlayingSound> copy = scene.Play(start);
  // The radio is as loud where the listener is: he hears the radio, and
  // the man's mouth moves with it.
  if (copy && current_ && current_->LoudnessAtListener() * kRadioLoudnessFactor < copy->LoudnessAtListener()) {
    // The radio wave is silenced and stopped before the copy replaces it, so the word is not heard
    // twice. From then on Advance waits for the copy to finish, and EndTransmission ends it like
    // any other current wave.
    current_->SetVolume(0.0f, word.frequency);
    current_->Stop();
    float obstruction = 1.0f;
    float occlusion = 1.0f;
    TheRadioChannelWorld().GetSoundObstruction(speaker, obstruction, occlusion);
    copy->SetObstruction(obstruction, occlusion, 0.0f);
    // The man's own voice takes the word's turn in the transmission.
    current_ = std::move(copy);
  }
  // Runs whichever of the two is heard, and also when the scene made no copy.
  lips_.Start(speaker, word.file, word.frequency);
}

void RadioWordPlayback::StartNoise(Person* at, const RString& wordsClass) {
  // The slot is emptied before the checks, so the old noise ends even if no new one can start.
  side_.reset();
  if (!currentSpeaker_.speaker) return;
  const RString file = currentSpeaker_.speaker->WordFile(noiseWord_, wordsClass, radio_word_playback::MissionFolder(),
                                                         CurrentSoundScene().SingleVoice());
  if (file.IsEmpty()) return;
  SoundScene& scene = CurrentSoundScene();
  SoundStart start;
  start.name = file.CStr();
  start.volume = scene.ChannelVolume(SoundChannel::kSpeech);
  start.playback = SoundPlayback::kLooped;
  if (at != nullptr) {
    start.owner = at;
    start.position = at->CurrentState().Position();
    start.velocity = at->CurrentState().Speed();
    // Lowered like a placed word, so noise and speech at a person keep the same proportion.
    start.volume *= radio_word_playback::kPlacedVolume;
    start.distance = radio_word_playback::kPlacedDistance;
  }
  side_ = scene.Play(start);
  // The flag is applied when a wave starts. SetAudible changes no wave that is already playing, so
  // a later change affects the sounds started after it.
  if (side_ && !audible_) side_->SetVolume(0.0f, 1.0f);
}

void RadioWordPlayback::PlayClosingWord(const RString& word) {
  side_.reset();
  // Relies on the voice of the last transmission, which EndTransmission leaves in place; the
  // closing word can therefore follow that call.
  if (word.IsEmpty() || !currentSpeaker_.speaker) return;
  SoundScene& scene = CurrentSoundScene();
  const RString file =
      currentSpeaker_.speaker->WordFile(word, RString(), radio_word_playback::MissionFolder(), scene.SingleVoice());
  if (file.IsEmpty()) return;
  SoundStart start;
  start.name = file.CStr();
  start.volume = scene.ChannelVolume(SoundChannel::kSpeech);
  side_ = scene.Play(start);
}

bool RadioWordPlayback::SidePlaying() const {
  return side_ != nullptr && !side_->IsFinished();
}

void RadioWordPlayback::StopSide() {
  side_.reset();
}

void RadioWordPlayback::StartNext() {
  // Goes on past entries whose wave cannot start, so a missing sound does not hold up the queue.
  // It stops at the first sound that starts, at a silence with time left, or when the queue is
  // empty.
  while (!current_ && silenceLeft_ <= 0.0f && !chain_.empty()) {
    Pending next = std::move(chain_.front());
    chain_.erase(chain_.begin());
    if (next.file.IsEmpty()) {
      silenceLeft_ = next.silence;
      continue;
    }
    current_ = StartWave(next, CurrentSoundScene());
    if (current_) OnPlayRadio(next);
  }
}

void RadioWordPlayback::Advance(float deltaT) {
  if (!Playing()) return;
  deadline_ -= deltaT;
  // An overrun clears nothing here. The chain stays frozen and Terminated() turns true until
  // EndTransmission or Stop is called.
  if (deadline_ <= 0.0f) return;
  if (current_ && current_->IsFinished()) current_.reset();
  // Silence runs down while no wave is current. A pause of 0.5 seconds with steps of 0.25 takes
  // two calls, and the next word starts within the second. Time beyond the end of a silence is not
  // taken from what follows.
  if (!current_ && silenceLeft_ > 0.0f) silenceLeft_ -= deltaT;
  if (!current_) StartNext();
}

void RadioWordPlayback::EndTransmission() {
  // Words still waiting are dropped together with their references to the message, so a message
  // whose word has not started is not delivered by this playback.
  chain_.clear();
  current_.reset();
  silenceLeft_ = 0.0f;
  deadline_ = 0.0f;
}

void RadioWordPlayback::Stop() {
  EndTransmission();
  side_.reset();
}
