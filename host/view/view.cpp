#include "host/view/view.h"

#include <varnsgen/record.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/view/bytes.h"
#include "vocabulary/monster_classes.h"

namespace host {
namespace {

// A field of `size` bytes read as text: up to its first NUL or its end, never beyond.
std::string_view FieldText(const char* field, std::size_t size) {
    const auto* nul = static_cast<const char*>(std::memchr(field, 0, size));
    return std::string_view(field, nul != nullptr ? static_cast<std::size_t>(nul - field) : size);
}

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

// A field read as text, as FieldText, and whether it is plain text (printable ASCII alone, its
// own form in both TextForms), in one scan of sixteen bytes at a time while the bytes are
// printable ASCII.
template <std::size_t N>
std::string_view ScanField(const char (&field)[N], bool& plain) {
    static_assert(N % 16 == 0);
    const std::size_t end = bytes::FindUnprintable(field, N);
    if (end == N || field[end] == '\0') {
        plain = true;
        return std::string_view(field, end);
    }
    plain = false;
    return FieldText(field, N);
}

// The FixedTexts() position of `text` as the text of a note titled `note_title` ("": as the
// class name), or kFixedTextCount when it is none.
std::size_t FixedTextOf(std::string_view text, std::string_view note_title) {
    const auto fixed = FixedTexts();
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (fixed[i].text == text && fixed[i].note_title == note_title) return i;
    }
    return kFixedTextCount;
}

// The words a rules file's row shows for a note of `title` and `text`, "" for none.
std::string_view ShownText(const Labels& labels, std::string_view title, std::string_view text) {
    for (const Labels::ShownRow& row : labels.shown_rows) {
        if (row.text == text && row.title == title) return row.shown;
    }
    return {};
}

// The rules file's text for fixed text `i`, "" where it gives none or `i` is no fixed text.
std::string_view GivenText(const Labels& labels, std::size_t i) {
    return i < kFixedTextCount ? labels.texts[i] : std::string_view();
}

// A leading damage figure: "3d4MD" of "3d4MD: Horn- ...", a first word that starts with a
// digit and ends in ": ". Empty where the text has none.
std::string_view DamageFigure(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return {};
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos ||
        text.substr(0, colon).find(' ') != std::string_view::npos)
        return {};
    return text.substr(0, colon);
}

// A title's size with its first, middle and last bytes: equal titles have equal keys, and the
// titles of one list seldom share one.
std::uint32_t TitleKey(std::string_view title) {
    if (title.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(title[i]); };
    return static_cast<std::uint32_t>((title.size() & 0xFF) | byte(0) << 8 |
                                      byte(title.size() / 2) << 16 | byte(title.size() - 1) << 24);
}

// False where ReadOnce leaves `text` as it is for want of a damage figure or of "- " where
// the title's repeat would end: the test made inline for every note, most failing it.
bool MayRepeatTitle(std::string_view title, std::string_view text) {
    if (text.empty() || title.empty()) return false;
    if (text[0] >= '0' && text[0] <= '9') return true;
    return text.size() >= title.size() + 2 && text[title.size()] == '-';
}

}  // namespace

std::string_view ReadOnce(std::string_view title, std::string_view text,
                          std::deque<std::string>& made) {
    const std::string_view figure = DamageFigure(text);
    std::string_view rest = figure.empty() ? text : text.substr(figure.size() + 2);
    // The "- " after the title first: it tells most texts apart without a compare of the title.
    if (title.empty() || rest.size() < title.size() + 2 || rest[title.size()] != '-' ||
        rest[title.size() + 1] != ' ' || rest.substr(0, title.size()) != title)
        return text;
    rest.remove_prefix(title.size() + 2);
    if (figure.empty()) return rest;
    std::string& once = made.emplace_back(figure);
    once += ", ";
    once += rest;
    return once;
}

void CharacterView::Show(const Record& record, Kind kind, CharacterId id) {
    record_ = &record;
    bytes_ = reinterpret_cast<const char*>(&record);
    kind_ = kind;
    id_ = id;
    dealt_.reset();
    counted_ = false;
    shown_made_ = false;
    for (Form& f : forms_)
        f.title_made = f.notes_made = f.groups_made = f.name_made = f.details_made = false;
}

