/*
 * Checks detail table specs, makes them ready for drawing, and draws a character's details from
 * them, repeatably for the same seed, index and table name. MakeDetailTables parses the rows'
 * braces into steps, walks the graph of tables that name each other, and gives either a complete
 * set or, on any fault, an empty one with the faults listed. Drawing then goes from a top table
 * through Expand, Draw and ExpandRow, which calls Expand again for each table a row names. One
 * Source is passed down the whole way, so the order of draws decides the result: Roll, CountDraws
 * and RollOne must take numbers in the same order to agree.
 */
#include "host/view/details.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <functional>

#include "host/view/nearest.h"
#include "host/view/text.h"

namespace host {

namespace {

// Stands for "no row" and "no offset" in a fault, and for a table that is off in the renumbering.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// A die's draws of a `unique` table, each until it comes to a row not drawn yet.
constexpr int kMaxRedraws = 1000;
// A table by weight of at most this much weight in all draws its row from a list of them.
constexpr std::uint64_t kLookupWeights = 4096;
// Byte counts saturate here, far above every bound, so that no sum overflows.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// splitmix64's finaliser.
constexpr std::uint64_t Mix(std::uint64_t z) {
    // Each step can be undone (a shift-xor, or a product with an odd number modulo 2^64), so two
    // different inputs never mix to the same output.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixed into the seed so that the details' source is varns-roll's own, unlike the names' and
// any other source that starts from the same seed.
constexpr std::uint64_t kDetailMix = 0x44657461696C7321ull;

// FNV-1a of a table's name: its generator follows its name, not its place among the tables.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // The cast matters where char is signed: a byte above 127 would otherwise be widened with its
    // upper bits set and hash differently from one platform to another.
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return hash;
}

// With both terms held to 2^40, a sum of two is at most 2^41, so adding up row after row cannot
// wrap round to a small size that would pass the limit.
std::uint64_t Saturate(std::uint64_t bytes) {
    return std::min(bytes, kSaturated);
}

// The bytes of the longest decimal total of `dice`.
std::uint64_t DiceBytes(const Dice& dice) {
    // A minus sign counts as a byte: -11 starts at 2 and gains one for its second digit, which
    // makes 3.
    const auto digits = [](std::int64_t v) {
        std::uint64_t n = v < 0 ? 2 : 1;
        for (v = v < 0 ? -v : v; v >= 10; v /= 10)
            ++n;
        return n;
    };
    // Both ends are measured because the lowest total may be the longer one: totals from -11 to -6
    // need 3 bytes for the lowest and 2 for the highest.
    return std::max(digits(dice.Lowest()), digits(dice.Highest()));
}

// "totals 3 to 5 of 2d6 are on no row", or of one total.
std::string Uncovered(std::int64_t low, std::int64_t high, const std::string& formula) {
    if (low == high)
        return "the total " + std::to_string(low) + " of " + formula +
               " is on no row: let a row's range cover it";
    return "totals " + std::to_string(low) + " to " + std::to_string(high) + " of " + formula +
           " are on no row: let a row's range cover them";
}

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty result means that the name is good.
std::string NameFault(std::string_view name) {
    if (name.empty() || name.size() > kDetailNameBytes ||
        !std::all_of(name.begin(), name.end(), IsNameByte))
        return "a detail table's name is 1 to " + std::to_string(kDetailNameBytes) +
               " lowercase letters, digits and '_'";
    BraceFault fault;
    // Letters and digits alone would let "2d6" through, and {2d6} in a row must mean dice. A name
    // that reads as dice but breaks one of the dice rules is refused as well.
    if (ParseDice(name, fault) || fault != BraceFault::none)
        return "\"" + std::string(name) + "\" reads as dice in a row's braces: name it otherwise";
    return "";
}

}  // namespace

// A detail's generator: splitmix64 from the character's seed, index and the top table's name.
class DetailTables::Source {
public:
    // The character's part of every one of its tables' seeds.
    static std::uint64_t Base(std::uint32_t seed, long long index) {
        // The seed is mixed before the index goes in, so nearby seeds and indexes do not cancel
        // out in the xor. For one seed, different indexes give different bases.
        return Mix(Mix(seed ^ kDetailMix) ^ static_cast<std::uint64_t>(index));
    }
    // The base is worked out once per character and each top table adds its name's hash, so
    // changing the rows of one table leaves the draws of unrelated tables alone.
    Source(std::uint64_t base, std::uint64_t name_hash) : state_(Mix(base ^ name_hash)) {}

