/*
 * Drives an EdgeDetectorForm. The detector list's row is the value of EdgeParameters[0], a stacked
 * page for each detector shows its EdgeParameters rows, one shared threshold group moves onto the
 * page in view, and the bottom buttons come from model_.buttons(). Widgets write to the model
 * through setValue, except while showing_ is set. showValues raises showing_ while loading model
 * values into the widgets, so that loading writes nothing back. A button whose click returns
 * anything but Open emits ended. TShenCastanForm wraps the panel in a dialog and reports the end
 * to its model in done.
 */
#include "select/edge_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "app/workspace.h"
#include "paint/paint_controls.h"
#include "select/edge_detectors.h"
#include "select/edge_form.h"

namespace q24 {

namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// The rows of EdgeParameters each page shows.
constexpr int ShenRows[] = {1, 2, 3, 4};
constexpr int DiffRows[] = {6, 7};
constexpr int MedianRows[] = {9, 8};
constexpr int HiPassRows[] = {11, 10};
// The threshold is in none of the page lists above. Its single group is moved to whichever page is
// showing.
constexpr int ThresholdRow = 5;

}  // namespace

// --- the panel ------------------------------------------------------------------------------

EdgeDetectorPanel::EdgeDetectorPanel(EdgeDetectorForm& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("EdgePanel"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Edges_LB1"));
  for (const char* name : EdgeDetectorNames) list_->addItem(text(name));
  list_->setMinimumWidth(150);

  book_ = new QStackedWidget(this);
  book_->setObjectName(QStringLiteral("EdgeBook"));
  // Builds one page from a list of EdgeParameters rows and ends it with a stretch. selectRow
  // relies on that stretch being last when it inserts the threshold group.
  auto page = [this](const char* name, std::span<const int> rows) {
    auto* p = new QWidget(book_);
    p->setObjectName(text(name));
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(4, 4, 4, 4);
    for (const int row : rows) layout->addWidget(control(EdgeParameters[row], p));
    layout->addStretch(1);
    book_->addWidget(p);
    return p;
  };
  // pages_ is indexed by detector number. Every detector without a page of its own shares this
  // empty page.
  QWidget* empty = page("EmptyPage", {});
  pages_.assign(EdgeDetectorCount, empty);
  pages_[EdgeShenCastan] = page("ShenPage", ShenRows);
  pages_[EdgeCotourDifference] = page("DiffPage", DiffRows);
  pages_[EdgeLaplaceMedian] = page("MedianPage", MedianRows);
  pages_[EdgeHiPassBlur] = page("HiPassPage", HiPassRows);

  auto* group = new QGroupBox(QStringLiteral("Threshold"), this);
  group->setObjectName(QStringLiteral("ThreshGroup"));
  auto* groupLayout = new QHBoxLayout(group);
  const ParamDecl& t = EdgeParameters[ThresholdRow];
  // The bounds are converted with static_cast, which truncates toward zero.
  threshTrack_ = makeTrack(group, "ThreshTrack", static_cast<int>(t.min), static_cast<int>(t.max));
  threshEdit_ = makeEdit(group, t.control, static_cast<int>(t.min), static_cast<int>(t.max));
  auto* defaults = new QPushButton(QStringLiteral("Default value"), group);
  defaults->setObjectName(QStringLiteral("Thresh_btn"));
  groupLayout->addWidget(threshTrack_, 1);
  groupLayout->addWidget(threshEdit_);
  groupLayout->addWidget(defaults);
  threshold_ = group;
  // Guarded by showing_ so that showValues can set the threshold without writing it back.
  mirror(threshTrack_, threshEdit_, [this, &t](int v) {
    if (!showing_) model_.setValue(t, v);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (const ParamDecl& b : model_.buttons()) {
    // The model's "Default" entry gets no bottom button. It drives the threshold group's "Default
    // value" button instead, reloads every widget afterwards, and never emits ended.
    if (std::string_view(b.name) == "Default") {
      connect(defaults, &QPushButton::clicked, this, [this, &b] {
        model_.click(b);
        showValues();
      });
      continue;
    }
    auto* button = new QPushButton(text(b.caption), this);
    button->setObjectName(text(b.control));
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, &b] {
      // Runs before the model acts on the click, for every bottom button.
      takeTypedValues(this);
      const DialogEnd end = model_.click(b);
      if (end != DialogEnd::Open) emit ended(end);
    });
  }

  auto* top = new QHBoxLayout;
  top->addWidget(list_);
  top->addWidget(book_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Ignored while showValues is loading and when the list has no current row (-1).
    if (showing_ || row < 0) return;
    model_.setValue(EdgeParameters[0], row);
    selectRow(row);
  });
  showValues();
}

