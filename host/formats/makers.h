// The formats' constructors, for the table of host/formats/format.cpp only (the summary's
// forms come from MakeSummary in host/formats/summary.h).
#pragma once

#include <memory>

#include "host/formats/format.h"

namespace host {

std::unique_ptr<Format> MakeSheet();
std::unique_ptr<Format> MakeMarkdown();
std::unique_ptr<Format> MakeJson();
std::unique_ptr<Format> MakeCsv();
std::unique_ptr<Format> MakeHtml();

}  // namespace host
