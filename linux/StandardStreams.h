// Standard input, output and error as the program finds them. A launcher (an idle daemon,
// a session manager, a service unit) may start it with any of descriptors 0, 1 and 2
// closed; the next descriptor opened then takes that number, and a message later written
// to "standard error" lands in whatever took 2 (the display's connection, the signal
// pipe). Putting /dev/null on each closed one before anything else is opened keeps 0, 1
// and 2 what their names say.
#pragma once

// Opens /dev/null onto each of 0, 1 and 2 that is closed: 1, or -1 when one of them could
// not be filled (then the program must not go on: what it opens next could take it).
int OpenClosedStandardStreams(void);
