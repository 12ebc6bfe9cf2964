/*
 * A tool window listing the model's linked files, with Add Link, Merge and Remove on a tool bar
 * and a "..." button floated over the selected row to relink its file. The constructor builds the
 * widgets, takes the stored place or centres itself on the main window, fills the list and
 * registers with the main window; the destructor unregisters and, once shown, writes its place
 * back. Each command changes the workbench through the core, marks it modified, asks the main
 * window to update its views and refills the list. List row i is link number i + 1 in the core's
 * numbering from 1.
 */
#include "link_manager.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "cp437.h"
#include "host_files.h"
#include "host_links.h"
#include "host_lists.h"
#include "host_window.h"
#include "ini_file.h"
#include "link_commands.h"
#include "model_helpers.h"
#include "services.h"
#include "tesmira/model_files.h"

namespace tesmira::wb {

TFrmLink::TFrmLink(const TLinkManagerHost& main, const QString& settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      main_(main),
      settingsPath_(settingsPath) {
  setObjectName("FrmLink");
  setWindowTitle("Tesmira Link Manager");
  resize(420, 220);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  // Makes a tool-bar button with its text and object name.
  auto tool = [this, bar](const char* text, const char* name) {
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setObjectName(name);
    bar->addWidget(b);
    return b;
  };
  butVarAdd = tool("Add Link", "butVarAdd");
  butMerge = tool("Merge", "butMerge");
  butRemove = tool("Remove", "butRemove");
  listLink = new QTreeWidget(this);
  listLink->setObjectName("listLink");
  listLink->setHeaderLabels({"File Name", "Path"});
  listLink->setColumnWidth(0, 100);
  listLink->setRootIsDecorated(false);
  listLink->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listLink->setSelectionBehavior(QAbstractItemView::SelectRows);
  listLink->setSortingEnabled(false);
  // A long name or folder keeps both its ends: where it starts and the
  // file or folder it names.
  listLink->setTextElideMode(Qt::ElideMiddle);
  // The path column is sized by FitPathColumn instead, leaving room at its right for the browse
  // button.
  listLink->header()->setStretchLastSection(false);
  box->addWidget(listLink, 1);
  box->addWidget(bar);
  // A child of the viewport, so it is placed in the rows' own coordinates; hidden until a row is
  // selected.
  butBrowse = new QPushButton("...", listLink->viewport());
  butBrowse->setObjectName("butBrowse");
  butBrowse->setFixedWidth(24);
  butBrowse->hide();
  connect(butVarAdd, &QToolButton::clicked, this, &TFrmLink::AddLinkClick);
  connect(butMerge, &QToolButton::clicked, this, &TFrmLink::MergeClick);
  connect(butRemove, &QToolButton::clicked, this, &TFrmLink::RemoveClick);
  connect(butBrowse, &QPushButton::clicked, this, &TFrmLink::BrowseClick);
  // A new selection enables the buttons and moves the browse button to the current row.
  connect(listLink, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateButtons();
    PlaceBrowseButton();
  });
  connect(listLink->header(), &QHeaderView::sectionResized, this, [this](int section) {
    if (section == 0) FitPathColumn();
  });
  // The viewport narrows when a scroll bar comes, without the window resizing.
  listLink->viewport()->installEventFilter(this);

  // Falls back to 1024 by 768 when there is no primary screen.
  const QRect screen = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
  common::TIniFile ini(settingsPath_.toStdString());
  const TWindowPlace place = ReadLinkWindowPlace(ini, screen.width(), screen.height());
  // A Top of -1 takes the branch for no stored place.
  if (place.Top != -1) {
    setGeometry(place.Left, place.Top, place.Width, place.Height);
  } else {
    // The first time: over the middle of the main window, not at the
    // screen's corner over its menu.
    QRect centred(QPoint(0, 0), size());
    centred.moveCenter(main_.Host.FrameRect().center());
    move(centred.topLeft());
  }
  FillLinkList();
  // Registered only once the list is built; the destructor hands over null again.
  main_.Links.SetLinkManager(this);
}

TFrmLink::~TFrmLink() {
  main_.Links.SetLinkManager(nullptr);
  // A window that was never shown writes nothing, so the stored place stays as it was.
  if (!shown_) return;
  // Nothing may leave a destructor: a settings file that cannot be written
  // keeps its old place, and the main window's own write at exit says so.
  try {
    common::TIniFile ini(settingsPath_.toStdString());
    ini.WriteInteger("LinkWindow", "Top", geometry().top());
    ini.WriteInteger("LinkWindow", "Left", geometry().left());
    ini.WriteInteger("LinkWindow", "Width", geometry().width());
    ini.WriteInteger("LinkWindow", "Height", geometry().height());
    ini.UpdateFile();
  } catch (const std::exception&) {
  }
}

void TFrmLink::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shown_ = true;
  KeepClearOfMenu();
}

