#pragma once
// The main window's state and commands, without any widget. The shell and
// the headless driver both drive one Workspace; it talks back through its
// Port and its signals. It is the sum of its parts, each in a file of its
// own: the document table, the views and their mouse, the action host, the
// tile/texture/palette windows, the file commands, the command dispatcher
// and the plug-in host. What stays here is shared by all of them: the colours and the
// settings every dialog remembers, the status bar, messages and progress.

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>

#include "app/action_host.h"
#include "app/command_dispatch.h"
#include "app/document_table.h"
#include "app/file_commands.h"
#include "app/port.h"
#include "app/resource_host.h"
#include "app/view_router.h"
#include "base/color_record.h"
#include "base/random.h"
#include "document/undo.h"
#include "paint/brush_settings.h"
#include "paint/effects_settings.h"
#include "paint/text_tool.h"
#include "plugins/plugin_host.h"
#include "select/contour_mask.h"
#include "wholeimage/image_menu.h"

namespace q24 {

inline constexpr const char* TitleText = "Quirinova_24 ";
inline constexpr int StatusPanelCount = 6;

struct NewImageSettings {
  int width = 400;
  int height = 400;
  int colorIndex = 0;  // 0 white, 1 black, 2 foreground, 3 background
  ColorRecord color = ColorRecord::fromRgb(255, 255, 255);  // of the last OK
};

struct Directories {
  QString ImageOpen, ImageSave, ImageUser, TutorHtml, Tiles, Textures, Browse;
};

// What "OK" of the preferences dialog stores. The tiles and textures folders
// are not among them: their folder choosers store them at once.
struct PreferenceValues {
  QString userFolder;      // "ImageUser", as typed
  QString tutorialFolder;  // "TutorHtml", as typed
  bool saveDialogPreview = true;
  QString gifVersion = QStringLiteral("GIF89a");  // "GIF89a" or "GIF87a"
  int bmpVersion = 1;  // 0 to 3
  int pcxVersion = 5;  // 1 to 5
  int maxBuff = 5;     // 1 to 10
  int maxStrokes = 10;  // 1 to 999
  int bufferType = 0;  // 0 to 2
  int rufValue = 4;    // 1 to 10
};

class Workspace : public QObject,
                  public DocumentTable,
                  public ViewRouter,
                  public ActionHost,
                  public ResourceHost,
                  public FileCommands,
                  public CommandDispatch,
                  public ContourMaskHost,
                  public ImageMenuHost,
                  public PluginHost {
  Q_OBJECT
 public:
  explicit Workspace(Port& port, QObject* parent = nullptr);
  ~Workspace() override;

  Port& port() { return port_; }

  // --- start and stop ----------------------------------------------------
  // The first-show sequence; later calls do nothing. `openFile` is the first
  // command-line argument (empty for none).
  void firstShow(const QString& openFile = {});
  bool started() const { return started_; }
  // Asks message 1; on OK writes the settings, closes every document and
  // returns true. On Cancel nothing changes.
  bool requestClose();

  // --- messages and progress ---------------------------------------------
  bool ShowMessageBox(int number, int width = 0, int height = 0);
  // Once per row and once with (100, 100) at the end; true when the user
  // asked to stop.
  bool ReportProgress(int row, int rows);

  // Stores what the preferences dialog's OK stores; values out of range are
  // brought into it, an unknown GIF version leaves the stored one.
  void acceptPreferences(const PreferenceValues& values);
  // After the undo settings changed (preferences or a script): no ring keeps
  // a position at or above MaxBuff.
  void undoSettingsChanged();

  // --- colours and shared settings -------------------------------------------
  ColorRecord foreground = ColorRecord::fromRgb(255, 255, 255);
  ColorRecord background = ColorRecord::fromRgb(0, 0, 0);
  // Multiplication divisor, low and high channel limits.
  std::array<ColorRecord, 3> channelColors = {ColorRecord::fromRgb(255, 255, 255),
                                              ColorRecord::fromRgb(0, 0, 0),
                                              ColorRecord::fromRgb(255, 255, 255)};
  void setForeground(const ColorRecord& c);
  void setBackground(const ColorRecord& c);
  void reverseColors();

  // Aligned to 8 so that FallFactor, a double at offset 16 of a 4-packed
  // block, is naturally aligned wherever it is read by reference.
  alignas(8) BrushSettings brush;
  BrushTypeSettings brushTypes;
  BumpSettings bump;
  int bumpMode = 0;  // 2 when both bump offsets are 0, else 0
  // Recomputes FallFactor, FilterOn and bumpMode from the stored keys.
  void deriveBrushValues();
  RestrictionSettings restrictions;
  ChannelSettings channels;
  ShadowSettings shadow;
  UndoSettings undo;
  Directories directories;
  NewImageSettings newImage;
  TextFont textFont;
  int RUF_Value = 4;
  bool saveDialogPreview = true;
  Random random;
  double versionNumber = 0;  // imaging layer version, major + minor * 0.1
  static constexpr double RequiredVersion = 2.5;
  // Luminance weights in pixel order blue, green, red.
  std::array<double, 3> luminance = {0.11, 0.59, 0.3};

  // --- status bar --------------------------------------------------------------
  const QString& status(int panel) const { return status_[panel]; }
  void setStatus(int panel, const QString& text);
  QString caption() const;

  // "Reset all settings to default" after its question.
  void resetAllSettings();
  // Writes the stored settings now (normally only at closing); a failure
  // leaves the old file and is shown like a failed save.
  bool saveSettings();
  void loadSettings();

 signals:
  void statusChanged(int panel, const QString& text);
  void captionChanged(const QString& caption);
  // A slot got a document (its page and window are to be made) or lost it.
  void documentCreated(int slot);
  void documentClosed(int slot);
  void currentChanged(int slot);
  // Page order or dock state changed.
  void pagesChanged();
  // Pixels of a slot changed; `rect` in plane coordinates, empty = all.
  void viewInvalidated(int slot, const QRect& rect);
  // Zoom, origin, centring, rulers or scroll bars of a view changed, or its
  // picture was rebuilt at another size.
  void viewChanged(int slot);
  // Enabled or checked states of commands, marks, colours or panels changed.
  void uiStateChanged();
  // The colour under the mouse changed (passColor).
  void passColorChanged();
  // A long pass moved on; percent -1 when it ended.
  void progressChanged(int percent);
  // The preview outline of a slot's view changed.
  void previewChanged(int slot);
  // The main window is to be closed after requestClose() said yes.
  void closeRequested();
  // An action was selected: its panel is to be built anew.
  void actionSelected(int index);
  // A parameter of the current action changed outside its panel (a script,
  // or a control whose change runs more): the panel shows the values again.
  void actionParametersChanged();
  // Objects of a slot's vector layer changed over `rect` (picture coordinates).
  void vectorLayerChanged(int slot, const QRectF& rect);
  // The entries of "Reopen" changed.
  void recentFilesChanged();
  // The plug-ins of a kind were listed anew.
  void pluginsChanged();
  // A whole-picture change started (the shell shows the busy cursor) or ended.
  void busyChanged(bool busy);

 private:
  friend class DocumentTable;
  friend class ViewRouter;
  friend class ActionHost;
  friend class ResourceHost;
  friend class FileCommands;
  friend class CommandDispatch;
  friend class ContourMaskHost;
  friend class ImageMenuHost;
  friend class PluginHost;

  void setCaption();
  // A document's picture is freed or replaced: what refers to it lets go.
  void forgetPicture(int slot);

  Port& port_;
  bool started_ = false;
  std::array<QString, StatusPanelCount> status_;
  QString caption_;
  // ReportProgress state.
  QElapsedTimer progressClock_;
  QString progressSavedText_;
};

}  // namespace q24
