// The report page's asset (dist/page.html, built from this folder by `npm run build`),
// embedded when qelhost is built, so that building qelhost needs no node.
#pragma once

#include <string_view>

// The text the page data replaces; valid JSON itself, so the bare asset opens and says it has no data.
constexpr std::string_view kPageDataPlaceholder = "{\"qel-page\":\"no data\"}";

std::string_view PageAsset();
