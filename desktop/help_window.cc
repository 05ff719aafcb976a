/*
 * A help viewer over a Qt help collection. HelpBrowser loads qthelp: pages from the engine and
 * hands links with any other scheme out as a signal, and HelpWindow pairs it with a search box and
 * a topic list. Each change of the search text rescans every HTML file in the namespace and lists,
 * by title, those whose plain text holds all the typed words.
 */
#include "desktop/help_window.h"

#include <QHBoxLayout>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace skelvane {
namespace {

// The topic list's title is the first <title> element's text, matched lazily across lines in any
// case, or else the file name, such as "intro.html".
QString TitleOf(const QByteArray& html, const QUrl& url) {
  static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  QRegularExpressionMatch m = title.match(QString::fromUtf8(html));
  return m.hasMatch() ? m.captured(1).trimmed() : url.fileName();
}

}  // namespace

HelpBrowser::HelpBrowser(QHelpEngineCore* engine, QWidget* parent)
    : QTextBrowser(parent), engine_(engine) {
  // With this off and setOpenLinks on, every clicked link reaches doSetSource, which decides where
  // it goes.
  setOpenExternalLinks(false);
  setOpenLinks(true);
  // The topics are a white page whatever the desktop's theme (help.css);
  // what the page does not colour itself, such as list bullets, takes the
  // viewer's text colour, which must then be dark too: help.css's own.
  QPalette page = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    page.setColor(group, QPalette::Base, Qt::white);
    page.setColor(group, QPalette::Text, QColor(0x1f, 0x2a, 0x33));
  }
  setPalette(page);
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  // Links inside the help file come resolved against the topic, as qthelp:.
  if (!name.scheme().isEmpty() && name.scheme() != QLatin1String("qthelp")) {
    emit ExternalLinkClicked(name);
    return;
  }
  QTextBrowser::doSetSource(name, type);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  // Pages and the images they refer to come from the help engine, and anything else gets the
  // default loading.
  if (name.scheme() == QLatin1String("qthelp")) return engine_->fileData(name);
  return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QHelpEngineCore* engine, const QString& help_namespace, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), namespace_(help_namespace) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Skelvane Help"));
  auto* side = new QWidget(this);
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(0, 0, 0, 0);
  auto* find_label = new QLabel(QStringLiteral("&Find:"), side);
  search_ = new QLineEdit(side);
  search_->setObjectName(QStringLiteral("HelpSearch"));
  search_->setPlaceholderText(QStringLiteral("Words to find"));
  find_label->setBuddy(search_);
  topics_ = new QListWidget(side);
  topics_->setObjectName(QStringLiteral("HelpTopics"));
  side_layout->addWidget(find_label);
  side_layout->addWidget(search_);
  side_layout->addWidget(topics_);
  browser_ = new HelpBrowser(engine_, this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));

  auto* splitter = new QSplitter(this);
  splitter->addWidget(side);
  splitter->addWidget(browser_);
  // The topic keeps the room when the window is small.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({150, 600});
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(splitter);

  connect(search_, &QLineEdit::textChanged, this, &HelpWindow::Search);
  Search(QString());  // every topic, until the user searches
  // Both activation (as the platform defines it, such as Enter) and a single click show a topic,
  // through the URL stored under UserRole.
  connect(topics_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toUrl()); });
  connect(topics_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toUrl()); });
}

void HelpWindow::ShowTopic(const QUrl& url) { browser_->setSource(url); }

void HelpWindow::ShowContents() {
  search_->clear();
  Search(QString());
  const QUrl index(QStringLiteral("qthelp://%1/doc/index.html").arg(namespace_));
  // The index page is shown only when the help file holds one; otherwise the current topic stays.
  if (!engine_->fileData(index).isEmpty()) ShowTopic(index);
}

void HelpWindow::Search(const QString& query) {
  topics_->clear();
  // Blank-separated words. An empty query gives none, and then every file passes the all-words
  // test.
  const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QUrl& url : engine_->files(namespace_, QString(), QStringLiteral("html"))) {
    const QByteArray html = engine_->fileData(url);
    const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(html)).toPlainText();
    bool all = true;
    // A case-insensitive substring match on the rendered text, so tags never match, while "save"
    // finds "Saved".
    for (const QString& word : words) all = all && text.contains(word, Qt::CaseInsensitive);
    if (!all) continue;
    auto* item = new QListWidgetItem(TitleOf(html, url), topics_);
    item->setData(Qt::UserRole, url);
  }
  // Sorted by title once all the items are in, so the engine's file order does not matter.
  topics_->sortItems();
}

}  // namespace skelvane
