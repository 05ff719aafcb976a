// The page the stand-in answers a submission with: "What the processor
// would receive". It is written in the page's character set, so that the
// values, which are bytes in that set, show as the visitor typed them;
// every text of its own is ASCII. Names and values are HTML-escaped:
// "<b>" shows as "<b>", never as markup.
//
//   <!DOCTYPE html>
//   <html lang="en"><head><meta charset="windows-1252">
//   <title>What the processor would receive</title>...
//   <h1>What the processor would receive</h1>
//   <dl> account ID, form number, method, encoding </dl>
//   <table> <caption> <th scope="col">Name</th><th scope="col">Value</th> ... one row a field
//   <h2>Warnings</h2> <ul><li>...</li></ul>   (or "None.")
//   <p><a href="/TOKEN/order.htm">Back to the page</a></p>
#pragma once

#include <string>
#include <string_view>

#include "standin/submission.h"

namespace skelvane {

inline constexpr std::string_view kReportHeading = "What the processor would receive";

// `charset` is the page's (standin/page_charset.h); `back_href` the
// address of the served page.
[[nodiscard]] std::string ReportPage(const Submission& submission, std::string_view charset,
                                     std::string_view back_href);

// `bytes` with & < > " ' written as character references.
[[nodiscard]] std::string HtmlEscaped(std::string_view bytes);

}  // namespace skelvane
