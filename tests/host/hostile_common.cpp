// A hostile stand-in for Common, loaded as libCommon.so beside a copy of the plug-in: every
// title and text carries C0 and C1 controls, raw C1 and invalid bytes, and the characters that
// Markdown, CSV and a terminal give meaning to. With HOSTILE_THROW_AFTER=N in the environment,
// the Find operations throw after N calls: std::runtime_error, or std::bad_alloc when
// HOSTILE_THROW_BAD_ALLOC is set too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "tests/support/filled_rules.h"

namespace {

long calls = 0;

}  // namespace

int FillEntry(SpecData& entry) {
    static const long limit = [] {
        const char* value = std::getenv("HOSTILE_THROW_AFTER");
        return value != nullptr ? std::atol(value) : -1;
    }();
    static const bool bad_alloc = std::getenv("HOSTILE_THROW_BAD_ALLOC") != nullptr;
    if (++calls > limit && limit >= 0) {
        if (bad_alloc) throw std::bad_alloc();
        throw std::runtime_error("the hostile table ran dry");
    }
    std::memset(&entry, 0, sizeof entry);
    std::strcpy(entry.title, "T\x1b[2J|<b>\xc2\x9b\x9b");
    // Numbered, so that no two entries are equal and every redraw ends at once.
    std::snprintf(entry.text, sizeof entry.text, "%ld %s", calls,
                  "\xc2\x9b"
                  "31m red \x9b"
                  "0m \xff\xfe \x1b]0;title\x07 <script>x</script> "
                  "[link](http://example.com) www.example.com mail@example.com | a,\"b\" "
                  "*em* `code` &amp; \\ #1 - 1. line\nbreak\r\x7f end");
    return static_cast<int>(calls);
}

int Speed() {
    return 10;
}
void AttributeBonuses(int*, int*, int*, int, int) {}
