#include "world/world_radio_channel.h"

#include <map>
#include <utility>

#include "config/param_archive.h"
#include "world/world_item_array.h"

namespace world_radio_channel {

std::map<std::string, RadioMessageFactory>& Factories() {
  static std::map<std::string, RadioMessageFactory> factories;
  return factories;
}

// The message of a saved class: on the first load pass made by its "type"
// (an unknown type is the entry's error), then read by its own members.
LSError SerializeMessage(ParamArchive& archive, Ref<RadioMessage>& message) {
  if (archive.IsLoading() && archive.GetPass() == 1) {
    RString type;
    if (const LSError result = archive.SerializeString("type", type, 1); result != LSOK) return result;
    message = RadioMessage::Create(type.CStr());
    if (message == nullptr) return archive.OnError(LSStructure, "type");
  }
  return message != nullptr ? message->Serialize(archive) : LSOK;
}

}  // namespace world_radio_channel

LSError RadioMessage::Serialize(ParamArchive& archive) {
  if (!archive.IsSaving()) return LSOK;
  RString type(TypeName());
  return archive.SerializeString("type", type, 1);
}

Ref<RadioMessage> RadioMessage::Create(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const auto found = world_radio_channel::Factories().find(typeName);
  return found != world_radio_channel::Factories().end() ? found->second() : nullptr;
}

void RegisterRadioMessageType(const std::string& typeName, RadioMessageFactory factory) {
  if (factory) {
    world_radio_channel::Factories()[typeName] = std::move(factory);
  } else {
    world_radio_channel::Factories().erase(typeName);
  }
}

void WorldRadioChannel::SetAudible(bool audible) {
  if (audible_ && !audible) actual_ = nullptr;
  audible_ = audible;
}

void WorldRadioChannel::EnqueueMessage(Ref<RadioMessage> message) {
  if (message != nullptr) queue_.push_back(std::move(message));
}

LSError WorldRadioChannel::Serialize(ParamArchive& archive) {
  using world_radio_channel::SerializeMessage;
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
        if (const LSError result = actual_->Serialize(actual); result != LSOK) return result;
        archive.CloseSubclass(actual);
      }
    } else if (archive.OpenSubclass("actualMsg", actual)) {
      if (const LSError result = SerializeMessage(actual, actual_); result != LSOK) return result;
      archive.CloseSubclass(actual);
    } else if (pass1) {
      actual_ = nullptr;
    }
  }
  ItemArrayAccess access;
  access.size = [this] { return static_cast<int32_t>(queue_.size()); };
  access.resize = [this](int32_t count) { queue_.assign(static_cast<size_t>(count), Ref<RadioMessage>()); };
  access.element = [this](ParamArchive& item, int32_t index) {
    return SerializeMessage(item, queue_[static_cast<size_t>(index)]);
  };
  if (const LSError result = SerializeItemArray(archive, "messageQueue", 1, false, access); result != LSOK)
    return result;
  if (!saving && !pass1) std::erase_if(queue_, [](const Ref<RadioMessage>& message) { return message == nullptr; });
  return LSOK;
}
