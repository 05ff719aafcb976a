// What the companion programs share: opening an address in the user's web
// browser and telling the user when something goes wrong.
#pragma once

#include <QString>
#include <QStringList>

namespace skelvane {

// Starts the user's browser on `target` ($BROWSER when set, else
// xdg-open) without waiting. False when no browser could be started.
[[nodiscard]] bool OpenInBrowser(const QString& target);

// Tells the user: on standard error always, and in a message box unless
// SKELVANE_NO_MESSAGE_BOXES is set (scripts and tests).
void Report(const QString& program, const QString& text);

// The arguments joined by blanks, as the wizard's command lines are read.
[[nodiscard]] QString JoinedArguments(const QStringList& arguments);

}  // namespace skelvane
