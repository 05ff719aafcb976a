// What the page's own script would check when its form is sent: the rules
// stored in the page, the character set its values come in, and the
// fields whose check reads one value for the whole name.
//
//   <meta charset="utf-8"> ... //SKDATA:agree^0^1^0^0^Tick it:;email^1^0^Bad:; ...
//   <form action="https://www.skelvane.com/cgi-bin/process.cgi">
//     <input type=checkbox name=agree value=yes> <input name=email>
//     <select name=topics multiple>...</select>
//   -> charset "UTF-8", rules {"agree^0^1^0^0^Tick it", "email^1^0^Bad"},
//      first_value_names {"agree", "topics"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

struct PageChecks {
  std::string charset = "UTF-8";  // standin/page_charset.h
  std::vector<std::string> rules;  // as rules/stored_rules.h restores them
  // Names of check boxes, radio buttons and lists of several choices in
  // the forms that post to the processor (standin/served_copy.h). The
  // script checks such a name on the first ticked value only, and on ""
  // when none is ticked, which then sends nothing; every other field is
  // checked on its own value.
  std::vector<std::string> first_value_names;
};

[[nodiscard]] PageChecks ReadPageChecks(std::string_view page);

}  // namespace skelvane