// The record's numbers stand one after the other in the order of AllFields().
constexpr std::size_t kFirstValue = offsetof(Record, attributes);
static_assert(offsetof(Record, bonus_input_b) == kFirstValue + (kFieldCount - 1) * sizeof(int));

void CharacterView::CopyValues(std::span<int, kFieldCount> values) const {
    std::memcpy(values.data(), bytes_ + kFirstValue, kFieldCount * sizeof(int));
}

void CharacterView::MakeShown() const {
    // What a character shows depends on its kind and, for a monster, on whether its class is the
    // predator's alone: made once for each of them, the class's title compared once.
    const bool predator = ClassName(TextForm::readable) == vocabulary::kPredatorTitle;
    ShownSet& set = shown_sets_[static_cast<std::size_t>(kind_) * 2 + (predator ? 1 : 0)];
    if (!set.made) {
        const std::string_view class_name =
            predator ? std::string_view(vocabulary::kPredatorTitle) : std::string_view();
        for (const FieldSpec* field : KindFields(kind_)) {
            if (!ShowsField(*labels_, kind_, class_name, *field)) continue;
            set.groups[static_cast<std::size_t>(field->group)].push_back(field);
            if (field->group == FieldGroup::bonuses || field->group == FieldGroup::extra_bonuses)
                set.bonuses.push_back(field);
        }
        set.made = true;
    }
    shown_ = &set;
    bonuses_.clear();
    for (const FieldSpec* field : set.bonuses)
        if (Value(*field) != 0) bonuses_.push_back(field);
    shown_made_ = true;
}

bool CharacterView::Shows(const FieldSpec& field) const {
    return ShowsField(*labels_, kind_, ClassName(TextForm::readable), field);
}

std::span<const FieldSpec* const> CharacterView::ShownFields(FieldGroup group) const {
    if (!shown_made_) MakeShown();
    return shown_->groups[static_cast<std::size_t>(group)];
}

std::span<const FieldSpec* const> CharacterView::NamedBonuses() const {
    if (!shown_made_) MakeShown();
    return bonuses_;
}

void CharacterView::MakeTitle(Form& f, TextForm form) const {
    bool plain = false;
    std::string_view name = ScanField(record_->class_name, plain);
    if (!plain) {
        f.class_name_text.clear();
        AppendText(f.class_name_text, name, form);
        name = f.class_name_text;
    }
    // From the local, not read back from the form.
    f.class_name = name;
    f.own_title = f.title = name.empty() ? KindTitle(kind_) : name;
    // A rules file's own word for the kind's title; for a monster that a class names, the class's
    // own text below.
    if (name.empty()) f.title = ShownWord(*labels_, f.title, WordKind::kind_title);
    if (labels_->texts_given && plain) {
        const std::string_view own = GivenText(*labels_, FixedTextOf(name, ""));
        if (!own.empty()) {
            f.title_text.clear();
            AppendText(f.title_text, own, form);
            f.title = f.title_text;
        }
    }
    f.title_made = true;
}

std::string_view CharacterView::Title(TextForm form) const {
    Form& f = FormOf(form);
    if (!f.title_made) MakeTitle(f, form);
    return f.title;
}

std::string_view CharacterView::OwnTitle(TextForm form) const {
    Form& f = FormOf(form);
    if (!f.title_made) MakeTitle(f, form);
    return f.own_title;
}

std::string_view CharacterView::ClassName(TextForm form) const {
    Form& f = FormOf(form);
    if (!f.title_made) MakeTitle(f, form);
    return f.class_name;
}

std::string_view CharacterView::Name(TextForm form) const {
    Form& f = FormOf(form);
    if (!f.name_made) {
        f.name_source.clear();
        AppendName(f.name_source, *labels_->names[static_cast<std::size_t>(kind_)], id_.seed,
                   id_.index, kind_);
        f.name = f.name_source;
        if (!IsPlainText(f.name_source)) {
            f.name_text.clear();
            AppendText(f.name_text, f.name_source, form);
            f.name = f.name_text;
        }
        f.name_made = true;
    }
    return f.name;
}

