// The reseed entry of the single-threaded build's Common (the WebAssembly build alone, where the
// module has one thread and so one state): where a threaded host starts a new thread, so that
// Common draws as a thread that never drew, this host calls CommonReseed. Call from the module's
// one thread, outside any operation; the plug-in's own is ReseedPlugin (plugin/wasm/reseed.h).
#pragma once

#if defined(__EMSCRIPTEN__)
// Forgets the state's random source and recent picks: the next draw seeds it again (from
// VARNSGEN_SEED when set, else the clock) and every table deals as at a thread's start.
void CommonReseed();
#endif
