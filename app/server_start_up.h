#pragma once
// The server's composition root: everything the program wires together
// before the application runs, in one list. A subsystem that joins the
// server adds its line there.

// Called once by the entry point, with a marker of where the main thread's
// stack starts (crash dumps record it).
void InstallServer(const void* stackBaseMarker);

class ZklFrameFunctions;

// Installs the program's frame functions with the server's hooks: fatal
// errors and warnings arm the freeze watchdog, a fatal error writes its
// thread's context report and closes the console.
ZklFrameFunctions& InstallServerFrameFunctions();
