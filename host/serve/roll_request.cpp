/*
 * Turns a RollRequest into bytes and back through one set of field templates, so that the two
 * directions cannot drift apart in order or width. RequestFields walks the plan, then the optional
 * page, and calls the same-named methods of Writer, which appends, or Reader, which checks and
 * consumes. Constness picks the direction: with const values the templates only read, otherwise
 * they also resize, reset and fill. The bytes carry no field names or tags, so position alone
 * gives a value its meaning, and a field added to one method of Writer needs its match in Reader.
 */
#include "host/serve/roll_request.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "host/catalog/classes.h"
#include "host/formats/formats.h"

namespace host::serve {
namespace {

// One ceiling for the counts of plan and page, the larger of the two limits, so that neither a
// long run of characters nor a summary's count is refused.
constexpr long long kMaxNumber = std::max(kMaxStreamIndex, kMaxStats);

// The empty title passes, as it stands for any class.
bool IsClassTitle(std::string_view title) {
    const auto titles = MonsterClassTitles();
    return title.empty() || std::find(titles.begin(), titles.end(), title) != titles.end();
}

// Appends each field; every call succeeds.
class Writer {
public:
    std::string out;

    bool Flag(bool value) { return Fixed<std::uint8_t>(value ? 1 : 0); }
    bool KindOf(Kind kind) { return Fixed<std::uint8_t>(static_cast<std::uint8_t>(kind)); }
    bool Card(CardSize size) { return Fixed<std::uint8_t>(static_cast<std::uint8_t>(size)); }
    bool PaperOf(std::optional<Paper> paper) {  // 0 for none, else the paper's row and 1
        // The shift by one keeps 0 free for none: row 0 travels as 1 and row 2 as 3.
        return Fixed<std::uint8_t>(paper ? static_cast<std::uint8_t>(*paper) + 1 : 0);
    }
    bool U32(std::uint32_t value) { return Fixed(value); }
    bool I32(int value) { return Fixed(static_cast<std::uint32_t>(value)); }
    // The bounds are there only to match Reader's signature. Nothing is checked on the way out, so
    // a value outside them is written and then refused by the decoder.
    bool Number(long long value, long long, long long) {
        return Fixed(static_cast<std::uint64_t>(value));
    }
    bool Text(const std::string& text) { return Bytes(text); }
    bool Title(std::string_view title) { return Bytes(title); }
    bool FormatName(const std::string& name) { return Bytes(name); }
    bool Download(const FormatEntry* download) {
        // No download travels as an empty name, which Reader turns back into null.
        return Bytes(download != nullptr ? download->name : "");
    }
    // The route must be set: a page without one cannot be encoded.
    bool RouteOf(const Route* route) { return Bytes(route->path); }
    bool TableName(const std::string& name) { return Bytes(name); }
    bool Count(std::size_t count, std::size_t) { return Fixed(static_cast<std::uint32_t>(count)); }
    bool Has(bool has) { return Flag(has); }

private:
    template <class T>
    bool Fixed(T value) {
        // Shifting instead of copying memory fixes the byte order whatever the machine's own is:
        // the 32-bit value 300 becomes 2C 01 00 00.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return true;
    }
    bool Bytes(std::string_view text) {
        // The size goes first, so a text may hold any byte, zero included: "/roll" takes 4 + 5 = 9
        // bytes.
        Fixed(static_cast<std::uint32_t>(text.size()));
        out += text;
        return true;
    }
};

// Takes each field from the front of `in`; false at the first that is not one Writer writes.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool Done() const { return in_.empty(); }