// Wraps one parameter in a row widget. Spin, check and radio parameters get a control that writes
// to the model and is recorded in bound_ for showValues; any other kind gets an empty row. &p
// captures the table entry, so the stored pointer stays valid.
QWidget* EdgeDetectorPanel::control(const ParamDecl& p, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* c = nullptr;
  switch (p.kind) {
    case ParamKind::Spin: {
      // The label is added only for a non-empty caption.
      if (*p.caption) layout->addWidget(new QLabel(text(p.caption), cell));
      auto* edit = makeEdit(cell, p.control, static_cast<int>(p.min), static_cast<int>(p.max));
      connect(edit, &QSpinBox::valueChanged, this, [this, &p](int v) {
        if (!showing_) model_.setValue(p, v);
      });
      c = edit;
      break;
    }
    case ParamKind::Check: {
      auto* check = new QCheckBox(text(p.caption), cell);
      check->setObjectName(text(p.control));
      connect(check, &QCheckBox::toggled, this, [this, &p](bool on) {
        if (!showing_) model_.setValue(p, on ? 1 : 0);
      });
      c = check;
      break;
    }
    case ParamKind::Radio: {
      auto* box = new QGroupBox(cell);
      box->setObjectName(text(p.control));
      auto* column = new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      for (size_t i = 0; i < p.items.size(); ++i) {
        auto* radio = new QRadioButton(text(p.items[i]), box);
        radio->setObjectName(text(p.itemControls[i]));
        // Each button's id is its item index, so the stored value selects the item directly.
        group->addButton(radio, static_cast<int>(i));
        column->addWidget(radio);
      }
      connect(group, &QButtonGroup::idToggled, this, [this, &p](int id, bool on) {
        // idToggled fires for both the button turned off and the one turned on, and only the one
        // turned on is stored.
        if (on && !showing_) model_.setValue(p, id);
      });
      c = box;
      break;
    }
    default:
      break;
  }
  if (c) {
    layout->addWidget(c);
    bound_.emplace_back(&p, c);
  }
  layout->addStretch(1);
  return cell;
}

void EdgeDetectorPanel::selectRow(int row) {
  // Out-of-range rows are clamped; for example, a row of 99 shows the last detector's page.
  QWidget* page = pages_[std::clamp(row, 0, EdgeDetectorCount - 1)];
  book_->setCurrentWidget(page);
  // A widget has one parent, so inserting the group into the new page's layout moves it off the
  // old page. It is inserted at count() - 1, just above the page's closing stretch.
  if (threshold_->parentWidget() != page)
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(page->layout()->count() - 1, threshold_);
}

void EdgeDetectorPanel::showValues() {
  showing_ = true;
  const ParamBlock block = model_.parameters();
  const int row = static_cast<int>(block.value(EdgeParameters[0]));
  {
    // The signal blocker stops the row handler from firing while the row is set.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(row);
  }
  selectRow(row);
  const int threshold = static_cast<int>(block.value(EdgeParameters[ThresholdRow]));
  showValue(threshTrack_, threshold);
  showValue(threshEdit_, threshold);
  for (const auto& [p, c] : bound_) {
    // Values are rounded to the nearest integer; for example, 2.5 becomes 3 and 2.4 becomes 2. The
    // threshold above is truncated instead.
    const int v = static_cast<int>(std::lround(block.value(*p)));
    switch (p->kind) {
      case ParamKind::Spin: showValue(static_cast<QSpinBox*>(c), v); break;
      case ParamKind::Check: static_cast<QCheckBox*>(c)->setChecked(v != 0); break;
      case ParamKind::Radio:
        // Radio parameters are bound by their group box, so the button group is found as its
        // child.
        if (auto* group = c->findChild<QButtonGroup*>())
          if (QAbstractButton* b = group->button(v)) b->setChecked(true);
        break;
      default: break;
    }
  }
  showing_ = false;
}

// --- the standalone dialog --------------------------------------------------------------------

TShenCastanForm::TShenCastanForm(Workspace& ws, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<EdgeDetectorForm>(ws, false)) {
  setObjectName(QStringLiteral("TShenCastanForm"));
  setWindowTitle(QStringLiteral("Edge Detectors"));
  auto* panel = new EdgeDetectorPanel(*model_, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  connect(panel, &EdgeDetectorPanel::ended, this, [this](DialogEnd end) {
    end_ = end;
    // end_ is set before accept() or reject(), so done() sees the panel's own result.
    end == DialogEnd::Accepted ? accept() : reject();
  });
}

TShenCastanForm::~TShenCastanForm() = default;

void TShenCastanForm::done(int result) {
  // Runs before model_->close, so the close sees the form's editors as they are.
  takeTypedValues(this);
  // Accepted from outside the panel (the default button) counts as Accept.
  if (end_ == DialogEnd::Closed && result == QDialog::Accepted) end_ = DialogEnd::Accepted;
  model_->close(end_);
  QDialog::done(result);
}

}  // namespace q24
