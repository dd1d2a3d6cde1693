#include "host/formats/markdown_text.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "host/catalog/words.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"
#include "host/view/text.h"

namespace host {
namespace {

constexpr std::array<bool, 256> MakePunctuation() {
    std::array<bool, 256> table{};
    for (char c : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kPunctuation = MakePunctuation();

bool IsAsciiPunctuation(char c) {
    return kPunctuation[static_cast<unsigned char>(c)];
}
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// CommonMark's Unicode whitespace: the space separators (Zs), TAB, LF, FF and CR.
bool IsUnicodeSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// ASCII punctuation and the common blocks of Unicode punctuation (Latin-1's, General
// Punctuation, CJK's and the fullwidth forms): what decides whether a '*' run is flanking.
bool IsUnicodePunctuation(char32_t c) {
    if (c < 0x80) return IsAsciiPunctuation(static_cast<char>(c));
    return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB ||
           c == 0xBF || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
           (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20);
}

// The code point that starts at `at` in valid UTF-8 `s` (U+FFFD where none does).
char32_t CodeAt(std::string_view s, std::size_t at) {
    char32_t code = 0;
    return Utf8Sequence(s.substr(at), code) == 0 ? U'\uFFFD' : code;
}

// Where the character that holds byte `at - 1` of valid UTF-8 `s` starts, `at` above 0.
std::size_t StartBefore(std::string_view s, std::size_t at) {
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// The code point of the character that holds byte `at - 1`, `at` above 0.
char32_t CodeBefore(std::string_view s, std::size_t at) {
    return CodeAt(s, StartBefore(s, at));
}

// What goes with a byte of the line: nothing, a backslash before it, a word joiner after it.
enum Escape : std::uint8_t { kNone, kBackslash, kJoiner };

// One line's content, its bytes and which of them are the format's own.
class Line {
public:
    Line(std::span<const MarkdownPiece> pieces, MarkdownPlace place) : place_(place) {
        for (const MarkdownPiece& piece : pieces) {
            text_ += piece.text;
            markup_.insert(markup_.end(), piece.text.size(), piece.markup);
        }
        marks_.assign(text_.size(), kNone);
    }

    void EscapeAll() {
        if (place_ == MarkdownPlace::block_start) EscapeBlockStart();
        EscapeBackslashes();
        EscapeCodeSpans();
        // '~' first: whether a '~' is escaped changes how a '*' or '_' before it flanks.
        for (char c : {'~', '*', '_'})
            EscapeDelimiters(c);
        EscapeLinks();
        EscapeAutolinks();
        EscapeTagsAndReferences();
        if (place_ == MarkdownPlace::table_cell) EscapeEvery('|');
    }

    void AppendTo(std::string& out) const {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (marks_[i] == kBackslash) out += '\\';
            out += text_[i];
            if (marks_[i] == kJoiner) out += "\xE2\x81\xA0";  // U+2060
        }
    }

private:
    bool Text(std::size_t i) const { return i < text_.size() && !markup_[i]; }
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    void Mark(std::size_t i) {
        if (Text(i)) marks_[i] = kBackslash;
    }
    void EscapeEvery(char c) {
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == c) Mark(i);
    }

    // A backslash escapes any ASCII punctuation after it, the markup's too.
    void EscapeBackslashes() {
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == '\\' && i + 1 < text_.size() && IsAsciiPunctuation(text_[i + 1]))
                Mark(i);
    }

    // A run of backticks opens a code span when a later run has its length: each such opener
    // is escaped, from the left, so that the run it would have paired with may open in turn.
    void EscapeCodeSpans() {
        std::vector<std::pair<std::size_t, std::size_t>> runs;  // start, length
        for (std::size_t i = 0; i < text_.size();) {
            if (text_[i] != '`') {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text_.size() && text_[end] == '`')
                ++end;
            runs.emplace_back(i, end - i);
            i = end;
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            bool closed = false;
            for (std::size_t later = r + 1; later < runs.size() && !closed; ++later)
                closed = runs[later].second == runs[r].second;
            if (!closed) continue;
            for (std::size_t i = runs[r].first; i < runs[r].first + runs[r].second; ++i)
                Mark(i);
        }
    }

    struct Run {
        std::size_t start;
        std::size_t end;
        bool can_open;  // as GitHub's renderer reads it
        bool can_close;
        bool plain_open;  // as plain CommonMark reads it, where '~' is punctuation alone
        bool plain_close;
        bool markup;  // the format's own bytes
        bool mixed;   // a text's bytes next to the format's of the same character
        bool escaped = false;
    };

    // Whether a run of `c` between `before` and `after` can open and close, by CommonMark's
    // flanking rules.
    static std::pair<bool, bool> Flanking(char c, char32_t before, char32_t after) {
        const bool left =
            !IsUnicodeSpace(after) && (!IsUnicodePunctuation(after) || IsUnicodeSpace(before) ||
                                       IsUnicodePunctuation(before));
        const bool right =
            !IsUnicodeSpace(before) &&
            (!IsUnicodePunctuation(before) || IsUnicodeSpace(after) || IsUnicodePunctuation(after));
        if (c != '_') return {left, right};
        return {left && (!right || IsUnicodePunctuation(before)),
                right && (!left || IsUnicodePunctuation(after))};
    }

    // The code point before byte `at` and the one at `end` as a run of `c` from `at` to `end`
    // sees them: the line's ends count as whitespace, and a neighbour of the same character
    // (a run of the other side, text or markup) as punctuation.
    char32_t Before(char c, std::size_t at) const {
        return at == 0 ? U' ' : text_[at - 1] == c ? U'\\' : CodeBefore(text_, at);
    }
    char32_t After(char c, std::size_t end) const {
        return end == text_.size() ? U' ' : At(end) == c ? U'\\' : CodeAt(text_, end);
    }

    // The runs of `c` and whether each can open or close, in both readings.
    std::vector<Run> DelimiterRuns(char c) const {
        std::vector<Run> runs;
        for (std::size_t i = 0; i < text_.size();) {
            if (text_[i] != c) {
                ++i;
                continue;
            }
            // A run of the markup's bytes or of a text's, never both: where they meet, the
            // text's are escaped (they touch the markup), so the markup's read a backslash there.
            std::size_t end = i;
            while (end < text_.size() && text_[end] == c && markup_[end] == markup_[i])
                ++end;
            const bool touching = (i > 0 && text_[i - 1] == c) || At(end) == c;
            // GitHub's renderer reads what stands before and after a '*' or '_' run past a run of
            // unescaped '~' next to it; plain CommonMark reads the '~' itself.
            std::size_t last = i;
            while (c != '~' && last > 0 && text_[last - 1] == '~' && marks_[last - 1] == kNone)
                --last;
            std::size_t next = end;
            while (c != '~' && At(next) == '~' && marks_[next] == kNone)
                ++next;
            const auto [open, close] = Flanking(c, Before(c, last), After(c, next));
            const auto [plain_open, plain_close] =
                c == '~' ? std::pair{false, false} : Flanking(c, Before(c, i), After(c, end));
            runs.push_back({i, end, open, close, plain_open, plain_close, markup_[i],
                            touching && !markup_[i]});
            i = end;
        }
        return runs;
    }

    // A text's run is escaped when it could open with a later run that could close, or close
    // with an earlier unescaped run that could open; a run that touches the markup always. The
    // markup's own runs pair with each other (its "**" around a title): a text's run between
    // them pairs with either, one outside them with neither.
    void EscapeDelimiters(char c) {
        std::vector<Run> runs = DelimiterRuns(c);
        std::vector<std::size_t> partner(runs.size(), runs.size());  // a markup run's other half
        std::vector<std::size_t> open;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (!runs[r].markup) continue;
            if (runs[r].can_close && !open.empty()) {
                partner[r] = open.back();
                partner[open.back()] = r;
                open.pop_back();
            } else if (runs[r].can_open) {
                open.push_back(r);
            }
        }
        // Whether run `other` may pair with text run `r`, from `r`'s side.
        auto available = [&](std::size_t r, std::size_t other) {
            if (!runs[other].markup) return !runs[other].escaped || other > r;
            const std::size_t half = partner[other];
            if (half == runs.size()) return true;
            return other < r ? half > r : half < r;  // r stands between the two halves
        };
        for (std::size_t r = 0; r < runs.size(); ++r) {
            Run& run = runs[r];
            if (run.markup) continue;
            // A '~' run next to the markup's "**" changes how the renderer reads the "**".
            bool escape =
                run.mixed || (c == '~' && (TouchesMarkup(run.start - 1) || TouchesMarkup(run.end)));
            // In either reading: a backslash keeps the run literal in both.
            for (std::size_t later = r + 1; later < runs.size() && !escape; ++later) {
                escape = ((run.can_open && runs[later].can_close) ||
                          (run.plain_open && runs[later].plain_close)) &&
                         available(r, later);
            }
            for (std::size_t earlier = 0; earlier < r && !escape; ++earlier) {
                escape = ((run.can_close && runs[earlier].can_open) ||
                          (run.plain_close && runs[earlier].plain_open)) &&
                         available(r, earlier);
            }
            if (!escape) continue;
            run.escaped = true;
            for (std::size_t i = run.start; i < run.end; ++i)
                Mark(i);
        }
    }

