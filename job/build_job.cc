/*
 * Builds an updated page from a script template and a page, each either read from disk or passed
 * in. All three entry points go through Build, which fills a BuildRequest and calls
 * BuildUpdatedPage; a file that cannot be read becomes a kFileError outcome through FileFailure
 * before any build is tried.
 */
#include "job/build_job.h"

#include "output/edited_result.h"
#include "output/page_builder.h"
#include "platform/files.h"

namespace skelvane {
namespace {

BuildOutcome Build(const std::string& script_template, std::string page,
                   const std::vector<FormTag>* forms, BuildChoices choices) {
  // Measured before the page is moved into the request, since the moved-from string can no longer
  // be read.
  const std::string_view line_end = MostCommonLineEnd(page);
  BuildRequest request;
  request.page = std::move(page);
  request.forms = forms;
  request.script_template = script_template;
  request.choices = std::move(choices);
  BuildResult result = BuildUpdatedPage(std::move(request));
  // A refusal keeps only the builder's message; page, reason, changes and line end stay empty.
  if (!result.ok) return {BuildOutcome::kRefused, {}, std::move(result.error), {}, {}, {}};
  return {BuildOutcome::kBuilt, std::move(result.page), {}, {}, std::move(result.changes),
          std::string(line_end)};
}

BuildOutcome FileFailure(FileError error) {
  return {BuildOutcome::kFileError, {}, std::move(error.message), std::move(error.reason), {},
          {}};
}

}  // namespace

BuildOutcome BuildFromFiles(const std::string& template_path, const std::string& page_path,
                            BuildChoices choices) {
  std::string script_template;
  std::string page;
  FileError error;
  // The template is read first; when that fails the page is never opened, so the error names the
  // template.
  if (!ReadWholeFile(template_path, &script_template, &error) ||
      !ReadWholeFile(page_path, &page, &error)) {
    return FileFailure(std::move(error));
  }
  return Build(script_template, std::move(page), nullptr, std::move(choices));
}

BuildOutcome BuildFromPage(const std::string& template_path, std::string page,
                           const std::vector<FormTag>* forms, BuildChoices choices) {
  std::string script_template;
  FileError error;
  if (!ReadWholeFile(template_path, &script_template, &error)) {
    return FileFailure(std::move(error));
  }
  return Build(script_template, std::move(page), forms, std::move(choices));
}

BuildOutcome BuildWithTemplate(const std::string& script_template, std::string page,
                               const std::vector<FormTag>* forms, BuildChoices choices) {
  return Build(script_template, std::move(page), forms, std::move(choices));
}

}  // namespace skelvane
