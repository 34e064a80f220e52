// The system's OpenGL driver under the leak checker.
#pragma once

// Mesa's driver keeps a few allocations until exit and is unloaded before the leak checker
// runs, which then cannot match its suppression: a test that drew through OpenGL calls
// this at its end to keep the driver mapped. True when the process map could be read.
bool keepGlDriverMapped();
