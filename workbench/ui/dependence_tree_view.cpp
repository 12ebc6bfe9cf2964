/*
 * Provides the widgets of the dependence panel: the list of available nodes, the tree of a
 * structure, an adapter that builds and queries both through opaque TTreeItem handles, and a
 * correlation slider pop-up. Drags between list and tree carry only a source tag, "list" or
 * "tree". The receiving side turns the pointer position into hit flags and hands a request to a
 * callback. Each widget reports through std::function members set by its owner, and any that is
 * unset is skipped. Node pointers ride in column 0's UserRole as quintptr. The tree's Programmatic
 * flag is raised around changes made by code, so only user changes of the current item reach
 * SelectionChanged.
 */
#include "dependence_tree_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRubberBand>
#include <QSlider>
#include <QStyledItemDelegate>
#include <algorithm>

#include "cursors.h"
#include "dependence_values.h"
#include "elided_name_rows.h"
#include "model_helpers.h"
#include "tesmira/structures.h"

namespace tesmira::wb {

namespace {

// Recovers the node pointer that InsertItem or AddAvailableNode stored. A null item gives null.
void* NodeOf(const QTreeWidgetItem* item) {
  return item ? reinterpret_cast<void*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The payload is only the source tag. Receivers read the items from the list's selection or the
// tree's current item, not from the drag.
QMimeData* DragData(const char* source) {
  auto* data = new QMimeData;
  data->setData(kDepDragMime, source);
  return data;
}

// The drag under way from either control, whose cursor follows the zone.
QPointer<QDrag> gDrag;

}  // namespace

// exec blocks until the drop or cancel. Meanwhile gDrag lets dragMoveEvent change the cursor, and
// the QPointer turns null once Qt deletes the QDrag.
void StartDrag(QWidget* source, const char* what) {
  auto* drag = new QDrag(source);
  drag->setMimeData(DragData(what));
  gDrag = drag;
  drag->exec(Qt::MoveAction);
}

// Foreign data gives an empty array, so comparisons with "tree" or "list" fail.
QByteArray DragSource(const QMimeData* data) {
  return data && data->hasFormat(kDepDragMime) ? data->data(kDepDragMime) : QByteArray();
}

// ---- the list ------------------------------------------------------------------------

TDepListWidget::TDepListWidget(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("listDepends");
  setColumnCount(2);
  setHeaderLabels({"#", "Available nodes"});
  setColumnWidth(0, 35);
  setRootIsDecorated(false);
  // Extended selection lets several nodes be dragged to the tree at once. dragMoveEvent counts
  // them when choosing the cursor.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setUniformRowHeights(true);
  // A long name keeps the letters that tell it from the others of the
  // list, as in the variables list; the whole name is its tooltip.
  setItemDelegateForColumn(1, new common::TElidedNameRows(this));
}

// Drags only when something is selected, whatever actions Qt proposes.
void TDepListWidget::startDrag(Qt::DropActions) {
  if (!selectedItems().isEmpty()) StartDrag(this, "list");
}

// The list takes only drags from the tree. An unset MembersEditable counts as allowing the drop.
bool TDepListWidget::Accepts(const QMimeData* data) const {
  return DragSource(data) == "tree" && (!MembersEditable || MembersEditable());
}

void TDepListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDepListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepts(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDepListWidget::dropEvent(QDropEvent* event) {
  if (!Accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  // The Shift state is passed through; what it means is left to DropFromTree.
  if (DropFromTree) DropFromTree(event->modifiers() & Qt::ShiftModifier);
}

// ---- the tree ------------------------------------------------------------------------

// The label editor's delegate: the editor's text comes from the tree, and
// what is entered goes back to the tree, never into the item.
class TDepLabelDelegate : public QStyledItemDelegate {
 public:
  // setEditorData does nothing, so the editor keeps the text EditLabel put in it. setModelData
  // stores the text in the tree and leaves the item's own text unchanged.
  explicit TDepLabelDelegate(TDepTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      tree_->labelText_ = line->text();
      // Marks the edit as committed for EndLabelEdit. A cancelled editor never reaches
      // setModelData.
      tree_->labelCommitted_ = true;
    }
  }

 private:
  TDepTreeWidget* tree_;
};

TDepTreeWidget::TDepTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("treeDepends");
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(19);
  // With no selection mode, clicks never mark items. Marks come only from setSelected calls made
  // by the editor and the adapter.
  setSelectionMode(QAbstractItemView::NoSelection);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setUniformRowHeights(true);
  // Labels open only through EditLabel.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TDepLabelDelegate(this));
  // Changes made while Programmatic is set are not forwarded.
  connect(this, &QTreeWidget::currentItemChanged, this, [this] {
    if (!Programmatic && SelectionChanged) SelectionChanged();
  });
}

// The label is the text width plus 6 px, clipped to the row. Example: text 40 px wide in a 200 px
// row gives a 46 px label. Clicks, the band and drop zones test this rectangle instead of the
// whole row.
QRect TDepTreeWidget::LabelRect(QTreeWidgetItem* item) const {
  QRect r = visualItemRect(item);
  const int width = fontMetrics().horizontalAdvance(item->text(0)) + 6;
  return QRect(r.left(), r.top(), std::min(width, r.width()), r.height());
}

// Depth counts parents, so a root is 0. A second probe half a label-width to the left is ORed in
// unless the pointer is within 20 px of the viewport's right edge. Root items get the extra
// RootLabelHitFlags treatment. target is written even when it is null.
unsigned TDepTreeWidget::DropFlags(const QPoint& pos, QTreeWidgetItem** target) const {
  QTreeWidgetItem* item = itemAt(pos);
  *target = item;
  if (item == nullptr) return HitNowhere;
  int depth = 0;
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
  const QRect label = LabelRect(item);
  auto at = [&](int x) {
    return TreeHitFlags(x, true, depth, indentation(), label.left(), label.right() + 1);
  };
  unsigned flags = at(pos.x());
  if (pos.x() < viewport()->width() - 20) flags |= at(pos.x() - label.width() / 2);
  return RootLabelHitFlags(flags, item->parent() == nullptr, pos.x(), label.left(), label.width(),
                           label.height());
}

// Opens the editor, then replaces its text with the given one. If no line edit appears, labelOpen_
// stays false and no LabelEdited call follows.
void TDepTreeWidget::EditLabel(QTreeWidgetItem* item, const QString& text) {
  if (item == nullptr) return;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  labelCommitted_ = false;
  editItem(item, 0);
  auto* line = qobject_cast<QLineEdit*>(itemWidget(item, 0));
  if (line == nullptr) return;
  line->setText(text);
  line->selectAll();
  labelOpen_ = true;
  // A refill of the tree drops the editor without closing it: the edit
  // then ends as cancelled.
  disconnect(labelDropped_);
  labelDropped_ = connect(line, &QObject::destroyed, this, [this] { EndLabelEdit(); });
}

// Can be reached twice, from closeEditor and from the editor's destruction. labelOpen_ makes
// LabelEdited run once, with null for a cancel.
void TDepTreeWidget::EndLabelEdit() {
  if (!labelOpen_) return;
  labelOpen_ = false;
  const bool committed = labelCommitted_;
  labelCommitted_ = false;
  if (LabelEdited) LabelEdited(committed ? &labelText_ : nullptr);
}

// Keeps editors destroyed during the tree's own destruction from calling back into it.
TDepTreeWidget::~TDepTreeWidget() { disconnect(labelDropped_); }

void TDepTreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The base call goes first, so any commit through setModelData is recorded before the edit ends.
  QTreeWidget::closeEditor(editor, hint);
  EndLabelEdit();
}

// Accepting the ShortcutOverride makes Qt deliver unmodified F2/F3 as key presses instead of
// firing the panel's shortcuts, so keyPressEvent can handle them. A modifier leaves the key to the
// shortcuts.
bool TakeRenameKeys(QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_F2 && key->key() != Qt::Key_F3) || key->modifiers() != Qt::NoModifier)
    return false;
  event->accept();
  return true;
}

