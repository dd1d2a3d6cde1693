/*
 * Stands in for the rules library with functions that record their calls and answer from a script.
 * An answer comes from a queue if one is waiting, otherwise from the script's fallback, otherwise
 * from a fixed default; AttributeBonuses instead runs an optional hook. Script and record belong
 * to the calling thread, so a test must set up, run and inspect on the same thread. Reset before a
 * new scenario, then script the answers, run the code and read the calls.
 */
#include "tests/support/rules_double.h"

#include <cstring>

namespace rules_double {
namespace {

// The script's answer queues and the counts are both indexed by the value of Op. Find raises the
// counts.
struct State {
    Script script;
    std::vector<Call> calls;
    int counts[15] = {};
};

// The calling thread's state. mingw-w64 can release a thread's emulated TLS before it runs that
// thread's thread_local destructors, which then run on freed memory at thread exit; so on Windows
// the state lives on the heap behind a trivially destructible pointer and is left to the process.
#if defined(_WIN32)
State& ThreadState() {
    thread_local State* state = nullptr;
    if (state == nullptr) state = new State;
    return *state;
}
#else
thread_local State t_state;
State& ThreadState() {
    return t_state;
}
#endif

// The bound keeps the read within the text field's size when no terminator is present.
std::string BoundedText(const char* text) {
    return std::string(text, strnlen(text, sizeof(SpecData::text)));
}

// A value of size characters or more is cut to size - 1 to leave room for the terminator: in 16
// bytes, 15 characters fit whole and a 16th is dropped. Bytes after the terminator keep their old
// contents.
void WriteString(char* field, std::size_t size, const std::string& value) {
    const std::size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
}

// Records a Find call and fills its entry from the script.
Call& Find(Op op, SpecData& entry, int* slot, int arg0 = 0, int arg1 = 0) {
    State& state = ThreadState();
    Call call;
    call.op = op;
    call.entry = &entry;
    call.slot = slot;
    call.arg0 = arg0;
    call.arg1 = arg1;
    // Counting before the answer is chosen makes the first default answer number 1, not 0.
    const int n = ++state.counts[static_cast<int>(op)];
    std::deque<Answer>& queue = state.script.answers[static_cast<int>(op)];
    Answer answer;
    if (!queue.empty()) {
        answer = std::move(queue.front());
        queue.pop_front();
    } else if (state.script.fallback) {
        answer = state.script.fallback(op, call);
    } else {
        answer = DefaultAnswer(op, n);
    }
    // A raw answer replaces every byte of the entry, so a test can supply a text without a
    // terminator. Otherwise only title and text are written.
    if (answer.raw) {
        std::memcpy(&entry, &*answer.raw, sizeof(SpecData));
    } else {
        WriteString(entry.title, sizeof entry.title, answer.title);
        WriteString(entry.text, sizeof entry.text, answer.text);
    }
    if (slot != nullptr) *slot = answer.slot;
    // The copy keeps what was filled in even if the caller later reuses the entry, to which the
    // call holds only a pointer.
    std::memcpy(&call.filled, &entry, sizeof(SpecData));
    state.calls.push_back(std::move(call));
    return state.calls.back();
}

bool CompareTexts(Op op, std::vector<const char*> texts) {
    State& state = ThreadState();
    Call call;
    call.op = op;
    call.texts = std::move(texts);
    for (const char* text : call.texts)
        call.text_values.push_back(BoundedText(text));
    call.bool_result = true;
    // Both Compare overloads draw from this one queue, in call order.
    if (!state.script.compare_results.empty()) {
        call.bool_result = state.script.compare_results.front();
        state.script.compare_results.pop_front();
    } else if (state.script.compare_fallback) {
        call.bool_result = state.script.compare_fallback(op, call.texts);
    }
    state.calls.push_back(call);
    return call.bool_result;
}

}  // namespace

// The names must stay in the order of Op's enumerators, since the value is used as the index.
const char* OpName(Op op) {
    static const char* const kNames[] = {
        "FindDamage",          "FindAbilities", "FindMagic",      "FindFood",
        "FindOrientation",     "FindWeakness",  "FindBionicLimb", "FindCyberneticAccessory",
        "FindBionicAccessory", "FindSpells",    "FindPsionic",    "Speed",
        "AttributeBonuses",    "Compare5",      "Compare6",
    };
    return kNames[static_cast<int>(op)];
}

Answer DefaultAnswer(Op op, int n) {
    Answer answer;
    // The title is cut to 15 characters, so FindCyberneticAccessory gives "FindCyberneticA"; the
    // text keeps the full name.
    answer.title = std::string(OpName(op)).substr(0, 15);
    answer.text = std::string(OpName(op)) + " #" + std::to_string(n);
    answer.slot = n;
    return answer;
}

int CountOf(Op op) {
    return ThreadState().counts[static_cast<int>(op)];
}

Script& ThisScript() {
    return ThreadState().script;
}
std::vector<Call>& Calls() {
    return ThreadState().calls;
}

// Assigning into the existing state keeps references from ThisScript and Calls valid, but queued
// answers, fallbacks, counts and recorded calls are gone.
void Reset() {
    ThreadState() = State{};
}

// Answers for one operation are used in the order pushed, each once.
void Push(Op op, Answer answer) {
    ThreadState().script.answers[static_cast<int>(op)].push_back(std::move(answer));
}

std::vector<Call> CallsOf(Op op) {
    std::vector<Call> result;
    for (const Call& call : ThreadState().calls) {
        if (call.op == op) result.push_back(call);
    }
    return result;
}

std::vector<Op> Ops() {
    std::vector<Op> result;
    for (const Call& call : ThreadState().calls)
        result.push_back(call.op);
    return result;
}

}  // namespace rules_double

