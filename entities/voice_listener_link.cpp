/*
 * Resolves the voice link on each call from one raw pointer that owns nothing: an installed link
 * must stay alive until another, or null, replaces it.
 */
#include "entities/voice_listener_link.h"

namespace voice_listener_link {
namespace {

VoiceListenerLink standInLink;
VoiceListenerLink* installedLink = nullptr;

}  // namespace
}  // namespace voice_listener_link

VoiceListenerLink& TheVoiceListenerLink() {
  namespace here = voice_listener_link;
  return here::installedLink != nullptr ? *here::installedLink : here::standInLink;
}

VoiceListenerLink* InstallVoiceListenerLink(VoiceListenerLink* link) {
  VoiceListenerLink* const previous = voice_listener_link::installedLink;
  voice_listener_link::installedLink = link;
  return previous;
}