    bool TouchesMarkup(std::size_t i) const {
        return i < text_.size() && markup_[i] && (text_[i] == '*' || text_[i] == '_');
    }

    // "[text](destination)": the ']' of an inline link (or image) after a '['.
    void EscapeLinks() {
        bool open = false;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '[' && marks_[i] == kNone) open = true;
            if (text_[i] == ']' && open && At(i + 1) == '(' &&
                text_.find(')', i + 2) != std::string::npos) {
                Mark(i);
            }
        }
    }

    // A '<' that starts a tag, a comment, a processing instruction, a declaration or an
    // autolink that ends on the line; a '&' that starts "&name;", "&#123;" or "&#x1F;".
    void EscapeTagsAndReferences() {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '<' && StartsTagOrAutolink(i + 1)) Mark(i);
            if (text_[i] == '&' && StartsReference(i + 1)) Mark(i);
        }
    }

    bool StartsTagOrAutolink(std::size_t at) const {
        const std::size_t close = text_.find('>', at);
        if (close == std::string::npos) return false;
        if (IsAddressAutolink(std::string_view(text_).substr(at, close - at), at)) return true;
        const char c = At(at);
        if (c == '!' || c == '?') return true;
        std::size_t i = at + (c == '/' ? 1 : 0);
        if (!IsAsciiLetter(At(i))) return false;
        std::size_t name = i;
        while (IsAsciiAlnum(At(name)) || At(name) == '-')
            ++name;
        const char after = At(name);
        if (after == ' ' || after == '>' || (after == '/' && c != '/')) return true;
        // "<scheme:...>": where the autolink rule escaped the ':', that is enough.
        const std::string_view inside = std::string_view(text_).substr(at, close - at);
        if (inside.find_first_of(" <") != std::string_view::npos) return false;
        std::size_t scheme = 0;
        while (scheme < inside.size() && (IsAsciiAlnum(inside[scheme]) || inside[scheme] == '+' ||
                                          inside[scheme] == '.' || inside[scheme] == '-'))
            ++scheme;
        if (scheme >= 2 && scheme <= 32 && scheme < inside.size() && inside[scheme] == ':') {
            return marks_[at + scheme] == kNone;
        }
        return false;
    }

    // "<local@domain>", as CommonMark reads an e-mail autolink, whose '@' got no word joiner.
    bool IsAddressAutolink(std::string_view inside, std::size_t at) const {
        constexpr std::string_view kLocal = ".!#$%&'*+/=?^_`{|}~-";
        const std::size_t address = inside.find('@');
        if (address == std::string_view::npos || address == 0 || address + 1 == inside.size() ||
            marks_[at + address] == kJoiner) {
            return false;
        }
        for (char c : inside.substr(0, address))
            if (!IsAsciiAlnum(c) && kLocal.find(c) == std::string_view::npos) return false;
        for (char c : inside.substr(address + 1))
            if (!IsAsciiAlnum(c) && c != '-' && c != '.') return false;
        return IsAsciiAlnum(inside[address + 1]) && IsAsciiAlnum(inside.back());
    }

    bool StartsReference(std::size_t at) const {
        std::size_t i = at, digits = 0;
        if (At(i) == '#') {
            ++i;
            const bool hex = At(i) == 'x' || At(i) == 'X';
            if (hex) ++i;
            for (; hex ? std::isxdigit(static_cast<unsigned char>(At(i))) != 0
                       : (At(i) >= '0' && At(i) <= '9');
                 ++i)
                ++digits;
            return digits >= 1 && digits <= (hex ? 6u : 7u) && At(i) == ';';
        }
        if (!IsAsciiLetter(At(i))) return false;
        for (; IsAsciiAlnum(At(i)); ++i)
            ++digits;
        return digits <= 32 && At(i) == ';';
    }

    // GitHub's extended autolinks: "www." and "http://", "https://", "ftp://" after the start,
    // a space or one of "*_~(", outside an open '[' (where GitHub links none); and e-mail
    // addresses, wherever they stand.
    void EscapeAutolinks() {
        std::size_t brackets = 0;  // '[' not yet closed, escaped ones aside
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '[' && marks_[i] == kNone) ++brackets;
            if (text_[i] == ']' && marks_[i] == kNone && brackets > 0) --brackets;
            const bool boundary = i == 0 || At(i - 1) == ' ' || At(i - 1) == '*' ||
                                  At(i - 1) == '_' || At(i - 1) == '~' || At(i - 1) == '(' ||
                                  IsUnicodeSpace(CodeBefore(text_, i));
            if (brackets == 0 && boundary &&
                SameIgnoringCase(std::string_view(text_).substr(i, 4), "www.")) {
                Mark(i + 3);
            }
            for (std::string_view scheme : {"http", "https", "ftp"}) {
                if (brackets == 0 &&
                    SameIgnoringCase(std::string_view(text_).substr(i, scheme.size()), scheme) &&
                    text_.compare(i + scheme.size(), 3, "://") == 0 &&
                    IsAsciiAlnum(At(i + scheme.size() + 3)) &&
                    (i == 0 || !IsAsciiLetter(At(i - 1)))) {
                    Mark(i + scheme.size());
                }
            }
            if (text_[i] == '@' && Text(i) && i > 0 && IsAddressCharacter(At(i - 1)) &&
                HasDomainAfter(i + 1)) {
                marks_[i] = kJoiner;
            }
        }
    }

    static bool IsDomainCharacter(char c) { return IsAsciiAlnum(c) || c == '-' || c == '_'; }
    static bool IsAddressCharacter(char c) {
        return IsAsciiAlnum(c) || c == '.' || c == '+' || c == '-' || c == '_';
    }
    bool HasDomainAfter(std::size_t at) const {
        std::size_t i = at;
        bool dot = false;
        while (IsDomainCharacter(At(i)) || (At(i) == '.' && IsDomainCharacter(At(i + 1)))) {
            dot |= At(i) == '.';
            ++i;
        }
        return i > at && dot;
    }

    // What opens a block where the text starts one: "#", ">", "-", "+", "*" (then a space or
    // nothing), "1." or "1)", a thematic break, a code fence, an HTML block, "[label]:".
    void EscapeBlockStart() {
        if (text_.empty() || !Text(0)) return;
        const char c = text_[0];
        const char next = At(1);
        const bool ends = next == ' ' || next == '\0';
        if ((c == '-' || c == '+' || c == '*') && ends) Mark(0);
        if (c == '>' || c == '#') {
            std::size_t hashes = 0;
            while (At(hashes) == '#')
                ++hashes;
            if (c == '>' || (hashes <= 6 && (At(hashes) == ' ' || At(hashes) == '\0'))) Mark(0);
        }
        if (IsThematicBreak()) Mark(0);
        if ((c == '`' || c == '~') && next == c && At(2) == c) Mark(0);
        if (c == '<' && (IsAsciiLetter(next) || next == '/' || next == '!' || next == '?')) {
            Mark(0);
        }
        std::size_t digits = 0;
        while (At(digits) >= '0' && At(digits) <= '9')
            ++digits;
        if (digits >= 1 && digits <= 9 && (At(digits) == '.' || At(digits) == ')') &&
            (At(digits + 1) == ' ' || At(digits + 1) == '\0')) {
            Mark(digits);
        }
        if (c == '[') {
            const std::size_t close = text_.find(']');
            if (close != std::string::npos && close > 1 && At(close + 1) == ':') Mark(0);
        }
    }

    // With the list item's own "- " before it, two '-' already make a rule.
    bool IsThematicBreak() const {
        const char c = text_[0];
        if (c != '-' && c != '*' && c != '_') return false;
        std::size_t count = 0;
        for (char d : text_) {
            if (d == c) {
                ++count;
            } else if (d != ' ' && d != '\t') {
                return false;
            }
        }
        return count >= (c == '-' ? 2u : 3u);
    }

    MarkdownPlace place_;
    std::string text_;
    std::vector<bool> markup_;
    std::vector<Escape> marks_;
};

