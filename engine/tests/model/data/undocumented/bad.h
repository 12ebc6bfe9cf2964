// A header of the check's test: one exported function documented, one not.
#pragma once

#define TESMIRA_API

// Documented.
TESMIRA_API int Documented(void);

TESMIRA_API int Undocumented(int value, int other);
