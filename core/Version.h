// The version of Vellomar: the one place it is written. The version resource, the about
// text, the build (CMakeLists.txt) and the release package (scripts/package) take it from
// here.
#pragma once

#define VELLOMAR_VERSION_MAJOR 1
#define VELLOMAR_VERSION_MINOR 0
#define VELLOMAR_VERSION_PATCH 0
#define VELLOMAR_VERSION_TEXT "1.0.0"
