/*
 * Defines the one shared host state record, value-initialized at program start.
 */
#include "host/HostState.h"

HostStateRecord HostState = {};
