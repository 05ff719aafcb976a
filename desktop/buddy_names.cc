/*
 * Gives unnamed buddy controls the texts of their labels.
 */
#include "desktop/buddy_names.h"

#include <QLabel>

namespace skelvane {

void NameByBuddies(QWidget* top) {
  for (QLabel* label : top->findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (buddy == nullptr || !buddy->accessibleName().isEmpty()) continue;
    QString name = label->text();
    // "&&" is parked as \x01 so that removing the access-key marks keeps a literal &: "Save &&
    // &Quit" becomes "Save & Quit".
    name.replace(QLatin1String("&&"), QLatin1String("\x01"));
    name.remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
    buddy->setAccessibleName(name.trimmed());
  }
}

}  // namespace skelvane
