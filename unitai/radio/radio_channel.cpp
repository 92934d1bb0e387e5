/*
 * Queues radio messages by priority and plays them one at a time. Simulate drives the channel: it
 * waits for the playback, the closing word and the pause, then NextMessage takes the front of the
 * queue and Start turns it into words, a chat line and network chat. A started message stays in
 * actual_ until NextMessage runs again, or until it is cancelled, requeued or found invalid.
 * Channels compete for a sender through their levels, so one channel can make another wait or
 * interrupt it. The installed RadioChannelWorld supplies the other channels and the chat.
 */
#include "unitai/radio/radio_channel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "objects/sound_scene.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/basic_speaker.h"
#include "unitai/radio/radio_wave.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_radio.h"

namespace radio_channel {
namespace {

// Returned by reference so that InstallRadioChannelWorld can exchange the pointer in place.
RadioChannelWorld*& Installed() {
  static RadioChannelWorld* installed = nullptr;
  return installed;
}

constexpr float kNoSpeakerTimeout = 1000.0f;
constexpr int32_t kWorldCustomChannels = 10;
// A recorded sound placed at its sender plays at this volume, not its own.
constexpr float kPlacedRecordingVolume = 0.01f;

// A null configuration, a missing key, a class and an array all read as zero, so callers cannot
// tell them from a written 0.
float FloatOf(const ParamEntryPtr& config, const char* key) {
  const ParamEntryPtr entry = config ? config->FindEntry(key) : ParamEntryPtr();
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetFloat() : 0.0f;
}

RString TextOf(const ParamEntryPtr& config, const char* key) {
  const ParamEntryPtr entry = config ? config->FindEntry(key) : ParamEntryPtr();
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString();
}

// The gesture the speaker makes with a sentence: the variant's, else the
// sentence's; empty for none.
RString GestureOf(const ParamEntryPtr& variant, const ParamEntryPtr& sentence) {
  // The presence of the entry decides, not its text: a variant with an empty "gesture" suppresses
  // the sentence's gesture.
  for (const ParamEntryPtr& owner : {variant, sentence}) {
    if (owner && owner->FindEntry("gesture")) return TextOf(owner, "gesture");
  }
  return RString();
}

RadioChannel* VehicleChannelOf(const AIBrain& unit) {
  Transport* const vehicle = unit.GetVehicleIn();
  VehicleRadioChannel* const radio = vehicle != nullptr ? vehicle->Radio() : nullptr;
  return radio != nullptr ? radio->Channel() : nullptr;
}

}  // namespace
}  // namespace radio_channel

// Null stands for no unit, no voice, a voice without a protocol, or a protocol that is not a class
// in the configuration.
ParamEntryPtr RadioProtocolOf(const AIBrain* unit) {
  if (unit == nullptr) return ParamEntryPtr();
  const BasicSpeaker* const speaker = unit->GetRadioSpeaker().speaker.Get();
  if (speaker == nullptr || speaker->Protocol().IsEmpty()) return ParamEntryPtr();
  ParamEntryPtr protocol = GlobalConfig().FindEntry(speaker->Protocol().CStr());
  return protocol && protocol->IsClass() ? protocol : ParamEntryPtr();
}

// Before a world is installed a plain RadioChannelWorld stands in, so callers need no null check.
RadioChannelWorld& TheRadioChannelWorld() {
  static RadioChannelWorld none;
  RadioChannelWorld* const installed = radio_channel::Installed();
  return installed != nullptr ? *installed : none;
}

// Hands back the previous world so that a caller can restore it. The pointer is not owned: a world
// has to be uninstalled, by passing null or another one, before it is destroyed.
RadioChannelWorld* InstallRadioChannelWorld(RadioChannelWorld* world) {
  return std::exchange(radio_channel::Installed(), world);
}

// playback_ is built from noise_, and members are initialised in declaration order, so noise_ must
// stay declared ahead of it.
RadioChannel::RadioChannel(int32_t kind, const ParamEntryPtr& config)
    : kind_(kind),
      noise_(radio_channel::TextOf(config, "noise")),
      micOuts_(radio_channel::TextOf(config, "micOuts")),
      playback_(kind, noise_) {
  using radio_channel::FloatOf;
  level_ = static_cast<int32_t>(FloatOf(config, "level"));
  pauses_.afterWord = FloatOf(config, "pauseAfterWord");
  pauses_.inNumber = FloatOf(config, "pauseInNumber");
  pauses_.afterNumber = FloatOf(config, "pauseAfterNumber");
  pauses_.inUnitList = FloatOf(config, "pauseInUnitList");
  pauses_.afterUnitList = FloatOf(config, "pauseAfterUnitList");
  // Tested for presence first, since FloatOf would turn a missing entry into false and override
  // the member's default.
  if (config && config->FindEntry("sound3D")) sound3D_ = FloatOf(config, "sound3D") != 0.0f;
}

