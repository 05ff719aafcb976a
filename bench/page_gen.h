// Deterministic page generators for the speed benchmarks.
//
// Every page is a head, a unit repeated until the page reaches the target
// size, and a tail. Units vary only with their index, so a page of a given
// kind and size is the same bytes on every run and every machine.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skelvane::bench {

enum class PageKind {
  kOrdinary,       // a plain web page: one form wraps the content, a second one follows
  kWebbots,        // "<!--webbot bot=x -->" packed back to back inside the form
  kManyFields,     // one form, fields with distinct and with repeated names
  kManyForms,      // small forms, one after the other
  kOpenComments,   // "<!-" that never reaches "->", inside the form
  kOpenInputs,     // "<input type=text " without ">" and without a name, inside one form
  kLongRulesLine,  // a stored-rules line of many pieces in the head's script
  // Field tags without ">" whose "type=" and "name=" are parts of longer
  // attribute names or stand inside quoted values, so no hit counts.
  kNearMissInputs,
  // "<input name=<% " over and over: each tag's name value and its server
  // block run on through all the tags behind it.
  kServerBlockNames,
};

inline constexpr std::array<PageKind, 9> kAllKinds = {
    PageKind::kOrdinary,      PageKind::kWebbots,         PageKind::kManyFields,
    PageKind::kManyForms,     PageKind::kOpenComments,    PageKind::kOpenInputs,
    PageKind::kLongRulesLine, PageKind::kNearMissInputs,  PageKind::kServerBlockNames};

[[nodiscard]] inline std::string_view KindName(PageKind kind) {
  switch (kind) {
    case PageKind::kOrdinary: return "ordinary";
    case PageKind::kWebbots: return "webbots";
    case PageKind::kManyFields: return "many_fields";
    case PageKind::kManyForms: return "many_forms";
    case PageKind::kOpenComments: return "open_comments";
    case PageKind::kOpenInputs: return "open_inputs";
    case PageKind::kLongRulesLine: return "long_rules_line";
    case PageKind::kNearMissInputs: return "near_miss_inputs";
    case PageKind::kServerBlockNames: return "server_block_names";
  }
  return "unknown";
}