// Fits the window on its screen: no larger than the available area, below the main window's menu
// bar when it overlaps it, shorter when its bottom runs past the area, then moved wholly inside.
// With the area 768 high, frame top 700, client 220 and frame 30 more: bottom 949 is 182 past 767,
// so the client becomes max(50, 38) = 50, the frame 80, and its top is clamped to 768 - 80 = 688.
void TFrmLink::KeepClearOfMenu() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const QSize extra = frame.size() - size();  // the frame around the client area
  QSize client = size().boundedTo(area.size() - extra);
  QRect place(frame.topLeft(), client + extra);
  const QRect menu = main_.Host.MenuBarRect();
  // The bar's rectangle is empty while it is hidden, and the window then stays where it is.
  if (!menu.isEmpty() && place.intersects(menu)) place.moveTop(menu.bottom() + 1);
  if (place.bottom() > area.bottom()) {
    // Shorter, down to what the list and the tool bar need.
    const int least = std::max({50, minimumHeight(), minimumSizeHint().height()});
    client.setHeight(std::max(least, client.height() - (place.bottom() - area.bottom())));
    place.setSize(client + extra);
  }
  // The max keeps the upper bound at least the lower one when the window is wider than the area,
  // as std::clamp requires.
  place.moveLeft(std::clamp(place.left(), area.left(),
                            std::max(area.left(), area.right() + 1 - place.width())));
  place.moveTop(std::clamp(place.top(), area.top(),
                           std::max(area.top(), area.bottom() + 1 - place.height())));
  // resize takes the client size and move the frame's top-left, so each gets its own part of
  // place.
  if (place.size() != frame.size()) resize(client);
  if (place.topLeft() != frame.topLeft()) move(place.topLeft());
}

void TFrmLink::FillLinkList() {
  listLink->clear();
  const int count = GetLinkedFilesNumber();
  for (int i = 1; i <= count; ++i) {
    // The file Open reads for the link, where it is now; the stored name
    // when it is missing.
    const TLinkFile link = LinkFile(i);
    // A path such as "/models/a.dat" shows "a.dat" in the name column and "/models/" in the folder
    // column.
    const QString path = QString::fromStdString(MixedTextToUtf8(link.Shown()));
    const QString name = QFileInfo(path).fileName();
    auto* item = new QTreeWidgetItem(listLink);
    item->setText(0, name);
    QString folder = path.left(path.size() - name.size());
    item->setText(1, folder);
    // Names and folders longer than their columns show whole in tool tips.
    QString state;
    if (link.State == TsmLinkMissing)
      state = "\nThe file is missing: the link brings nothing until it is found.";
    else if (link.State == TsmLinkUnreadable)
      state = "\nThe file cannot be read (damaged, or held by another window).";
    item->setToolTip(0, item->text(0) + state);
    item->setToolTip(1, folder + state);
    // A warning icon for any state but present, missing and unreadable included.
    if (link.State != TsmLinkPresent)
      item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
  }
  UpdateButtons();
  PlaceBrowseButton();
}

std::vector<int> TFrmLink::SelectedLinks() const {
  std::vector<int> links;
  for (int i = 0; i < listLink->topLevelItemCount(); ++i)
    if (listLink->topLevelItem(i)->isSelected()) links.push_back(i + 1);
  return links;
}

