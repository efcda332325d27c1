#pragma once
// The main window's state and commands, without any widget: the document
// table, colours, view marks, every dialog's remembered values and the
// command dispatcher by Tag. The shell and the headless driver both drive
// one Workspace; it talks back through its Port and its signals.

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "actions/action_table.h"
#include "actions/draw.h"
#include "app/popup_menus.h"
#include "app/port.h"
#include "app/resource_windows.h"
#include "base/color_record.h"
#include "base/random.h"
#include "document/document.h"
#include "document/undo.h"
#include "files/user_files.h"
#include "files/format_params.h"
#include "files/recent_files.h"
#include "files/scanner.h"
#include "paint/brush_settings.h"
#include "paint/effects_settings.h"
#include "paint/palette.h"
#include "paint/stroke_engine.h"

namespace q24 {

inline constexpr const char* TitleText = "Quirinova_24 ";
inline constexpr int StatusPanelCount = 6;
// The DragMode of a Ctrl drag: pan, or pick a colour when it does not move.
inline constexpr int PanOrPickMode = 20;

// How a new document gets its picture.
enum class FillKind { Blank = 0, File = 1, Scanner = 2 };

struct ViewMarks {
  bool scrollBars = false;  // "&Scroll bars"
  bool hRuler = false;      // "&Horizontal ruller"
  bool vRuler = false;      // "&Vertical ruller"
  bool pageTabs = true;     // "Page Tabs"
  bool toolbar = true;      // "Toolbar"
  bool toolsRight = true;   // tool panel aligned right
  bool centerImage = false;  // "Center image"
  bool syncActions = true;  // "Synchronize Actions"
  bool useSelections = false;  // "Use selections instead of brush shapes"
};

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

struct TextFont {
  QString name = QStringLiteral("Tahoma");
  int size = 8;
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

class Workspace : public QObject {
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

  // --- commands ----------------------------------------------------------
  // Runs the command of a Tag (or an UntaggedCommand id).
  void SettingsClick(int tag);
  // Whether the command exists in this build; commands of features not
  // built yet stay disabled.
  static bool commandBuilt(int id);
  // Whether a menu entry is enabled now.
  bool commandEnabled(int id) const;
  // Check mark of a checkable entry.
  bool commandChecked(int id) const;

  // --- documents ---------------------------------------------------------
  std::array<ImageDocument, MaxDocuments>& documents() { return docs_; }
  const ImageDocument& document(int slot) const { return docs_[slot]; }
  ImageDocument& document(int slot) { return docs_[slot]; }
  int CurrentIndex() const { return current_; }
  ImageDocument* CurrentDocument() { return current_ < 0 ? nullptr : &docs_[current_]; }
  const ImageDocument* CurrentDocument() const { return current_ < 0 ? nullptr : &docs_[current_]; }
  bool hasImage() const { return current_ >= 0 && docs_[current_].hasImage(); }
  int DocumentCount() const { return count_; }
  // Docked documents in notebook order.
  const std::vector<int>& pages() const { return pages_; }
  int untitledCounter() const { return untitledCounter_; }
  // The notebook is enabled from the first page until the last one is closed;
  // the "Images" menu from the second stored document until fewer than two
  // remain.
  bool notebookEnabled() const { return notebookEnabled_; }
  bool imagesMenuEnabled() const { return imagesMenuEnabled_; }

  bool CreateDocumentPage(const QString& name);
  int FillDocument(FillKind kind, const QString& name);
  void StoreDocument(int slot);
  void ActivateDocument(int slot);
  bool ResizeDocument(int width, int height);
  void ReleaseDocumentBuffers(int slot);
  void CloseDocument(int slot, bool freeWindow);
  void CloseAllDocuments();
  // --- undo ----------------------------------------------------------------
  // A snapshot of the current document's Backup before an operation.
  void PushUndo();
  // Steps the current document back one snapshot.
  void UndoStep();
  void ClearUndo(int slot);
  // At the start of every stroke or shape: every MaxStrokes strokes push a
  // snapshot first.
  void strokeRule();
  const UndoRing& undoRing(int slot) const { return rings_[slot]; }

