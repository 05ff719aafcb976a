#include "app/tform5.h"

#include <QEvent>
#include <QLayout>
#include <algorithm>
#include <iterator>

#include "desktop/text_fit.h"
#include "desktop/window_placement.h"
#include "job/page_loader.h"
#include "ui_tform5.h"

namespace skelvane {

TForm5::TForm5(ModalRunner* modal, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TForm5>()), modal_(modal) {
  ui_->setupUi(this);
  connect(ui_->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
  for (QPlainTextEdit* tag : {ui_->tag1, ui_->tag2, ui_->tag3}) tag->installEventFilter(this);
  FitTags();
}

TForm5::~TForm5() = default;

int TForm5::Choose(const QStringList& tag_texts, int selected) {
  const int count = static_cast<int>(tag_texts.size());
  QPlainTextEdit* tags[] = {ui_->tag1, ui_->tag2, ui_->tag3};
  static_assert(std::size(tags) == kMaxChoosableForm);
  for (int i = 0; i < kMaxChoosableForm; ++i) {
    tags[i]->setPlainText(i < count ? tag_texts[i] : QString());
  }
  const bool third = count >= 3;
  ui_->Opt3->setVisible(third);
  ui_->tag3->setVisible(third);
  if (!third && ui_->Opt3->isChecked()) ui_->Opt1->setChecked(true);
  FitToWidth();
  CentreOn(this, parentWidget());

  chosen_ = 0;
  modal_->Run(this);
  if (chosen_ != 0) return chosen_;
  return selected >= 1 && selected <= count ? selected : 1;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  // A new width wraps the tag anew. Fitted once the resize is through, when
  // the box has laid out its viewport; a new height changes no width.
  if (event->type() == QEvent::Resize && !fit_pending_) {
    fit_pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
      fit_pending_ = false;
      FitTags();
    }, Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void TForm5::FitToWidth() {
  // Wrapped at the width of a dialog never laid out, the tags would take
  // many lines and the dialog would open taller than it needs.
  const int width = opened_ ? std::max(this->width(), minimumWidth()) : minimumWidth();
  opened_ = true;
  resize(width, minimumHeight());
  layout()->activate();
  FitTags();
  layout()->activate();
  const int needed = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
  resize(width, std::max(minimumHeight(), needed));
}

void TForm5::FitTags() {
  for (QPlainTextEdit* tag : {ui_->tag1, ui_->tag2, ui_->tag3}) {
    const int height = FittingHeight(tag, kMaxTagLines);
    if (tag->minimumHeight() != height || tag->maximumHeight() != height) tag->setFixedHeight(height);
  }
}

void TForm5::Button1Click() {
  if (ui_->Opt1->isChecked()) chosen_ = 1;
  if (ui_->Opt2->isChecked()) chosen_ = 2;
  if (ui_->Opt3->isChecked()) chosen_ = 3;
  accept();
}

}  // namespace skelvane
