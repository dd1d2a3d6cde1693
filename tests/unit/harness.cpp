/*
 * Runs a generator on a patterned host record, with the rules double answering its calls, and
 * compares what it leaves with a model's prediction. A check first lets the model write the
 * expected record and call list from its own random source; the real source then gets the same
 * seed, the generator runs, and the results are compared. The double's script and log belong to
 * the calling thread and are not cleared here, so calls left over from an earlier check would
 * shift the entry numbering and fail the comparison. The draw counts at the end are worked out
 * separately from the model's own count, and the two must agree.
 */
#include "tests/unit/harness.h"

#include <gtest/gtest.h>
#include <varnsgen/varnsgen.h>

#include <cstring>
#include <map>

#include "plugin/random.h"

namespace unit {
namespace {

using rules_double::Call;
using rules_double::Op;

// The field that holds byte `offset` of a record buffer.
std::string FieldAt(std::size_t offset) {
    struct Field {
        std::size_t offset;
        const char* name;
    };
    // Offsets must ascend, because the search keeps the last one not above the byte. Byte 325
    // passes 320 but not 340, so it is reported as "bonuses+5".
    static const Field kFields[] = {
        {0, "class_name"},
        {256, "attributes"},
        {288, "creature_score"},
        {292, "ppe"},
        {296, "psionic_points"},
        {300, "vitality"},
        {304, "structure_points"},
        {308, "mdc"},
        {312, "size"},
        {316, "attacks"},
        {320, "bonuses"},
        {340, "psionic_threshold"},
        {344, "extra_bonuses"},
        {380, "bonus_input_a"},
        {384, "bonus_input_b"},
        {388, "notes"},
        {sizeof(Record), "behind the record"},
    };
    const Field* found = &kFields[0];
    for (const Field& field : kFields) {
        if (field.offset <= offset) found = &field;
    }
    return std::string(found->name) + "+" + std::to_string(offset - found->offset);
}

// The value depends on the position, so a byte that is moved or overwritten tends to show. Byte 0
// gives 0xA7; byte 8 gives 0xA7 ^ 0x28 ^ 1 = 0x8E after the cast drops the higher bits.
unsigned char Pattern(std::size_t i) {
    return static_cast<unsigned char>(0xA7u ^ (i * 37u) ^ (i >> 3));
}

// Fills a node as a host's stale list would hold it.
void FillNode(SpecNode& node, int salt) {
    // Only the data is filled; the caller sets `next`. A different salt keeps two nodes from
    // holding equal bytes.
    auto* bytes = reinterpret_cast<unsigned char*>(&node.data);
    for (std::size_t i = 0; i < sizeof(SpecData); ++i) {
        bytes[i] = static_cast<unsigned char>(Pattern(i) + salt);
    }
}

// The size limit keeps the read inside a field that has no NUL, as a patterned one may not.
std::string Bounded(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

// The contents of scratch entry `entry` as the last Find call on it left it; cleared when none
// filled it.
SpecData LastFilled(const std::vector<Call>& calls, const SpecData* base, int entry) {
    SpecData data{};
    for (const Call& call : calls) {
        // Later calls overwrite earlier ones, so the last fill wins. Calls without an entry, such
        // as Speed, are passed over.
        if (call.entry != nullptr && call.entry == base + entry) data = call.filled;
    }
    return data;
}

// The address that entry numbers are counted from; null when the log holds no Find.
const SpecData* FirstEntry(const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        if (call.entry != nullptr) return call.entry;
    }
    return nullptr;
}

// `nth` counts from 1, and only calls of `op` advance it. The result points into `calls`, so it
// lasts only while that vector is left unchanged.
const Call* NthCall(const std::vector<Call>& calls, Op op, int nth) {
    int seen = 0;
    for (const Call& call : calls) {
        if (call.op == op && ++seen == nth) return &call;
    }
    return nullptr;
}

void CheckNotes(const std::vector<SpecNode*>& nodes, const std::vector<NoteRef>& notes,
                const std::vector<Call>& calls) {
    // The counts must match before nodes are indexed by note number. A failure here leaves only
    // this function; the caller's later checks still run.
    ASSERT_EQ(nodes.size(), notes.size()) << "number of notes";
    const SpecData* base = FirstEntry(calls);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const NoteRef& note = notes[i];
        const SpecData& got = nodes[i]->data;
        SCOPED_TRACE("note " + std::to_string(i + 1) + " \"" + Bounded(got.title, 16) + "\" / \"" +
                     Bounded(got.text, 256) + "\"");
        // For this kind only the characters before the NUL count; whatever follows them in the
        // fields is not compared.
        if (note.kind == NoteRef::kStrings) {
            EXPECT_EQ(Bounded(got.title, 16), note.title);
            EXPECT_EQ(Bounded(got.text, 256), note.text);
            continue;
        }
        SpecData want{};
        if (note.kind == NoteRef::kDrawn) {
            const Call* call = NthCall(calls, note.op, note.nth);
            ASSERT_NE(call, nullptr) << rules_double::OpName(note.op) << " call " << note.nth;
            want = call->filled;
        } else {
            // The expected entry starts as zeros or as the last fill, and the strings are laid
            // over it with their NULs. A title "Abc" replaces bytes 0 to 3, and byte 4 onwards
            // must still hold the earlier contents. Titles may have at most 15 characters and
            // texts 255, or the copy would run past the field.
            if (!note.cleared && base != nullptr) want = LastFilled(calls, base, note.entry);
            std::memcpy(want.title, note.title.c_str(), note.title.size() + 1);
            std::memcpy(want.text, note.text.c_str(), note.text.size() + 1);
        }
        // The two string comparisons give a readable message; the byte comparison also covers what
        // lies behind the NULs.
        EXPECT_EQ(Bounded(got.title, 16), Bounded(want.title, 16));
        EXPECT_EQ(Bounded(got.text, 256), Bounded(want.text, 256));
        EXPECT_EQ(std::memcmp(&got, &want, sizeof(SpecData)), 0) << "all 272 bytes";
    }
    EXPECT_EQ(nodes.back()->next, nullptr);
}

}  // namespace