namespace {

bool IsSelectSubtreeKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier;
}

// Ctrl+S is the tree's "Select Subtree" while it has the focus, and
// File > Save everywhere else.
bool TakeSelectSubtreeKey(QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  if (!IsSelectSubtreeKey(static_cast<QKeyEvent*>(event))) return false;
  event->accept();
  return true;
}

}  // namespace

bool TDepTreeWidget::event(QEvent* event) {
  // F2 and F3 belong to the tree while it has the focus.
  return TakeRenameKeys(event) || TakeSelectSubtreeKey(event) || QTreeWidget::event(event);
}

// BeforeChange runs before anything else. A right press only makes the item current without
// touching the marks. A middle press goes to MiddleClick. A left press on empty space starts the
// rubber band. Shift or Ctrl clicks go to the editor. A plain press records the item for a drag or
// a rename.
void TDepTreeWidget::mousePressEvent(QMouseEvent* event) {
  if (BeforeChange) BeforeChange();
  const QPoint pos = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(pos);
  pressItem_ = nullptr;
  pressOnSelected_ = false;
  if (event->button() == Qt::RightButton) {
    if (item) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    return;
  }
  if (event->button() == Qt::MiddleButton) {
    if (item && MiddleClick) MiddleClick(item);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (item == nullptr) {
    // Created once on first use and reused.
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    bandStart_ = pos;
    band_->setGeometry(QRect(pos, QSize()));
    band_->show();
    return;
  }
  if ((shift || ctrl) && Editor) {
    Programmatic = true;
    Editor->ClickWithModifiers(item, shift, ctrl);
    Programmatic = false;
  } else {
    // On the selected item with marks, the click only clears the marks.
    pressOnSelected_ = item == currentItem() && !(Editor && Editor->HasMultipleSelection());
    Programmatic = true;
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    if (Editor) Editor->ClearExtraSelection();
    Programmatic = false;
    pressItem_ = item;
    pressPos_ = pos;
  }
  viewport()->update();
  if (SelectionChanged) SelectionChanged();
}

void TDepTreeWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (band_ && band_->isVisible()) {
    QRect rect = QRect(bandStart_, pos).normalized();
    band_->setGeometry(rect);
    std::vector<TTreeItem> hit;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
      if (LabelRect(*it).intersects(rect.adjusted(0, 0, 1, 1))) hit.push_back(*it);
    if (Editor) {
      Programmatic = true;
      Editor->MarkItems(hit);
      Programmatic = false;
    }
    viewport()->update();
    if (SelectionChanged) SelectionChanged();
    return;
  }
  // A drag starts once the pointer moves startDragDistance in Manhattan length. pressItem_ is
  // cleared so one press starts at most one drag.
  if (pressItem_ && (event->buttons() & Qt::LeftButton) &&
      (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    pressItem_ = nullptr;
    StartDrag(this, "tree");
  }
}

void TDepTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Clicking again on the label of an item that was already current, with no marks, asks for an
  // edit. The press recorded that case in pressOnSelected_.
  QTreeWidgetItem* clicked = pressOnSelected_ ? pressItem_ : nullptr;
  pressItem_ = nullptr;
  pressOnSelected_ = false;
  if (clicked && clicked == currentItem() && event->button() == Qt::LeftButton &&
      LabelRect(clicked).contains(event->position().toPoint()) && EditAttempt) {
    EditAttempt();
    return;
  }
  // The band ends at the first release.
  if (band_ && band_->isVisible()) {
    band_->hide();
    viewport()->update();
  }
}

