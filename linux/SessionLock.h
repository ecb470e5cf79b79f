// Whether the session is locked, as logind says (the LockedHint of the caller's session,
// or of the user's graphical session for a process outside any, such as a user unit's).
#pragma once

// True when logind says the session is locked; false when it says it is not, or where
// there is no system bus or no logind to ask (the session cannot be known locked).
bool SessionLocked(void);
