#include "engine/null_engine/engine_dummy.h"

EngineDummy::EngineDummy() : textBank_(std::make_unique<TextBankDummy>()) {
  // The screen never changes: the UI area is settled once.
  UpdateUIArea();
}

EngineDummy::~EngineDummy() = default;