std::vector<SpecNode*> ListOf(SpecNode* head) {
    std::vector<SpecNode*> nodes;
    // The cap ends the walk when a faulty list loops back on itself.
    for (SpecNode* node = head; node != nullptr && nodes.size() < 100000; node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

void FreeList(SpecNode* head) {
    // The nodes are gathered first, so no `next` is read from a node already deleted.
    for (SpecNode* node : ListOf(head))
        delete node;
}

std::vector<std::string> CallStrings(const std::vector<Call>& calls) {
    const SpecData* base = FirstEntry(calls);
    std::vector<const int*> slots;
    // Turns an address into an entry number. `offset` is taken off first, so a pointer to an
    // entry's text counts like one to its start: for entry 3 the distance is 3 x 272 = 816, which
    // gives " e3".
    auto entry = [base](const void* p, std::size_t offset) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        const auto* first = reinterpret_cast<const unsigned char*>(base);
        const std::ptrdiff_t distance = bytes - first - static_cast<std::ptrdiff_t>(offset);
        // Accepts only the exact start of entries 0 to 24. Anything before the first entry,
        // between two, or further on becomes " e?", which matches no numbered entry.
        if (distance < 0 || distance % static_cast<std::ptrdiff_t>(sizeof(SpecData)) != 0 ||
            distance / static_cast<std::ptrdiff_t>(sizeof(SpecData)) >= 25) {
            return std::string(" e?");
        }
        return " e" + std::to_string(distance / static_cast<std::ptrdiff_t>(sizeof(SpecData)));
    };
    std::vector<std::string> lines;
    for (const Call& call : calls) {
        std::string line = rules_double::OpName(call.op);
        switch (call.op) {
            case Op::Speed:
            case Op::AttributeBonuses:
                break;
            case Op::Compare5:
            case Op::Compare6:
                for (const char* text : call.texts)
                    line += entry(text, offsetof(SpecData, text));
                break;
            default:
                line += entry(call.entry, 0);
                break;
        }
        if (call.op == Op::FindDamage || call.op == Op::FindAbilities) {
            // Slot addresses differ from run to run, so they are replaced by their order of first
            // use: the first is s0, a repeat of it is s0 again, and the next new one is s1.
            std::size_t slot = 0;
            while (slot < slots.size() && slots[slot] != call.slot)
                ++slot;
            if (slot == slots.size()) slots.push_back(call.slot);
            line += " s" + std::to_string(slot);
        }
        if (call.op == Op::FindBionicAccessory || call.op == Op::FindPsionic) {
            line += " " + std::to_string(call.arg0);
        }
        if (call.op == Op::FindSpells) {
            line += " " + std::to_string(call.arg0) + " " + std::to_string(call.arg1);
        }
        lines.push_back(line);
    }
    return lines;
}

HostRun::HostRun() {
    for (std::size_t i = 0; i < kSize; ++i)
        actual_[i] = Pattern(i);
    // Check compares the inputs of AttributeBonuses with these same two literals, so change them
    // together.
    record().bonus_input_a = 4321;
    record().bonus_input_b = -765;
    old_list_ = new SpecNode;
    old_list_->next = new SpecNode;
    FillNode(*old_list_, 1);
    FillNode(*old_list_->next, 2);
    old_list_->next->next = nullptr;
    record().notes = old_list_;
    // Whole nodes are copied, `next` included, so Check also notices a relinked old list.
    std::memcpy(&old_copy_[0], old_list_, sizeof(SpecNode));
    std::memcpy(&old_copy_[1], old_list_->next, sizeof(SpecNode));
    // Must come last: the inputs and the old list pointer are then part of the expected bytes, and
    // the model only writes what the generator should change.
    std::memcpy(expected_, actual_, kSize);
}

HostRun::~HostRun() {
    // The record's new list is null until Run has stored it, and freeing null does nothing.
    FreeList(old_list_);
    FreeList(record_notes_);
}

void HostRun::Run(void (*generator)(Record&), std::uint32_t seed) {
    seed_ = seed;
    // The hook sits in the thread's script, so a Reset between here and the generator call would
    // remove it.
    rules_double::ThisScript().on_bonuses = BonusHook;
    SeedRandom(seed);
    generator(record());
    record_notes_ = record().notes;
}

void HostRun::Check(const Expected& x, int draws) {
    // Fields and host-owned bytes: everything but `notes` as the model says.
    std::string diff;
    for (std::size_t i = 0; i < kSize; ++i) {
        // The new list's address cannot be predicted, so `notes` is left out here and checked
        // through the nodes.
        if (i >= offsetof(Record, notes) && i < offsetof(Record, notes) + sizeof(SpecNode*)) {
            continue;
        }
        // The message stops growing at about 600 characters; one differing byte is enough to fail.
        if (actual_[i] != expected_[i] && diff.size() < 600) {
            diff += FieldAt(i) + ": " + std::to_string(actual_[i]) + " not " +
                    std::to_string(expected_[i]) + "\n";
        }
    }
    EXPECT_EQ(diff, "") << "bytes that differ from the expected record";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record().attributes[i], expected().attributes[i]) << i;

    // The old list is the host's: unchanged, no longer the record's.
    const SpecNode* const head = record().notes;  // a copy: `notes` is only 4-byte aligned
    EXPECT_NE(head, old_list_);
    EXPECT_EQ(std::memcmp(old_list_, &old_copy_[0], sizeof(SpecNode)), 0);
    EXPECT_EQ(std::memcmp(old_list_->next, &old_copy_[1], sizeof(SpecNode)), 0);

    const std::vector<Call>& calls = rules_double::Calls();
    EXPECT_EQ(CallStrings(calls), x.calls);
    // Compare is handed the texts the entries hold at that moment.
    const SpecData* base = FirstEntry(calls);
    // Replays the log in order, so a Compare is checked against the texts held at that moment, not
    // the final ones. Argument j must be the text of entry j; an entry no Find has filled yet
    // counts as an empty string.
    std::map<const SpecData*, std::string> held;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (call.entry != nullptr) held[call.entry] = Bounded(call.filled.text, 256);
        if (call.op != Op::Compare5 && call.op != Op::Compare6) continue;
        ASSERT_NE(base, nullptr);
        for (std::size_t j = 0; j < call.text_values.size(); ++j) {
            EXPECT_EQ(call.text_values[j], held[base + j])
                << "Compare call " << i << ", text " << j;
        }
    }
    CheckNotes(notes(), x.notes, calls);

    // AttributeBonuses: last, with the record's blocks and the host's inputs.
    const std::vector<Call> bonus_calls = rules_double::CallsOf(Op::AttributeBonuses);
    ASSERT_EQ(bonus_calls.size(), x.bonus_calls.size());
    EXPECT_EQ(calls.back().op, Op::AttributeBonuses);
    for (std::size_t i = 0; i < bonus_calls.size(); ++i) {
        const Call& call = bonus_calls[i];
        const BonusView& want = x.bonus_calls[i];
        SCOPED_TRACE("AttributeBonuses call " + std::to_string(i + 1));
        // Addresses are compared, so handing over a copy of a block fails even when its values are
        // right.
        EXPECT_EQ(call.attributes, &record().attributes[0]);
        EXPECT_EQ(call.bonuses, &record().bonuses[0]);
        EXPECT_EQ(call.extra_bonuses, &record().extra_bonuses[0]);
        EXPECT_EQ(call.input_a, 4321);
        EXPECT_EQ(call.input_b, -765);
        // These are snapshots taken at the time of the call, before the hook could write to the
        // blocks.
        EXPECT_EQ(std::memcmp(call.attributes_seen, want.attributes, sizeof want.attributes), 0);
        EXPECT_EQ(std::memcmp(call.bonuses_seen, want.bonuses, sizeof want.bonuses), 0);
        EXPECT_EQ(
            std::memcmp(call.extra_bonuses_seen, want.extra_bonuses, sizeof want.extra_bonuses), 0);
    }

    // Draws: the source must stand right behind `draws` numbers of the seed's sequence.
    EXPECT_EQ(x.draws, draws) << "the model disagrees with the draw table";
    // A fresh source skips `draws` numbers, and its next two must equal the real source's next
    // two. This advances the real source, so it has to stay behind the other checks.
    Lcg after(seed_);
    after.Skip(draws);
    const int next[2] = {after.Next(), after.Next()};
    EXPECT_EQ(NextRandom(), next[0]) << "numbers drawn";
    EXPECT_EQ(NextRandom(), next[1]) << "numbers drawn";
}