// Ctrl+S runs Select Subtree. Delete passes whether Ctrl is held. Unmodified F2/F3 open the name
// or correlation edit. Other keys get the default handling.
void TDepTreeWidget::keyPressEvent(QKeyEvent* event) {
  if (IsSelectSubtreeKey(event)) {
    if (SelectSubtreeKey) SelectSubtreeKey();
    return;
  }
  if (event->key() == Qt::Key_Delete && DeleteKey) {
    DeleteKey(event->modifiers() & Qt::ControlModifier);
    return;
  }
  if ((event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3) &&
      event->modifiers() == Qt::NoModifier) {
    if (LabelEditKey)
      LabelEditKey(event->key() == Qt::Key_F2 ? TDepEditMode::Name : TDepEditMode::Correlation);
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// A tree drag moves the current item, so it needs one and no multiple marks. List drags are taken
// whenever members are editable.
bool TDepTreeWidget::Accepts(const QMimeData* data) const {
  if (MembersEditable && !MembersEditable()) return false;
  const QByteArray source = DragSource(data);
  if (source == "tree")
    return currentItem() != nullptr && !(Editor && Editor->HasMultipleSelection());
  return source == "list";
}

void TDepTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDepTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (!Accepts(event->mimeData())) return event->ignore();
  QTreeWidgetItem* target = nullptr;
  const QPoint pos = event->position().toPoint();
  const unsigned flags = DropFlags(pos, &target);
  const bool fromTree = DragSource(event->mimeData()) == "tree";
  // The selected item onto itself only counts below the last item.
  if (fromTree && target == currentItem() && !(flags & HitNowhere)) {
    LastCursor = 0;
    return event->ignore();
  }
  auto* list = qobject_cast<QTreeWidget*>(event->source());
  // Ctrl or more than one selected list item counts as several. Together with the hit flags and
  // Shift this picks the cursor number, whose pixmap goes onto the running drag.
  const bool several = (event->modifiers() & Qt::ControlModifier) ||
                       (!fromTree && list && list->selectedItems().size() > 1);
  LastCursor = DragCursorNumber(flags, several, event->modifiers() & Qt::ShiftModifier);
  if (gDrag) gDrag->setDragCursor(ScreenCursor(LastCursor).pixmap(), Qt::MoveAction);
  event->acceptProposedAction();
}

void TDepTreeWidget::dropEvent(QDropEvent* event) {
  if (!Accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  TDropRequest r;
  r.Source = DragSource(event->mimeData()) == "tree" ? TDropSource::Tree : TDropSource::List;
  QTreeWidgetItem* target = nullptr;
  // The flags are recomputed at the drop point, not taken from the last move.
  r.Flags = DropFlags(event->position().toPoint(), &target);
  r.Target = target;
  r.Ctrl = event->modifiers() & Qt::ControlModifier;
  r.Shift = event->modifiers() & Qt::ShiftModifier;
  if (Drop) Drop(r);
}

// ---- the adapter ---------------------------------------------------------------------

int TQtDepTree::ChildCount(TTreeItem parent) {
  // A null parent means the top level.
  return parent ? Q(parent)->childCount() : tree_->topLevelItemCount();
}

TTreeItem TQtDepTree::Child(TTreeItem parent, int index) {
  return parent ? Q(parent)->child(index) : tree_->topLevelItem(index);
}

void TQtDepTree::Paint(QTreeWidgetItem* item) {
  void* node = NodeOf(item);
  // Vines and composite nodes are shown blue only outside vine mode. The loop covers at least
  // columns 0 and 1, since list items have two.
  const bool blue = !VineMode && (IsVine(node) || IsCompositeNode(node));
  for (int column = 0; column < item->columnCount() || column < 2; ++column)
    item->setForeground(column, blue ? QBrush(Qt::blue) : QBrush());
}

TTreeItem TQtDepTree::InsertItem(TTreeItem parent, int index, const std::string& text, void* node) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(text));
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  Paint(item);
  Place(item, parent, index);
  return item;
}

