#pragma once
// Identities of the resources every Windows program of the project carries,
// shared by the resource script and the code that loads them.

// The program's icon in every size. The lowest number, so that Explorer and
// the taskbar show it for the executable.
#define TESVON_ICON 1