// Without a protocol or a priority class the message gets priority 0 and 1000 seconds. A class
// that exists but lacks "timeout" gives 0 seconds, so the message expires as soon as game time
// moves on.
void RadioChannel::EnqueueMessage(Ref<RadioMessage> message) {
  if (!message) return;
  int32_t priority = 0;
  float timeout = radio_channel::kNoSpeakerTimeout;
  if (const ParamEntryPtr protocol = RadioProtocolOf(message->GetSpeakingUnit())) {
    const ParamEntryPtr kind = protocol->FindEntry(message->GetPriorityClass());
    if (kind && kind->IsClass()) {
      priority = static_cast<int32_t>(radio_channel::FloatOf(kind, "priority"));
      timeout = radio_channel::FloatOf(kind, "timeout");
    }
  }
  Time expiry = GlobalGameTime;
  expiry += timeout;
  message->SetPriorityAndExpiry(priority, expiry);
  Insert(std::move(message));
}

// Keeps higher priorities in front and equal ones in order of arrival: 3 inserted into 5, 3, 3, 1
// lands just before the 1.
void RadioChannel::Insert(Ref<RadioMessage> message) {
  if (queue_.size() >= kMaxQueued) {
    // The oldest of the lowest priority gives way, unless the newcomer is
    // lower still.
    size_t lowest = 0;
    for (size_t i = 1; i < queue_.size(); ++i) {
      // The strict comparison keeps the first of equals, which is the oldest.
      if (queue_[i]->Priority() < queue_[lowest]->Priority()) lowest = i;
    }
    ++droppedForSpace_;
    LstF("Radio channel %d full (%zu messages): a message is dropped (%lld so far)", kind_, kMaxQueued,
         static_cast<long long>(droppedForSpace_));
    // If the lowest queued priority is 1, a newcomer of 0 is refused, while another 1 displaces
    // the queued one.
    if (message->Priority() < queue_[lowest]->Priority()) {
      message->Canceled();
      return;
    }
    // The reference keeps the message alive after the erase, so Canceled runs when the queue no
    // longer holds it.
    const Ref<RadioMessage> dropped = queue_[lowest];
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(lowest));
    dropped->Canceled();
  }
  auto at = queue_.begin();
  while (at != queue_.end() && (*at)->Priority() >= message->Priority()) ++at;
  queue_.insert(at, std::move(message));
}

// Called once per time step. Each early return leaves the channel waiting for the next step.
void RadioChannel::Simulate(float deltaT, Object* owner) {
  if (actual_ && !actual_->IsValid()) {
    // The message leaves actual_ before Canceled is called, so the call does not find it as the
    // current one.
    const Ref<RadioMessage> dropped = std::move(actual_);
    dropped->Canceled();
    pauseTimer_ = 0.0f;
    StopWaves();
  }
  // The server's scene makes no waves: there nothing is waited for but the
  // pause.
  if (playback_.Playing()) {
    playback_.Advance(deltaT);
    if (!playback_.Terminated()) return;
    playback_.EndTransmission();
    // The closing word plays as the side sound, which the check below waits for before the pause
    // starts to run.
    if (!SayClosingWord()) playback_.StopSide();
  }
  if (playback_.SidePlaying()) return;
  playback_.StopSide();
  // The pause counts only after the sounds have ended. A pause of 0.5 with steps of 0.2 goes to
  // 0.3, 0.1 and -0.1, so the next message starts in the third step.
  pauseTimer_ -= deltaT;
  if (pauseTimer_ > 0.0f) return;
  NextMessage(owner);
}

// False means that nothing was started and the caller has to stop the side sound itself.
bool RadioChannel::SayClosingWord() {
  if (!audible_ || !playback_.CurrentSpeaker().speaker || micOuts_.IsEmpty()) return false;
  const ParamEntryPtr voices = GlobalConfig().FindEntry("CfgVoice");
  const ParamEntryPtr words = voices ? voices->FindEntry(micOuts_.CStr()) : ParamEntryPtr();
  if (!words || !words->IsArray() || words->GetSize() < 1) return false;
  const int32_t count = words->GetSize();
  // Maps the random number to an index, with the clamp catching the ends. With 4 words, 0.6 gives
  // 1.9 and so index 2; 0.0 gives -0.5, which rounds to -1 and is clamped to 0.
  const auto nearest = static_cast<int32_t>(std::lround(RandomFloat() * static_cast<float>(count) - 0.5f));
  playback_.PlayClosingWord(words->GetItem(std::clamp(nearest, 0, count - 1)).GetValue());
  return true;
}

