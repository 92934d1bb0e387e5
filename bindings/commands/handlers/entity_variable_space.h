#pragma once
// An entity's script variables as the network's variables record reads and
// sets them: the names it keeps in step (its own subscriptions, else its
// type's list) and their values in the network's model.

// Installs the space behind every entity's variables record.
void InstallEntityVariableSpace();
