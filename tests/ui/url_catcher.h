#pragma once
// Receives the addresses the port asks the desktop to open, once registered
// with QDesktopServices::setUrlHandler(scheme, &catcher, "open").

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};
