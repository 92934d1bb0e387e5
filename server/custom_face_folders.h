#pragma once
// Where the characters read a player's own face picture on the server: the
// folder the server's upload of custom files writes it to.

// Installs the folders for the characters' faces.
void InstallServerCustomFaceFolders();
