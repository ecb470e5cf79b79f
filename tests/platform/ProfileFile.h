// A profile file under a bare name, in the folder where the platform keeps such files:
// natively a private temporary folder, under Wine the prefix's C:\windows.
#pragma once

#include <string>

// Replaces the file with the bytes, or removes it when bytes is null.
bool PutProfileFile(const char* name, const std::string* bytes);
// False when the file does not exist.
bool GetProfileFile(const char* name, std::string* bytes);
