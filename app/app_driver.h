#pragma once
// The application driver: builds the start-up record from the process
// arguments, runs the application's steps in order and answers the exit code
// when the start-up fails (a running server ends the process itself).

#include <string>
#include <vector>

#include "app/startup_record.h"

// The record for these arguments (program name first).
StartupRecord MakeStartupRecord(int argc, const char* const* argv);

// Init, InitGame, CustomInitialize, Run. Answers -1 when the engine object
// could not be created and 1 when the console could not be started; every
// thread the start-up began is stopped and joined first.
int RunApplication(const StartupRecord& record);

// The message pump: the server has no window messages, so only the
// auto-updater's forced exit and the keep-alive tick remain. Answers whether
// a quit message was seen, which never happens here.
bool ProcessMessagesMain(bool limited);

// Starts a new instance of this program with the same arguments, without a
// shell. Writes "Restarting myself (%s): %s" to the report log.
bool RestartSelf(const StartupRecord& record);
