#pragma once
// The actions the expression language's "action" command has an entity
// perform: the type by its name, the action of its class with the target
// and the parameters the script gives, performed through the target.

// Installs them for the process's lifetime.
void InstallServerScriptActionTypes();
