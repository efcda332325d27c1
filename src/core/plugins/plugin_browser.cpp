/*
 * Holds the plug-in browser's state for one plug-in kind, taken from the workspace when the model
 * is built. The model reads captions and descriptions through the workspace and runs the selected
 * plug-in through it as well. Selecting a row reloads that plug-in's description. Before anything
 * outside the program opens the given address, linkTarget filters it.
 */
#include "plugins/plugin_browser.h"

#include <QUrl>

#include "app/workspace.h"

namespace q24 {

PluginBrowserModel::PluginBrowserModel(Workspace& ws) : ws_(ws), kind_(ws.pluginBrowserKind()) {
  // With no plug-ins of this kind, selected_ stays -1 and execute refuses to run.
  if (!ws_.plugins(kind_).empty()) select(0);
}

QString PluginBrowserModel::caption() const {
  return kind_ == VideoPlugin ? QStringLiteral("Browse QPV plug-ins") : QStringLiteral("Browse QPI plug-ins");
}

QStringList PluginBrowserModel::items() const {
  QStringList captions;
  for (const PluginEntry& e : ws_.plugins(kind_)) captions << e.caption;
  return captions;
}

void PluginBrowserModel::select(int row) {
  const std::vector<PluginEntry>& list = ws_.plugins(kind_);
  // An out-of-range row is ignored, and the previous selection and its texts stay.
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  selected_ = row;
  name_ = list[row].caption;
  // Cleared first, so a description that cannot be read leaves an empty memo and no address.
  memo_.clear();
  link_.clear();
  if (std::optional<PluginDescription> d = ws_.describePlugin(kind_, row)) {
    memo_ = d->lines;
    link_ = d->link;
  }
}

QString PluginBrowserModel::linkTarget() const {
  // A plug-in names the address: nothing but a web page is opened for it.
  const QUrl url(link_.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A mailto: or file: address, or one without a host, gives an empty target.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  return url.toString();
}

bool PluginBrowserModel::execute() { return selected_ >= 0 && ws_.RunPlugin(selected_, kind_); }

}  // namespace q24
