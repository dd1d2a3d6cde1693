// What a format writes of a detail that one row makes whole (Detail::row): the same bytes for
// every character that draws that row, so the format makes them at the row's first draw and
// copies them from then on. The bytes kept are bounded (kKeptBytes); past the bound, and for a
// detail that dice, other tables or several rows made, the format writes the detail itself.
//
// One format's, on its thread, for the detail tables of one run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/view/details.h"

namespace host {

class DetailRows {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

    // The bytes kept for `detail`'s row, made by `make(std::string& out)` (which appends
    // them, at least a byte) at its first draw; none where the format writes the detail itself.
    // The view lasts until the next call.
    template <class Make>
    std::optional<std::string_view> Find(const Detail& detail, Make&& make) {
        if (detail.row < kept_.size() && kept_[detail.row].size != 0) {
            const Kept kept = kept_[detail.row];
            return std::string_view(bytes_.data() + kept.at, kept.size);
        }
        if (detail.row == kComposedDetail || bytes_.size() >= kKeptBytes) return std::nullopt;
        if (detail.row >= kept_.size()) kept_.resize(detail.row + 1);
        Kept& kept = kept_[detail.row];
        kept.at = static_cast<std::uint32_t>(bytes_.size());
        make(bytes_);
        kept.size = static_cast<std::uint32_t>(bytes_.size() - kept.at);
        return std::string_view(bytes_).substr(kept.at, kept.size);
    }

    // Forgets every row's bytes: what the format writes of them has changed.
    void Clear() {
        kept_.clear();
        bytes_.clear();
    }

private:
    struct Kept {
        std::uint32_t at = 0;
        std::uint32_t size = 0;  // 0: not made yet
    };
    std::vector<Kept> kept_;  // by the row's number
    std::string bytes_;
};

}  // namespace host