namespace detail {

inline constexpr std::string_view kOrdinaryHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html lang=\"en\">\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
    "<meta name=\"description\" content=\"News, plots and sign-up for the Harbour Street "
    "community garden\">\r\n"
    "<meta name=\"keywords\" content=\"garden, allotment, community, compost\">\r\n"
    "<title>Harbour Street Community Garden - News and sign-up</title>\r\n"
    "<style type=\"text/css\">\r\n"
    "<!--\r\n"
    "body { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10pt; "
    "background: #ffffff; }\r\n"
    "h1, h2 { color: #336633; }\r\n"
    "table.plots td { border: 1px solid #999999; padding: 3px; }\r\n"
    "a:hover { color: #cc6600; }\r\n"
    "-->\r\n"
    "</style>\r\n"
    "<script type=\"text/javascript\">\r\n"
    "<!--\r\n"
    "/*\r\n"
    "//SKDATA:email^1^0^Bad address:;\r\n"
    "*/\r\n"
    "function popup(u) { window.open(u, 'photo', 'width=420,height=330'); return false; }\r\n"
    "// -->\r\n"
    "</script>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#336633\">\r\n"
    "<!--webbot bot=\"Include\" U-Include=\"_borders/top.htm\" TAG=\"BODY\" -->\r\n"
    "<table width=\"100%\" border=\"0\"><tr>\r\n"
    "<td><a href=\"index.htm\">Home</a></td><td><a href=\"news.htm\">News</a></td>\r\n"
    "<td><a href=\"plots.htm\">Plots</a></td><td><a href=\"contact.htm\">Contact</a></td>\r\n"
    "</tr></table>\r\n"
    "<h1>Harbour Street Community Garden</h1>\r\n"
    "<form method=\"POST\" action=\"/cgi-bin/garden.cgi\" name=\"signup\" "
    "onsubmit=\"return checkSignup(this)\">\r\n"
    "<!--webbot bot=\"SaveResults\" U-File=\"_private/form_results.csv\" "
    "S-Format=\"TEXT/CSV\" S-Label-Fields=\"TRUE\" -->\r\n"
    "<p>Your name: <input type=\"text\" name=\"fullname\" size=\"30\" maxlength=\"60\"></p>\r\n"
    "<p>E-mail: <input type=\"text\" name=\"email\" size=\"30\"></p>\r\n"
    "<p>Plot size: <select name=\"plot\" size=\"1\"><option value=\"half\">Half plot</option>"
    "<option value=\"full\" selected>Full plot</option></select></p>\r\n"
    "<p>Anything we should know?<br><textarea name=\"comments\" rows=\"4\" cols=\"40\">"
    "</textarea></p>\r\n"
    "<input type=\"hidden\" name=\"source\" value=\"web\">\r\n";

inline constexpr std::string_view kOrdinaryTail =
    "<p><input type=\"submit\" value=\"Send\" name=\"send\"> "
    "<input type=\"reset\" value=\"Clear\" name=\"clear\"></p>\r\n"
    "</form>\r\n"
    "<hr>\r\n"
    "<!--webbot bot=\"Timestamp\" S-Type=\"EDITED\" S-Format=\"%d %B %Y\" -->\r\n"
    "<form action=\"/search.asp\" method=\"get\"><input type=\"text\" name=\"q\" size=\"20\">"
    "<input type=\"submit\" value=\"Search\"></form>\r\n"
    "<p><small>&copy; Harbour Street Garden Association</small></p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

// One news item of the ordinary page; every few items carry a field of the
// form that wraps them, as long sign-up pages do.
inline void AppendOrdinaryUnit(std::string* out, size_t i) {
  const std::string n = std::to_string(i);
  *out += "<!-- news item " + n + " -->\r\n";
  *out += "<h2>Work day " + n + ": compost, paths and the new water butts</h2>\r\n";
  *out += "<p>Thanks to everyone who came along on Saturday. We turned the <b>compost</b> "
          "bays, relaid the bark on the <a href=\"map.htm#path" + std::to_string(i % 12) +
          "\">east path</a> and fitted two water butts to the shed. Next time we will "
          "start on the pond &amp; the wildflower strip; see the <a href=\"rota.htm\" "
          "target=\"_blank\">rota</a> for who brings tea.</p>\r\n";
  *out += "<p><a href=\"photos/day" + n + ".jpg\" onclick=\"return popup(this.href)\">"
          "<img src=\"photos/day" + std::to_string(i % 37) +
          "_small.jpg\" alt=\"Volunteers at work\" width=\"120\" height=\"90\" "
          "border=\"0\"></a></p>\r\n";
  *out += "<table class=\"plots\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\r\n"
          "<tr><th>Plot</th><th>Holder</th><th>Crop</th><th>Status</th></tr>\r\n"
          "<tr><td>" + std::to_string(i % 40 + 1) + "A</td><td>J. Marsh</td>"
          "<td>Potatoes</td><td>Watered</td></tr>\r\n"
          "<tr><td>" + std::to_string(i % 40 + 1) + "B</td><td>R. Okafor</td>"
          "<td>Beans</td><td>Needs weeding</td></tr>\r\n"
          "</table>\r\n";
  if (i % 8 == 0) {
    *out += "<p>Help on day " + n + ": <input type=\"checkbox\" name=\"help" + n +
            "\" value=\"yes\"> <input type=\"text\" name=\"note" + std::to_string(i % 20) +
            "\" size=\"25\" value=\"\"> <select name=\"shift" + std::to_string(i % 5) +
            "\"><option value=\"am\">Morning</option><option value=\"pm\">Afternoon</option>"
            "</select></p>\r\n";
  }
  if (i % 16 == 0) {
    *out += "<p><textarea name=\"remark" + std::to_string(i % 10) +
            "\" rows=\"2\" cols=\"30\"></textarea></p>\r\n";
  }
}

inline constexpr std::string_view kHostileHead =
    "<html>\r\n<head>\r\n<title>Hostile page</title>\r\n</head>\r\n<body>\r\n";
inline constexpr std::string_view kHostileFormOpen =
    "<form method=\"post\" action=\"/cgi-bin/x.cgi\" name=\"f\">\r\n";
inline constexpr std::string_view kHostileFormTail = "\r\n</form>\r\n</body>\r\n</html>\r\n";
inline constexpr std::string_view kHostileTail = "\r\n</body>\r\n</html>\r\n";

// Half the fields have their own name, the rest cycle through 100 names
// that repeat; the three field kinds alternate.
inline void AppendFieldUnit(std::string* out, size_t i) {
  const std::string name =
      i % 2 == 0 ? "field" + std::to_string(i) : "again" + std::to_string(i % 100);
  switch (i % 4) {
    case 0:
    case 1:
      *out += "<p><input type=\"text\" name=\"" + name + "\" value=\"\" size=\"20\"></p>\r\n";
      break;
    case 2:
      *out += "<p><select name=\"" + name + "\"><option>a</option></select></p>\r\n";
      break;
    default:
      *out += "<p><textarea name=\"" + name + "\" rows=\"2\"></textarea></p>\r\n";
      break;
  }
}

inline void AppendFormUnit(std::string* out, size_t i) {
  const std::string n = std::to_string(i);
  *out += "<form action=\"/f" + n + "\" method=\"post\"><input type=\"text\" name=\"q" + n +
          "\"></form>\r\n";
}

inline void AppendRulePiece(std::string* out, size_t i) {
  const std::string n = std::to_string(i);
  switch (i % 4) {
    case 0: *out += "field" + n + "^0^1^80^0^Please fill in field " + n + " before sending"; break;
    case 1: *out += "mail" + n + "^1^0^Please give a working e-mail address in box " + n; break;
    case 2: *out += "phone" + n + "^2^6^12^-() ^1^Phone " + n + " takes digits only"; break;
    default: *out += "amount" + n + "^3^0^5000^0^Amount " + n + " must lie between 0 and 5000";
  }
  *out += ":;";
}

}  // namespace detail

