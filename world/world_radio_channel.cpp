/*
 * Keeps a channel's audible flag, current message and waiting queue, and moves them to and from an
 * archive. Loading takes two passes over the same channel, and the first must run before the
 * second. An error ends the work at once, so a failed load can leave the channel partly filled.
 */
#include "world/world_radio_channel.h"

#include <utility>

#include "config/param_archive.h"
#include "world/world_item_array.h"

void WorldRadioChannel::SetAudible(bool audible) {
  if (audible_ && !audible) actual_ = nullptr;
  audible_ = audible;
}

void WorldRadioChannel::EnqueueMessage(Ref<RadioMessage> message) {
  if (message != nullptr) queue_.push_back(std::move(message));
}

LSError WorldRadioChannel::Serialize(ParamArchive& archive) {
  const bool saving = archive.IsSaving();
  const bool pass1 = !saving && archive.GetPass() == 1;
  if (saving) {
    if (const LSError result = archive.SerializeBool("audible", audible_, 1); result != LSOK) return result;
  } else if (pass1) {
    audible_ = false;
    if (archive.Exists("audible")) {
      if (const LSError result = archive.SerializeBool("audible", audible_, 1); result != LSOK) return result;
    }
  }
  {
    ParamArchive actual;
    if (saving) {
      if (actual_ != nullptr) {
        if (!archive.OpenSubclass("actualMsg", actual)) return archive.OnError(LSNoEntry, "actualMsg");
        // When saving, the message writes itself; on load it may not exist yet, so
        // SerializeRadioMessage gets the reference to fill.
        if (const LSError result = actual_->Serialize(actual); result != LSOK) return result;
        archive.CloseSubclass(actual);
      }
    } else if (archive.OpenSubclass("actualMsg", actual)) {
      if (const LSError result = SerializeRadioMessage(actual, actual_); result != LSOK) return result;
      archive.CloseSubclass(actual);
    } else if (pass1) {
      actual_ = nullptr;
    }
  }
  ItemArrayAccess access;
  access.size = [this] { return static_cast<int32_t>(queue_.size()); };
  // Every place starts null and is filled by index afterwards.
  access.resize = [this](int32_t count) { queue_.assign(static_cast<size_t>(count), Ref<RadioMessage>()); };
  access.element = [this](ParamArchive& item, int32_t index) {
    return SerializeRadioMessage(item, queue_[static_cast<size_t>(index)]);
  };
  if (const LSError result = SerializeItemArray(archive, "messageQueue", 1, false, access); result != LSOK)
    return result;
  // Empty places must survive the first pass, because the second finds messages by index: dropping
  // place 1 of three would move message 2 to place 1.
  if (!saving && !pass1) std::erase_if(queue_, [](const Ref<RadioMessage>& message) { return message == nullptr; });
  return LSOK;
}
