// A wizard's pages in a scroll area, for a screen too small for them. The
// pages scroll up and down at the area's width, and only as far as the page
// shown needs: a QStackedWidget alone is as high as its highest page, and
// the page shown would stretch to that height.
#pragma once

class QScrollArea;
class QStackedWidget;

namespace skelvane {

// Puts `pages` into a new scroll area, which takes their place in their
// parent's layout.
[[nodiscard]] QScrollArea* ScrollPages(QStackedWidget* pages);

}  // namespace skelvane
