// Resource ids shared by the resource script and the code.
#pragma once

#define IDS_DESCRIPTION 1
#define IDS_INI_FILE 1001
#define IDS_SECTION 1007
#define IDS_ABOUT 1008

#define IDI_SAVER 100

#define IDD_CONFIGURE 2003