  // --- user parameter files -------------------------------------------------
  const UserFileLists& userFiles() const { return userFiles_; }
  // Refills the lists from the user folder; message 0 when it cannot be read.
  void RebuildUserFileLists();
  // The kind the next save dialog is for, and the body each kind writes and
  // reads: one byte block per block of the kind, provided by its tool.
  int userSaveKind = 99;
  struct UserFileBody {
    std::function<std::vector<std::vector<uint8_t>>()> save;
    std::function<void(const std::vector<std::vector<uint8_t>>&)> load;
  };
  std::array<UserFileBody, UserFileKindCount> userFileBodies;
  // Opens the save dialog for a kind; true when it saved.
  bool openUserSave(int kindCode);
  // What "OK" of the save dialog does: writes the file, then rebuilds the
  // lists. False when nothing could be written.
  bool SaveUserFile(const QString& name, const QString& description);
  // Reads a file's description; with `withBody` its body goes to the kind's
  // tool. "?" for a missing file, "0" for a short brush or cells file.
  QString ReadUserFile(const QString& path, bool withBody);

  void CommitImage();
  void RestoreImage();
  // Repaints the current view; `rect` in plane coordinates, empty = all.
  void RefreshView(const QRect& rect = {});

  // The commands behind New, Open, Clone and dock/undock.
  void NewImage();
  // What "OK" of the new-image dialog stores: size, colour index (0 white,
  // 1 black, 2 foreground, 3 background) and the colour it stands for now.
  void acceptNewImage(int width, int height, int colorIndex);
  // The Open command's file: a new document, and the open dialog's folder
  // follows it.
  bool openImageFile(const QString& path);
  // Reads a picture file into a new document (`asNew`) or again into the
  // current one (revert); message 6 and the document closed when it fails.
  bool OpenImageFile(const QString& name, bool asNew);
  // Writes the current document's committed picture in the format of the
  // name's extension with formatParams (`bmpVersion` -1: theirs). A failure
  // leaves an existing file untouched and shows "Save error: ..." in status
  // panel 0.
  bool SaveImageFile(const QString& name, int bmpVersion = -1);
  // Stores what the preferences dialog's OK stores; values out of range are
  // brought into it, an unknown GIF version leaves the stored one.
  void acceptPreferences(const PreferenceValues& values);
  // After the undo settings changed (preferences or a script): no ring keeps
  // a position at or above MaxBuff.
  void undoSettingsChanged();
  void CloneDocument(int slot);
  // A new untitled document of the size, painted by `paint` and committed;
  // null (after message 6) when it could not be made.
  ImageDocument* newPictureDocument(const QString& name, int width, int height,
                                    const std::function<void(Plane24&)>& paint);
  void ToggleDock();
  // The page-change handler: a notebook page (by slot) became the shown one.
  void pageSelected(int slot);

  // --- picture files: recent list, scanner, clipboard, masks -----------------
  // "Reopen": its maximum is set from RUF_Value when the settings are read.
  RecentFiles recentFiles;
  // A click on entry `index` of "Reopen": opens it as a new document.
  void reopenRecent(int index);
  // The device chosen by Select source; empty for the first one.
  const QString& scanSource() const { return scanSource_; }
  // The name Export mask gives: FileName up to its first full stop, then "_mask.bmp".
  static QString exportMaskName(const QString& fileName);
  // The two-image dialog's transparency, 0 to 100; not stored.
  int TwoImageTransparency = 0;

  // --- view ----------------------------------------------------------------
  double zoom() const;
  void setZoom(double zoom);
  void setViewOrigin(int x, int y);
  const ViewMarks& marks() const { return marks_; }
  // The mouse moved over the current view, at picture coordinates: status
  // panel 1 and the colour under the mouse follow it.
  void pointerMoved(int x, int y);
  ColorRecord passColor = ColorRecord::fromRgb(0, 0, 0);

