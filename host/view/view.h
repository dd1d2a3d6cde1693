// The character view: what every format renders, one character at a time. It shows a record
// that the run rolled: its kind, title, seed, index and name, the numbers with their labels, and
// the notes (also grouped for a person to read: GroupNotes), every text in the form a format asks
// for (host/view/text.h). Parts are made on demand and kept until the next Show, so a format
// pays only for what it reads; the view keeps its buffers from one character to the next, and
// a text that is printable ASCII is not copied at all.
//
// Only the view (and the run, which calls the plug-in) reads a record or its note list. A view
// belongs to one thread; its texts stay valid until the next Show or the record's release.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/dealt.h"
#include "host/catalog/fields.h"
#include "host/catalog/kinds.h"
#include "host/view/labels.h"
#include "host/view/text.h"

struct Record;

namespace host {

// Which character of a run this is: the `index`-th roll of the seed's stream, counting from 1,
// whatever filter the run had. `--seed seed --index index` rolls it again.
struct CharacterId {
    std::uint32_t seed = 0;
    long long index = 0;
};

struct Note {
    std::string_view title;
    std::string_view text;      // as shown: a rules file's own text in place of a fixed one
    std::string_view own_text;  // the generator's fixed text where `text` replaces it, else ""
};

// Notes that share a title, in list order.
struct NoteGroup {
    std::string_view title;
    std::span<const Note> notes;
};

// `text` as the note titled `title` reads once: without a repeat of its title and "- " after an
// optional leading damage figure ("3d4MD: Horn- Triceratop's crown" under "Horn" reads
// "3d4MD, Triceratop's crown"; "Horn- Crown" reads "Crown"). A view of `text`, or of a text
// made in `made`.
std::string_view ReadOnce(std::string_view title, std::string_view text,
                          std::deque<std::string>& made);

class CharacterView {
public:
    explicit CharacterView(const Labels& labels = NeutralLabels()) : labels_(&labels) {}
    CharacterView(const CharacterView&) = delete;
    CharacterView& operator=(const CharacterView&) = delete;

    // Shows `record`, rolled as `kind`, as character `id`. The record must stay as it is while
    // the view shows it.
    void Show(const Record& record, Kind kind, CharacterId id);

    // The rows the rules library dealt while the character was rolled, in the order dealt
    // (common/dealt.h), where the run's Common logs them; none where it does not, or where the
    // run's log could not hold them all. Show forgets them: the run gives them after Show.
    void ShowDealt(std::optional<std::span<const CommonDraw>> dealt) { dealt_ = dealt; }
    std::optional<std::span<const CommonDraw>> Dealt() const { return dealt_; }

    Kind kind() const { return kind_; }
    CharacterId id() const { return id_; }
    const Labels& labels() const { return *labels_; }

    std::string_view Label(const FieldSpec& field) const { return labels_->field[field.id]; }
    int Value(const FieldSpec& field) const {
        int value;
        std::memcpy(&value, bytes_ + field.offset, sizeof value);
        return value;
    }

    // Every field's value, in the order of AllFields().
    void CopyValues(std::span<int, kFieldCount> values) const;

    // Whether the formats a person reads show `field` for this character (ShowsField): what its
    // generator or its rules library writes, or every field of its kind with --all-fields.
    bool Shows(const FieldSpec& field) const;
    // The fields of `group` shown, in record order.
    std::span<const FieldSpec* const> ShownFields(FieldGroup group) const;
    // The bonuses of both blocks that are shown and not 0, in record order: a stat block's
    // "Bonuses: Sinew strike +2 · Speed dodge +1".
    std::span<const FieldSpec* const> NamedBonuses() const;

    // The class title as shown: the record's class name (or a rules file's own text for it),
    // or the kind's title where that is empty.
    std::string_view Title(TextForm form) const;
    // The class title as the record has it, whatever a rules file's texts show.
    std::string_view OwnTitle(TextForm form) const;
    // The record's class name as it stands (empty for humans and predators).
    std::string_view ClassName(TextForm form) const;

