// The pages of `varns-roll serve` that the server writes itself (the form and the error page),
// and what it adds to the pages a child writes: links on the cards' seed lines and a bar with a
// new roll, the same roll with a new seed and the downloads, which is not printed.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/serve/query.h"

namespace host::serve {

// `/`: kind, monster class, count, seed (empty for a new one) and Roll; and a smaller form for
// the summary page.
std::string FormPage();

// A page for an error status: its reason, the message and a link back to the form.
std::string ErrorPage(int status, std::string_view reason, std::string_view message);

// The child's html `page` for `request` (cards or summary) with the server's additions;
// `new_seed` is the seed of the "roll again" link.
std::string DecoratePage(std::string page, const Request& request, std::uint32_t new_seed);

}  // namespace host::serve
