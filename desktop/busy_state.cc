/*
 * Keeps one step's busy look. Begin records each control's enabled state before disabling all of
 * them, and End restores the states by index. A single-shot timer shows the label and bar only if
 * the step outlasts notice_ms.
 */
#include "desktop/busy_state.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace skelvane {

BusyState::BusyState(std::vector<QWidget*> controls, QLabel* label, QProgressBar* bar,
                     int notice_ms)
    : controls_(std::move(controls)), label_(label), bar_(bar) {
  notice_.setSingleShot(true);
  notice_.setInterval(notice_ms);
  QObject::connect(&notice_, &QTimer::timeout, [this] {
    label_->show();
    bar_->show();
  });
}

void BusyState::Begin(const QString& what) {
  active_ = true;
  cursor_.emplace(Qt::BusyCursor);
  were_on_.clear();
  for (QWidget* control : controls_) were_on_.push_back(control->isEnabled());
  for (QWidget* control : controls_) control->setEnabled(false);
  label_->setText(what);
  bar_->setRange(0, 0);  // a moving bar until there is a fraction to show
  notice_.start();
}

void BusyState::End() {
  active_ = false;
  cursor_.reset();
  notice_.stop();
  label_->hide();
  bar_->hide();
  // Iterates were_on_, so End before any Begin touches no control, and a second End reapplies the
  // same states.
  for (size_t i = 0; i < were_on_.size(); ++i) controls_[i]->setEnabled(were_on_[i]);
}

void BusyState::Say(const QString& what) { label_->setText(what); }

void BusyState::ShowProgress(qsizetype done, qsizetype total) {
  bar_->setRange(0, 1000);
  // In tenths of a percent: 3 of 8 done gives 3 * 1000 / 8 = 375.
  bar_->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
}

void BusyState::Pause() {
  cursor_.reset();
  notice_.stop();
  label_->hide();
  bar_->hide();
}

void BusyState::Resume() {
  cursor_.emplace(Qt::BusyCursor);
  notice_.start();
}

}  // namespace skelvane