    // A number from 0 to n - 1.
    std::uint64_t Below(std::uint64_t n) {
        // One number is taken whatever n is, even 1, so the draws that follow do not depend on the
        // size of the table.
        const std::uint64_t bits = Next();
        // The upper 32 bits are scaled to the range: with n = 23, a half-way value of 2^31 gives
        // 23 * 2^31 / 2^32 = 11. The product fits in 64 bits because both factors are below 2^32;
        // a larger n takes the remainder instead.
        if (n <= 0xFFFFFFFFull) return ((bits >> 32) * n) >> 32;
        return bits % n;
    }

    std::int64_t Roll(const Dice& dice) {
        // Each die takes a number of its own, so 2d6+1 moves the generator on by two and adds the
        // 1 without a draw.
        std::int64_t total = dice.add;
        for (int i = 0; i < dice.count; ++i)
            total += 1 + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(dice.faces)));
        return total;
    }

private:
    std::uint64_t Next() {
        // The step is odd, so the state passes through all 2^64 values before it repeats.
        state_ += 0x9E3779B97F4A7C15ull;
        return Mix(state_);
    }
    std::uint64_t state_;
};

// Gives the table's index, the number that RollOne, Shares and the draws use. The names are
// compared exactly, one after another.
std::optional<std::size_t> DetailTables::Find(std::string_view name) const {
    for (std::size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].name == name) return i;
    return std::nullopt;
}

// The rows a `unique` table has drawn so far.
struct DetailTables::Taken {
    // Sized for the largest table allowed, so it needs no allocation; MakeDetailTables refuses a
    // table with more rows.
    std::bitset<kMaxDetailRows> rows;
    // Needs a row that is still free. Expand sees to it: CheckTable holds `unique` to the number
    // of rows, and the row is asked for before the last of them is taken.
    std::size_t FirstFree() const {
        std::size_t row = 0;
        while (rows[row])
            ++row;
        return row;
    }
};

// Draws one row in one of three ways: by the die's total, by weight, or by weight among the rows
// not taken yet. A null `taken` means that rows may repeat. The text and any nested draws are left
// to Expand and ExpandRow.
std::size_t DetailTables::Draw(std::size_t table, Source& source, const Taken* taken) const {
    const Ready& ready = ready_[table];
    const std::vector<DetailRowSpec>& rows = specs_[table].rows;
    if (ready.die) {
        std::size_t row = 0;
        for (int tries = 0; tries < kMaxRedraws; ++tries) {
            const std::int64_t total = source.Roll(*ready.die);
            // Finds the first row whose range starts above the total; the row before it holds the
            // total. With ranges 2-5, 6-8 and 9-12, a 7 stops at the third and gives the second.
            // There is always a row before, and the upper ends need no test, because CheckDie
            // makes the ranges start at the lowest total and leave no gap.
            const auto after =
                std::upper_bound(ready.by_low.begin(), ready.by_low.end(), total,
                                 [&](std::int64_t t, std::size_t r) { return t < rows[r].low; });
            row = *(after - 1);
            if (taken == nullptr || !taken->rows[row]) return row;
        }
        // Redraws that keep meeting drawn rows end at the first row not drawn, in row order.
        return taken->FirstFree();
    }
    if (taken == nullptr) {
        // Weights 1, 2, 1 have the running sums 1, 3, 4, so r is 0 to 3, and both 1 and 2 mean the
        // middle row. The list and the search give the same row for the same r; the list only
        // saves the search.
        const std::uint64_t r = source.Below(ready.running.back());
        if (!ready.row_of.empty()) return ready.row_of[static_cast<std::size_t>(r)];
        return static_cast<std::size_t>(
            std::upper_bound(ready.running.begin(), ready.running.end(), r) -
            ready.running.begin());
    }
    // Only the rows still free share the chances. With weights 1, 2, 1 and the middle row taken, 2
    // is left; r = 1 passes the first row, becomes 0, skips the middle one and ends at the last.
    std::uint64_t left = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!taken->rows[i]) left += rows[i].weight;
    std::uint64_t r = source.Below(left);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (taken->rows[i]) continue;
        if (r < rows[i].weight) return i;
        r -= rows[i].weight;
    }
    return rows.size() - 1;  // not reached: r is below the weights left
}

// Draws the table's row, or its `unique` different rows, and writes them to the text if there is
// one. The caller's source goes on through nested tables, so a nested table's draws depend on what
// came before and not on its own name.
void DetailTables::Expand(std::size_t table, Source& source, const Sinks& sinks) const {
    const std::uint32_t unique = specs_[table].unique;
    if (unique == 1) {
        const std::size_t row = Draw(table, source, nullptr);
        Drawn(table, row, sinks);
        // When only draws are recorded, a row of plain text can be skipped, as it takes no
        // numbers. A composed row still has to be run through: its dice move the source on and its
        // tables make draws of their own.
        if (sinks.text != nullptr || Composed(table, row)) ExpandRow(table, row, source, sinks);
        return;
    }
    // Lives for this one call: a table that two places in a row name starts afresh at each, and
    // may give the same row at both.
    Taken taken;
    for (std::uint32_t n = 0; n < unique; ++n) {
        const std::size_t row = Draw(table, source, &taken);
        taken.rows[row] = true;
        Drawn(table, row, sinks);
        // MakeDetailTables allows for these two bytes between rows when it works out the longest
        // text.
        if (n > 0 && sinks.text != nullptr) *sinks.text += ", ";
        if (sinks.text != nullptr || Composed(table, row)) ExpandRow(table, row, source, sinks);
    }
}

