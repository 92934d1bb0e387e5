#include "economy/dynamic_events.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice estimateNotice("Count the dynamic events");
MissingStepNotice updateNotice("Update the dynamic events");
MissingStepNotice countNotice("Count an object of the dynamic events");
MissingStepNotice fileNotice("Save the dynamic events file");
}  // namespace

void DynamicEvents::ResetForEstimate() {
  estimateNotice.Report();
}

void DynamicEvents::FinishEstimate() {
  estimateNotice.Report();
}

void DynamicEvents::LogTypes() {}

void DynamicEvents::Update(float) {
  updateNotice.Report();
}

bool DynamicEvents::SaveFile() {
  fileNotice.Report();
  return true;
}

void DynamicEvents::CountObject(Entity&) {
  countNotice.Report();
}
