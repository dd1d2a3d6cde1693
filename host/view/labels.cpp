/*
 * Makes the label texts of a run and answers which cells, words and headings a view shows.
 * LabelsFrom starts from a copy of NeutralLabels(), takes in the library's patterns and kind
 * masks, and has ResolvePatterns build the labels and then, over those, the descriptions;
 * ShowsField, ShownWord and GroupHeading read the result. LabelKeys() positions tie the steps
 * together: the fields come first, so a position below kFieldCount also indexes the per-field
 * arrays. Labels holds views, and the texts made here live in its shared store.
 */
#include "host/view/labels.h"

#include <utility>

#include "host/catalog/tables.h"
#include "host/view/braces.h"

namespace host {

std::span<const RankedTitle> BuiltInRankedTitles() {
    static const std::array<RankedTitle, 8> titles = [] {
        std::array<RankedTitle, 8> made;
        for (std::size_t i = 0; i < 4; ++i) {
            const int rank = static_cast<int>(i);
            // One pass fills both halves: i = 1 gives a spell title of rank 2 at [1] and a psionic
            // title of rank 1 at [5], since spell ranks start at 1 and psionic ranks at 0.
            made[i] = {kSpellTitles[i], NoteKind::spell, rank + 1};
            made[i + 4] = {kPsionicTitles[i], NoteKind::psionic, rank};
        }
        return made;
    }();
    return titles;
}

const Labels& NeutralLabels() {
    static const Labels labels = [] {
        Labels made;
        made.details = &BuiltInDetails();
        for (const FieldSpec& field : AllFields()) {
            made.field[field.id] = field.label;
            // Nothing is known of what such a library writes: every cell of the kind is shown.
            made.library_writes[field.id] = field.kinds;
        }
        return made;
    }();
    return labels;
}

std::string_view LabelKeyAt(std::size_t i) {
    return LabelKeys()[i].key;
}

std::size_t LabelIndex(std::string_view key) {
    const std::span<const LabelKey> keys = LabelKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (key == keys[i].key) return i;
    }
    return kLabelCount;
}

namespace {

// Where `labels` holds the label at LabelKeys() position `i`.
std::string_view& SlotAt(Labels& labels, std::size_t i) {
    // Dereferenced without a check, so `i` must be below kLabelCount.
    return *LabelSlot(labels, LabelKeyAt(i));
}

// The store is a deque because emplace_back leaves its elements where they are; a vector that grew
// would move its strings and could leave earlier views dangling. Copies of a Labels that already
// has a store add to the same one.
std::string_view Keep(Labels& labels, std::string text) {
    if (labels.store == nullptr) labels.store = std::make_shared<std::deque<std::string>>();
    return labels.store->emplace_back(std::move(text));
}

// Makes the labels from their patterns, each once, a label that names another after that one.
class PatternMaker {
public:
    PatternMaker(Labels& labels, std::vector<std::string>* faults)
        : labels_(labels), faults_(faults) {}

    void MakeAll() {
        for (std::size_t i = 0; i < kLabelCount; ++i)
            Make(i);
        for (std::size_t i = 0; i < kLabelCount; ++i)
            Describe(i);
    }

private:
    enum class State { waiting, making, made };

    // Goes depth first, with `making` marking the labels on the current chain of names. With A =
    // "{B}" and B = "{A}", making A starts B, which finds A still in `making` and keeps "{A}"
    // literal; A then takes that text too. The recursion therefore ends, and LabelKeys() order
    // decides where a cycle is cut.
    void Make(std::size_t i) {
        if (state_[i] != State::waiting) return;
        const std::string_view pattern = labels_.pattern[i];
        // The label keeps the text it already has, and labels that name it take that text.
        if (pattern.empty()) {
            state_[i] = State::made;
            return;
        }
        state_[i] = State::making;
        const BraceRules rules{[this](std::string_view name) -> std::optional<std::size_t> {
            const std::size_t at = LabelIndex(name);
            if (at == kLabelCount || state_[at] == State::making) return std::nullopt;
            return at;
        }};
        const std::vector<Piece> pieces = ParseBraces(pattern, rules);
        std::string text;
        for (const Piece& piece : pieces) {
            if (piece.kind != PieceKind::name) {
                text += piece.text;
                continue;
            }
            Make(piece.id);
            text += SlotAt(labels_, piece.id);
        }
        // Reports one fault for a label, the first, however many of its pieces stay literal.
        if (const Piece* fault = FirstFault(pieces); fault != nullptr && faults_ != nullptr) {
            faults_->push_back(std::string(LabelKeyAt(i)) + ": " + std::string(fault->text) +
                               " stays as it is: " + std::string(BraceFaultText(fault->fault)));
        }
        SlotAt(labels_, i) = Keep(labels_, std::move(text));
        state_[i] = State::made;
    }