  // --- mouse on a document view ----------------------------------------------
  // Picture coordinates (x to the right, y = 0 at the top). The view sends
  // every left-button event and every move; other buttons' releases show the
  // view's popup menu, which the view does itself.
  enum class MouseButton { Left, Right, Middle };
  struct KeyState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
  };
  void PaintViewMouseDown(int slot, MouseButton button, KeyState keys, int x, int y);
  void PaintViewMouseMove(int slot, KeyState keys, int x, int y);
  void PaintViewMouseUp(int slot, MouseButton button, KeyState keys, int x, int y);
  // The outline the view draws over the picture while a shape is dragged
  // (picture coordinates; nothing is drawn into the picture itself).
  using PreviewOutline = q24::PreviewOutline;
  const PreviewOutline& previewOutline() const { return engine_->preview(); }
  // The stroke engine behind the view's mouse events.
  PaintEngine& paintEngine() { return *engine_; }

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
  FormatParams formatParams;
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

  ViewMarks& marksForSettings() { return marks_; }

  // --- background tile, texture and gradient palette ---------------------------
  // Absent while empty. Neither is kept in the settings store.
  Plane8 BackgroundTile;
  Plane24 TextureImage;
  // The tile and texture windows, made once: their thumbnails and selection
  // last as long as the workspace.
  PictureWindowModel tileWindow{*this, PictureWindowModel::Kind::Tile};
  PictureWindowModel textureWindow{*this, PictureWindowModel::Kind::Texture};
  // "Mask image with background tile" is offered while a tile is chosen.
  bool maskTileEnabled() const { return maskTileEnabled_; }
  void setMaskTileEnabled(bool enabled);
  GradientPalette palette;
  // The row of the palette-file list last confirmed with OK; -1 = none, and
  // the next opening of the palette window resets the palette.
  int PaletteFileIndex = -1;
  // "Linear fall" or "Quadratic fall" of the open palette window.
  GradientPalette::Fall paletteFall = GradientPalette::Fall::Linear;
  void PaletteDefaults();
  void SpreadPaletteEntry(int k) { palette.spreadEntry(k, paletteFall); }
  // Entry k takes a colour (COLORREF) with its pixel bytes; spread or not.
  void setPaletteEntry(int k, uint32_t colorRef, bool spread);
  // The palette window while it is open (for its widgets), else null.
  PaletteSettingsModel* paletteSettings() { return paletteSettings_; }


  // --- actions and popup menus -------------------------------------------------
  // Code of the current action (actionTable's kind) and whether it can be
  // applied to an area; both change only when an action is selected.
  int CurrentActionKind = 8;
  bool ApplyAllowed = true;
  // The row whose action was selected last (the Tag of ActionBook); -1
  // before the first selection.
  int lastAction() const { return lastAction_; }
  // A click on a row of the action list, then the action page shown.
  void selectAction(int index);
  // The action list and the two-page ActionBook: a click on a row (its Tag
  // := the row, the action page shown), the page shown, and action_btn,
  // which shows the other page. Showing the action page selects the row's
  // action unless it is the selected one.
  void actionListClick(int row);
  void setActionBookPage(int page);
  void actionButtonClick();
  int actionListTag() const { return actionListTag_; }
  int actionBookPage() const { return actionBookPage_; }
  // The three diadic entries are offered (Draw and Pixels shifting).
  bool diadicAllowed() const { return diadicAllowed_; }
  // The Draw action's panel settings.
  DrawSettings draw;
  // The clone source of the Draw action's image schemes, and its marker on
  // the source view while a stroke clones (slot -1: none).
  const CloneSource& cloneSource() const { return clone_; }
  struct CloneMarker {
    int slot = -1;
    int x = 0, y = 0;  // top-left, picture coordinates
    int size = 0;
  };
  const CloneMarker& cloneMarker() const { return marker_; }
  // The view's stroke-shape popup; none for some actions.
  bool viewHasPopup() const { return viewHasPopup_; }
  PopupMenu currentPopup() const { return currentPopup_; }
  int popupChecked(PopupMenu menu) const { return popupChecked_[static_cast<int>(menu)]; }
  // Checks an item of a popup menu as a click would; PMenu15's items run
  // their commands.
  void popupClick(PopupMenu menu, int item);

