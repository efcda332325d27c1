#pragma once
// What "Apply action using another image..." offers and does: the other
// docked pictures in page order, their size against the current one, the
// interpolation choice with its super-sampling rule, and "Apply", which
// puts the chosen picture, fitted to the current size, into the current
// document's Backup after an undo snapshot.

#include <QRect>
#include <QString>

#include <vector>

namespace q24 {

class Workspace;

class TwoImageChoice {
 public:
  static constexpr int PreviewSize = 138;
  // The interpolation kinds of the resize, in the order of the buttons.
  enum Interpolation { Nearest = 0, Linear = 1, Cubic = 2, SuperSampling = 3 };
  static constexpr int InterpolationCount = 4;

  struct Row {
    int slot;
    QString caption;
  };

  // Every page but the current document's; row 0 chosen when there is one.
  // The transparency starts from the workspace's TwoImageTransparency.
  explicit TwoImageChoice(const Workspace& ws);

  const std::vector<Row>& rows() const { return rows_; }
  int row() const { return row_; }  // -1 while the list is empty
  void selectRow(int row);

  // "W x H" of the current picture and of the chosen one.
  QString originalSize() const;
  QString chosenSize() const;
  // What App2Msg says for the chosen row; empty without one.
  QString message() const;
  bool sizesEqual() const;
  bool interpolationEnabled() const { return row_ >= 0 && !sizesEqual(); }
  // Super-sampling only shrinks: it is refused when the chosen picture is
  // narrower or lower than the current one.
  bool superSamplingEnabled() const;
  int interpolation() const { return interpolation_; }
  // A kind that is disabled now is refused (false).
  bool setInterpolation(int kind);

  int transparency() const { return transparency_; }
  void setTransparency(int percent);

  // Where the preview stretches a picture of that size: the 138 x 138
  // square's top-left part with the picture's proportions.
  static QRect previewRect(int width, int height);

  // "Apply": the undo snapshot, then the chosen document's Backup resized
  // (or copied, for equal sizes) into the current Backup; the transparency
  // goes back to the workspace. False, changing nothing, without a row.
  bool apply(Workspace& ws) const;

 private:
  const Workspace& ws_;
  std::vector<Row> rows_;
  int row_ = -1;
  // The dialog opens on super-sampling; the rule moves it when it must.
  int interpolation_ = SuperSampling;
  int transparency_ = 0;
  int currentWidth_ = 0, currentHeight_ = 0;
  int chosenWidth_ = 0, chosenHeight_ = 0;
};

}  // namespace q24
