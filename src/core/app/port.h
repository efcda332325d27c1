#pragma once
// What the engine needs from whoever drives it: answers to questions, modal
// dialogs, and the Esc key during long passes. The Qt shell implements it
// with real widgets, the headless driver from a script, tests with fakes.
// Notifications the other way are Workspace signals.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "app/messages.h"
#include "files/scanner.h"
#include "vector/vector_layer.h"

namespace q24 {

// The modal dialogs the engine opens. A dialog writes its values into the
// workspace itself on OK.
enum class Dialog {
  NewImage,     // "Create new image..."
  Preferences,  // "General Program Parameters..."
  About,
  Tutorial,
  UserSave,     // the save dialog of user parameter files (Workspace::userSaveKind)
  Brush,        // "Brush styles & numeric parameters"
  Restrictions,  // "Color restrictions ..."
  Channels,     // "Transparency & channels of interest"
  Shadow,       // "Shadow settings..."
  BackgroundTiles,  // "Background Tiles..." (Workspace::tileWindow)
  Textures,         // "Textures..." (Workspace::textureWindow)
  PaletteSettings,  // "Palette Settings..." (Workspace::paletteSettings())
  TwoImage,     // "Apply action using another image..." (TwoImageChoice)
  Text,         // "Edit Text" (Workspace::textSettings, the font textFont)
  Contour,      // "Contour Setup ..." (ContourForm)
  EdgeDetectors,  // "Edge Detectors" (EdgeDetectorForm, standalone)
  GrayScale,    // "Convert to GrayScale" (GrayScaleForm)
  AutoMask,     // the grey-scale dialog captioned "Auto mask image"
  PluginBrowser,  // "Browse QPI plug-ins" / "Browse QPV plug-ins" (Workspace::pluginBrowserKind)
  // The Image menu's dialogs and "Zooming...", each a FormDialogModel
  // (makeImageMenuForm).
  Resize,
  Rotate,
  Canvas,
  Tile,
  DecreaseColors,
  ReduceBits,
  FloatZoom,
};

// A file dialog for other files than pictures: open or save, with its
// caption, a filter in Qt's form ("Caption (*.a *.b)") and the folder it
// starts in.
struct FileRequest {
  bool save = false;
  QString caption;
  QString filter;
  QString folder;
};

// What the save dialog of pictures returns: the chosen path (empty when
// cancelled) and the BMP version its filter stands for (-1: as the options say).
struct SaveChoice {
  QString path;
  int bmpVersion = -1;
};

class Port {
 public:
  virtual ~Port() = default;
  // Shows a numbered message; true means the command may proceed (OK or
  // Yes), false that it stops (No, Cancel, or the box closed otherwise).
  virtual bool showMessage(const Message& message) = 0;
  // Opens a dialog modally; true when it was closed with OK.
  virtual bool openDialog(Dialog dialog) = 0;
  // Lets pending input through and tells whether Esc was pressed since the
  // last call.
  virtual bool escapePressed() = 0;
  // Asks for a picture file to open; empty when cancelled.
  virtual QString chooseOpenFile(const QString& folder) = 0;
  // Asks for the name to save the current picture under, starting in
  // `folder` with `proposedName`; the dialog's format options edit
  // Workspace::formatParams.
  virtual SaveChoice chooseSaveFile(const QString& folder, const QString& proposedName) = 0;
  // Puts an error no numbered message covers (a save that failed) in front
  // of the user.
  virtual void showError(const QString& text) = 0;
  // Opens a local help or tutorial page, through the desktop or in a help
  // window of the program's own; false when it could not be shown.
  virtual bool openUrl(const QString& url) = 0;
  // Lets the user pick a scanner, `current` preselected: the index chosen,
  // or -1 when cancelled.
  virtual int chooseScanSource(const std::vector<ScanSource>& sources, int current) = 0;
  // The system clipboard: its picture (a null image when it holds none),
  // putting a picture on it, emptying it.
  virtual QImage clipboardImage() = 0;
  virtual void setClipboardImage(const QImage& picture) = 0;
  virtual void clearClipboard() = 0;
  // Asks for a file as the request says; empty when cancelled.
  virtual QString chooseFile(const FileRequest& request) = 0;
  // The font dialog, showing `current`; nothing when cancelled.
  virtual std::optional<vect::Font> chooseFont(const vect::Font& current) = 0;
};

}  // namespace q24
