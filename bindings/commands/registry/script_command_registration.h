#pragma once
// Registration of the game's vocabulary into the global interpreter at
// start-up. Seven steps of equal priority go into the program's start-up
// list; steps of equal priority run last-inserted first, so they run in the
// opposite order of insertion:
//
//   inserted 1st, runs 7th: the "parsing" namespace enters the interpreter
//   inserted 2nd, runs 6th: the location commands
//   inserted 3rd, runs 5th: the task and diary commands
//   inserted 4th, runs 4th: the game's types and tables
//   inserted 5th, runs 3rd: the post-process commands
//   inserted 6th, runs 2nd: the target-query commands
//   inserted 7th, runs 1st: the simple-expression interpreter is made
//
// A step whose commands are not written yet runs as an empty step.

#include <span>

// The priority of every step.
constexpr int kScriptCommandInitPriority = 2;

// The game's value types, commands and call-stack kinds into the global
// interpreter; evaluations without a namespace are refused from then on.
void RegisterGameScriptCommands();

// The "location" value type and its commands into the global interpreter.
void RegisterLocationScriptCommands();
// The task and diary value types and their commands.
void RegisterTaskScriptCommands();

// The post-process effects (answering nothing) and the target-knowledge
// queries into the global interpreter.
void RegisterPostProcessScriptCommands();
void RegisterTargetQueryScriptCommands();

// Inserts the seven steps into the start-up list, in the order above.
void InstallScriptCommandRegistry();

// The names of the steps that have run, in the order they ran.
std::span<const char* const> ScriptCommandStepsRun();