using rules_double::Op;

void FindDamage(SpecData& entry, int& index) {
    rules_double::Find(Op::FindDamage, entry, &index);
}
void FindAbilities(SpecData& entry, int& index) {
    rules_double::Find(Op::FindAbilities, entry, &index);
}
void FindMagic(SpecData& entry) {
    rules_double::Find(Op::FindMagic, entry, nullptr);
}
void FindFood(SpecData& entry) {
    rules_double::Find(Op::FindFood, entry, nullptr);
}
void FindOrientation(SpecData& entry) {
    rules_double::Find(Op::FindOrientation, entry, nullptr);
}
void FindWeakness(SpecData& entry) {
    rules_double::Find(Op::FindWeakness, entry, nullptr);
}
void FindBionicLimb(SpecData& entry) {
    rules_double::Find(Op::FindBionicLimb, entry, nullptr);
}
void FindCyberneticAccessory(SpecData& entry) {
    rules_double::Find(Op::FindCyberneticAccessory, entry, nullptr);
}
void FindBionicAccessory(SpecData& entry, bionic_limbs limb) {
    rules_double::Find(Op::FindBionicAccessory, entry, nullptr, limb);
}
void FindSpells(int place, int level, SpecData& entry) {
    rules_double::Find(Op::FindSpells, entry, nullptr, place, level);
}
void FindPsionic(psionic_cat category, SpecData& entry) {
    rules_double::Find(Op::FindPsionic, entry, nullptr, category);
}

int Speed() {
    auto& state = rules_double::Calls();
    rules_double::Call call;
    call.op = Op::Speed;
    call.int_result = 17;
    auto& speeds = rules_double::ThisScript().speeds;
    if (!speeds.empty()) {
        call.int_result = speeds.front();
        speeds.pop_front();
    } else if (rules_double::ThisScript().speed_fallback) {
        call.int_result = rules_double::ThisScript().speed_fallback();
    }
    // The call is recorded after the fallback has run, so any calls the fallback makes come before
    // it in the record.
    state.push_back(call);
    return call.int_result;
}

void AttributeBonuses(int* attributes, int* bonuses, int* extra_bonuses, int input_a, int input_b) {
    rules_double::Call call;
    call.op = Op::AttributeBonuses;
    call.attributes = attributes;
    call.bonuses = bonuses;
    call.extra_bonuses = extra_bonuses;
    call.input_a = input_a;
    call.input_b = input_b;
    // The arrays are copied before the hook can change them, so the record shows the inputs. Each
    // must be at least as long as its copy in Call.
    std::memcpy(call.attributes_seen, attributes, sizeof call.attributes_seen);
    std::memcpy(call.bonuses_seen, bonuses, sizeof call.bonuses_seen);
    std::memcpy(call.extra_bonuses_seen, extra_bonuses, sizeof call.extra_bonuses_seen);
    rules_double::Calls().push_back(call);
    // The call is already recorded here, so the hook finds it last in Calls. Without a hook the
    // arrays stay as the caller passed them.
    if (rules_double::ThisScript().on_bonuses) {
        rules_double::ThisScript().on_bonuses(attributes, bonuses, extra_bonuses, input_a, input_b);
    }
}

bool Compare(char* a, char* b, char* c, char* d, char* e) {
    return rules_double::CompareTexts(Op::Compare5, {a, b, c, d, e});
}
bool Compare(char* a, char* b, char* c, char* d, char* e, char* f) {
    return rules_double::CompareTexts(Op::Compare6, {a, b, c, d, e, f});
}
