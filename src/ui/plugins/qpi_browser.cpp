/*
 * Shows the plug-ins listed by a PluginBrowserModel over the workspace: a list of items, the
 * selected plug-in's name, description lines and site text, and the buttons "Execute plug-in!" and
 * "Close". The selection lives in the model; a change of row calls model_.select and then
 * showSelection to refresh the details. Plug-in texts are shown as plain or escaped text. The site
 * label uses a fixed anchor, and activating it asks the model for the target to open through
 * ws_.port().
 */
#include "plugins/qpi_browser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/workspace.h"

namespace q24 {

TQPIbrowser::TQPIbrowser(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws), model_(ws) {
  setObjectName(QStringLiteral("TQPIbrowser"));
  setWindowTitle(model_.caption());
  resize(520, 360);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("PluginList"));
  list_->addItems(model_.items());
  // Texts come from the plug-ins: shown as plain text, never as markup.
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("PluginName"));
  name_->setTextFormat(Qt::PlainText);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Description"));
  memo_->setReadOnly(true);
  auto* visit = new QLabel(QStringLiteral("Visit developer's site:"), this);
  link_ = new QLabel(this);
  link_->setObjectName(QStringLiteral("SiteLink"));
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Qt does not follow the anchor itself. The click arrives through linkActivated, which opens
  // model_.linkTarget() instead of the placeholder href.
  link_->setOpenExternalLinks(false);
  connect(link_, &QLabel::linkActivated, this, [this] {
    // An empty target is ignored.
    if (const QString target = model_.linkTarget(); !target.isEmpty()) ws_.port().openUrl(target);
  });
  auto* execute = new QPushButton(QStringLiteral("Execute plug-in!"), this);
  execute->setObjectName(QStringLiteral("ExecuteButton"));
  // Runs through the model and leaves the dialog open.
  connect(execute, &QPushButton::clicked, this, [this] { model_.execute(); });
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* details = new QVBoxLayout;
  details->addWidget(name_);
  details->addWidget(memo_, 1);
  auto* site = new QHBoxLayout;
  site->addWidget(visit);
  site->addWidget(link_, 1);
  details->addLayout(site);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 2);
  top->addLayout(details, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(execute);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  // The row is set before the currentRowChanged connection exists, so this initial selection does
  // not call select again. showSelection fills the details directly.
  list_->setCurrentRow(model_.selected());
  showSelection();
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when the list has no current item. Re-selecting the row already held by the
    // model does nothing.
    if (row < 0 || row == model_.selected()) return;
    model_.select(row);
    showSelection();
  });
}

void TQPIbrowser::showSelection() {
  name_->setText(model_.name());
  // The model's memo lines are shown one per line.
  memo_->setPlainText(model_.memo().join(QLatin1Char('\n')));
  // Escaped because, when it is a link, this text goes into a rich-text label, where markup would
  // otherwise be interpreted.
  const QString text = model_.link().toHtmlEscaped();
  // Only a web address is a link; any other text shows as it is.
  if (model_.linkTarget().isEmpty()) {
    link_->setTextFormat(Qt::PlainText);
    link_->setText(model_.link());
  } else {
    link_->setTextFormat(Qt::RichText);
    link_->setText(QStringLiteral("<a href=\"site\">%1</a>").arg(text));
  }
}

}  // namespace q24
