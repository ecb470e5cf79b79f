// What the input and the surfaces ask of the running saver.
#pragma once

// A key pressed: `letter` as KeySymLetter gives it. P holds (again), R resumes, C during
// a hold writes the capture; any other key ends the saver with status 0.
void OnSaverKey(char letter);