  // --- status bar --------------------------------------------------------------
  const QString& status(int panel) const { return status_[panel]; }
  void setStatus(int panel, const QString& text);
  QString caption() const;

  // "Reset all settings to default" after its question.
  void resetAllSettings();
  // Writes the stored settings now (normally only at closing).
  void saveSettings();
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
  // The clone marker of a slot's view appeared, moved or went.
  void cloneMarkerChanged(int slot);
  // The entries of "Reopen" changed.
  void recentFilesChanged();

 private:
  class EngineHost;
  int firstFreeSlot() const;
  // prepareAction of the current action for a stroke pressed at (x, y) on
  // a document, or for an apply command; false for an action that has none.
  bool prepareAction(ImageDocument& d, int x, int y);
  DrawBinding drawBinding(int pressX, int pressY);
  void SelectAction(int index);
  void setUpViewPopup(int index);
  void setViewPopup(bool present, PopupMenu menu);
  void applyOnImage();
  void drawOnImage();
  void setCloneSource(int slot, int x, int y);
  void cloneMarkerPress(int x, int y);
  void moveCloneMarker(int x, int y);
  void removeCloneMarker();
  // A picture coordinate as the view shows it (view pixels from its corner).
  int viewPoint(const ImageDocument& d, int v, bool vertical = false) const;
  // A document's picture is freed or replaced: what refers to it lets go.
  void forgetPicture(int slot);
  StrokeSettings strokeSettings() const;
  void abandonStrokeOn(int slot);
  void setCaption();
  void applyToolState(ImageDocument& d);
  void closeCurrentWithQuestion();
  void nextPage(int step);
  void toggleMark(int id);
  void revert();
  void clearImage();
  void clearPlanesAfterFill(ImageDocument& d);
  void openPictureWindow(PictureWindowModel& window, Dialog dialog);
  void openPaletteSettings();
  int readPictureFile(ImageDocument& d, const QString& name, Plane24& picture);
  void save(bool saveAs);
  // Picture-file commands (workspace_files.cpp).
  void acquireImage();
  // FillDocument of a scan: 0, or -3 cancelled, -4 failed, -5 no picture.
  int scanPicture(Plane24& picture);
  void selectScanSource();
  void copyImageToClipboard();
  void pasteAsNewImage();
  void exportMask();
  void importMask(int tag);

  Port& port_;
  bool started_ = false;
  std::array<ImageDocument, MaxDocuments> docs_;
  int current_ = -1;
  int count_ = 0;
  int untitledCounter_ = 1;
  std::vector<int> pages_;
  bool notebookEnabled_ = false;
  bool imagesMenuEnabled_ = false;
  ViewMarks marks_;
  std::array<QString, StatusPanelCount> status_;
  QString caption_;
  int lastAction_ = -1;
  int actionListTag_ = 0;
  int actionBookPage_ = 0;
  bool diadicAllowed_ = true;
  bool viewHasPopup_ = true;
  PopupMenu currentPopup_ = PopupMenu::PMenu12;
  CloneSource clone_;
  CloneMarker marker_;
  // The press of a pan-or-pick drag: picture point, view point, button.
  struct PanPress {
    int x = 0, y = 0, viewX = 0, viewY = 0;
    MouseButton button = MouseButton::Left;
  } pan_;
  std::array<int, PopupMenuCount> popupChecked_{};
  // ReportProgress state.
  QElapsedTimer progressClock_;
  QString progressSavedText_;
  std::array<UndoRing, MaxDocuments> rings_;
  SnapshotCompressor compressor_;
  UserFileLists userFiles_;
  bool maskTileEnabled_ = false;
  PaletteSettingsModel* paletteSettings_ = nullptr;
  // The engine refers to its host: the host is made first and goes last.
  std::unique_ptr<EngineHost> engineHost_;
  std::unique_ptr<PaintEngine> engine_;
  int strokeSlot_ = -1;
  Scanner scanner_;
  QString scanSource_;
  bool scanning_ = false;
};

}  // namespace q24
