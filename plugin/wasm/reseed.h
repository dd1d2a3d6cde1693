// The reseed entry of the single-threaded build's plug-in (plugin/wasm/platform.cpp), which has
// one roll state for the whole module and no threads to start: where a threaded host starts a
// new thread so that the plug-in seeds it from the seed variable, this host calls ReseedPlugin,
// and Common's CommonReseed (common/reseed.h), instead. Call from the module's one thread,
// outside any generator call.
#pragma once

// Seeds the plug-in's state from ClockSeed() (VARNSGEN_SEED when set, else the clock), as a load
// of the plug-in and a new thread's first draw do.
void ReseedPlugin();
