// The formats' constructors, for the table of host/formats/format.cpp only.
#pragma once

#include <memory>

#include "host/formats/format.h"

namespace host {

std::unique_ptr<Format> MakeSheet();
std::unique_ptr<Format> MakeMarkdown();
std::unique_ptr<Format> MakeJson();
std::unique_ptr<Format> MakeCsv();
std::unique_ptr<Format> MakeHtml();
std::unique_ptr<Format> MakeTextSummary();
std::unique_ptr<Format> MakeJsonSummary();
std::unique_ptr<Format> MakeCsvSummary();
std::unique_ptr<Format> MakeHtmlSummary();

}  // namespace host
