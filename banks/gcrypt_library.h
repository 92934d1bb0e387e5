#pragma once
// libgcrypt wants one initialisation per process before its first use; every
// user in the file layer calls this first (it is cheap after the first call).

void EnsureGcryptInitialized();
