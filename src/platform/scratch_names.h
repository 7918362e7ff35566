// The names of the scratch files a run writes beside the files it replaces,
// and the process id each name carries: every system names them the same
// way, so that a later run can tell which ones a killed run left behind.
//
//   <target>.<pid>.<n>.kartuvo-new   a whole-file replacement (openReplacement)
//   <target>.<pid><suffix>           a copy of the run (copyNameOfThisRun)
#pragma once

#include <string>

namespace kartuvo::platform {

// The name of the replacement number `counter` of `target` that the process
// `pid` makes: "<target>.<pid>.<counter>.kartuvo-new".
std::string replacementName(const std::string& target, long pid, unsigned counter);
// "<target>.<pid><suffix>".
std::string copyName(const std::string& target, long pid, const std::string& suffix);
// The process id in a replacement's name, or 0 when the name is not one.
long replacementOwner(const std::string& name);
// The process id in the name "<stem><pid><suffix>", or 0 when the name is
// not one.
long copyOwner(const std::string& name, const std::string& stem, const std::string& suffix);

}  // namespace kartuvo::platform