void TFrmLink::UpdateButtons() {
  const bool any = !SelectedLinks().empty();
  butMerge->setEnabled(any);
  butRemove->setEnabled(any);
}

void TFrmLink::FitPathColumn() {
  // With a viewport 400 wide, a name column of 100 and the 24-wide button, the path column gets
  // 276; it never goes below the header's least section size.
  const int rest = listLink->viewport()->width() - listLink->columnWidth(0) - butBrowse->width();
  listLink->setColumnWidth(1, std::max(listLink->header()->minimumSectionSize(), rest));
}

void TFrmLink::PlaceBrowseButton() {
  FitPathColumn();
  QTreeWidgetItem* current = listLink->currentItem();
  // No current row, or one deselected by a Ctrl-click, hides the button.
  if (!current || !current->isSelected()) {
    butBrowse->hide();
    butBrowse->move(0, 0);
    return;
  }
  const QRect row = listLink->visualItemRect(current);
  // As tall as the row, but never under 16 pixels.
  butBrowse->setFixedHeight(std::max(row.height(), 16));
  butBrowse->move(listLink->viewport()->width() - butBrowse->width(), row.top());
  butBrowse->show();
}

bool TFrmLink::eventFilter(QObject* watched, QEvent* event) {
  // The viewport narrows when a scroll bar comes without the window resizing, so its own resize
  // moves the button too.
  if (watched == listLink->viewport() && event->type() == QEvent::Resize) PlaceBrowseButton();
  return QWidget::eventFilter(watched, event);
}

void TFrmLink::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceBrowseButton();
}

void TFrmLink::AddLinkClick() {
  SetModified(main_.Host.Workbench(), true);
  main_.Files.LinkOrMergeClick(true);
  FillLinkList();
  // After the refill the first row becomes current, which brings the browse button up on it.
  if (listLink->topLevelItemCount() > 0) listLink->setCurrentItem(listLink->topLevelItem(0));
  UpdateButtons();
}

void TFrmLink::BrowseClick() {
  QTreeWidgetItem* current = listLink->currentItem();
  if (!current) return;
  const int row = listLink->indexOfTopLevelItem(current);
  // Only a relink that succeeds marks the model, resolves the distribution files and refreshes the
  // views; the list is refilled either way to show the file's state.
  if (RelinkFile(main_.Host.Workbench(), row + 1)) {
    SetModified(main_.Host.Workbench(), true);
    ResolveLinkedDistributionFiles(main_.Host.Workbench());
    main_.Views.UpdateView(ViewCaption | ViewModelObjects | ViewGraph | ViewGraphRebuild);
  }
  FillLinkList();
  // The same row is current again if it still exists.
  if (row < listLink->topLevelItemCount()) listLink->setCurrentItem(listLink->topLevelItem(row));
  UpdateButtons();
}

void TFrmLink::RemoveClick() {
  SetModified(main_.Host.Workbench(), true);
  // The lists' selection goes into the model before links are removed, and comes back from the
  // model once the views are updated.
  main_.Lists.SyncSelection(true);
  RemoveLinks(main_.Host.Workbench(), SelectedLinks());
  main_.Views.UpdateView(ViewCaption | ViewModelObjects | ViewGraph | ViewGraphRebuild);
  FillLinkList();
  main_.Lists.SyncSelection(false);
  main_.Views.UpdateView(ViewEnsureSelection);
  // A report made before the change counts as no longer available.
  main_.Host.Workbench().ReportAvailable = false;
}

void TFrmLink::MergeClick() {
  main_.Lists.SyncSelection(true);
  MergeLinks(main_.Host.Workbench(), SelectedLinks());
  SetModified(main_.Host.Workbench(), true);
  // Merge updates only the model's objects, where Remove also updates the caption and the graph.
  main_.Views.UpdateView(ViewModelObjects);
  FillLinkList();
  main_.Lists.SyncSelection(false);
  main_.Host.Workbench().ReportAvailable = false;
}

}  // namespace tesmira::wb
