#include "host/formats/html_fit.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

// DejaVu Sans Book's advance widths of the printable ASCII bytes, from ' ' to '~', in
// thousandths of an em. Any other character counts as a full em, wider than most.
constexpr std::array<unsigned short, 95> kAdvance = {
    318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // ' ' to '/'
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,  // '0' to '?'
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // '@' to 'O'
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,  // 'P' to '_'
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,  // '`' to 'o'
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};      // 'p' to '~'

// The bold face is at most this much wider than the book face.
constexpr double kBoldWidening = 1.12;
// What every estimate adds, for the kerning and rounding it leaves out.
constexpr double kSlack = 1.04;

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The width of the character that starts at `text[at]`, in em, and where the next one starts.
double CharEm(std::string_view text, std::size_t& at) {
    const auto c = static_cast<unsigned char>(text[at++]);
    if (c >= 0x80) {
        while (at < text.size() && Continuation(text[at]))
            ++at;
        return 1.0;
    }
    if (c < 0x20 || c > 0x7e) return 1.0;
    return kAdvance[c - 0x20] / 1000.0;
}

double Scale(bool bold) {
    return kSlack * (bold ? kBoldWidening : 1.0);
}

}  // namespace

double TextEm(std::string_view text, bool bold) {
    double width = 0;
    for (std::size_t at = 0; at < text.size();)
        width += CharEm(text, at);
    return width * Scale(bold);
}

double WidestWordEm(std::string_view text, bool bold) {
    double widest = 0;
    while (!text.empty()) {
        const std::size_t space = std::min(text.find(' '), text.size());
        widest = std::max(widest, TextEm(text.substr(0, space), bold));
        text.remove_prefix(std::min(space + 1, text.size()));
    }
    return widest;
}

std::vector<std::size_t> LineStarts(std::string_view text, double width, double indent) {
    std::vector<std::size_t> starts;
    const double scale = Scale(false);
    const double space = kAdvance[0] / 1000.0 * scale;
    double used = indent;  // of the current line
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            used += space;
            ++at;
            continue;
        }
        std::size_t end = at;
        double word = 0;
        while (end < text.size() && text[end] != ' ')
            word += CharEm(text, end) * scale;
        if (used + word <= width) {  // the word fits on this line
            used += word;
            at = end;
            continue;
        }
        if (word <= width) {  // on the next line
            starts.push_back(at);
            used = word;
            at = end;
            continue;
        }
        // Wider than a line: broken where the line ends, the rest on lines of its own.
        while (at < end) {
            std::size_t next = at;
            const double w = CharEm(text, next) * scale;
            if (used + w > width && used > 0) {
                starts.push_back(at);
                used = 0;
            }
            used += w;
            at = next;
        }
    }
    return starts;
}

}  // namespace host