RadioWordSpeaker RadioChannel::SpeakerOf(const AIBrain* unit) {
  RadioWordSpeaker who;
  if (unit == nullptr) return who;
  who.person = unit->GetPerson();
  who.ownPerson = unit->IsLocalPlayer();
  return who;
}

void RadioChannel::SetAudible(bool audible) {
  // Only the change from audible to inaudible ends the current message; the queue is kept.
  if (audible_ && !audible) CancelActualMessage();
  audible_ = audible;
}

// The message counts as transmitted, not as cancelled: OnTransmitted is called unless it was
// already.
void RadioChannel::CancelActualMessage() {
  if (!actual_) return;
  const Ref<RadioMessage> message = std::move(actual_);
  if (!message->Transmitted()) message->OnTransmitted(kind_);
  pauseTimer_ = 0.0f;
  StopWaves();
}

void RadioChannel::RequeueActualMessage() {
  if (!actual_) return;
  Ref<RadioMessage> message = std::move(actual_);
  // A message not yet transmitted goes to the very front whatever its priority, so it can stand
  // ahead of higher ones that arrived meanwhile. One already transmitted is let go, as it would
  // otherwise be said twice.
  if (!message->Transmitted()) queue_.insert(queue_.begin(), std::move(message));
  pauseTimer_ = 0.0f;
  StopWaves();
}

void RadioChannel::InterruptSender(const AIBrain& unit) {
  if (actual_ && actual_->GetSpeakingUnit() == &unit) RequeueActualMessage();
}

// While a message is under way it alone decides. On an idle channel the front of the queue counts;
// a sender further back does not.
bool RadioChannel::IsSenderActive(const AIBrain& unit) const {
  if (actual_) return actual_->GetSender() == &unit;
  return !queue_.empty() && queue_.front()->GetSender() == &unit;
}

// Finds the channel of the highest level, other than skip, on which the unit is active.
RadioChannel* FindSenderChannel(const AIBrain* unit, const RadioChannel* skip) {
  if (unit == nullptr) return nullptr;
  RadioChannel* found = nullptr;
  const auto consider = [unit, skip, &found](RadioChannel* candidate) {
    if (candidate == nullptr || candidate == skip || !candidate->IsSenderActive(*unit)) return;
    // On equal levels the later candidate wins, so the order of the calls below matters: a direct
    // channel beats a vehicle channel of the same level.
    if (found == nullptr || candidate->Level() >= found->Level()) found = candidate;
  };
  RadioChannelWorld& world = TheRadioChannelWorld();
  consider(world.WorldGlobalChannel());
  consider(radio_channel::VehicleChannelOf(*unit));
  for (int32_t index = 0; index < radio_channel::kWorldCustomChannels; ++index)
    consider(world.WorldCustomChannelInUse(index));
  consider(unit->FindDirectChannel());
  return found;
}

void RadioChannel::NextMessage(Object* owner) {
  if (actual_) {
    // The previous message is finished here, after its sound and pause, and even when nothing
    // follows it.
    const Ref<RadioMessage> done = std::move(actual_);
    if (!done->Transmitted()) done->OnTransmitted(kind_);
  }
  // Only the front is tested, so an expired message behind a live one stays until it gets there.
  // An expiry equal to the current time still passes.
  while (!queue_.empty() && queue_.front()->Expiry() < GlobalGameTime) {
    const Ref<RadioMessage> expired = queue_.front();
    queue_.erase(queue_.begin());
    expired->Canceled();
  }
  if (queue_.empty()) return;
  AIBrain* const sender = queue_.front()->GetSpeakingUnit();
  // He is saying something of his own: the message waits for the next step.
  if (sender != nullptr && sender->GetPerson() != nullptr && CurrentSoundScene().IsSpeaking(*sender->GetPerson())) {
    pauseTimer_ = 0.0f;
    return;
  }
  // A null sender yields no other channel, which is why sender is used without a check inside this
  // branch.
  if (RadioChannel* const other = FindSenderChannel(sender, this)) {
    // With level 3 here and 2 there, a player's message goes on, while another unit's waits as
    // long as the other channel has a current message. With level 3 there as well, both wait.
    if (other->Level() >= level_ || (!sender->IsAnyPlayer() && other->ActualMessage() != nullptr)) {
      pauseTimer_ = 0.0f;
      return;
    }
    // The player's conversation on the lower channel is not broken off. This message is started
    // silently instead, without sound or pause.
    if (sender->IsAnyPlayer() && other->ActualMessage() != nullptr && other->ActualMessage()->IsConversation()) {
      const Ref<RadioMessage> message = queue_.front();
      queue_.erase(queue_.begin());
      // Reported here because the message never becomes actual_, so NextMessage would not report
      // it later.
      message->OnTransmitted(kind_);
      Start(message, sender, owner, true);
      return;
    }
    // The other channel puts its current message back at the front of its queue, to be said again
    // later.
    other->InterruptSender(*sender);
  }
  actual_ = queue_.front();
  queue_.erase(queue_.begin());
  Start(actual_, sender, owner, false);
}