Outcome HostRun::outcome() {
    Outcome outcome;
    outcome.class_name = Bounded(record().class_name, sizeof record().class_name);
    outcome.notes = notes().size();
    outcome.size = record().size;
    outcome.attributes6 = record().attributes[6];
    return outcome;
}

Outcome CheckHuman(std::uint32_t seed) {
    HostRun run;
    Lcg rng(seed);
    Expected x;
    // The model takes its numbers from its own source and never touches the generator's, which Run
    // seeds afterwards.
    ModelHuman(rng, run.expected(), x);
    run.Run(MakeHumanRCC, seed);
    run.Check(x, HumanDraws(x));
    return run.outcome();
}

Outcome CheckPredator(std::uint32_t seed, const PredatorPlan& plan) {
    HostRun run;
    Lcg rng(seed);
    Expected x;
    ModelPredator(rng, run.expected(), x, plan);
    // Queued before Run, since the generator asks for the speed while it runs; the model was given
    // the same plan.
    rules_double::ThisScript().speeds.push_back(plan.speed);
    run.Run(MakePredator, seed);
    run.Check(x, PredatorDraws(x.size_roll, x.horns));
    return run.outcome();
}

void QueueSpeeds(const Expected& x, const MonsterPlan& plan) {
    auto& speeds = rules_double::ThisScript().speeds;
    // The predator steps ask for their speed first, so that answer goes in front. The class roll
    // is known only once the model has run.
    if (ClassModelOfRoll(x.class_roll).predator_steps) speeds.push_back(plan.predator.speed);
    speeds.push_back(plan.speed);
}

