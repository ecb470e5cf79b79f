// The sets of standard descriptors a launcher may leave closed, for the system tests of
// both front ends: each as the shell's redirections that close them before the program
// runs, through a wrapper (`sh -c 'exec "$0" "$@" 0<&- ...' PROGRAM ARGUMENTS`).
#pragma once

#include <string>
#include <vector>

struct ClosedDescriptors {
    int line;  // of this file (kClosedDescriptorsFile), to name the row
    const char* which;
    const char* redirections;
};

inline constexpr char kClosedDescriptorsFile[] = __FILE__;
inline const ClosedDescriptors kClosedDescriptors[] = {
    {__LINE__, "none", ""},
    {__LINE__, "0", "0<&-"},
    {__LINE__, "1", "1>&-"},
    {__LINE__, "2", "2>&-"},
    {__LINE__, "0+2", "0<&- 2>&-"},
    {__LINE__, "1+2", "1>&- 2>&-"},
    {__LINE__, "0+1+2", "0<&- 1>&- 2>&-"},
};

// The words that run the program and its arguments after them with those closed.
inline std::vector<std::string> ClosingWrapper(const ClosedDescriptors& closed) {
    return {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + closed.redirections};
}
