/*
 * Runs a step's work on a QThread and its `done` on this object's thread, while the work may block
 * in Ask until this thread answers. The finished handler waits for, deletes and clears the thread
 * before `done`, so `done` may start the next step. Both sides reach the question through one
 * shared Question.
 */
#include "app/background.h"

#include <QThread>

namespace skelvane {

Background::Background(QObject* parent) : QObject(parent) {}

Background::~Background() {
  {
    std::lock_guard lock(question_->mutex);
    question_->closing = true;
  }
  // The notify comes after the lock is released. A work blocked in Ask then wakes to `closing` and
  // returns its fallback, so the wait() below can end.
  question_->answered.notify_all();
  if (thread_ != nullptr) {
    thread_->wait();
    delete thread_;
  }
}

void Background::Start(std::function<void()> work, std::function<void()> done) {
  thread_ = QThread::create(std::move(work));
  connect(thread_, &QThread::finished, this, [this, done = std::move(done)] {
    // `done` may start the next step.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    done();
  });
  thread_->start();
}

int Background::Ask(std::function<int()> ask, int fallback) {
  std::shared_ptr<Question> question = question_;
  {
    std::lock_guard lock(question->mutex);
    if (question->closing) return fallback;
    // Clears the previous answer, so the wait below ends only on this question's answer or on
    // closing.
    question->answer.reset();
  }
  QMetaObject::invokeMethod(
      this,
      [question, ask = std::move(ask)] {
        const int answer = ask();
        {
          std::lock_guard lock(question->mutex);
          question->answer = answer;
        }
        question->answered.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(question->mutex);
  question->answered.wait(lock, [&] { return question->answer.has_value() || question->closing; });
  return question->answer.value_or(fallback);
}

}  // namespace skelvane