void DetailTables::ExpandRow(std::size_t table, std::size_t row, Source& source,
                             const Sinks& sinks) const {
    const Ready& ready = ready_[table];
    std::string* out = sinks.text;
    // The steps run in the order they are written, since each takes its numbers from the same
    // source. The recursion ends because MakeDetailTables refuses cycles and chains deeper than
    // kMaxDetailDepth.
    for (const DetailStep& step : ready.rows[row]) {
        switch (step.kind) {
            case PieceKind::literal:
                if (out != nullptr) *out += Literal(ready, step);
                break;
            case PieceKind::name:
                Expand(step.table, source, sinks);
                break;
            case PieceKind::dice: {  // rolled with or without a text: the next draws follow it
                const std::int64_t total = source.Roll(step.dice);
                if (out == nullptr) break;
                // The longest 64-bit number with its sign has 20 characters, so to_chars has room
                // enough and its error code needs no test.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, total);
                out->append(digits, end.ptr);
                break;
            }
        }
    }
}

// Adds one detail per table of this kind to `out`, which is not cleared, while `arena` is. The
// texts are views into the arena or into the tables' own literals, so they last only as long as
// the arena is left untouched and the tables live.
void DetailTables::Roll(Kind kind, std::uint32_t seed, long long index, std::vector<Detail>& out,
                        std::string& arena, std::vector<DetailDraw>* draws) const {
    const std::vector<Top>& tops = top_[static_cast<std::size_t>(kind)];
    // Room for the longest text of every table: expanding moves no text that a detail views.
    arena.clear();
    arena.reserve(tops.size() * kMaxDetailBytes);
    const std::uint64_t base = Source::Base(seed, index);
    const Sinks sinks{.text = &arena, .draws = draws};
    for (const Top& top : tops) {
        const Ready& ready = ready_[top.table];
        Source source(base, top.name_hash);
        // Starts from a copy that already has the table's name, title and number. The reference
        // holds for this turn, as nothing else is added to `out` in it.
        Detail& detail = out.emplace_back(top.detail);
        const std::size_t at = arena.size();
        // Zero marks a table without a direct list: one with a die, with several rows to draw, or
        // with too much weight. Those take the general way.
        if (top.weights == 0) {
            Expand(top.table, source, sinks);
        } else {
            // As Draw draws from a light table, and a row of its text alone viewed in place.
            const std::size_t row =
                ready.row_of[static_cast<std::size_t>(source.Below(top.weights))];
            // This way round does not pass through Expand, so the draw is recorded here.
            if (draws != nullptr) draws->push_back({top.table, row});
            if (const Ready::Whole whole = ready.whole[row]; whole.size != kComposedDetail) {
                detail.text = std::string_view(ready.literals.data() + whole.at, whole.size);
                // A number that runs on over the rows of all tables. It is set only for a text
                // viewed in place; a composed detail keeps the value it was copied with.
                detail.row = ready.first_row + static_cast<std::uint32_t>(row);
                continue;
            }
            ExpandRow(top.table, row, source, sinks);
        }
        // The length is known only now, after expanding, so the view is taken from the remembered
        // start to the arena's end.
        detail.text = std::string_view(arena).substr(at);
    }
}

// Makes the same draws as Roll for the same arguments but builds no text, and notes them in
// `counts`. A change to how Roll draws must be made here too, or the counts no longer match the
// details.
void DetailTables::CountDraws(Kind kind, std::uint32_t seed, long long index,
                              std::uint64_t* counts) const {
    const Sinks sinks{.counts = counts};
    const std::uint64_t base = Source::Base(seed, index);
    for (const Top& top : top_[static_cast<std::size_t>(kind)]) {
        Source source(base, top.name_hash);
        if (top.weights == 0) {
            Expand(top.table, source, sinks);
            continue;
        }
        // As Roll draws from a light table.
        const std::size_t row =
            ready_[top.table].row_of[static_cast<std::size_t>(source.Below(top.weights))];
        Drawn(top.table, row, sinks);
        if (Composed(top.table, row)) ExpandRow(top.table, row, source, sinks);
    }
}