    // The character's name, from the labels' names table, its seed and its index alone.
    std::string_view Name(TextForm form) const;

    // The character's details: the labels' detail tables for its kind, rolled from its seed and
    // index alone (host/view/details.h); none where the labels have no tables.
    std::span<const Detail> Details(TextForm form) const;

    std::size_t NoteCount() const;
    // The notes in list order, as the record holds them: what JSON and CSV show.
    std::span<const Note> Notes(TextForm form) const;
    // The notes for a person to read: every note of a title under one group, the groups in the
    // order of their first notes, except that spell groups stand together, by level, where the
    // first spell stands, and psionic groups likewise by kind (Labels::ranked tells them apart).
    // A text that repeats its note's title after an optional damage figure reads once:
    // "3d4MD: Horn- Triceratop's crown" under "Horn" is "3d4MD, Triceratop's crown".
    std::span<const NoteGroup> Groups(TextForm form) const;

private:
    struct Form {
        bool title_made = false;
        bool notes_made = false;
        bool groups_made = false;
        bool name_made = false;
        bool details_made = false;
        std::string_view title;
        std::string_view own_title;
        std::string_view class_name;
        std::string class_name_text;  // the class name converted, where it is not plain text
        std::string title_text;       // a rules file's text for the class name, converted
        std::string_view name;
        std::string name_source;  // the name as the table holds it
        std::string name_text;    // it converted, where it is not plain text
        std::string arena;        // the notes' converted texts
        std::vector<Note> notes;
        std::vector<Note> grouped;      // the notes in group order, which the groups view
        std::vector<NoteGroup> groups;  // the first group_count of them
        std::size_t group_count = 0;
        std::vector<Detail> details;
        std::string details_arena;              // the details' texts
        std::string details_text;               // them converted, where they are not plain text
        std::vector<std::size_t> details_ends;  // of each title and text converted
        std::deque<std::string> read_once;      // texts made to read once, which the groups view
    };

    Form& FormOf(TextForm form) const { return forms_[static_cast<std::size_t>(form)]; }
    void MakeTitle(Form& f, TextForm form) const;
    void MakeNotes(Form& f, TextForm form) const;

    // A converted text: which note's title or text it is, and where it sits in the arena.
    struct Piece {
        std::size_t note;
        bool is_text;
        std::size_t at;
        std::size_t size;
    };

    const Labels* labels_;
    const Record* record_ = nullptr;
    const char* bytes_ = nullptr;  // the record's bytes
    Kind kind_ = Kind::monster;
    CharacterId id_;
    std::optional<std::span<const CommonDraw>> dealt_;
    mutable std::array<Form, 2> forms_;
    mutable std::vector<Piece> pieces_;
    struct Slot {        // a group while the groups are made
        std::size_t id;  // its place before the spells and powers move
        std::string_view title;
        NoteKind kind;
        int rank;
        std::size_t count;
        std::uint32_t key;  // of its title
    };
    mutable std::vector<Slot> slots_;
    mutable std::vector<std::size_t> note_slots_;     // the slot id of each note, in list order
    mutable std::vector<std::size_t> slot_places_;    // by slot id: where its next note goes
    mutable std::vector<std::uint32_t> ranked_keys_;  // of the labels' ranked titles
    mutable std::uint64_t ranked_sizes_ = 0;  // bit N: a ranked title is N bytes long (63: or more)
    mutable std::size_t note_count_ = 0;
    mutable bool counted_ = false;
    void MakeShown() const;
    static constexpr std::size_t kGroupCount = static_cast<std::size_t>(FieldGroup::inputs) + 1;
    mutable bool shown_made_ = false;
    struct ShownSet {  // the fields shown, by group, and the bonus fields among them
        bool made = false;
        std::array<std::vector<const FieldSpec*>, kGroupCount> groups;
        std::vector<const FieldSpec*> bonuses;
    };
    mutable std::array<ShownSet, 6> shown_sets_;  // by kind, then by the predator class or not
    mutable const ShownSet* shown_ = nullptr;
    mutable std::vector<const FieldSpec*> bonuses_;
};

}  // namespace host
