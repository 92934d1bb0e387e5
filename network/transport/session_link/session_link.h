#pragma once
// The server's network link until the network manager exists: it creates
// the session server from the server configuration file and the launch
// settings, reports the players it admits and loses in the report log once
// a frame, echoes the messages they send (session_echo.h), and stops the sessions and their
// transport when the server shuts down.

// Installs the link into the application's links.
void InstallServerSessionLink();