// Takes one of three routes: a sentence from the protocol, a recorded wave, or plain text with
// words of its own. With silently set, neither the playback nor the pause timer is touched by the
// message.
void RadioChannel::Start(Ref<RadioMessage> message, AIBrain* sender, Object* owner, bool silently) {
  RadioChannelWorld& world = TheRadioChannelWorld();
  const bool spoken = audible_ && (world.SentencesEnabled() || message->IsConversation());
  // In a network game the text is still formed on an inaudible channel, because a broadcast has to
  // reach the other machines.
  const bool shown = spoken || world.NetworkGame();
  playback_.SetAudible(audible_);
  AIBrain* const speaking = message->GetSpeakingUnit();
  const UnitSpeaker speaker = speaking != nullptr ? speaking->GetRadioSpeaker() : UnitSpeaker{};
  SentenceParams params;
  // Also fills params, which the words and the text below are built from.
  const RString sentenceName = message->PrepareSentence(params);
  const ParamEntryPtr protocol = RadioProtocolOf(message->GetSpeakingUnit());
  const ParamEntryPtr sentence =
      protocol && !sentenceName.IsEmpty() ? protocol->FindEntry(sentenceName.CStr()) : ParamEntryPtr();
  RadioWordList words;
  if (sentence && sentence->IsClass()) {
    const ParamEntryPtr variant = SelectSentenceVariant(*message, sentence, protocol, RandomFloat());
    // The length of a sentence comes from its playback, so no extra pause is set.
    if (!silently) pauseTimer_ = 0.0f;
    if (!variant) return;
    // The gesture comes before the test of shown, so it is made even where the sentence is neither
    // heard nor displayed.
    if (Person* const person = speaking != nullptr ? speaking->GetPerson() : nullptr) {
      const RString gesture = radio_channel::GestureOf(variant, sentence);
      if (!gesture.IsEmpty()) person->PlayAction(gesture);
    }
    // audible_ is not part of this condition: the words are also needed for SendRadioChat, and the
    // playback was already told whether it may be heard.
    if (!silently && (world.SentencesEnabled() || message->IsConversation())) {
      BuildSentenceWords(words, variant, params, pauses_);
      playback_.TransmitWords(words, SpeakerOf(speaking), speaker, message);
    }
    if (!shown) return;
    const RString text = FormatSentenceText(radio_channel::TextOf(variant, "text"), params);
    if (spoken) world.AddChatLine(kind_, message->GetSpeakingUnit(), text, message->PlayerMessage());
    if (message->GetSpeakingUnit() != nullptr && message->IsBroadcast())
      world.SendRadioChat(kind_, *message->GetSpeakingUnit(), owner, text, words);
    return;
  }
  // The duration is the default wait and is set back to 0 below when a wave or words set the
  // timing.
  if (!silently) pauseTimer_ = message->GetDuration();
  if (!shown) return;
  const RString text = message->GetText();
  if (spoken && !text.IsEmpty()) world.AddChatLine(kind_, message->GetSpeakingUnit(), text, message->PlayerMessage());
  // A message with a wave returns inside this branch, so SendRadioChat is not reached for it.
  if (!message->GetWave().IsEmpty()) {
    if (silently) return;
    pauseTimer_ = 0.0f;
    if (spoken) {
      TransmitWave(message->GetWave(), message->GetSpeakingUnit(), message->GetSenderName(), RString(),
                   message->GetDuration());
    }
    return;
  }
  if (!silently) {
    message->BuildWords(words, pauses_);
    // When nothing is played, the duration set above stands and keeps the channel busy as long as
    // the message should last.
    if (spoken && !words.Empty()) {
      playback_.TransmitWords(words, SpeakerOf(speaking), speaker, message);
      pauseTimer_ = 0.0f;
    }
  }
  if (message->GetSpeakingUnit() != nullptr && message->IsBroadcast() && (!text.IsEmpty() || !words.Empty()))
    world.SendRadioChat(kind_, *message->GetSpeakingUnit(), owner, text, words);
}

