/*
 * Reads noise descriptions from configuration and routes noises to the installed sink.
 * TheAINoiseSink falls back to a base AINoiseSink, whose methods drop the noise and report it.
 */
#include "entities/ai_noise.h"

#include <atomic>
#include <cstring>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "network/messages/network_object.h"

namespace ai_noise {

std::atomic<AINoiseSink*> gInstalled{nullptr};

}  // namespace ai_noise

void AINoiseParams::Load(const ParamEntry& noiseClass) {
  if (const ParamEntryPtr entry = noiseClass.FindEntry("strength")) strength = entry->GetFloat();
  if (const ParamEntryPtr entry = noiseClass.FindEntry("continuousRange")) continuousRange = entry->GetFloat();
  if (const ParamEntryPtr entry = noiseClass.FindEntry("type")) {
    // A present "type" always overwrites the flag, so any other spelling, "Shot" included, clears
    // it.
    shot = std::strcmp(entry->GetValueString().CStr(), "shot") == 0;
  }
}

void AINoiseParams::LoadFrom(const ParamEntry& owner, const char* member) {
  const ParamEntryPtr entry = owner.FindEntry(member);
  if (entry && entry->IsClass()) Load(*entry);
}

void AINoiseSink::AddNoise(Entity*, const Vector3&, const AINoiseParams&, float) {
  static MissingHookNotice notice("The agent AI's noise system: noises are dropped");
  notice.Report();
}

void AINoiseSink::Propagate(const AINoiseRecord&, Entity*, float) {
  static MissingHookNotice notice("The agent AI's noise system: recorded noises are dropped");
  notice.Report();
}

AINoiseSink& TheAINoiseSink() {
  static AINoiseSink nullSink;
  // Pairs with the exchange in InstallAINoiseSink: a thread that sees the new pointer also sees
  // what was written to the sink before it was installed.
  AINoiseSink* const installed = ai_noise::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : nullSink;
}

AINoiseSink* InstallAINoiseSink(AINoiseSink* sink) {
  return ai_noise::gInstalled.exchange(sink, std::memory_order_acq_rel);
}
