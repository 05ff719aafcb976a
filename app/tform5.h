// The multiple-forms dialog: which of the page's forms the wizard works on.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

#include "desktop/desktop.h"

namespace Ui {
class TForm5;
}

namespace skelvane {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  // A dialog with a parent opens centred on it.
  TForm5(ModalRunner* modal, QWidget* parent = nullptr);
  ~TForm5() override;

  // Shows the tag texts of up to three forms and returns the form number
  // chosen. The choice of the last showing is kept, unless the page has no
  // such form; closing without Continue keeps `selected` when it names a
  // form of this page, else form 1. So the answer always names a form.
  int Choose(const QStringList& tag_texts, int selected);

  Ui::TForm5* ui() const { return ui_.get(); }

  // The most lines a tag box grows to before it scrolls.
  static constexpr int kMaxTagLines = 6;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void Button1Click();

 private:
  // Each tag box as high as its text at its present width.
  void FitTags();
  // The tags fitted at the width the dialog opens with (the designed one,
  // or the user's), and the dialog as high as they need, at least as
  // designed.
  void FitToWidth();

  std::unique_ptr<Ui::TForm5> ui_;
  ModalRunner* modal_;
  int chosen_ = 0;  // set by Continue, 0 while not pressed
  bool fit_pending_ = false;
  bool opened_ = false;  // the user may have resized it since
};

}  // namespace skelvane
