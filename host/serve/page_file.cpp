/*
 * Finds the page's file, reads it and answers with its bytes and the policy named in its own meta
 * tag. PageReply tries the paths of PagePlaces in order: a file that cannot be read sends it on to
 * the next, while one that is too long or names no policy ends the search with a 500. Each failure
 * is answered with an ErrorPage.
 */
#include "host/serve/page_file.h"

#include <fmt/format.h>

#include "host/serve/pages.h"
#include "host/system/system.h"

namespace host::serve {
namespace {

constexpr std::size_t kMaxPageBytes = 16 * 1024 * 1024;  // the page is about 1 MB
constexpr std::string_view kPolicyTag = "<meta http-equiv=\"Content-Security-Policy\" content=\"";

Reply Failed(int status, std::string_view reason, const std::string& message) {
    Reply reply;
    reply.status = status;
    reply.body = ErrorPage(status, reason, message);
    return reply;
}

}  // namespace

std::vector<std::string> PagePlaces(const std::string& program) {
    // Either separator counts. A bare `varns-roll` has no folder to start from and gives no
    // places.
    const std::size_t slash = program.find_last_of("/\\");
    if (program.empty() || slash == std::string::npos) return {};
    const std::string folder = program.substr(0, slash + 1);
    return {folder + "../share/varnsgen/varns-roll.html", folder + "varns-roll.html",
            folder + "../page/varns-roll.html"};
}

std::string PagePolicy(std::string_view page) {
    const std::size_t head_end = page.find("</head>");
    // The search stops at the end of the head, so the same text further down the page is not taken
    // for the tag. Without a </head>, the whole page is searched.
    const std::size_t tag = page.substr(0, head_end).find(kPolicyTag);
    if (tag == std::string_view::npos) return "";
    const std::size_t start = tag + kPolicyTag.size();
    const std::size_t end = page.find('"', start);
    if (end == std::string_view::npos) return "";
    const std::string_view policy = page.substr(start, end - start);
    // A line break cannot stand in a header's value, and an '&' could begin a character reference,
    // which would need decoding first.
    if (policy.find_first_of("&<>\r\n") != std::string_view::npos) return "";
    return std::string(policy);
}

Reply PageReply(const std::string& program) {
    const std::vector<std::string> places = PagePlaces(program);
    std::string looked;
    for (const std::string& place : places) {
        std::string bytes, why;
        const ReadEnd end = ReadFileUpTo(place, kMaxPageBytes, bytes, why);
        if (end == ReadEnd::failed) {
            // Each path is kept with its reason for the 404 message.
            looked += fmt::format("{}{} ({})", looked.empty() ? "" : ", ", place, why);
            continue;
        }
        if (end == ReadEnd::too_long)
            return Failed(500, "Internal Server Error",
                          fmt::format("{} is larger than {} bytes", place, kMaxPageBytes));
        Reply reply;
        reply.policy = PagePolicy(bytes);
        if (reply.policy.empty())
            return Failed(500, "Internal Server Error",
                          place + " names no Content-Security-Policy, so it is not served");
        reply.body = std::move(bytes);
        return reply;
    }
    return Failed(
        404, "Not Found",
        "varns-roll.html, the page that rolls in the browser, is not installed with "
        "this varns-roll: the release build and the packages make it where "
        "emscripten is installed. Looked for: " +
            (looked.empty() ? std::string("nowhere (varns-roll's own path is unknown)") : looked));
}

}  // namespace host::serve
