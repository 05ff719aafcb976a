/*
 * Builds the report as one HTML string. The head carries the page's character set and an inline
 * style. The body holds a definition list for the account, form number, method and encoding, then
 * a table with one row for each field in the order it was sent, then the warnings and a link back.
 * Text taken from the submission or the arguments is passed through HtmlEscaped before it is
 * inserted, while the fixed markup goes in as it stands. FieldValue chooses what a value cell
 * shows for files, empty values and text.
 */
#include "standin/report_page.h"

namespace skelvane {
namespace {

// pre-wrap keeps the line breaks and runs of blanks in a value visible, and overflow-wrap lets a
// long unbroken value wrap inside its cell.
constexpr std::string_view kStyle =
    "body{font:medium/1.5 sans-serif;margin:1em auto;max-width:60em;padding:0 1em;"
    "color:#1a1a1a;background:#fff}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{border:1px solid #767676;padding:.25em .5em;text-align:start;vertical-align:top}"
    "td{white-space:pre-wrap;overflow-wrap:anywhere}"
    "dt{font-weight:bold}dd{margin:0 0 .5em 1.5em}"
    ".none{font-style:italic}"
    ".refused{color:#b00020;font-weight:bold}";

// Inserts both arguments unescaped, so callers pass text that is already escaped or is fixed
// markup.
std::string Row(std::string_view name, std::string_view value) {
  return "<dt>" + std::string(name) + "</dt><dd>" + std::string(value) + "</dd>\n";
}

std::string FieldValue(const SentField& field) {
  if (field.is_file) {
    // A file field with neither a name nor bytes reads as "no file chosen". A named file of 0
    // bytes shows "0 bytes", and a size of 1 shows "1 byte".
    if (field.filename.empty() && field.size == 0) return "<span class=\"none\">no file chosen</span>";
    std::string text = "file <span dir=\"auto\">" + HtmlEscaped(field.filename) + "</span>, " +
                       std::to_string(field.size) + (field.size == 1 ? " byte" : " bytes");
    if (!field.file_type.empty()) text += ", " + HtmlEscaped(field.file_type);
    return text;
  }
  // An empty value is marked as such rather than leaving the cell blank.
  if (field.value.empty()) return "<span class=\"none\">empty</span>";
  return HtmlEscaped(field.value);
}

}  // namespace

// Works byte by byte. Every byte other than these five is copied unchanged, so values keep their
// bytes in the page's character set.
std::string HtmlEscaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ReportPage(const Submission& s, std::string_view charset,
                       std::string_view back_href) {
  const std::string heading(kReportHeading);
  // The charset is escaped because it lands inside an attribute value.
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"" +
                     HtmlEscaped(charset) +
                     "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>" + heading + "</title>\n<style>" + std::string(kStyle) +
                     "</style>\n</head>\n<body>\n<main>\n<h1>" + heading + "</h1>\n"
                     "<p>The form was sent to the stand-in of the processor on this computer. "
                     "Nothing was sent anywhere else.</p>\n<dl>\n";
  // Without an account field, no form number row is written at all.
  if (s.has_account_field) {
    const std::string refused = " <span class=\"refused\">(the processor does not accept it)</span>";
    page += Row("Account ID", HtmlEscaped(s.account_id) +
                                  (s.account_accepted ? " (the processor accepts it)" : refused));
    // The refused mark depends only on form_number_accepted, so an empty number can show "none"
    // together with the refusal.
    page += Row("Form number",
                (s.form_number.empty() ? "<span class=\"none\">none</span>"
                                       : HtmlEscaped(s.form_number)) +
                    (s.form_number_accepted ? "" : refused));
  } else {
    page += Row("Account ID", "<span class=\"refused\">none: the form sent no account field</span>");
  }
  page += Row("Method", HtmlEscaped(s.method));
  page += Row("Encoding", HtmlEscaped(s.encoding));
  page += "</dl>\n<h2>Fields</h2>\n";
  if (s.fields.empty()) {
    page += "<p>The form sent no fields.</p>\n";
  } else {
    page += "<table>\n<caption>The fields in the order the form sent them</caption>\n"
            "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Value</th></tr></thead>\n"
            "<tbody>\n";
    for (const SentField& field : s.fields) {
      // Each name is a row header, so it labels its value. dir="auto" lets a right-to-left name or
      // value set its own direction.
      page += "<tr><th scope=\"row\" dir=\"auto\">" + HtmlEscaped(field.name) +
              "</th><td dir=\"auto\">" + FieldValue(field) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  page += "<h2>Warnings</h2>\n";
  if (s.warnings.empty()) {
    page += "<p>None.</p>\n";
  } else {
    page += "<ul>\n";
    for (const SubmissionWarning& warning : s.warnings) {
      page += "<li>" + HtmlEscaped(warning.text) + "</li>\n";
    }
    page += "</ul>\n";
  }
  // back_href sits in an attribute, so "&" in it is written as "&amp;".
  page += "<p><a href=\"" + HtmlEscaped(back_href) + "\">Back to the page</a></p>\n"
          "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace skelvane