void TQtDepTree::Place(QTreeWidgetItem* item, TTreeItem parent, int index) {
  const int count = ChildCount(parent);
  // A negative or too-large index appends. Example: with 3 children, index 7 becomes 3.
  if (index < 0 || index > count) index = count;
  if (parent)
    Q(parent)->insertChild(index, item);
  else
    tree_->insertTopLevelItem(index, item);
}

void TQtDepTree::MoveItem(TTreeItem t, TTreeItem parent, int index) {
  QTreeWidgetItem* item = Q(t);
  // Taking an item out of the view forgets its marks and the current item.
  std::vector<QTreeWidgetItem*> marked;
  // Gathers the subtree breadth-first. Taking the item out loses its marks and, if inside, the
  // current item, so both are recorded first and restored after Place, with every item expanded.
  std::vector<QTreeWidgetItem*> all{item};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (int c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->child(c));
  for (QTreeWidgetItem* i : all)
    if (i->isSelected()) marked.push_back(i);
  QTreeWidgetItem* current = tree_->currentItem();
  const bool keepCurrent = std::find(all.begin(), all.end(), current) != all.end();
  // The previous Programmatic value is restored rather than cleared, so an outer caller's setting
  // survives.
  const bool programmatic = tree_->Programmatic;
  tree_->Programmatic = true;
  if (QTreeWidgetItem* p = item->parent())
    p->takeChild(p->indexOfChild(item));
  else
    tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(item));
  Place(item, parent, index);
  for (QTreeWidgetItem* i : all) i->setExpanded(true);
  for (QTreeWidgetItem* i : marked) i->setSelected(true);
  if (keepCurrent) tree_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  tree_->Programmatic = programmatic;
}