    // The description from its pattern, over the labels made.
    void Describe(std::size_t i) {
        const std::string_view pattern = labels_.description_pattern[i];
        // Viewed, not copied: the text of such a pattern has to live as long as the labels.
        if (pattern.find_first_of("{}") == std::string_view::npos) {
            labels_.description[i] = pattern;
            return;
        }
        // Needs no state check, unlike Make: MakeAll has finished every label by now, so a
        // description may name its own label or a later one.
        const BraceRules rules{[](std::string_view name) -> std::optional<std::size_t> {
            const std::size_t at = LabelIndex(name);
            return at < kLabelCount ? std::optional<std::size_t>(at) : std::nullopt;
        }};
        std::string text;
        for (const Piece& piece : ParseBraces(pattern, rules))
            text += piece.kind == PieceKind::name ? SlotAt(labels_, piece.id) : piece.text;
        labels_.description[i] = Keep(labels_, std::move(text));
    }

    Labels& labels_;
    std::vector<std::string>* faults_;
    std::array<State, kLabelCount> state_{};
};

}  // namespace

void ResolvePatterns(Labels& labels, std::vector<std::string>* faults) {
    PatternMaker(labels, faults).MakeAll();
}

Labels LabelsFrom(const CommonLabels& common) {
    Labels made = NeutralLabels();
    // The neutral masks show every cell of a kind. Once cleared, a field the library does not list
    // shows only where its generator writes it, or with all_fields.
    made.library_writes.fill(0);
    const auto text = [&](const char* given) {
        return given != nullptr ? Keep(made, given) : std::string_view();
    };
    // A null table counts as empty. Where a key comes twice, the later entry replaces the earlier
    // one's patterns and mask.
    for (std::uint32_t n = 0; n < common.count && common.labels != nullptr; ++n) {
        const CommonLabel& label = common.labels[n];
        if (label.key == nullptr) continue;
        const std::size_t i = LabelIndex(label.key);
        if (i == kLabelCount) continue;  // a key this host does not know
        made.pattern[i] = text(label.pattern);
        made.description_pattern[i] = text(label.description);
        // The two bonus blocks lie past the fields and have no entry in library_writes.
        if (i >= kFieldCount) continue;
        unsigned writes = 0;
        if ((label.writes & COMMON_KIND_HUMAN) != 0) writes |= KindBit(Kind::human);
        if ((label.writes & COMMON_KIND_PREDATOR) != 0) writes |= KindBit(Kind::predator);
        if ((label.writes & COMMON_KIND_MONSTER) != 0) writes |= KindBit(Kind::monster);
        // Kinds the catalog does not give the field are dropped: human and monster given for a
        // human-only field leave human.
        made.library_writes[i] = writes & AllFields()[i].kinds;
    }
    ResolvePatterns(made);
    return made;
}

bool ShowsField(const Labels& labels, Kind kind, std::string_view class_name,
                const FieldSpec& field) {
    // Tested before all_fields, so even --all-fields shows no field that KindWrites refuses.
    if (!KindWrites(kind, field)) return false;
    if (labels.all_fields) return true;
    return GeneratorWrites(kind, class_name, field) ||
           (labels.library_writes[field.id] & KindBit(kind)) != 0;
}

const std::string_view* LabelSlot(const Labels& labels, std::string_view key) {
    if (key == kBonusesLabel.key) return &labels.bonuses;
    if (key == kExtraBonusesLabel.key) return &labels.extra_bonuses;
    const FieldSpec* field = FindField(key);
    return field != nullptr ? &labels.field[field->id] : nullptr;
}

std::string_view* LabelSlot(Labels& labels, std::string_view key) {
    // as_const picks the const overload; without it this function would call itself without end.
    // The cast only removes the const added here.
    return const_cast<std::string_view*>(LabelSlot(std::as_const(labels), key));
}

std::string_view ShownWord(const Labels& labels, std::string_view word, WordKind kind) {
    if (!labels.words_given) return word;
    const std::size_t i = HostWordOf(word, kind);
    return i < kHostWordCount && !labels.words[i].empty() ? labels.words[i] : word;
}

std::string_view GroupHeading(const Labels& labels, FieldGroup group) {
    if (group == FieldGroup::bonuses) return labels.bonuses;
    if (group == FieldGroup::extra_bonuses) return labels.extra_bonuses;
    return ShownWord(labels, FixedGroupHeading(group), WordKind::heading);
}

bool NamesField(const Labels& labels, const FieldSpec& field) {
    // Compares texts, so a label given in the neutral wording does not count as naming the field.
    return labels.field[field.id] != NeutralLabels().field[field.id];
}

}  // namespace host
