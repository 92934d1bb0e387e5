#include "unitai/radio/radio_word_playback.h"

#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "objects/sound_scene.h"
#include "unitai/radio/radio_channel.h"

namespace radio_word_playback {
namespace {

constexpr float kPositionalVolume = 0.5f;
constexpr float kPositionalDistance = 100.0f;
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
  for (size_t i = 0; i < sizeof(kXmit); ++i) {
    const char lower = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (lower != kXmit[i]) return false;
  }
  return true;
}

}  // namespace
}  // namespace radio_word_playback

RadioWordPlayback::RadioWordPlayback(int32_t channelKind, const RString& noise, const RString& missionFolder)
    : kind_(channelKind), noiseWord_(noise), missionFolder_(missionFolder) {}

RadioWordPlayback::~RadioWordPlayback() = default;

void RadioWordPlayback::TransmitWords(const RadioWordList& words, const RadioWordSpeaker& who,
                                      const UnitSpeaker& speaker, const Ref<RadioMessage>& message) {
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

void RadioWordPlayback::SayWord(const RadioWordSpeaker& who, const UnitSpeaker& speaker, const RString& word,
                                float pause, const Ref<RadioMessage>& carries, const RString& wordsClass) {
  if (!speaker.speaker) return;
  // On the direct channel the word sounds at the person itself, as its own
  // voice: no static and no radio placement.
  const bool direct = kind_ == RadioChannel::kDirectKind;
  RadioWordSpeaker placed = who;
  if (direct) {
    placed.ownPerson = true;
  } else {
    placed.person = nullptr;
  }
  Pending pending{WordFileOf(*speaker.speaker, word, wordsClass), 0.0f, carries, placed, speaker.pitch};
  if (!Playing()) {
    currentSpeaker_ = speaker;
    deadline_ = kFirstWordDeadline;
    current_ = MakeWave(pending, CurrentSoundScene());
    if (!current_) return;
    OnPlayRadio(pending);
    if (audible_ && !noiseWord_.IsEmpty() && !placed.ownPerson) {
      StartNoise(placed, wordsClass);
    } else {
      noise_.reset();
    }
  } else if (!pending.file.IsEmpty()) {
    chain_.push_back(std::move(pending));
  }
  if (Playing() && pause > kShortestPause) chain_.push_back(Pending{RString(), pause, {}, {}, 1.0f});
}

RString RadioWordPlayback::WordFileOf(const BasicSpeaker& speaker, const RString& word,
                                      const RString& wordsClass) const {
  return speaker.WordFile(word, wordsClass, missionFolder_);
}

std::unique_ptr<PlayingSound> RadioWordPlayback::MakeWave(const Pending& word, SoundScene& scene) const {
  if (word.file.IsEmpty()) return nullptr;
  const float speech = scene.ChannelVolume(SoundChannel::kSpeech);
  SoundStart start;
  start.name = word.file.CStr();
  start.frequency = word.pitch;
  if (word.who.person != nullptr) {
    start.owner = word.who.person;
    start.position = word.who.position;
    start.velocity = word.who.velocity;
    start.volume = speech * radio_word_playback::kPositionalVolume;
    start.distance = radio_word_playback::kPositionalDistance;
  } else {
    start.volume = speech;
  }
  std::unique_ptr<PlayingSound> wave = scene.Play(start);
  if (wave && !audible_) wave->SetVolume(0.0f, word.pitch);
  return wave;
}

void RadioWordPlayback::OnPlayRadio(Pending& word) {
  if (word.carries && !word.carries->Transmitted()) {
    word.carries->OnTransmitted(kind_);
    word.carries->SetTransmitted();
  }
  deadline_ = kWordDeadline;
}

void RadioWordPlayback::StartNoise(const RadioWordSpeaker& who, const RString& wordsClass) {
  noise_.reset();
  if (!currentSpeaker_.speaker) return;
  const RString file = WordFileOf(*currentSpeaker_.speaker, noiseWord_, wordsClass);
  if (file.IsEmpty()) return;
  SoundScene& scene = CurrentSoundScene();
  SoundStart start;
  start.name = file.CStr();
  start.volume = scene.ChannelVolume(SoundChannel::kSpeech);
  start.playback = SoundPlayback::kLooped;
  noise_ = scene.Play(start);
}

void RadioWordPlayback::StartNext() {
  while (!current_ && silenceLeft_ <= 0.0f && !chain_.empty()) {
    Pending next = std::move(chain_.front());
    chain_.pop_front();
    if (next.file.IsEmpty()) {
      silenceLeft_ = next.silence;
      continue;
    }
    current_ = MakeWave(next, CurrentSoundScene());
    if (current_) OnPlayRadio(next);
  }
}

void RadioWordPlayback::Advance(float deltaT) {
  if (!Playing()) return;
  deadline_ -= deltaT;
  if (deadline_ <= 0.0f) {
    Stop();
    return;
  }
  if (current_ && current_->IsFinished()) current_.reset();
  if (!current_ && silenceLeft_ > 0.0f) silenceLeft_ -= deltaT;
  if (!current_) StartNext();
  if (!Playing()) noise_.reset();
}

void RadioWordPlayback::Stop() {
  chain_.clear();
  current_.reset();
  noise_.reset();
  silenceLeft_ = 0.0f;
  deadline_ = 0.0f;
}