void TQtDepTree::DeleteItem(TTreeItem item) {
  const bool programmatic = tree_->Programmatic;
  tree_->Programmatic = true;
  // Deleting also removes the children. Programmatic keeps a resulting change of the current item
  // from reaching SelectionChanged.
  delete Q(item);
  tree_->Programmatic = programmatic;
}

std::string TQtDepTree::ItemText(TTreeItem item) { return Q(item)->text(0).toStdString(); }
void TQtDepTree::SetItemText(TTreeItem item, const std::string& text) {
  Q(item)->setText(0, QString::fromStdString(text));
}
bool TQtDepTree::IsMarked(TTreeItem item) { return Q(item)->isSelected(); }
void TQtDepTree::SetMarked(TTreeItem item, bool marked) { Q(item)->setSelected(marked); }
TTreeItem TQtDepTree::Current() { return tree_->currentItem(); }

void TQtDepTree::SetCurrent(TTreeItem item) {
  const bool programmatic = tree_->Programmatic;
  tree_->Programmatic = true;
  if (item)
    tree_->setCurrentItem(Q(item), 0, QItemSelectionModel::NoUpdate);
  else
    tree_->setCurrentItem(nullptr);
  tree_->Programmatic = programmatic;
}

void TQtDepTree::Expand(TTreeItem item) { Q(item)->setExpanded(true); }
void* TQtDepTree::ItemNode(TTreeItem item) { return NodeOf(Q(item)); }
TTreeItem TQtDepTree::ParentItem(TTreeItem item) { return Q(item)->parent(); }

// Returns nodes in list order. "Add Variable As A Child" numbers its entries by this order.
std::vector<void*> TQtDepTree::ListNodes() {
  std::vector<void*> v;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) v.push_back(NodeOf(list_->topLevelItem(i)));
  return v;
}

std::vector<void*> TQtDepTree::ListSelection() {
  std::vector<void*> v;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) v.push_back(NodeOf(list_->topLevelItem(i)));
  return v;
}

void TQtDepTree::SetListSelected(void* node, bool selected) {
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (NodeOf(list_->topLevelItem(i)) == node) list_->topLevelItem(i)->setSelected(selected);
}

