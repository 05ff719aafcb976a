// Building the updated page from any bytes. Input: three control bytes,
// then the page.
//   byte 0: selected form, 1 + b % 3
//   byte 1: bit 0 embedded run, bit 1 rules present, bit 2 an account
//           below the processor's range, bit 3 the script may go before
//           the form
//   byte 2: processor form number, 1 + b % 10
// Checked: the build is deterministic; a failure gives one of the builder's
// messages; and, when nothing the builder removes can reach the chosen form
// tag, a success keeps the submit hook (with rules) and puts the hidden
// account field right behind the tag (account 12864, not embedded).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "output/form_tag_rewrite.h"
#include "output/page_builder.h"
#include "output/validation_block.h"
#include "page/bytes.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"

namespace {

constexpr std::string_view kTemplate =
    "<!-- SKELVANE-BEGIN -->\r\n<script type=\"text/javascript\">\r\n<!--\r\n"
    "function skelvane_sub() {\r\n";

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Whether the first occurrence of `marker` lies behind `pos` (or there is none).
bool FirstBehind(std::string_view page, std::string_view marker, size_t pos) {
  const size_t at = page.find(marker);
  return at == std::string_view::npos || at > pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return -1;
  const int selected = 1 + data[0] % 3;
  const bool embedded = (data[1] & 1) != 0;
  const bool rules_present = (data[1] & 2) != 0;
  const bool low_account = (data[1] & 4) != 0;
  const bool script_before_form = (data[1] & 8) != 0;
  const int form_number = 1 + data[2] % 10;
  const std::string_view page(reinterpret_cast<const char*>(data) + 3, size - 3);

  skelvane::BuildRequest request;
  request.page = page;
  request.script_template = kTemplate;
  request.choices.selected_form = selected;
  request.choices.account_text = low_account ? "500" : "12864";
  request.choices.form_number = form_number;
  request.choices.embedded = embedded;
  request.choices.script_before_form = script_before_form;
  if (rules_present) {
    request.choices.rules = {"email^1^0^Bad address", "fullname^0^1^40^0^Please give your name"};
  }

  const skelvane::BuildResult first = skelvane::BuildUpdatedPage(request);
  const skelvane::BuildResult second = skelvane::BuildUpdatedPage(request);
  Check(first.ok == second.ok && first.page == second.page && first.error == second.error);

  if (!first.ok) {
    Check(first.error == skelvane::kFormGoneMessage ||
          first.error == skelvane::kBlockHoldsFormMessage ||
          first.error == skelvane::kBlockCutsFormTagMessage ||
          first.error == skelvane::UnreadableEncodingMessage(page) ||
          (rules_present && !script_before_form &&
           first.error == skelvane::kMissingHeadMessage));
    return 0;
  }
  Check(first.error.empty());

  const std::string_view text = page;
  const std::vector<skelvane::FormTag> forms = skelvane::NumberForms(text);
  Check(static_cast<size_t>(selected) <= forms.size());
  const size_t gt = forms[selected - 1].gt;
  // A webbot comment or an earlier block that begins in front of the tag
  // may swallow it; only pages where both begin behind it are checked.
  if (!FirstBehind(text, "<!--webbot", gt) || !FirstBehind(text, skelvane::kBlockBeginMarker, gt)) {
    return 0;
  }
  if (rules_present) Check(Contains(first.page, skelvane::kSubmitHookText));
  if (!low_account) Check(Contains(first.page, skelvane::kProcessorActionText));
  if (!low_account && !embedded) {
    Check(Contains(first.page, ">" + skelvane::HiddenAccountField(12864, form_number)));
  }
  return 0;
}