    bool Flag(bool& value) {
        std::uint8_t byte = 0;
        // Taking 2 to 255 as true would let different bytes decode to the same request.
        if (!Fixed(byte) || byte > 1) return false;
        value = byte == 1;
        return true;
    }
    bool KindOf(Kind& kind) {
        std::uint8_t byte = 0;
        // The byte is an index into the catalog's rows, so it must be below their number before
        // the cast makes a Kind of it.
        if (!Fixed(byte) || byte >= kKindRows.size()) return false;
        kind = static_cast<Kind>(byte);
        return true;
    }
    bool Card(CardSize& size) {
        std::uint8_t byte = 0;
        if (!Fixed(byte) || byte >= kCardSizes.size()) return false;
        size = static_cast<CardSize>(byte);
        return true;
    }
    bool PaperOf(std::optional<Paper>& paper) {
        std::uint8_t byte = 0;
        // Here the row count itself is allowed, because rows are sent one higher: with 3 papers, 0
        // to 3 are good and 3 means row 2.
        if (!Fixed(byte) || byte > kPapers.size()) return false;
        paper.reset();
        if (byte > 0) paper = static_cast<Paper>(byte - 1);
        return true;
    }
    bool U32(std::uint32_t& value) { return Fixed(value); }
    bool I32(int& value) {
        std::uint32_t bits = 0;
        if (!Fixed(bits)) return false;
        // Undoes Writer's cast, so negative values survive: -1 travels as FF FF FF FF and comes
        // back as -1.
        value = static_cast<int>(bits);
        return true;
    }
    bool Number(long long& value, long long low, long long high) {
        std::uint64_t bits = 0;
        if (!Fixed(bits)) return false;
        value = static_cast<long long>(bits);
        // A negative number travels as a huge unsigned one, turns negative again in the cast and
        // is then held to the range here. The value is already assigned when this returns false.
        return value >= low && value <= high;
    }
    bool Text(std::string& text) {
        std::string_view bytes;
        if (!Bytes(bytes)) return false;
        text = bytes;
        return true;
    }
    bool Title(std::string_view& title) {
        std::string_view bytes;
        if (!Bytes(bytes) || !IsClassTitle(bytes)) return false;
        const auto titles = MonsterClassTitles();
        const auto at = std::find(titles.begin(), titles.end(), bytes);
        // A view into the message would dangle once its buffer is gone, while the plan's title,
        // below, is a string and can simply copy the bytes. The empty title is not in the list and
        // becomes an empty view.
        title = at == titles.end() ? std::string_view{} : *at;  // the catalog's own text
        return true;
    }
    bool Title(std::string& title) {
        std::string_view bytes;
        if (!Bytes(bytes) || !IsClassTitle(bytes)) return false;
        title = bytes;
        return true;
    }
    bool FormatName(std::string& name) {
        std::string_view bytes;
        if (!Bytes(bytes) || FindFormat(bytes) == nullptr) return false;
        name = bytes;
        return true;
    }
    bool Download(const FormatEntry*& download) {
        std::string_view bytes;
        if (!Bytes(bytes)) return false;
        download = nullptr;
        if (bytes.empty()) return true;
        // Searches the downloads alone, so the name of a format that is not offered as one leaves
        // null and fails.
        for (const FormatEntry* entry : Downloads())
            if (bytes == entry->name) download = entry;
        return download != nullptr;
    }
    bool RouteOf(const Route*& route) {  // a page of cards or a summary, which a run writes
        std::string_view bytes;
        if (!Bytes(bytes)) return false;
        route = FindRoute(bytes);
        return route != nullptr && route->rolls() && !route->table;
    }
    bool TableName(std::string& name) {  // none, or a name as the table route takes it
        std::string_view bytes;
        if (!Bytes(bytes) || !(bytes.empty() || IsTableWord(bytes))) return false;
        name = bytes;
        return true;
    }
    bool Count(std::size_t& count, std::size_t most) {
        std::uint32_t n = 0;
        if (!Fixed(n) || n > most) return false;
        count = n;
        return true;
    }
    bool Has(bool& has) { return Flag(has); }

private:
    template <class T>
    bool Fixed(T& value) {
        // Checked before any byte is read, as reading or removing more than the view holds is
        // undefined.
        if (in_.size() < sizeof(T)) return false;
        std::uint64_t bits = 0;
        // The cast to unsigned char matters where char is signed: a byte of 80 hex or more would
        // otherwise be sign-extended and set all the bits above it. Widening to 64 bits first
        // keeps shifts of up to 56 valid.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[i])) << (8 * i);
        value = static_cast<T>(bits);
        in_.remove_prefix(sizeof(T));
        return true;
    }
    bool Bytes(std::string_view& bytes) {
        std::uint32_t size = 0;
        // substr would quietly shorten a text whose size runs past the end, so the size is
        // compared first.
        if (!Fixed(size) || size > in_.size()) return false;
        bytes = in_.substr(0, size);
        in_.remove_prefix(size);
        return true;
    }