Outcome CheckMonster(std::uint32_t seed, const MonsterPlan& plan) {
    HostRun run;
    Lcg rng(seed);
    Expected x;
    ModelMonster(rng, run.expected(), x, plan);
    QueueSpeeds(x, plan);
    run.Run(MakeIntelligentMonster, seed);
    run.Check(x, MonsterDraws(x));
    return run.outcome();
}

int HumanDraws(const Expected& x) {
    // Each raw attribute of 16 or more costs one extra draw. Two of those and a grade roll of 12
    // give 29 + 2 + 2 = 33.
    int draws = 29;
    for (int raw : x.raw_attributes)
        draws += raw >= 16 ? 1 : 0;
    if (x.grade_roll < 10) return draws + 4;
    if (x.grade_roll < 25) return draws + 2;
    return draws;
}

int PredatorDraws(int size_row, int horns) {
    // Indexed by size row, 0 to 10. Row 9 with two horns gives 26 + 6 + 3 x 2 = 38.
    static const int kRowDice[11] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 1};
    return 26 + kRowDice[size_row] + 3 * horns;
}

int MonsterDraws(const Expected& x) {
    const ClassModel& model = ClassModelOfRoll(x.class_roll);
    int draws = 4 + 26 + model.draws;
    if (model.predator_steps) draws += PredatorDraws(x.predator_size_row, x.horns);
    if (x.strength_test == 1) draws += 1;
    // Size rolls of 15 and 16 add one draw, 17 and 18 add two, higher ones four, and lower ones
    // none.
    if (x.size_roll >= 15) draws += x.size_roll <= 16 ? 1 : x.size_roll <= 18 ? 2 : 4;
    return draws;
}

}  // namespace unit
