#pragma once
// The World's set-up steps the server's own layers answer: the action
// types' display table read from "CfgActions", its shortcuts resolved in
// the input's user-action table, and the in-game UI, whose cursor switch
// reaches the widget manager. The other steps keep the stand-in's answers.

// Installs them for the process's lifetime.
void InstallServerWorldSetupServices();