std::span<const Detail> CharacterView::Details(TextForm form) const {
    Form& f = FormOf(form);
    if (f.details_made) return f.details;
    f.details.clear();
    f.details_made = true;
    if (labels_->details == nullptr) return f.details;
    labels_->details->Roll(kind_, id_.seed, id_.index, f.details, f.details_arena);
    // Tables of printable ASCII alone roll details of it: no conversion to look for.
    if (labels_->details->plain()) return f.details;
    bool plain = true;
    for (const Detail& detail : f.details)
        plain = plain && IsPlainText(detail.title) && IsPlainText(detail.text);
    if (plain) return f.details;
    // Titles and texts converted one after the other, then viewed where they ended up.
    f.details_text.clear();
    f.details_ends.clear();
    for (const Detail& detail : f.details) {
        AppendText(f.details_text, detail.title, form);
        f.details_ends.push_back(f.details_text.size());
        AppendText(f.details_text, detail.text, form);
        f.details_ends.push_back(f.details_text.size());
    }
    const std::string_view converted = f.details_text;
    const std::vector<std::size_t>& ends = f.details_ends;
    for (std::size_t i = 0, at = 0; i < f.details.size(); ++i) {
        f.details[i].title = converted.substr(at, ends[2 * i] - at);
        f.details[i].text = converted.substr(ends[2 * i], ends[2 * i + 1] - ends[2 * i]);
        at = ends[2 * i + 1];
    }
    return f.details;
}

std::size_t CharacterView::NoteCount() const {
    if (!counted_) {
        note_count_ = 0;
        for (const SpecNode* node = record_->notes; node != nullptr; node = node->next)
            ++note_count_;
        counted_ = true;
    }
    return note_count_;
}

void CharacterView::MakeNotes(Form& f, TextForm form) const {
    // Plain texts are shown where they stand. A converted one goes into the arena, which may
    // move while it grows: its place is kept and its view made once every text is in.
    pieces_.clear();
    f.arena.clear();
    f.notes.clear();
    const auto take = [&](std::string_view text, bool plain, std::size_t note, bool is_text) {
        if (plain) return text;
        const std::size_t at = f.arena.size();
        AppendText(f.arena, text, form);
        pieces_.push_back({note, is_text, at, f.arena.size() - at});
        return std::string_view();
    };
    for (const SpecNode* node = record_->notes; node != nullptr; node = node->next) {
        const std::size_t i = f.notes.size();
        bool plain = false;
        const std::string_view title = ScanField(node->data.title, plain);
        const std::string_view shown_title = take(title, plain, i, false);
        const std::string_view text = ScanField(node->data.text, plain);
        const bool plain_text = plain;
        if (!labels_->shown_rows.empty()) {
            if (const std::string_view own = ShownText(*labels_, title, text); !own.empty()) {
                f.notes.push_back({shown_title, take(own, IsPlainText(own), i, true), text});
                continue;
            }
        }
        if (labels_->texts_given && plain_text) {
            // A fixed text is plain ASCII; so is its note's title.
            const std::string_view own = GivenText(*labels_, FixedTextOf(text, title));
            if (!own.empty()) {
                f.notes.push_back({shown_title, take(own, IsPlainText(own), i, true), text});
                continue;
            }
        }
        f.notes.push_back({shown_title, take(text, plain_text, i, true), {}});
    }
    for (const Piece& piece : pieces_) {
        Note& note = f.notes[piece.note];
        (piece.is_text ? note.text : note.title) =
            std::string_view(f.arena).substr(piece.at, piece.size);
    }
    note_count_ = f.notes.size();
    counted_ = true;
    f.notes_made = true;
}

std::span<const Note> CharacterView::Notes(TextForm form) const {
    Form& f = FormOf(form);
    if (!f.notes_made) MakeNotes(f, form);
    return f.notes;
}

