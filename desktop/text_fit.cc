#include "desktop/text_fit.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace skelvane {

int WrappedLines(const QString& text, const QFont& font, qreal width, QTextOption::WrapMode wrap) {
  int lines = 0;
  QTextOption option;
  option.setWrapMode(wrap);
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++lines;
    }
    layout.endLayout();
  }
  return std::max(lines, 1);
}

int FittingHeight(const QPlainTextEdit* box, int max_lines) {
  const qreal margin = box->document()->documentMargin();
  // A hidden box lays out its viewport only once it shows; its contents
  // rectangle already has the width the viewport will take.
  const int viewport = box->isVisible() ? box->viewport()->width() : box->contentsRect().width();
  const qreal width = viewport - 2 * margin;
  const QTextOption::WrapMode wrap = box->lineWrapMode() == QPlainTextEdit::NoWrap
                                         ? QTextOption::NoWrap
                                         : box->wordWrapMode();
  const int lines =
      std::min(WrappedLines(box->toPlainText(), box->font(), width, wrap), max_lines);
  // The frame is part of the contents margins; a scroll bar below adds its own.
  const QMargins around = box->contentsMargins();
  const QScrollBar* below = box->horizontalScrollBar();
  // QPlainTextEdit scrolls unless its viewport holds the lines, the margin
  // above and below, and the margin and a pixel once more.
  return static_cast<int>(std::ceil(lines * QFontMetricsF(box->font()).lineSpacing() + 3 * margin + 1)) +
         around.top() + around.bottom() + (below->isVisible() ? below->height() : 0);
}

}  // namespace skelvane