// Uses the same source as Roll, so it gives the text that Roll shows for this table and character.
// It takes any table by index, even one that belongs to no kind, and the string is the caller's
// own.
std::string DetailTables::RollOne(std::size_t table, std::uint32_t seed, long long index,
                                  std::vector<DetailDraw>* draws) const {
    std::string out;
    Source source(Source::Base(seed, index), ready_[table].name_hash);
    Expand(table, source, {.text = &out, .draws = draws});
    return out;
}

// The chance of each row in a single draw, without regard to `unique`. By weight that is the row's
// part of the total: a weight of 2 out of 23 gives about 0.087.
std::vector<double> DetailTables::Shares(std::size_t table) const {
    const Ready& ready = ready_[table];
    const std::vector<DetailRowSpec>& rows = specs_[table].rows;
    std::vector<double> shares(rows.size(), 0.0);
    if (!ready.die) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            shares[i] =
                static_cast<double>(rows[i].weight) / static_cast<double>(ready.running.back());
        return shares;
    }
    // The chance of each sum of the dice, a die at a time through running sums: at most
    // 100 dice of 100,000 sums.
    const Dice& dice = *ready.die;
    std::vector<double> chance{1.0};  // of the sums count..count*faces, from 0 dice up
    for (int d = 0; d < dice.count; ++d) {
        // running[i] is the sum of the first i chances, so the chance of a stretch of sums is one
        // subtraction however many faces the die has.
        std::vector<double> running(chance.size() + 1, 0.0);
        for (std::size_t s = 0; s < chance.size(); ++s)
            running[s + 1] = running[s] + chance[s];
        std::vector<double> next(chance.size() + static_cast<std::size_t>(dice.faces) - 1, 0.0);
        for (std::size_t s = 0; s < next.size(); ++s) {
            const std::size_t high = std::min(s + 1, chance.size());
            const std::size_t low = s + 1 > static_cast<std::size_t>(dice.faces)
                                        ? s + 1 - static_cast<std::size_t>(dice.faces)
                                        : 0;
            // Entry s stands for the sum s above the lowest, and gathers the entries from which
            // one more die can reach it. For the second d6 at s = 5, a sum of 7, all six entries
            // of 1/6 count: 1 / 6 is the known 6 in 36. At s = 10 only the last counts, which
            // gives 1 in 36.
            next[s] = (running[high] - running[low]) / dice.faces;
        }
        chance = std::move(next);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Taking off the lowest total also takes off the formula's added number, which moves the
        // sums but not their chances. CheckDie has kept every range within the totals, so the
        // index stays inside.
        for (std::int64_t t = rows[i].low; t <= rows[i].high; ++t)
            shares[i] += chance[static_cast<std::size_t>(t - dice.Lowest())];
    }
    return shares;
}

namespace {

// Makes a table set ready, one check after another; each fault is one message.
class Maker {
public:
    Maker(std::vector<DetailTableSpec>& specs, std::vector<DetailFault>& faults)
        : specs_(specs), faults_(faults) {
        // The names are views into the specs, so the Maker must not be used once MakeDetailTables
        // has begun to move the specs away.
        for (const DetailTableSpec& spec : specs_)
            names_.push_back(spec.name);
    }

    // Faults are counted here as well as listed, because the caller's list may hold entries from
    // before.
    void Fault(std::size_t table, std::size_t row, std::size_t offset, std::string message) {
        faults_.push_back({table, row, offset, std::move(message)});
        ++count_;
    }
    std::size_t count() const { return count_; }

    // The table's own keys and its rows' texts and ranges; false when it has a fault.
    bool CheckTable(std::size_t t, std::optional<Dice>& die) {
        const DetailTableSpec& spec = specs_[t];
        // The checks go on after a fault, so that one run reports as many as it can; comparing the
        // count tells whether this table added any.
        const std::size_t before = count_;
        if (const std::string fault = NameFault(spec.name); !fault.empty())
            Fault(t, kNone, kNone, fault);
        if (spec.title.empty() || spec.title.size() > kDetailTitleBytes)
            Fault(t, kNone, kNone,
                  "the title must be 1 to " + std::to_string(kDetailTitleBytes) + " bytes");
        if (spec.rows.empty() || spec.rows.size() > kMaxDetailRows) {
            Fault(t, kNone, kNone,
                  "has " + std::to_string(spec.rows.size()) + " rows; a detail table has 1 to " +
                      std::to_string(kMaxDetailRows));
            // The checks below rely on the row count: CheckDie, for one, takes the last row of the
            // sorted order, which an empty table does not have.
            return false;
        }
        for (std::size_t r = 0; r < spec.rows.size(); ++r)
            if (spec.rows[r].text.size() > kDetailRowBytes)
                Fault(t, r, kNone,
                      "the text is " + std::to_string(spec.rows[r].text.size()) +
                          " bytes long; the limit is " + std::to_string(kDetailRowBytes));
        // Drawing more different rows than there are would leave Draw without a free row to find.
        if (spec.unique < 1 || spec.unique > spec.rows.size())
            Fault(t, kNone, kNone,
                  "unique = " + std::to_string(spec.unique) + " draws more different rows than " +
                      "the table's " + std::to_string(spec.rows.size()) +
                      ": give 1 to the number of rows");
        // Without a die the optional stays empty, which is how Draw and Shares know a table drawn
        // by weight.
        if (!spec.die.empty()) CheckDie(t, die);
        return count_ == before;
    }