std::span<const NoteGroup> CharacterView::Groups(TextForm form) const {
    Form& f = FormOf(form);
    if (f.groups_made) return std::span<const NoteGroup>(f.groups).first(f.group_count);
    const std::span<const Note> notes = Notes(form);
    if (ranked_keys_.size() != labels_->ranked.size()) {
        ranked_keys_.clear();
        ranked_sizes_ = 0;
        for (const RankedTitle& ranked : labels_->ranked) {
            ranked_keys_.push_back(TitleKey(ranked.title));
            ranked_sizes_ |= std::uint64_t{1} << std::min<std::size_t>(ranked.title.size(), 63);
        }
    }
    // One slot a title, in the order of first appearance (lists are short: a scan is enough,
    // from the last slot, which a note's title most often shares, the titles' keys compared
    // before the titles).
    // The slots stand in place for as many as there are notes, `slot_count` of them in use.
    // Buffers only grow: made again for each character, they are not filled anew.
    if (slots_.size() < notes.size()) slots_.resize(notes.size());
    if (f.grouped.size() < notes.size()) f.grouped.resize(notes.size());
    if (f.groups.size() < notes.size()) f.groups.resize(notes.size());
    note_slots_.resize(notes.size());
    std::size_t slot_count = 0;
    bool ranked = false;     // a slot is a spell's or a power's
    std::uint64_t seen = 0;  // a bit for each slot's key: a title whose bit is clear is new
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string_view title = notes[i].title;
        const std::uint32_t key = TitleKey(title);
        const std::uint64_t bit = std::uint64_t{1} << ((key * 0x9E3779B1u) >> 26);
        std::size_t same = (seen & bit) != 0 ? slot_count : 0;
        while (same > 0 &&
               !(slots_[same - 1].key == key && bytes::Same(slots_[same - 1].title, title)))
            --same;
        seen |= bit;
        if (same > 0) {
            ++slots_[same - 1].count;
            note_slots_[i] = slots_[same - 1].id;
            continue;
        }
        note_slots_[i] = slot_count;
        Slot& slot = slots_[slot_count];
        slot = {slot_count, title, NoteKind::other, 0, 1, key};
        ++slot_count;
        if ((ranked_sizes_ & (std::uint64_t{1} << std::min<std::size_t>(title.size(), 63))) == 0)
            continue;  // no ranked title is as long
        for (std::size_t r = 0; r < ranked_keys_.size(); ++r) {
            if (ranked_keys_[r] == key && bytes::Same(labels_->ranked[r].title, title)) {
                slot.kind = labels_->ranked[r].kind;
                slot.rank = labels_->ranked[r].rank;
                ranked = true;
                break;
            }
        }
    }
    const std::span<Slot> slots(slots_.data(), slot_count);
    // Spells and powers: each kind's slots moved up behind its first, by rank (stable).
    for (const NoteKind kind : {NoteKind::spell, NoteKind::psionic}) {
        if (!ranked) break;
        const auto is_kind = [kind](const Slot& slot) { return slot.kind == kind; };
        const auto first = std::find_if(slots.begin(), slots.end(), is_kind);
        if (first == slots.end()) continue;
        // In place, by insertion (lists are short; the std algorithms take a buffer each time):
        // each slot of the kind goes behind the last one of a rank not above its own.
        auto end = first + 1;  // the kind's slots, sorted, stand in [first, end)
        for (auto at = end; at != slots.end(); ++at) {
            if (at->kind != kind) continue;
            auto place = end;
            while (place != first && (place - 1)->rank > at->rank)
                --place;
            std::rotate(place, at, at + 1);
            ++end;
        }
    }
    // The notes in group order, each read once, in one pass: each goes to the next place of its
    // slot's run. Then the groups over them.
    slot_places_.resize(slots.size());  // by slot id
    std::size_t at = 0;
    for (const Slot& slot : slots) {
        slot_places_[slot.id] = at;
        at += slot.count;
    }
    if (!f.read_once.empty()) f.read_once.clear();
    const bool words = labels_->words_given;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Read from the note in list order, not back from the copy just stored.
        const Note& listed = notes[i];
        f.grouped[slot_places_[note_slots_[i]]++] = {
            words ? ShownWord(*labels_, listed.title, WordKind::note_title) : listed.title,
            MayRepeatTitle(listed.title, listed.text)
                ? ReadOnce(listed.title, listed.text, f.read_once)
                : listed.text,
            listed.own_text};
    }
    at = 0;
    for (std::size_t g = 0; g < slots.size(); ++g) {
        const Slot& slot = slots[g];
        f.groups[g] = {words ? ShownWord(*labels_, slot.title, WordKind::note_title) : slot.title,
                       std::span<const Note>(f.grouped).subspan(at, slot.count)};
        at += slot.count;
    }
    f.group_count = slots.size();
    f.groups_made = true;
    return std::span<const NoteGroup>(f.groups).first(f.group_count);
}

}  // namespace host
