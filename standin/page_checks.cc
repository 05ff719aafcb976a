/*
 * Reads from a page what its own script checks when a form is sent: the character set from
 * PageCharset, the rules RestoreRules finds in the page, and the names of fields that are checked
 * on their first value. ReadPageChecks walks each form that ProcessorForms yields, from the end of
 * its start tag to the first "</form", passing over comments and handing each <input or <select
 * tag to FieldReader. One FieldReader serves the whole page, so its TagEnds and attribute finders
 * are bound to that page. Each name is listed once, in the order first met.
 */
#include "standin/page_checks.h"

#include <array>
#include <optional>
#include <span>
#include <unordered_set>

#include "page/attributes.h"
#include "page/bytes.h"
#include "page/field_scan.h"
#include "page/tag_lexer.h"
#include "rules/rule_list.h"
#include "rules/stored_rules.h"
#include "standin/page_charset.h"
#include "standin/served_copy.h"

namespace skelvane {
namespace {

// The only spellings looked for when asking whether a select takes several choices.
constexpr std::array<std::string_view, 3> kMultiple = {"multiple", "MULTIPLE", "Multiple"};

// Answers, for one tag at a time, whether it is a check box, radio button or multiple list and
// what its name is; every member is bound to the one page it was built on.
class FieldReader {
 public:
  explicit FieldReader(std::string_view page)
      : page_(page), ends_(page), names_(page, kNameSpellings), types_(page, kTypeSpellings),
        multiples_(page, kMultiple) {}

  TagEnds& ends() { return ends_; }

  // The closed value of an attribute found with kWithEquals spellings.
  std::optional<std::string_view> Value(const TagSpan& tag, std::span<const std::string_view> spellings,
                                        SpellingFinder* finder) {
    const std::optional<AttrHit> hit =
        FindAttribute(tag, spellings, AttrForm::kWithEquals, finder, &ends_);
    if (!hit) return std::nullopt;
    const AttrValue value = ReadAttrValue(tag, *hit, ends_.blocks());
    // A value whose quote never closes counts as absent, so such a field is not listed.
    if (!value.closed) return std::nullopt;
    return page_.substr(value.begin, value.end - value.begin);
  }

  // The name of the field tag at `tag` when its check reads one value.
  std::optional<std::string_view> FirstValueName(const TagSpan& tag) {
    if (StartsWithNoCase(page_, tag.lt, "<input")) {
      const std::optional<std::string_view> type = Value(tag, kTypeSpellings, &types_);
      // An input with no type, or any type other than checkbox or radio (case ignored), is checked
      // on its own value and is not listed; for example, type=text gives nothing.
      if (!type || !(EqualsNoCase(*type, "checkbox") || EqualsNoCase(*type, "radio"))) {
        return std::nullopt;
      }
    } else if (StartsWithNoCase(page_, tag.lt, "<select")) {
      // A select without multiple, whether written bare or with a value, holds one choice and is
      // not listed.
      if (!FindAttribute(tag, kMultiple, AttrForm::kAssignmentOrBare, &multiples_, &ends_)) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
    // A field with no closed name attribute gives nothing, even when its type qualifies.
    return Value(tag, kNameSpellings, &names_);
  }

 private:
  std::string_view page_;
  TagEnds ends_;
  CachedSpellingFinder names_;
  CachedSpellingFinder types_;
  CachedSpellingFinder multiples_;
};

}  // namespace

PageChecks ReadPageChecks(std::string_view page) {
  PageChecks checks;
  checks.charset = PageCharset(page);
  RuleList list;
  RestoreRules(page, &list);
  checks.rules = list.rules();

  FieldReader reader(page);
  // Views into `page`, which outlives the loop; several radio buttons sharing the name "size" add
  // "size" once.
  std::unordered_set<std::string_view> seen;
  NextFinder comment_end(page, "->");
  for (const ProcessorForm& form : ProcessorForms(page)) {
    // As the field scan walks a form: to the first "</form", comments and
    // each field tag passed over whole.
    size_t pos = form.tag.gt + 1;
    size_t lt;
    while ((lt = page.find('<', pos)) != npos) {
      // For "<!-- x -->" at lt 0, the "->" is found at 8 and the scan resumes at 10; an unclosed
      // comment resumes just past "<!-".
      if (page.compare(lt, 3, "<!-") == 0) {
        const size_t end = comment_end.Find(lt + 3);
        pos = end == npos ? lt + 3 : end + 2;
        continue;
      }
      if (StartsWithNoCase(page, lt, "</form")) break;
      // Any other tag moves on only one byte past its "<", so text between tags is still scanned.
      pos = lt + 1;
      if (!StartsWithNoCase(page, lt, "<input") && !StartsWithNoCase(page, lt, "<select")) continue;
      const size_t gt = reader.ends().EndOf(lt);
      // A tag with no end runs to the end of the page and so ends this form's scan.
      pos = gt == npos ? page.size() : gt + 1;
      const TagSpan tag{page, lt, gt == npos ? page.size() : gt};
      if (const std::optional<std::string_view> name = reader.FirstValueName(tag)) {
        if (seen.insert(*name).second) checks.first_value_names.emplace_back(*name);
      }
    }
  }
  return checks;
}

}  // namespace skelvane