    // The die's formula, and its rows' ranges covering its totals once.
    void CheckDie(std::size_t t, std::optional<Dice>& die) {
        const DetailTableSpec& spec = specs_[t];
        BraceFault fault;
        die = ParseDice(spec.die, fault);
        if (!die) {
            Fault(t, kNone, kNone,
                  "the die \"" + spec.die + "\" " +
                      (fault == BraceFault::none
                           ? std::string("is no dice formula: write NdM+K, such as d20, 2d6 or "
                                         "1d6+2")
                           : std::string(BraceFaultText(fault))));
            return;
        }
        // Row numbers are sorted, not the rows, so ranges may be written in any order and a fault
        // still names the row as written. The sort is stable: of two rows with the same start, the
        // later one is reported as the overlap.
        std::vector<std::size_t> order(spec.rows.size());
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = r;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return spec.rows[a].low < spec.rows[b].low;
        });
        const std::string formula = DiceFormula(*die);
        // The lowest total that no row covers yet. For 2d6 with the ranges 2-5 and 7-12 it goes
        // from 2 to 6, and the start at 7 shows that 6 is missing; with 2-6 and 5-12 it is 7 when
        // 5 comes up, an overlap.
        std::int64_t next = die->Lowest();
        for (const std::size_t r : order) {
            const DetailRowSpec& row = spec.rows[r];
            if (row.low > row.high || row.low < die->Lowest() || row.high > die->Highest()) {
                Fault(t, r, kNone,
                      "the range [" + std::to_string(row.low) + ", " + std::to_string(row.high) +
                          "] is not within " + formula + "'s totals " +
                          std::to_string(die->Lowest()) + " to " + std::to_string(die->Highest()));
                return;
            }
            if (row.low != next) {
                Fault(t, r, kNone,
                      row.low > next ? Uncovered(next, row.low - 1, formula)
                                     : "its range [" + std::to_string(row.low) + ", " +
                                           std::to_string(row.high) +
                                           "] overlaps another row's: each total is on one row");
                return;
            }
            // Widened before the 1 is added, so a range that ends at its type's largest value does
            // not overflow.
            next = static_cast<std::int64_t>(row.high) + 1;
        }
        if (next <= die->Highest())
            Fault(t, order.back(), kNone, Uncovered(next, die->Highest(), formula));
    }

    // A row's braces as steps; false when one is wrong.
    bool Steps(std::size_t t, std::size_t r, std::vector<DetailStep>& steps,
               std::vector<std::size_t>& named) {
        const std::string& text = specs_[t].rows[r].text;
        const BraceRules rules{.lookup = [this](std::string_view name) { return Lookup(name); },
                               .dice = true};
        bool ok = true;
        // Goes on past a wrong piece so that each gets its own message. After a fault the steps
        // are incomplete, but then the whole set is thrown away.
        for (const Piece& piece : ParseBraces(text, rules)) {
            if (piece.fault != BraceFault::none) {
                Fault(t, r, piece.offset, PieceFault(piece));
                ok = false;
                continue;
            }
            DetailStep step;
            step.kind = piece.kind;
            if (piece.kind == PieceKind::literal) {
                // Works because a literal piece is a view into the row's own text. JoinLiterals
                // later replaces this offset with one into the table's joined literals.
                step.at = static_cast<std::uint32_t>(piece.text.data() - text.data());
                step.size = static_cast<std::uint32_t>(piece.text.size());
            } else if (piece.kind == PieceKind::name) {
                // This is the place among all the specs, those that are off included;
                // MakeDetailTables renumbers it at the end. A table named twice is listed twice in
                // `named`, so that its bytes count twice.
                step.table = piece.id;
                named.push_back(piece.id);
            } else {
                step.dice = piece.dice;
            }
            steps.push_back(step);
        }
        return ok;
    }

