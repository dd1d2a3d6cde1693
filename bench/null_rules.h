// The null rules library of the plug-in-only benchmarks (bench/null_rules.cpp). On Windows it is
// a Common.dll of its own that also exports ResetNullRules (bench/null_common.def).
#pragma once

// Starts the calling thread's texts afresh, so that two runs of the same calls get the same
// entries: the next Find writes "One".
extern "C" void ResetNullRules();
