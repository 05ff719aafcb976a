// TForm1's embedded completion: Continue on page 2 builds the page the
// sibling editor opened and writes it back in place.
#include "app/background.h"
#include "app/tform1.h"
#include "rules/stored_rules.h"
#include "ui_tform1.h"

namespace skelvane {

void TForm1::CompleteEmbedded() {
  // Another page's build would go over the editor's page; page 2 says so
  // (ShowWriteTarget), and nothing is built.
  if (page_path_ != start_.embedded_path) {
    Message(QStringLiteral("The page now loaded is not the page your editor opened (%1), so "
                           "nothing was written. Go back and select that page to add the "
                           "validation to it.")
                .arg(FromUtf8(start_.embedded_path)));
    emit WorkFinished();
    return;
  }
  // The busy state turns Continue off while the build and the write run,
  // and back on after: wherever the window stays, Continue tries again.
  StartBuild(false, [this](PageBuild built) {
    EndWork();
    EmbeddedBuilt(TakeBuild(built));
  });
}

void TForm1::EmbeddedBuilt(BuildOutcome::Kind outcome) {
  // A file error or a rule the page cannot carry or that names no field is
  // the user's to change on page 2: the session stays, and Continue with it.
  bool retry = outcome == BuildOutcome::kFileError;
  for (const std::string& rule : rules_.rules()) {
    retry = retry || (outcome == BuildOutcome::kRefused && WhyRuleCannotBeBuilt(rule));
  }
  if (retry) {
    emit WorkFinished();
    return;
  }
  if (outcome != BuildOutcome::kBuilt) {
    close();
    emit WorkFinished();
    return;
  }
  BeginWork(QStringLiteral("Writing the page..."));
  writing_back_ = true;
  background_->Run<WriteBack>(
      [path = start_.embedded_path, bytes = ResultBytes()] { return WriteBackJob(path, bytes); },
      [this](WriteBack back) {
        writing_back_ = false;
        EndWork();
        if (!back.written) {
          Message(back.write_error);
          emit WorkFinished();
          return;
        }
        if (!back.profile_error.isEmpty()) Message(back.profile_error);
        Message(QStringLiteral("Validation code has been added to your form.") +
                OtherLinksNote(back.other_links));
        close();
        emit WorkFinished();
      });
}

}  // namespace skelvane
