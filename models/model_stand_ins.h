#pragma once
// The models reach layers above them (the drawing engine, later the physics
// and the model bank) through narrow interfaces that the program installs.
// Until one is installed its stand-in answers what the dedicated server's
// own engine would and reports itself once.

// Writes "<step>: nothing behind this step yet" to the report log, once per
// step for the life of the process.
void ReportModelStandIn(const char* step);
// Forgets which steps were reported (tests).
void ForgetReportedModelStandIns();
