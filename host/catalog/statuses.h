// varns-roll's exit statuses, as --help and the manual page give them; main and serve return
// them. Plain constants; any thread.
#pragma once

namespace host {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;       // the plug-in, the rules library or the output failed
inline constexpr int kUsage = 2;        // a usage error, or a rules file that cannot be used
inline constexpr int kOutOfMemory = 3;  // memory ran out

}  // namespace host