private:
    // A table that is off is not found, so a row that names it gets the fault for an unknown name.
    std::optional<std::size_t> Lookup(std::string_view name) const {
        for (std::size_t i = 0; i < specs_.size(); ++i)
            if (specs_[i].name == name && !specs_[i].off) return i;
        return std::nullopt;
    }

    std::string PieceFault(const Piece& piece) const {
        std::string shown(piece.text.substr(0, 40));
        if (piece.fault != BraceFault::unknown_name)
            return shown + ": " + std::string(BraceFaultText(piece.fault));
        // The braces come off before the search, as the known names are stored without them.
        const std::string_view inner = piece.text.substr(1, piece.text.size() - 2);
        std::string message = shown + " names no detail table";
        if (const std::optional<std::string_view> near = NearestWord(inner, names_))
            message += ": did you mean {" + std::string(*near) + "}?";
        else
            message += " (write {{ and }} for braces of their own)";
        return message;
    }

    std::vector<DetailTableSpec>& specs_;
    std::vector<DetailFault>& faults_;
    std::vector<std::string_view> names_;
    std::size_t count_ = 0;
};

// The tables each table names, for the checks of the whole: cycles, depth and size.
struct Graph {
    std::vector<std::vector<std::size_t>> named;        // by table, each name once per row
    std::vector<std::vector<std::uint64_t>> row_bytes;  // literal and dice bytes of each row
    std::vector<std::vector<std::vector<std::size_t>>> row_names;  // by table and row
};

}  // namespace

// The literal steps of each row in the table's own bytes, braces read ("{{" is "{"), and
// literal steps next to each other as one: a row without dice or names is one step, its text.
void DetailTables::JoinLiterals(const DetailTableSpec& spec, Ready& ready) {
    // Must run once per table: it reads the steps' offsets as places in the row's text and leaves
    // them as places in ready.literals.
    for (std::size_t r = 0; r < ready.rows.size(); ++r) {
        std::vector<DetailStep> joined;
        for (const DetailStep& step : ready.rows[r]) {
            if (step.kind != PieceKind::literal) {
                joined.push_back(step);
                continue;
            }
            // Starts a literal at the present end of the joined bytes. Dice and names add no
            // bytes, so the pieces that follow directly lie next to it and growing its size is
            // enough.
            if (joined.empty() || joined.back().kind != PieceKind::literal) {
                DetailStep literal = step;
                literal.at = static_cast<std::uint32_t>(ready.literals.size());
                literal.size = 0;
                joined.push_back(literal);
            }
            ready.literals.append(spec.rows[r].text, step.at, step.size);
            joined.back().size += step.size;
        }
        // Stays at its default, the mark of a composed row, unless one of the two cases below
        // applies. "{1d4+1} old arrowheads" gives a dice step and a literal, so it keeps the mark,
        // while "prey" becomes a whole text of 5 - 1 = 4 bytes.
        Ready::Whole& whole = ready.whole.emplace_back();
        if (joined.empty()) {
            whole.size = 0;
        } else if (joined.size() == 1 && joined[0].kind == PieceKind::literal) {
            whole.at = joined[0].at;
            whole.size = joined[0].size;
        }
        ready.rows[r] = std::move(joined);
    }
}

