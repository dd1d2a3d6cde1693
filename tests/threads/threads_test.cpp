// Generators on several threads at once: each thread, seeded differently, makes thousands of
// calls on its own records, and its results equal those of the same seed on a single thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"
#include "tests/support/rules_double.h"

namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 3000;

// FNV-1a over the record (the `notes` address aside) and every note's 272 bytes.
std::uint64_t Digest(const Record& record) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(&record, offsetof(Record, notes));
    for (const SpecNode* node = record.notes; node != nullptr; node = node->next) {
        mix(&node->data, sizeof node->data);
    }
    return hash;
}

// One thread's work: after one seeding, a run of calls cycling through the three generators,
// each on a fresh record; the digest of every result, in order.
std::vector<std::uint64_t> RunCalls(std::uint32_t seed) {
    std::vector<std::uint64_t> digests;
    digests.reserve(kCallsPerThread);
    SeedRandom(seed);
    const GeneratorFunction generators[] = {MakeHumanRCC, MakePredator, MakeIntelligentMonster};
    for (int call = 0; call < kCallsPerThread; ++call) {
        rules_double::Reset();  // the double's answers depend only on this call's own draws
        Record record;
        std::memset(&record, 0x11, sizeof record);
        generators[call % 3](record);
        digests.push_back(Digest(record));
        faults::FreeList(record.notes);
    }
    return digests;
}

TEST(Threads, EachThreadGetsWhatItsSeedGivesAlone) {
    std::vector<std::uint32_t> seeds;
    for (int t = 0; t < kThreads; ++t)
        seeds.push_back(1000u + 7919u * static_cast<unsigned>(t));

    std::vector<std::vector<std::uint64_t>> alone;
    for (std::uint32_t seed : seeds)
        alone.push_back(RunCalls(seed));

    std::vector<std::vector<std::uint64_t>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&together, &seeds, t] { together[t] = RunCalls(seeds[t]); });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(together[t].size(), static_cast<std::size_t>(kCallsPerThread));
        EXPECT_EQ(together[t], alone[t]) << "thread " << t;
    }
    // Different seeds gave different runs, so a shared state would have shown.
    EXPECT_NE(alone[0], alone[1]);
    RecordProperty("threads", kThreads);
    RecordProperty("calls_per_thread", kCallsPerThread);
    std::cout << "[ threads  ] " << kThreads << " threads x " << kCallsPerThread << " calls\n";
}

}  // namespace
