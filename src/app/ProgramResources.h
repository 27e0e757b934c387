#pragma once

// Registers the pictures and texts compiled into the program (resources.qrc).
// The program code is a static library, whose resource data the linker drops
// unless something refers to it: call this before reading any ":/" path.
// Cheap after the first call.
void useProgramResources();
