// What the companion programs share: opening an address in the user's web
// browser and telling the user when something goes wrong.
#pragma once

#include <QString>
#include <QStringList>

namespace skelvane {

struct BrowserRun {
  enum Kind {
    kOpened,      // ended with status 0, or still running: it shows the page
    kNotStarted,  // no such program, or it could not be run
    kFailed,      // ended with another status or by a signal
  };
  Kind kind = kNotStarted;
  QString program;  // the program started: $BROWSER's first entry or xdg-open
  QString why;      // kFailed: "ended with exit status 4", "was ended by signal 9"
};

// How long OpenInBrowser waits for the browser to end. xdg-open and most
// browsers hand the page to a running browser and end at once; one that is
// still running then is showing the page.
inline constexpr int kBrowserWaitMs = 3000;

// Starts the user's browser on `target` ($BROWSER when set, else xdg-open)
// and waits up to kBrowserWaitMs for it to end.
[[nodiscard]] BrowserRun OpenInBrowser(const QString& target);

// The message for a browser run that did not open `target`; empty for one
// that did. `verb` is what the page was for ("show", "open").
[[nodiscard]] QString BrowserTrouble(const BrowserRun& run, const QString& verb,
                                     const QString& target);

// Tells the user: on standard error always, and in a message box unless
// SKELVANE_NO_MESSAGE_BOXES is set (scripts and tests).
void Report(const QString& program, const QString& text);

// The arguments joined by blanks, as the wizard's command lines are read.
[[nodiscard]] QString JoinedArguments(const QStringList& arguments);

}  // namespace skelvane
