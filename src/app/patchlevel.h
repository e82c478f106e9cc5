/*
 * Version and patch level as string literals, ready for literal concatenation.
 */
#pragma once
#define PARLOX_VERSION "1.0"
#define PARLOX_PATCHLEVEL "0"
