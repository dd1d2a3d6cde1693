#include "host/formats/json.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/formats/detail_rows.h"
#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// The array that a group's fields form in the object, or null for fields of their own. Every
// group is named here: a new one is a warning until it is.
constexpr const char* ArrayName(FieldGroup group) {
    switch (group) {
        case FieldGroup::attributes:
            return "attributes";
        case FieldGroup::bonuses:
            return "bonuses";
        case FieldGroup::extra_bonuses:
            return "extra_bonuses";
        case FieldGroup::body:
        case FieldGroup::pools:
        case FieldGroup::inputs:
            return nullptr;
    }
    return nullptr;
}

// The record's numbers, in record order: each block of a group with an array name as one array.
void AppendFields(std::string& out, const CharacterView& view) {
    const char* open = nullptr;
    for (const FieldSpec& field : AllFields()) {
        const char* array = ArrayName(field.group);
        if (open != nullptr && array != open) out += ']';
        if (array != nullptr && array == open) {
            out += ',';
        } else {
            out += ",\"";
            out += array != nullptr ? array : field.column;
            out += array != nullptr ? "\":[" : "\":";
        }
        open = array;
        AppendInt(out, view.Value(field));
    }
    if (open != nullptr) out += ']';
}

// ,{"table":...,"title":...,"text":
void AppendDetailHead(std::string& out, const Detail& detail) {
    out += ",{\"table\":";
    AppendJsonString(out, detail.table);
    out += ",\"title\":";
    AppendJsonString(out, detail.title);
    out += ",\"text\":";
}

// ,{"table":...,"title":...,"text":...}
void AppendDetail(std::string& out, const Detail& detail) {
    AppendDetailHead(out, detail);
    AppendJsonString(out, detail.text);
    out += '}';
}

// What JSON writes of details made once: a row's whole detail (`rows`), a table's head (`heads`,
// by table) for the details that dice or other tables made.
struct KeptDetails {
    DetailRows rows;
    std::vector<std::string> heads;

    std::string_view Head(const Detail& detail) {
        if (detail.table_id >= heads.size()) heads.resize(detail.table_id + 1);
        std::string& head = heads[detail.table_id];
        if (head.empty()) AppendDetailHead(head, detail);
        return head;
    }
};

// ,"details":[{"table":...,"title":...,"text":...},...]: each detail as AppendDetail writes it,
// the first without its comma. Out of line: inlined, it costs the rest of Character more than
// the call.
[[gnu::noinline]] void AppendDetails(std::string& out, const CharacterView& view,
                                     KeptDetails& kept) {
    out += ",\"details\":[";
    std::size_t skip = 1;
    for (const Detail& detail : view.Details(TextForm::utf8)) {
        if (const std::optional<std::string_view> row =
                kept.rows.Find(detail, [&](std::string& made) { AppendDetail(made, detail); })) {
            out += row->substr(skip);
        } else {
            out += kept.Head(detail).substr(skip);
            AppendJsonString(out, detail.text);
            out += '}';
        }
        skip = 0;
    }
    out += ']';
}

class Json final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override {
        rules_ = run.rules;
        details_ = run.labels != nullptr && run.labels->details != nullptr;
    }

    void Character(const CharacterView& view, std::string& out) override {
        out += "{\"generator\":\"";
        out += KindName(view.kind());
        out += "\",\"seed\":";
        AppendInt(out, view.id().seed);
        out += ",\"index\":";
        AppendInt(out, view.id().index);
        out += ",\"name\":";
        AppendJsonString(out, view.Name(TextForm::utf8));
        if (!rules_.empty()) {
            out += ",\"rules\":";
            AppendJsonString(out, rules_);
        }
        out += ",\"title\":";
        AppendJsonString(out, view.Title(TextForm::utf8));
        out += ",\"class_name\":";
        AppendJsonString(out, view.ClassName(TextForm::utf8));
        AppendFields(out, view);
        out += ",\"notes\":[";
        bool first = true;
        for (const Note& note : view.Notes(TextForm::utf8)) {
            out += first ? "{\"title\":" : ",{\"title\":";
            first = false;
            AppendJsonString(out, note.title);
            out += ",\"text\":";
            AppendJsonString(out, note.text);
            if (!note.own_text.empty()) {  // a rules file's text shown: the record's beside it
                out += ",\"record_text\":";
                AppendJsonString(out, note.own_text);
            }
            out += '}';
        }
        out += ']';
        if (details_) AppendDetails(out, view, kept_details_);
        out += "}\n";
    }

private:
    std::string_view rules_;
    bool details_ = false;  // the run rolls details: a "details" list after the notes
    KeptDetails kept_details_;
};

// What each byte below 0x80 becomes inside a JSON string: 0 itself, 1 a \u00XX escape, else
// the character after a backslash.
constexpr std::array<char, 128> MakeEscapes() {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 1;
    table[0x7F] = 1;
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}
constexpr std::array<char, 128> kEscapes = MakeEscapes();

// The bytes that AppendJsonString looks at: those that kEscapes escapes, and 0xC2, which leads
// the C1 controls (U+0080 to U+009F) among other characters.
constexpr bytes::ByteSet kLooked{"\x7F\"\\\xC2", 0x20};

void AppendUnicodeEscape(std::string& out, unsigned code) {
    constexpr char kHex[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 15]};
    out.append(escape, sizeof escape);
}

}  // namespace

std::unique_ptr<Format> MakeJson() {
    return std::make_unique<Json>();
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet written
    for (std::size_t i = bytes::FindIn<kLooked>(text); i < text.size();
         i = bytes::FindIn<kLooked>(text, i)) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.append(text.substr(run, i - run));
            const char escape = kEscapes[b];
            if (escape == 1) {
                AppendUnicodeEscape(out, b);
            } else {
                out += '\\';
                out += escape;
            }
            run = ++i;
        } else if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls (the text is valid UTF-8: a tail byte follows).
            out.append(text.substr(run, i - run));
            AppendUnicodeEscape(out, static_cast<unsigned char>(text[i + 1]));
            run = i += 2;
        } else {
            ++i;
        }
    }
    out.append(text.substr(run));
    out += '"';
}

}  // namespace host
