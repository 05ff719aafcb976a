// One help viewer window: contents, a search over all topics, the topic.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QHelpEngineCore;
class QLineEdit;
class QListWidget;

namespace skelvane {

// Reads pages from the help file instead of the disk. A link that leaves
// the help file (https://..., mailto:...) is not followed: it is handed on,
// and the topic stays.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  HelpBrowser(QHelpEngineCore* engine, QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;

 signals:
  void ExternalLinkClicked(const QUrl& url);

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

 private:
  QHelpEngineCore* engine_;
};

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  HelpWindow(QHelpEngineCore* engine, const QString& help_namespace, QWidget* parent = nullptr);

  void ShowTopic(const QUrl& url);
  void ShowContents();
  // Fills the result list with the topics that hold every word of `query`.
  void Search(const QString& query);

  HelpBrowser* browser() const { return browser_; }
  QListWidget* topics() const { return topics_; }
  QLineEdit* search() const { return search_; }

 private:
  QHelpEngineCore* engine_;
  QString namespace_;
  QLineEdit* search_;
  QListWidget* topics_;
  HelpBrowser* browser_;
};

}  // namespace skelvane
