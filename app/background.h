// The wizard's long steps run on a thread of their own so that the window
// keeps repainting; their results come back on the window's thread. One
// step at a time: the window turns off what would start another.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace skelvane {

class Background : public QObject {
  Q_OBJECT

 public:
  explicit Background(QObject* parent = nullptr);
  // Answers a waiting question with its fallback and waits for the step.
  ~Background() override;

  bool busy() const { return thread_ != nullptr; }

  // Runs `work` away from the window's thread, then `done` with its result
  // on the window's thread. Not while busy().
  template <typename Result>
  void Run(std::function<Result()> work, std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    Start([work = std::move(work), result] { result->emplace(work()); },
          [done = std::move(done), result] { done(std::move(**result)); });
  }

  // Called by the work: runs `ask` on the window's thread (a modal dialog
  // may run there) and returns its answer, or `fallback` once the window
  // is going away.
  int Ask(std::function<int()> ask, int fallback);

  // What Ask waits on; shared so that a question outlives neither side.
  struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<int> answer;
    bool closing = false;
  };

 private:
  void Start(std::function<void()> work, std::function<void()> done);

  QThread* thread_ = nullptr;
  std::shared_ptr<Question> question_ = std::make_shared<Question>();
};

}  // namespace skelvane