// What NeedsNothing looks for: the characters that take part in an inline construct wherever
// they stand, and the ':' and '.' that do only where they may end an autolink's "http" or
// "www" (a ':' before "//", a '.' after a 'w'); and what opens a block where a text starts one
// (or may, with what follows it). The scan looks for the runs of punctuation that hold most of
// them ("[\\]^_`", ":;<=>?@" and "|}~"), whose others stand for themselves (class 0).
constexpr bytes::ByteSet kInline{"&*.", 0, ":@[`|~"};
constexpr std::uint8_t kSyntax = 1, kColon = 2, kDot = 4;
constexpr bytes::Classes kInlineBytes = bytes::WithClass(
    bytes::WithClass(bytes::WithClass({}, "\\`*_~[]<&|@", kSyntax), ":", kColon), ".", kDot);
constexpr bytes::Classes kBlockStart = bytes::WithClass({}, "#>-+*=_`~<[0123456789", 1);

// True when no escape can be needed in `text`: none of the characters that take part in an
// inline construct, no "www." or "://", and nothing at its start that opens a block where it
// starts one. Every other character (letters, digits, most punctuation, any non-ASCII) is
// literal alone.
bool NeedsNothing(std::string_view text, bool starts_block) {
    if (starts_block && !text.empty() && kBlockStart[static_cast<unsigned char>(text[0])] != 0)
        return false;
    for (std::size_t at = bytes::FindIn<kInline>(text); at < text.size();
         at = bytes::FindIn<kInline>(text, at + 1)) {
        switch (kInlineBytes[static_cast<unsigned char>(text[at])]) {
            case 0:  // a byte of the runs looked for that stands for itself
                break;
            case kColon:
                if (text.substr(at + 1, 2) == "//") return false;  // perhaps "http://"
                break;
            case kDot:
                if (at >= 3 && (text[at - 1] | 0x20) == 'w') return false;  // perhaps "www."
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

void AppendMarkdownLine(PieceWriter& out, std::span<const MarkdownPiece> pieces,
                        MarkdownPlace place) {
    // Most texts need nothing: they go across whole.
    bool plain = true;
    for (std::size_t i = 0; i < pieces.size() && plain; ++i)
        plain = pieces[i].markup ||
                NeedsNothing(pieces[i].text, i == 0 && place == MarkdownPlace::block_start);
    if (plain) {
        for (const MarkdownPiece& piece : pieces)
            out.Put(piece.text);
        return;
    }
    Line line(pieces, place);
    line.EscapeAll();
    line.AppendTo(out.Flush());
}

void AppendMarkdownLine(std::string& out, std::span<const MarkdownPiece> pieces,
                        MarkdownPlace place) {
    PieceWriter writer(out);
    AppendMarkdownLine(writer, pieces, place);
}

void AppendMarkdownText(PieceWriter& out, std::string_view text, MarkdownPlace place) {
    const MarkdownPiece piece{text, false};
    AppendMarkdownLine(out, std::span<const MarkdownPiece>(&piece, 1), place);
}

void AppendMarkdownText(std::string& out, std::string_view text, MarkdownPlace place) {
    PieceWriter writer(out);
    AppendMarkdownText(writer, text, place);
}

std::string_view TrimSpaceAtEnds(std::string_view text) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = Utf8Sequence(text, code);
        if (length == 0 || !IsUnicodeSpace(code)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t start = StartBefore(text, text.size());
        if (!IsUnicodeSpace(CodeAt(text, start))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

}  // namespace host
