/*
 * Starts the user's browser without a shell through posix_spawnp, then judges the run by polling
 * waitpid for up to kBrowserWaitMs. BrowserTrouble turns that result into the user's message, and
 * Report prints it on standard error and, unless switched off, shows it in a message box.
 */
#include "companions/browser_open.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

// Passed to posix_spawnp so that the browser inherits this process's environment.
extern char** environ;

namespace skelvane {

BrowserRun OpenInBrowser(const QString& target) {
  // $BROWSER may list several programs separated by ":"; the first is used.
  const QString browser = qEnvironmentVariable("BROWSER").section(QLatin1Char(':'), 0, 0);
  BrowserRun run;
  run.program = browser.isEmpty() ? QStringLiteral("xdg-open") : browser;
  const std::string program = QFile::encodeName(run.program).toStdString();
  const std::string argument = target.toStdString();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  // When the spawn fails, the default kind kNotStarted is returned, with program already filled
  // in.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return run;
  QElapsedTimer waited;
  waited.start();
  int status = 0;
  pid_t ended = 0;
  // Polls every 10 ms. With WNOHANG, waitpid returns 0 while the child runs, so the loop ends when
  // the child exits, when waitpid fails, or after kBrowserWaitMs.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && waited.elapsed() < kBrowserWaitMs) {
    QThread::msleep(10);
  }
  run.kind = BrowserRun::kOpened;
  // ended is 0 after the wait ran out and -1 if waitpid failed, and both count as opened.
  if (ended != pid) return run;  // still running: it shows the page
  // The shell's status for a command it could not find or run.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126)) {
    run.kind = BrowserRun::kNotStarted;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    run.kind = BrowserRun::kFailed;
    run.why = QStringLiteral("ended with exit status %1").arg(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    run.kind = BrowserRun::kFailed;
    run.why = QStringLiteral("was ended by signal %1").arg(WTERMSIG(status));
  }
  return run;
}

QString BrowserTrouble(const BrowserRun& run, const QString& verb, const QString& target) {
  switch (run.kind) {
    case BrowserRun::kOpened:
      return {};
    case BrowserRun::kNotStarted:
      return QStringLiteral("No web browser could be started to %1 %2. Install one, or name it in "
                            "the BROWSER variable.")
          .arg(verb, target);
    case BrowserRun::kFailed:
      return QStringLiteral("The web browser (%1) could not %2 %3: it %4. Check that a browser is "
                            "installed and set as the default, or name one in the BROWSER "
                            "variable.")
          .arg(run.program, verb, target, run.why);
  }
  // Reached only for a kind outside the enum.
  return {};
}

void Report(const QString& program, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
  if (qEnvironmentVariableIsSet("SKELVANE_NO_MESSAGE_BOXES")) return;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Skelvane"), text, QMessageBox::Ok);
  // Plain text, so that markup characters in a path or address show as typed.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString JoinedArguments(const QStringList& arguments) { return arguments.join(QLatin1Char(' ')); }

}  // namespace skelvane
