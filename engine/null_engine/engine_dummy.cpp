#include "engine/null_engine/engine_dummy.h"

EngineDummy::EngineDummy() : textBank_(std::make_unique<TextBankDummy>()) {}

EngineDummy::~EngineDummy() = default;