// A page of `kind` of about `target_bytes` (never less unless the fixed
// head and tail alone are larger).
[[nodiscard]] inline std::string MakePage(PageKind kind, size_t target_bytes) {
  using namespace detail;
  std::string page;
  page.reserve(target_bytes + 4096);
  auto fill = [&](std::string_view tail, auto&& unit) {
    for (size_t i = 0; page.size() + tail.size() < target_bytes; ++i) unit(i);
    page += tail;
  };
  auto repeat = [&](std::string_view text) {
    return [&page, text](size_t) { page += text; };
  };
  switch (kind) {
    case PageKind::kOrdinary:
      page += kOrdinaryHead;
      fill(kOrdinaryTail, [&](size_t i) { AppendOrdinaryUnit(&page, i); });
      break;
    case PageKind::kWebbots:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, repeat("<!--webbot bot=x -->"));
      break;
    case PageKind::kManyFields:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, [&](size_t i) { AppendFieldUnit(&page, i); });
      break;
    case PageKind::kManyForms:
      page += kHostileHead;
      fill(kHostileTail, [&](size_t i) { AppendFormUnit(&page, i); });
      break;
    case PageKind::kOpenComments:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, repeat("<!- note "));
      break;
    case PageKind::kOpenInputs:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, repeat("<input type=text "));
      break;
    case PageKind::kNearMissInputs:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, repeat("<input data-type=text data-name=n value=\"a name=b\" "));
      break;
    case PageKind::kServerBlockNames:
      page += kHostileHead;
      page += kHostileFormOpen;
      fill(kHostileFormTail, repeat("<input name=<% "));
      break;
    case PageKind::kLongRulesLine: {
      constexpr std::string_view kScriptOpen =
          "<html>\r\n<head>\r\n<title>Many rules</title>\r\n"
          "<script type=\"text/javascript\">\r\n<!--\r\n/*\r\n//SKDATA:";
      constexpr std::string_view kScriptClose =
          "\r\n*/\r\n// -->\r\n</script>\r\n</head>\r\n<body>\r\n"
          "<form method=\"post\" action=\"/cgi-bin/x.cgi\" name=\"f\">\r\n"
          "<input type=\"text\" name=\"email\">\r\n</form>\r\n</body>\r\n</html>\r\n";
      page += kScriptOpen;
      fill(kScriptClose, [&](size_t i) { AppendRulePiece(&page, i); });
      break;
    }
  }
  return page;
}

}  // namespace skelvane::bench
