// libFuzzer target: one generator call with everything the outside world decides taken from
// the input: the seed, the record's bytes, and every answer of the rules library (entries,
// index slots, Compare results, Speed). Checks the list's shape, the note count and that no
// host-owned byte changed; any breach aborts.
//
// Input: seed (4 bytes), generator (1), the record's bytes (sizeof(Record)), then answers as the
// calls come. A Find reads a mode byte: raw 272 bytes, short strings, a tested literal, or the
// operation's previous answer again; FindDamage and FindAbilities then read a slot byte. Compare
// reads a byte (odd accepts), Speed four. Once the input runs out, every call gets a fresh,
// different answer and Compare accepts, so the redraws end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"
#include "tests/fuzz/note_oracle.h"
#include "tests/support/rules_double.h"

namespace {

using faults::Generator;
using rules_double::Op;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
    void Bytes(void* out, std::size_t count) {
        auto* bytes = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = Byte();
    }
    std::string Text(std::size_t max) {
        std::string text(Byte() % (max + 1), '\0');
        Bytes(text.data(), text.size());
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const char* const kLiterals[] = {
    "1d6+1MD: 1d4+1 Tentacles for arms",
    "1d4MD: Tail- Prehensile",
    "2d6MD: Tail- Clawed",
    "3d4MD: Horn- Triceratop's crown",
    "Great Hearing",
    "Hand- 10MDC",
    "Hand and Arm- 50MDC",
    "Leg and Foot- 85MDC",
    "1d4MD: Tail- Prehensile ",  // near misses
    "hand- 10MDC",
};

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

struct Rules {
    explicit Rules(Input from) : input(from) {}
    Input input;
    int fresh = 0;
    rules_double::Answer last[15];
};

void ScriptFrom(const std::shared_ptr<Rules>& rules) {
    rules_double::Reset();
    rules_double::Script& script = rules_double::ThisScript();
    script.fallback = [rules](Op op, const rules_double::Call&) {
        Input& in = rules->input;
        rules_double::Answer answer;
        if (in.Empty()) {
            answer.title = "fresh";
            answer.text = "fresh " + std::to_string(++rules->fresh);
            answer.slot = rules->fresh;
            return answer;
        }
        rules_double::Answer& last = rules->last[static_cast<int>(op)];
        switch (in.Byte() % 4) {
            case 0: {
                SpecData raw;
                in.Bytes(&raw, sizeof raw);
                answer.raw = raw;
                break;
            }
            case 1:
                answer.title = in.Text(16);
                answer.text = in.Text(40);
                break;
            case 2:
                answer.title = in.Text(4);
                answer.text = kLiterals[in.Byte() % (sizeof kLiterals / sizeof *kLiterals)];
                break;
            default:
                answer = last;
                break;
        }
        if (op == Op::FindDamage || op == Op::FindAbilities) answer.slot = in.Byte() % 4;
        last = answer;
        return answer;
    };
    script.compare_fallback = [rules](Op, const std::vector<const char*>&) {
        return rules->input.Empty() || (rules->input.Byte() & 1) != 0;
    };
    script.speed_fallback = [rules] {
        if (rules->input.Empty()) return 17;
        int speed;
        rules->input.Bytes(&speed, sizeof speed);
        return speed;
    };
}

struct HostRecord {
    Record record;
    unsigned char after[64];
};

// Notes a call makes: exact for all but the cyborg, whose limbs may take no accessory.
void CheckNoteCount(Generator generator, int class_roll, std::size_t notes) {
    switch (generator) {
        case Generator::Human:
            return Check(notes == 2, "human: two notes");
        case Generator::Predator:
            return Check(notes == 11, "predator: eleven notes");
        case Generator::Monster:
            break;
    }
    const fuzz_oracle::ClassNotes* oracle =
        fuzz_oracle::FindClassNotes(faults::MonsterClassTitle(class_roll));
    if (oracle == nullptr) return Check(false, "no fuzz oracle for the class rolled");
    std::size_t fitted = 0;
    if (oracle->plus_fitted_limbs) {
        for (const auto& call : rules_double::CallsOf(Op::FindBionicAccessory)) {
            fitted += call.arg0 != limb_body ? 1u : 0u;
        }
    }
    Check(fitted <= 2 && notes == oracle->notes + fitted, oracle->says);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto rules = std::make_shared<Rules>(Input(data, size));
    Input& in = rules->input;
    std::uint32_t seed;
    in.Bytes(&seed, sizeof seed);
    const auto generator = static_cast<Generator>(in.Byte() % 3);
    const int class_roll = reference::MonsterClassRoll(seed);

    SpecNode old_list;
    std::memset(&old_list, 0x6B, sizeof old_list);
    old_list.next = nullptr;
    const SpecNode old_copy = old_list;

    HostRecord host;
    std::memset(host.after, 0xEE, sizeof host.after);
    in.Bytes(&host.record, sizeof host.record);
    host.record.notes = &old_list;
    const Record before = host.record;

    ScriptFrom(rules);
    SeedRandom(seed);
    faults::FunctionOf(generator)(host.record);

    // No host-owned byte changed, in the record, behind it, or in the list it led to.
    const faults::ByteMask writable = faults::WritableBytes(generator, class_roll, false);
    Check(
        faults::ForeignWrite(reinterpret_cast<const unsigned char*>(&before),
                             reinterpret_cast<const unsigned char*>(&host.record), writable) == -1,
        "a host-owned record byte changed");
    for (unsigned char byte : host.after)
        Check(byte == 0xEE, "a byte behind the record changed");
    Check(std::memcmp(&old_list, &old_copy, sizeof old_list) == 0, "the old list changed");

    // The list: a new head with "Type", a bounded count, a null end.
    const std::vector<SpecNode*> list = faults::ListOf(host.record.notes);
    Check(!list.empty() && list.front() != &old_list, "a new list");
    Check(list.size() <= 14, "at most fourteen notes");
    Check(list.back()->next == nullptr, "the last note ends the list");
    Check(std::strcmp(list.front()->data.title, "Type") == 0, "the first note is Type");
    CheckNoteCount(generator, class_roll, list.size());
    const auto bonus_calls = rules_double::CallsOf(Op::AttributeBonuses).size();
    const bool predator_class =
        generator == Generator::Monster && faults::IsPredatorClass(class_roll);
    Check(bonus_calls == (predator_class ? 2u : 1u), "AttributeBonuses once per generator run");
    Check(rules_double::Calls().back().op == Op::AttributeBonuses, "AttributeBonuses comes last");
    if (generator == Generator::Monster) {
        Check(std::strcmp(host.record.class_name, faults::MonsterClassTitle(class_roll)) == 0,
              "the class title");
    }

    faults::FreeList(host.record.notes);
    rules_double::Reset();
    return 0;
}