// Plays a recorded sound for a unit or, without one, for a named identity; with neither there is
// nothing to do. The sound may resolve to no file and still bring a title for the chat.
void RadioChannel::TransmitWave(const RString& wave, AIBrain* sender, const RString& identityName,
                                const RString& playerName, float duration) {
  if (sender == nullptr && identityName.IsEmpty()) return;
  const RadioWave resolved =
      ResolveRadioWave(GlobalConfig(), wave, sender != nullptr, identityName, playerName, TheRadioWaveSounds());
  RadioChannelWorld& world = TheRadioChannelWorld();
  if (resolved.playerSound) {
    if (resolved.sound.file.empty()) {
      LstFThrottled(10.0f, "Radio sound %s is no sound file of the player's own folder; nothing is played",
                    wave.CStr());
    }
    world.AddChatLine(kind_, sender, resolved.title, false);
  } else if (resolved.found) {
    if (sender != nullptr) {
      world.AddChatLine(kind_, sender, resolved.title, false);
    } else {
      world.AddSenderChatLine(kind_, resolved.senderName, resolved.title);
    }
  }
  if (resolved.sound.file.empty()) {
    // With no file to play, the channel waits for the given duration instead.
    pauseTimer_ = duration;
    return;
  }
  pauseTimer_ = 0.0f;
  // The sound plays as the transmission; the server's scene plays none,
  // so there it is over at once.
  playback_.SetAudible(audible_);
  RadioRecording recording;
  recording.file = RString(resolved.sound.file.c_str());
  recording.frequency = resolved.sound.frequency;
  recording.distance = resolved.sound.distance;
  Person* const person = sender != nullptr ? sender->GetPerson() : nullptr;
  // The sound is placed in the world only when the channel asks for it and there is a person to
  // place it at; otherwise the recording keeps its default position and volume.
  if (sound3D_ && person != nullptr) {
    recording.at = person;
    recording.volume = radio_channel::kPlacedRecordingVolume;
  }
  const UnitSpeaker speaker =
      sender != nullptr ? sender->GetRadioSpeaker() : HeadquartersSpeaker(GlobalConfig(), identityName);
  playback_.TransmitRecording(recording, speaker);
}

// Stores audibility, the current message and the queue. The pause timer and the progress of the
// playback are not stored. Messages go through both load passes, audibility through the first
// alone.
LSError RadioChannel::Serialize(ParamArchive& archive) {
  const bool saving = archive.IsSaving();
  const bool pass1 = !saving && archive.GetPass() == 1;
  if (saving || pass1) {
    if (const LSError e = SerializeWithDefault(archive, "audible", audible_, false); e != LSOK) return e;
  }
  ParamArchive actual;
  if (saving) {
    if (actual_) {
      if (!archive.OpenSubclass("actualMsg", actual)) return archive.OnError(LSNoEntry, "actualMsg");
      if (const LSError e = actual_->Serialize(actual); e != LSOK) return e;
      archive.CloseSubclass(actual);
    }
  } else if (archive.OpenSubclass("actualMsg", actual)) {
    if (const LSError e = SerializeRadioMessage(actual, actual_); e != LSOK) return e;
    archive.CloseSubclass(actual);
  } else if (pass1) {
    // Clears a message left from before the load. Pass 2 leaves actual_ alone when the entry is
    // absent.
    actual_ = nullptr;
  }
  const auto resize = [this](int32_t count) {
    // A saved count above kMaxQueued is cut to it, and the callback below ignores the surplus
    // records.
    queue_.assign(static_cast<size_t>(std::min<int32_t>(count, static_cast<int32_t>(kMaxQueued))),
                  Ref<RadioMessage>());
  };
  const auto one = [this](ParamArchive& item, int32_t index) -> LSError {
    if (static_cast<size_t>(index) >= queue_.size()) return LSOK;
    return SerializeRadioMessage(item, queue_[static_cast<size_t>(index)]);
  };
  if (const LSError e = SerializeRecordArray(archive, "messageQueue", static_cast<int32_t>(queue_.size()),
                                             "messageQueue", resize, one);
      e != LSOK) {
    return e;
  }
  // Records that produced no message are removed after pass 2, not after pass 1: the second pass
  // finds its messages by index, and an earlier removal would shift them.
  if (!saving && !pass1) std::erase_if(queue_, [](const Ref<RadioMessage>& message) { return message.IsNull(); });
  return LSOK;
}
