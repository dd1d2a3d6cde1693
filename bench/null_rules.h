// The null rules library of the plug-in-only benchmarks (bench/null_rules.cpp).
#pragma once

#if defined(_WIN32)
#define NULL_RULES_EXPORT __declspec(dllexport)
#else
#define NULL_RULES_EXPORT
#endif

// Starts the calling thread's texts afresh, so that two runs of the same calls get the same
// entries: the next Find writes "One".
extern "C" NULL_RULES_EXPORT void ResetNullRules();
