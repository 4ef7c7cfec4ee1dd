#pragma once
// Resource identifiers shared by the .rc file and the code.
#define IDI_EXCHANGE 101
#define IDI_ACCEPT 102
#define IDI_REJECT 103
#define IDI_QBDROP 104