void TQtDepTree::RemoveAvailableNode(void* node) {
  // Runs backwards so each deletion leaves the indices still to visit unchanged. Every matching
  // item is removed.
  for (int i = list_->topLevelItemCount() - 1; i >= 0; --i)
    if (NodeOf(list_->topLevelItem(i)) == node) delete list_->topLevelItem(i);
}

void TQtDepTree::AddAvailableNode(const std::string& caption, const std::string& name, void* node) {
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, QString::fromStdString(caption));
  item->setText(1, QString::fromStdString(name));
  item->setToolTip(1, QString::fromStdString(name));
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  Paint(item);
}

// Items are taken out with their selection remembered, because taking loses it. They are
// stable-sorted by the number in column 0: "2" comes before " 10", and text that is not a number
// reads as 0.
void TQtDepTree::SortAvailableNodes() {
  std::vector<std::pair<QTreeWidgetItem*, bool>> items;
  while (list_->topLevelItemCount() > 0) {
    bool selected = list_->topLevelItem(0)->isSelected();
    items.emplace_back(list_->takeTopLevelItem(0), selected);
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a.first->text(0).trimmed().toInt() < b.first->text(0).trimmed().toInt();
  });
  for (auto& [item, selected] : items) {
    list_->addTopLevelItem(item);
    item->setSelected(selected);
  }
}

// ---- the slider ----------------------------------------------------------------------

TFrmDepSliderPopup::TFrmDepSliderPopup(QWidget* parent) : QWidget(parent, Qt::Popup) {
  setObjectName("TFrmDepSliderPopup");
  setFixedSize(157, 26);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  track = new QSlider(Qt::Horizontal, this);
  track->setObjectName("track");
  // The track's range, page step and tick spacing are in slider positions. SliderPosition and
  // SliderValue convert to and from correlations.
  track->setRange(-20, 20);
  track->setPageStep(10);
  track->setTickInterval(2);
  track->setTickPosition(QSlider::TicksAbove);
  track->setToolTip("Right click to close");
  // The filter turns a right-click on the track into closing the pop-up.
  track->installEventFilter(this);
  butClose = new QPushButton("X", this);
  butClose->setObjectName("butClose");
  butClose->setFixedSize(25, 25);
  box->addWidget(track, 1);
  box->addWidget(butClose);
  connect(track, &QSlider::valueChanged, this, &TFrmDepSliderPopup::trackChange);
  connect(butClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TFrmDepSliderPopup::Open(const QPoint& globalPos, double correlation) {
  opening_ = true;
  // opening_ keeps the valueChanged from this setValue out of trackChange. kept_ is the last
  // accepted value.
  track->setValue(SliderPosition(correlation));
  opening_ = false;
  kept_ = correlation;
  move(globalPos);
  show();
}

void TFrmDepSliderPopup::ShowValue(double correlation) {
  kept_ = correlation;
  opening_ = true;
  track->setValue(SliderPosition(correlation));
  opening_ = false;
}

// Only user moves of a visible pop-up count. An accepted value becomes kept_ and goes out as
// formatted text. A refused one calls Refused and moves the track back under opening_, which keeps
// trackChange from reacting to its own reset.
void TFrmDepSliderPopup::trackChange(int position) {
  if (!isVisible() || opening_) return;
  const double x = SliderValue(position);
  char message[256] = {};
  if (CheckDepValue(message, x)) {
    kept_ = x;
    if (Accept) Accept(QString::fromStdString(FormatNumber(x)));
    return;
  }
  if (Refused) Refused();
  // The track goes back to the value kept, not stay at the one refused.
  ShowValue(kept_);
}

bool TFrmDepSliderPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == track && event->type() == QEvent::ContextMenu) {
    hide();
    // Consumes the context-menu event so no menu opens.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TFrmDepSliderPopup::hideEvent(QHideEvent* event) {
  // Closing runs on every hide: the X button, a right-click, or the pop-up closing on an outside
  // click.
  if (Closing) Closing();
  QWidget::hideEvent(event);
}

}  // namespace tesmira::wb
