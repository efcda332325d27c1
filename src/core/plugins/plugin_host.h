#pragma once
// The workspace's plug-ins: the image (.QPI) and video (.QPV) libraries
// found at start in the plug-in folders, their menus, their descriptions
// and their runs, and the services a running plug-in asks for through the
// host callback (sdk/qpi.h). A run loads the library, fills the records,
// calls QPI_Execute and unloads; the host trusts nothing handed back.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "plugins/plugin_library.h"

namespace q24 {

class Workspace;
class PluginRecords;

struct PluginEntry {
  QString folder;
  QString fileName;
  QString caption;  // what QPI_Identification returned
};

// What QPI_Description gave: the text's lines and the developer's address.
struct PluginDescription {
  QStringList lines;
  QString link;
};

class PluginHost {
 public:
  // Longest identification shown, in bytes.
  static constexpr int MaxCaptionBytes = 255;

  // The plug-ins of a kind in menu order; an index is its menu item's Tag.
  const std::vector<PluginEntry>& plugins(int kind) const;
  // "kind-extension-index" for every plug-in exporting QPI_GetExtension.
  const QStringList& pluginExtensions() const { return pluginExtensions_; }
  // The video plug-in a sequence window's editor button runs (extension
  // 1010 transition, 1011 morph): the last one found, -1 for none.
  int videoEditorPlugin(int extension) const;

  // Lists the libraries of a kind that export QPI_Identification, sorted
  // by file name; a file of the user's folder hides one of the same name in
  // the installed folder. Libraries that are refused, do not load or throw
  // are left out silently.
  void ScanPlugins(int kind);
  // Runs plug-in `index` of a kind on the current document: messages 17
  // and 18 as its version and exports require. True when QPI_Execute was
  // called.
  bool RunPlugin(int index, int kind);
  // The browser's text of a plug-in; message 17 and nothing when the
  // library does not load, lacks QPI_Description or throws.
  std::optional<PluginDescription> describePlugin(int kind, int index);

  // "Browse QPI plug-ins" (kind 0) and "Browse QPV plug-ins" (kind 1).
  void openPluginBrowser(int kind);
  int pluginBrowserKind() const { return browserKind_; }

 private:
  int32_t answerRequest(uint32_t request, PluginRecords& records);
  void refill(PluginRecords& records);
  bool newDocumentFor(const PluginRecords& records);
  int32_t frameRequest(uint32_t request, PluginRecords& records);
  Workspace& ws();
  const Workspace& ws() const;

  std::array<std::vector<PluginEntry>, PluginKindCount> plugins_;
  QStringList pluginExtensions_;
  int browserKind_ = ImagePlugin;
};

}  // namespace q24
