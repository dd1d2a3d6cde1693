// Where a run's characters are rolled so that the plug-in and Common draw as from their start:
// both seed a thread from the seed variable at its first draw, so a run (or a pick) rolls on a
// thread that never drew. A threaded build starts a new thread (fresh_thread.cpp); the
// single-threaded WebAssembly build, whose plug-in and Common have one state each, reseeds
// both through their reseed entries and rolls on the calling thread (fresh_static.cpp).
#pragma once

#include <functional>
#include <thread>

namespace host {

// Runs `work` as a thread's first draws, once the seed variable holds the seed: on a new thread,
// returned for the caller to join, or on the calling thread before returning no thread.
std::thread StartFresh(std::function<void()> work);

// Makes the calling thread's next draws a fresh thread's, with the seed variable as it is now:
// for a thread that has not drawn yet (the threaded build's rolling thread) there is nothing to
// do; the single-threaded build reseeds the plug-in and Common.
void RestartDraws();

// Whether StartFresh runs its work on the calling thread (the single-threaded build), so that
// the draws of a stream begun there go on at the thread's next draws, from one call to the next.
bool FreshOnCallingThread();

}  // namespace host
