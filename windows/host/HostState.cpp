/*
 * Defines the one host state, all zero unless full screen runs.
 */
#include "windows/host/HostState.h"

HostStateRecord HostState = {};
