/*
 * Puts a QStackedWidget in a QScrollArea through PageHolder, which reports only the current page's
 * size rather than the size of the stack's largest page. A page switch makes the layout ask for
 * sizes again, so the scroll range follows the page shown.
 */
#include "desktop/page_scroll.h"

#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace skelvane {
namespace {

// Holds the pages in the scroll area with the sizes of the page shown.
class PageHolder : public QWidget {
 public:
  explicit PageHolder(QStackedWidget* pages) : pages_(pages) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    connect(pages, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  }

  bool hasHeightForWidth() const override { return true; }
  // With width 400 and stack margins of 10 left, 10 right, 5 top and 5 bottom, a page 250 high at
  // width 380 gives 260.
  int heightForWidth(int width) const override {
    const QWidget* page = pages_->currentWidget();
    const QMargins around = pages_->contentsMargins();
    const int inner = width - around.left() - around.right();
    const int height = page->hasHeightForWidth() ? page->heightForWidth(inner)
                                                 : page->minimumSizeHint().height();
    return height + around.top() + around.bottom();
  }
  QSize minimumSizeHint() const override { return Around(pages_->currentWidget()->minimumSizeHint()); }
  QSize sizeHint() const override { return Around(pages_->currentWidget()->sizeHint()); }

 private:
  QSize Around(QSize page) const { return page.grownBy(pages_->contentsMargins()); }

  QStackedWidget* pages_;
};

}  // namespace

QScrollArea* ScrollPages(QStackedWidget* pages) {
  QWidget* parent = pages->parentWidget();
  auto* scroll = new QScrollArea(parent);
  // replaceWidget hands back the layout item that held the stack; deleting that item leaves the
  // stack itself alive.
  delete parent->layout()->replaceWidget(pages, scroll);
  scroll->setWidgetResizable(true);
  scroll->setWidget(new PageHolder(pages));
  // Reparenting the stack into the holder hides it, so it is shown again here.
  pages->show();
  return scroll;
}

}  // namespace skelvane
