#pragma once
// Resource IDs shared by the window's code and the program's resource script (which
// reads only the #defines).

#define FRAMETICK_IDS_WEB_ADDRESS 1