// Works in stages that each need the one before: check and parse every table, walk the graph of
// names, drop the tables that are off, then build what drawing needs. Faults are added to the
// caller's list, and with any of them the result has no tables.
DetailTables MakeDetailTables(std::vector<DetailTableSpec> specs,
                              std::vector<DetailFault>& faults) {
    DetailTables tables;
    Maker maker(specs, faults);
    if (specs.size() > kMaxDetailTables) {
        // The fault is put on the first table past the limit, counted from 0, and nothing else is
        // checked.
        maker.Fault(kMaxDetailTables, kNone, kNone,
                    "more than " + std::to_string(kMaxDetailTables) + " detail tables");
        return tables;
    }
    tables.ready_.resize(specs.size());
    Graph graph;
    graph.row_bytes.resize(specs.size());
    graph.row_names.resize(specs.size());
    bool ok = true;
    for (std::size_t t = 0; t < specs.size(); ++t) {
        if (specs[t].off) continue;
        DetailTables::Ready& ready = tables.ready_[t];
        if (!maker.CheckTable(t, ready.die)) {
            ok = false;
            // A table with another fault is still parsed, so that its braces are reported in the
            // same run. Only a row count out of range stops it.
            if (specs[t].rows.empty() || specs[t].rows.size() > kMaxDetailRows) continue;
        }
        std::uint64_t running = 0;
        for (std::size_t r = 0; r < specs[t].rows.size(); ++r) {
            running += specs[t].rows[r].weight;
            ready.running.push_back(running);
            ready.rows.emplace_back();
            graph.row_names[t].emplace_back();
            // Steps stands before `&& ok` on purpose: the other way round, the first fault would
            // keep later rows from being checked.
            ok = maker.Steps(t, r, ready.rows.back(), graph.row_names[t].back()) && ok;
            std::uint64_t bytes = 0;
            for (const DetailStep& step : ready.rows.back()) {
                if (step.kind == PieceKind::literal) bytes += step.size;
                if (step.kind == PieceKind::dice) bytes += DiceBytes(step.dice);
            }
            graph.row_bytes[t].push_back(bytes);
        }
        if (ready.die) {
            for (std::size_t r = 0; r < specs[t].rows.size(); ++r)
                ready.by_low.push_back(r);
            // Draw's search needs the rows by the start of their ranges. The order of equal starts
            // does not matter, as CheckDie has reported those as overlaps.
            std::sort(ready.by_low.begin(), ready.by_low.end(), [&](std::size_t a, std::size_t b) {
                return specs[t].rows[a].low < specs[t].rows[b].low;
            });
        }
    }
    // The walk below needs every name resolved to a table, so it does not start on a set with
    // faults.
    if (!ok) return DetailTables{};

    // Every table's deepest chain and longest text, each from the tables it names; a table on
    // the way (grey) met again is a cycle.
    enum class Mark { white, grey, black };
    std::vector<Mark> mark(specs.size(), Mark::white);
    std::vector<int> depth(specs.size(), 0);
    std::vector<std::uint64_t> bytes(specs.size(), 0);
    std::vector<std::size_t> path;
    // Finishes the tables that t names before t itself, so their depth and bytes are final when
    // read. It returns false only for a cycle, which ends the whole walk; a chain too deep or a
    // text too long is noted and the walk goes on.
    const std::function<bool(std::size_t)> visit = [&](std::size_t t) -> bool {
        mark[t] = Mark::grey;
        path.push_back(t);
        int deepest = 0;
        std::uint64_t longest = 0;
        std::size_t longest_row = 0, deepest_row = 0;
        for (std::size_t r = 0; r < graph.row_names[t].size(); ++r) {
            std::uint64_t row = graph.row_bytes[t][r];
            for (const std::size_t n : graph.row_names[t][r]) {
                if (mark[n] == Mark::grey) {
                    std::string cycle;
                    // Starts at the table met again and leaves out the ones that led to it: with a
                    // -> b -> c and c naming b, the message shows b -> c -> b.
                    for (auto at = std::find(path.begin(), path.end(), n); at != path.end(); ++at)
                        cycle += specs[*at].name + " -> ";
                    maker.Fault(t, r, kNone,
                                "the tables name each other in a cycle: " + cycle + specs[n].name);
                    return false;
                }
                if (mark[n] == Mark::white && !visit(n)) return false;
                // All the tables that a row names are expanded, so their bytes add up; across rows
                // only the largest sum counts, since a draw takes one row.
                row = Saturate(row + bytes[n]);
                if (depth[n] > deepest) deepest = depth[n], deepest_row = r;
            }
            if (row > longest) longest = row, longest_row = r;
        }
        const std::uint32_t unique = specs[t].unique;
        depth[t] = deepest + 1;
        // Each of the rows drawn is taken to be as long as the longest, plus two bytes for each ",
        // " between them: 3 rows of up to 10 bytes give 3 * 10 + 2 * 2 = 34.
        bytes[t] = Saturate(longest * unique + 2 * (unique - 1));
        // Equal, not greater: the fault is reported where a chain first passes the limit, and not
        // again for the tables above it.
        if (depth[t] == kMaxDetailDepth + 1) {
            std::string chain;
            for (std::size_t at = t, d = 0; d < static_cast<std::size_t>(depth[t]); ++d) {
                chain += (d > 0 ? " -> " : "") + specs[at].name;
                // Goes down to a named table exactly one less deep, which exists because a table's
                // depth is one more than that of its deepest named table.
                std::size_t next = at;
                for (const auto& names : graph.row_names[at])
                    for (const std::size_t n : names)
                        if (depth[n] == depth[at] - 1) next = n;
                at = next;
            }
            maker.Fault(t, deepest_row, kNone,
                        "tables name tables " + std::to_string(depth[t]) + " deep (" + chain +
                            "); at most " + std::to_string(kMaxDetailDepth));
        }
        // If a named table is already too long, the fault lies there, and repeating it for each
        // table that uses it would only hide the cause.
        bool children_long = false;
        for (const auto& names : graph.row_names[t])
            for (const std::size_t n : names)
                children_long = children_long || bytes[n] > kMaxDetailBytes;
        if (bytes[t] > kMaxDetailBytes && !children_long)
            maker.Fault(t, longest_row, kNone,
                        "its text can grow to " +
                            (bytes[t] == kSaturated ? std::string("more than a terabyte")
                                                    : std::to_string(bytes[t]) + " bytes") +
                            " with the tables and dice it rolls; a detail holds at most " +
                            std::to_string(kMaxDetailBytes));
        path.pop_back();
        // A finished table is not walked again, however many others name it.
        mark[t] = Mark::black;
        return true;
    };
    for (std::size_t t = 0; t < specs.size(); ++t)
        if (!specs[t].off && mark[t] == Mark::white && !visit(t)) return DetailTables{};
    if (maker.count() > 0) return DetailTables{};

    // Tables that are off go; the steps' table numbers follow.
    std::vector<std::size_t> renumber(specs.size(), kNone);
    for (std::size_t t = 0, kept = 0; t < specs.size(); ++t)
        if (!specs[t].off) renumber[t] = kept++;
    for (std::size_t t = 0; t < specs.size(); ++t) {
        if (specs[t].off) continue;
        // No step can point to a table without a number, because Lookup does not find tables that
        // are off.
        for (auto& row : tables.ready_[t].rows)
            for (DetailStep& step : row)
                if (step.kind == PieceKind::name) step.table = renumber[step.table];
        tables.specs_.push_back(std::move(specs[t]));
        // A new number is never above the old one, so the slot written to has been moved out
        // already or belonged to a table that is off. The test avoids moving an entry onto itself.
        if (renumber[t] != t) tables.ready_[renumber[t]] = std::move(tables.ready_[t]);
    }
    tables.ready_.resize(tables.specs_.size());
    for (std::size_t t = 0; t < tables.specs_.size(); ++t) {
        DetailTables::Ready& ready = tables.ready_[t];
        ready.name_hash = NameHash(tables.specs_[t].name);
        DetailTables::JoinLiterals(tables.specs_[t], ready);
        // One entry for each unit of weight: weights 1, 2, 1 make the list 0, 1, 1, 2, so a draw
        // is a single look-up. The limit keeps a list to 4096 entries of two bytes. Each resize
        // fills the entries up to the row's running sum with that row's number.
        if (!ready.die && ready.running.back() <= kLookupWeights) {
            for (std::size_t r = 0; r < ready.running.size(); ++r)
                ready.row_of.resize(static_cast<std::size_t>(ready.running[r]),
                                    static_cast<std::uint16_t>(r));
        }
        tables.plain_ = tables.plain_ && IsPlainText(tables.specs_[t].title);
        for (const DetailRowSpec& row : tables.specs_[t].rows)
            tables.plain_ = tables.plain_ && IsPlainText(row.text);
        // Rows are numbered on from table to table: after a first table of 22 rows, the second
        // starts at 22.
        ready.first_row = static_cast<std::uint32_t>(tables.row_count_);
        tables.row_count_ += ready.rows.size();
        // Holds what Roll needs for a detail, prepared once. A weight of 0 sends the table through
        // Expand, as the direct way knows neither dice nor several rows.
        const DetailTables::Top top{
            .detail = {.table = tables.specs_[t].name,
                       .title = tables.specs_[t].title,
                       .text = {},
                       .table_id = static_cast<std::uint32_t>(t)},
            .name_hash = ready.name_hash,
            .table = static_cast<std::uint32_t>(t),
            .weights = ready.row_of.empty() || tables.specs_[t].unique != 1
                           ? 0
                           : static_cast<std::uint32_t>(ready.row_of.size())};
        // A table may go under several kinds, or under none: then it is reached only through the
        // rows that name it or through RollOne.
        for (const Kind kind : kKinds)
            if ((tables.specs_[t].kinds & KindBit(kind)) != 0)
                tables.top_[static_cast<std::size_t>(kind)].push_back(top);
    }
    return tables;
}

// The file's tables win over built-in ones of the same name. A replaced table keeps its place, so
// the order of the details stays; a new one goes to the end.
std::vector<DetailTableSpec> MergeDetailSpecs(std::span<const DetailTableSpec> built_in,
                                              std::span<const DetailTableSpec> file) {
    std::vector<DetailTableSpec> merged(built_in.begin(), built_in.end());
    for (const DetailTableSpec& table : file) {
        // The search covers the tables added so far too, so of two tables in the file with one
        // name the later stays. A table that is off replaces its namesake as well, and
        // MakeDetailTables then drops it.
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const DetailTableSpec& t) {
            return t.name == table.name;
        });
        if (same != merged.end())
            *same = table;
        else
            merged.push_back(table);
    }
    return merged;
}

// Built on first use and kept until the program ends, so the reference may be held.
const DetailTables& BuiltInDetails() {
    static const DetailTables tables = [] {
        // The list is local and is not passed on, so the built-in words have to keep all the rules
        // above: one fault in them would leave the set without tables.
        std::vector<DetailFault> faults;
        return MakeDetailTables({BuiltInDetailSpecs().begin(), BuiltInDetailSpecs().end()}, faults);
    }();
    return tables;
}

}  // namespace host
