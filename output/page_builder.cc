#include "output/page_builder.h"

#include "output/change_log.h"
#include "output/form_tag_rewrite.h"
#include "output/validation_block.h"
#include "output/webbot_removal.h"
#include "page/bytes.h"
#include "page/page_encoding.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

// Where the block goes: the first "</head>", else "</HEAD>"; without one, a
// head is inserted in front of the first "<body", else "<BODY"; without
// that, at `before_form` when given.
bool InsertBlock(std::string* page, std::string_view block, std::optional<size_t> before_form,
                 ChangeLog* log) {
  size_t head_end = FindBytes(*page, "</head>");
  if (head_end == npos) head_end = FindBytes(*page, "</HEAD>");
  if (head_end != npos) {
    const TextEdit edit{{head_end, head_end}, block.size(), ChangeKind::kValidationBlockInserted};
    log->Apply(*page, {&edit, 1});
    page->insert(head_end, block);
    return true;
  }
  size_t body = FindBytes(*page, "<body");
  if (body == npos) body = FindBytes(*page, "<BODY");
  if (body == npos) {
    if (!before_form) return false;
    const TextEdit edit{{*before_form, *before_form}, block.size(),
                        ChangeKind::kValidationBlockBeforeForm};
    log->Apply(*page, {&edit, 1});
    page->insert(*before_form, block);
    return true;
  }
  const size_t inside = kInsertedHead.find("</head>");
  const TextEdit edits[] = {
      {{body, body}, inside, ChangeKind::kHeadInserted},
      {{body, body}, block.size(), ChangeKind::kValidationBlockInserted},
      {{body, body}, kInsertedHead.size() - inside, ChangeKind::kHeadInserted},
  };
  log->Apply(*page, edits);
  page->insert(body, kInsertedHead);
  page->insert(body + inside, block);
  return true;
}

}  // namespace

std::optional<ByteRange> EarlierBlock(std::string_view page) {
  size_t begin = FindBytes(page, kBlockBeginMarker);
  if (begin == npos) return std::nullopt;
  size_t end = FindBytes(page, kBlockEndMarker, begin);
  if (end == npos) return std::nullopt;
  size_t gt = page.find('>', end);
  if (gt == npos) return std::nullopt;
  return ByteRange{begin, gt + 1};
}

BuildResult BuildUpdatedPage(BuildRequest request) {
  BuildResult result;
  for (const std::string& rule : request.choices.rules) {
    if (auto why = WhyRuleCannotBeBuilt(rule)) {
      result.error = *why;
      return result;
    }
  }
  const std::string_view script_template = request.script_template;
  std::string& page = request.page;
  if (auto unreadable = UnreadableEncodingMessage(page)) {
    result.error = std::move(*unreadable);
    return result;
  }

  FormRewriteInput in;
  in.selected_form = request.choices.selected_form;
  in.account_id = ReadLeadingInt(request.choices.account_text);
  in.form_number = request.choices.form_number;
  in.rules_present = !request.choices.rules.empty();
  in.embedded = request.choices.embedded;
  std::vector<FormTag> numbered;
  if (!request.forms) numbered = NumberForms(page);
  ChangeLog log(page.size());
  const std::optional<RewrittenTag> tag =
      RewriteFormTag(&page, request.forms ? *request.forms : numbered, in, &log);
  if (!tag) {
    result.error = kFormGoneMessage;
    return result;
  }

  ByteRange tag_range{tag->begin, tag->end};
  if (const std::optional<ByteRange> block = EarlierBlock(page)) {
    if (block->begin < tag->end && tag->begin < block->end) {
      const bool whole_tag = block->begin <= tag->begin && tag->end <= block->end;
      result.error = whole_tag ? kBlockHoldsFormMessage : kBlockCutsFormTagMessage;
      return result;
    }
    log.Remove(page, {&*block, 1}, ChangeKind::kEarlierBlockRemoved);
    page.erase(block->begin, block->end - block->begin);
    if (block->end <= tag_range.begin) {
      tag_range.begin -= block->end - block->begin;
      tag_range.end -= block->end - block->begin;
    }
  }
  size_t form_start = tag_range.begin;
  page = RemoveWebbotComments(std::move(page), tag_range, &log, &form_start);
  std::optional<size_t> before_form;
  if (request.choices.script_before_form) before_form = form_start;
  if (!request.choices.rules.empty() &&
      !InsertBlock(&page, ValidationBlock(script_template, request.choices.rules, tag->form_name),
                   before_form, &log)) {
    result.error = kMissingHeadMessage;
    return result;
  }
  result.ok = true;
  result.page = std::move(page);
  result.changes = log.Changes(result.page);
  return result;
}

}  // namespace skelvane