    std::string_view in_;
};

// The fields of each part, in their order on the wire: one list for both directions (Io is
// Writer with const values, Reader with values to fill).
template <class Io, class T>
bool Optional(Io& io, T& value) {
    // A Writer sends this flag as it stands; a Reader overwrites it with the one from the message,
    // and the code below goes by that.
    bool has = value.has_value();
    if (!io.Has(has)) return false;
    if constexpr (std::is_const_v<T>) {
        return !has || io.U32(*value);
    } else {
        if (!has) {
            value.reset();
            return true;
        }
        value.emplace();
        return io.U32(*value);
    }
}

// The kept index starts at 1, unlike the plan's, which may also be 0.
template <class Io, class P>
bool PickFields(Io& io, P& pick) {
    return io.KindOf(pick.kind) && io.U32(pick.seed) && io.Number(pick.index, 1, kMaxStreamIndex) &&
           io.I32(pick.bonus_a) && io.I32(pick.bonus_b);
}

template <class Io, class V>
bool Picks(Io& io, V& picks) {
    std::size_t count = picks.size();
    // The limit is tested before resize, so a damaged count of billions is refused without asking
    // for the memory.
    if (!io.Count(count, kMaxPicks)) return false;
    if constexpr (!std::is_const_v<V>) picks.resize(count);
    for (auto& pick : picks)
        if (!PickFields(io, pick)) return false;
    return true;
}

// The chain stops at the first field that fails, leaving later ones at their defaults. Its order
// is the wire format: moving a line changes the bytes for both directions at once.
template <class Io, class P>
bool PlanFields(Io& io, P& plan) {
    return io.KindOf(plan.kind) && io.Number(plan.count, 0, kMaxNumber) &&
           Optional(io, plan.seed) && io.Number(plan.index, 0, kMaxStreamIndex) &&
           io.FormatName(plan.format) && io.Flag(plan.stats) && io.Title(plan.class_title) &&
           io.Text(plan.output) && io.Text(plan.plugin) && io.Text(plan.rules) &&
           io.I32(plan.bonus_a) && io.I32(plan.bonus_b) && io.Flag(plan.quiet) &&
           Picks(io, plan.picks) && io.Text(plan.serve_page) && io.Card(plan.card) &&
           io.PaperOf(plan.paper) && io.TableName(plan.table);
}

template <class Io, class R>
bool PageFields(Io& io, R& page) {
    // Locals stand in for the optional index, since Optional carries only 32-bit values and this
    // one is a long long. The 1 is a placeholder that is not sent when the flag is 0.
    bool has_index = page.index.has_value();
    long long index = page.index.value_or(1);
    if (!(io.RouteOf(page.route) && io.KindOf(page.kind) && io.Title(page.class_title) &&
          io.Number(page.count, 0, kMaxNumber) && Optional(io, page.seed) && io.Has(has_index) &&
          (!has_index || io.Number(index, 1, kMaxIndex)) && io.Download(page.download) &&
          Picks(io, page.keep) && io.Text(page.rules) && io.Card(page.card) &&
          io.PaperOf(page.paper))) {
        return false;
    }
    // Only a Reader has something to store: the index goes back into the page once every field has
    // been accepted.
    if constexpr (!std::is_const_v<R>) {
        page.index.reset();
        if (has_index) page.index = index;
    }
    return true;
}

// The flag for the page follows the plan, and a download or a table ends there with a 0.
template <class Io, class Q>
bool RequestFields(Io& io, Q& request) {
    bool has_page = request.page.has_value();
    if (!PlanFields(io, request.plan) || !io.Has(has_page)) return false;
    if constexpr (std::is_const_v<Q>) {
        return !has_page || PageFields(io, *request.page);
    } else {
        request.page.reset();
        if (!has_page) return true;
        request.page.emplace();
        return PageFields(io, *request.page);
    }
}

}  // namespace

std::string EncodeRollRequest(const RollRequest& request) {
    Writer writer;
    // The result can be ignored because every Writer method returns true; one that returned false
    // would cut the message short unnoticed.
    RequestFields(writer, request);
    return std::move(writer.out);
}

bool DecodeRollRequest(std::string_view bytes, RollRequest& request) {
    Reader reader(bytes);
    // Starts from defaults, so nothing of the caller's earlier request remains. After a false
    // return the request may be partly filled and must not be used.
    request = RollRequest{};
    // Done comes last: a complete request with even one byte after it is refused.
    return RequestFields(reader, request) && reader.Done();
}

}  // namespace host::serve
