// Heights that fit a text box to its text.
#pragma once

#include <QString>
#include <QTextOption>

class QFont;
class QPlainTextEdit;

namespace skelvane {

// The lines `text` takes when wrapped at `width` pixels as `wrap` wraps it;
// at least 1. Each "\n" starts a line.
[[nodiscard]] int WrappedLines(const QString& text, const QFont& font, qreal width,
                               QTextOption::WrapMode wrap);

// The height at which `box` shows all of its text at its present width, but
// no more than `max_lines` lines; beyond that it scrolls.
[[nodiscard]] int FittingHeight(const QPlainTextEdit* box, int max_lines);

}  // namespace skelvane
