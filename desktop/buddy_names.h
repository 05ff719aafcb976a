// Accessible names from the labels that stand over controls.
#pragma once

class QWidget;

namespace skelvane {

// Gives each control under `top` that a label names as its buddy, and that
// has no accessible name of its own, the label's text without its access
// key mark. Qt's line edits read their buddy label, but its lists and text
// boxes do not, so a screen reader would announce them without a name.
void NameByBuddies(QWidget* top);

}  // namespace skelvane
