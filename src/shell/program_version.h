// --version: the program's name and version on one line, for scripts and
// package tools; nothing else is printed or touched.
#pragma once

namespace kartuvo {

// The version of the build, as its project states it ("1.4").
const char* programVersion();
// Writes "kartuvo <version>" and a line feed to standard output; returns the
// exit status (1, with a line on standard error, when the output is gone).
int printVersion();

}  // namespace kartuvo
