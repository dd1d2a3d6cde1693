// The output formats of varns-roll. A format renders character views (host/view/view.h) into
// the output's block: it appends with fmt::format_to or append, and the run writes the block out
// between characters, so a format never writes, flushes or fails by itself and builds no tree or
// string per character. Formats read only the view and the run's description below; they know
// nothing of the record, the plug-in, the command line or the run loop.
//
// A format object belongs to one run on one thread. The table of formats is the catalog's
// (host/formats/formats.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/catalog/cards.h"
#include "host/catalog/kinds.h"
#include "host/catalog/tables.h"
#include "host/view/labels.h"
#include "host/view/view.h"

namespace host {

class HtmlChrome;  // host/formats/html.h

// What a run rolls: the same for every character of it.
struct RunInfo {
    Kind kind = Kind::monster;
    std::uint32_t seed = 0;        // VARNSGEN_SEED of the run
    long long count = 0;           // characters asked for
    std::string_view class_title;  // the --class filter's title, empty for none
    std::string_view rules;        // the rules file's name and digest, empty without one
    const Labels* labels = &NeutralLabels();
    long long kept = 0;                       // characters named by pick or --keep, written first
    const HtmlChrome* html_chrome = nullptr;  // html: what varns-roll serve adds, or null
    CardSize card = kDefaultCardSize;         // html: the cards' size
    std::optional<Paper> paper;               // html: the paper they print on; none: the
                                              // printer's for flow cards, else kDefaultPaper
    // A summary counts the rows of the rules library's tables (--stats without --no-details).
    bool count_dealt = false;
    // Those tables by TableNames() position as the run's Common deals them, where it counts them
    // and that Common logs the rows it deals (common/dealt.h); else empty.
    std::span<const DealtTable> dealt_tables;
};

class Format {
public:
    virtual ~Format() = default;
    // Text before the first character (a CSV header, a document's head).
    virtual void Begin(const RunInfo& run, std::string& out);
    // One character, with whatever separates it from the one written before.
    virtual void Character(const CharacterView& view, std::string& out) = 0;
    // Text after the last character; `whole` is false when the run stopped early (a page is
    // still closed then, a summary is not written).
    virtual void End(const RunInfo& run, bool whole, std::string& out);
};

// "monster, seed 7" or "Monstrous Master Sorcerer, seed 7": what a run's headings name, with
// the rules file where the run has one.
std::string RunName(const RunInfo& run);

}  // namespace host
