/*
 * Builds and runs the dependence-structure page: a list of available nodes, a structure tree, an
 * optional vine view above the tree, a correlation-matrix grid, and the name, correlation and
 * copula controls. FillDependenceView reads the model and picks which of tree, vine view or grid
 * is shown. Structure edits go through editor_, reached via PreparedEditor, which first copies the
 * panel's mode, vine type and name into it; AfterTreeChange then brings the page up to date. Typed
 * correlations reach the model through OnEdtDepRankExit. Conversion commands are passed to
 * conversion_, and the matrix grid edits through TDepMatrixModel.
 */
#include "dependence_panel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "canonical_vine.h"
#include "cp437.h"
#include "dependence_fill.h"
#include "dependence_menu.h"
#include "elide_text.h"
#include "model_helpers.h"
#include "morvik_vine.h"
#include "name_rule.h"
#include "pairing_choices.h"
#include "qt_strings.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "ud_vine_view.h"
#include "undo_items.h"
#include "vine_values.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Any code without an entry gives an invalid colour, and data() turns that into no foreground, so
// the view's default is used.
QColor Colour(TCellColour c) {
  switch (c) {
    case TCellColour::Grey: return QColor(128, 128, 128);
    case TCellColour::Red: return QColor(255, 0, 0);
    case TCellColour::DarkRed: return QColor(128, 0, 0);
    default: return QColor();
  }
}

// Turns the text red, or back to the style's standard text colour.
void SetRed(QLineEdit* edit, bool red) {
  QPalette p = edit->palette();
  p.setColor(QPalette::Text,
             red ? QColor(255, 0, 0) : edit->style()->standardPalette().color(QPalette::Text));
  edit->setPalette(p);
}

}  // namespace

// ---- the matrix grid's model ----------------------------------------------------------

void TDepMatrixModel::SetMembers(std::vector<void*> members) {
  // Resetting the model makes the view drop its cached rows and columns. The refused cell is
  // cleared because its index belonged to the old members.
  beginResetModel();
  members_ = std::move(members);
  refused_ = {};
  endResetModel();
}

// A flat table: only the root has rows, one per member. columnCount returns the same number, so
// the grid is always square.
int TDepMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(members_.size());
}
int TDepMatrixModel::columnCount(const QModelIndex& parent) const { return rowCount(parent); }

// The model's indices start at 0, but the matrix rules count from 1. Example: index (0, 2) is
// checked as row 1, column 3. Display and edit text come from the same stored value, formatted
// differently. For the foreground, a cell whose last edit was refused shows dark red before any
// rule colour applies.
QVariant TDepMatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1, column = index.column() + 1;
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole) return {};
  const double v = CMatrix_GetCell(members_[static_cast<std::size_t>(index.row())],
                                   members_[static_cast<std::size_t>(index.column())]);
  if (role == Qt::DisplayRole) return Q(MatrixCellText(v));
  if (role == Qt::EditRole) return Q(MatrixEditText(v));
  if (index == refused_) return QColor(128, 0, 0);
  QColor c = Colour(MatrixCellColour(row, column, v));
  return c.isValid() ? QVariant(c) : QVariant();
}

QVariant TDepMatrixModel::headerData(int section, Qt::Orientation, int role) const {
  // Both headers number members from 1.
  if (role == Qt::DisplayRole) return section + 1;
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// Every cell is enabled, but only the cells that MatrixCellEditable accepts for this size can be
// selected or edited.
Qt::ItemFlags TDepMatrixModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  if (MatrixCellEditable(index.row() + 1, index.column() + 1, rowCount()))
    f |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
  return f;
}

// The text is handed to SetMatrixCellText, and its outcome is kept in LastEdit for the Edited
// hook. A refused value marks the cell for dark-red text until the next edit or reset. The return
// value tells the view whether anything was stored.
bool TDepMatrixModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  LastEdit = SetMatrixCellText(wb_, members_, index.row() + 1, index.column() + 1,
                               value.toString().toStdString());
  refused_ = LastEdit.Refused ? index : QModelIndex();
  // The mirror cell shows the same value.
  emit dataChanged(index, index);
  // The mirror of (row, column) is (column, row): an edit at (0, 2) also repaints (2, 0).
  QModelIndex mirror = this->index(index.column(), index.row());
  emit dataChanged(mirror, mirror);
  if (Edited) Edited();
  return LastEdit.Stored;
}

void TDepMatrixModel::Repaint() {
  // With no members, index(0, 0) would be invalid, so an empty grid emits nothing.
  if (!members_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- the panel ----------------------------------------------------------------------

TDependencePanel::TDependencePanel(TPanelWorkbench& wb, IPanelViews& views, QWidget* parent)
    : QWidget(parent), wb_(wb), views_(views) {
  // The conversion panel has to exist before the conversion that keeps a reference to it. The tree
  // adapter needs the tree and list widgets that BuildControls creates, and the editor needs the
  // adapter. BuildActions runs last, once all of these exist.
  setObjectName("panDep");
  conversionPanel_ = std::make_unique<TConversionPanel>(*this);
  conversion_ = std::make_unique<TStructureConversion>(wb_, *conversionPanel_);
  BuildControls();
  adapter_ = std::make_unique<TQtDepTree>(treeDepends, listDepends);
  editor_ = std::make_unique<TDepTreeEditor>(wb_, *adapter_);
  // Each root the editor reports is remembered as the last tree or the last vine.
  editor_->LastRootHook = [this](void* node) { UpdateLastTreeOrVine(node); };
  treeDepends->Editor = editor_.get();
  BuildActions();
}

TDependencePanel::~TDependencePanel() {
  // An open label editor closes while the controls go: it reports nowhere.
  treeDepends->LabelEdited = nullptr;
}

namespace {

// The vine type the combo asks for; with no item shown (a user-defined
// vine) the current structure's type.
int WantedVineType(const QComboBox* combo) {
  // Combo index k stands for type k+1, matching SyncDependenceButtons, which sets index type-1.
  // Example: "Canonical" at index 1 gives type 2. Index -1 falls back to the model's current type.
  return combo->currentIndex() >= 0 ? combo->currentIndex() + 1 : GetDependenceType(nullptr);
}

}  // namespace

bool TDependencePanel::VineMode() const { return chkDepVines->isChecked(); }
// The matrix view counts only in vine mode, whatever state the hidden check box keeps.
bool TDependencePanel::MatrixView() const { return VineMode() && ShowMatrixCheckBox->isChecked(); }

void TDependencePanel::BuildControls() {
  // The header comes first, then the tree panel with the matrix grid and edit rows. WireControls
  // needs every one of these widgets, and the slider too, so it runs last.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  BuildHeader(root);
  BuildTreePanel(root);
  BuildSlider();
  WireControls();
}

// The structure name, the type label, the tree and vine buttons, the
// structure-type combo, "Matrix view" and "Next".
void TDependencePanel::BuildHeader(QBoxLayout* root) {
  auto* header = new QHBoxLayout;
  labVineName = new QLabel("Struct. name:", this);
  chkVinesName = new QComboBox(this);
  chkVinesName->setObjectName("chkVinesName");
  chkVinesName->setEditable(true);
  chkVinesName->setInsertPolicy(QComboBox::NoInsert);
  chkVinesName->setMinimumWidth(140);
  chkVinesName->lineEdit()->setMaxLength(32);
  // A name longer than the box shows whole in its tool tip.
  connect(chkVinesName, &QComboBox::currentTextChanged, chkVinesName,
          [this](const QString& text) { chkVinesName->setToolTip(text); });
  LabelVineType = new QLabel("Dep. type:", this);
  LabelCurrentDepType = new QLabel(this);
  LabelCurrentDepType->setObjectName("LabelCurrentDepType");
  QFont bold = LabelCurrentDepType->font();
  bold.setBold(true);
  LabelCurrentDepType->setFont(bold);
  // The type's name takes one width whatever type it names, so that no
  // control moves when it changes; a longer name is cut with "..." and its
  // tool tip keeps it whole.
  const QFontMetrics boldMetrics(bold);
  int widest = 0;
  // Every type title from -3 up to DepUserVine is measured in bold, after conversion from CP437
  // into 256-byte buffers. The label takes the widest of them plus 4 pixels.
  for (int type = -3; type <= DepUserVine; ++type) {
    char title[256] = {};
    GetDependenceTypeTitle(type, title);
    widest = std::max(widest, boldMetrics.horizontalAdvance(Q(Cp437ToUtf8(title))));
  }
  LabelCurrentDepType->setFixedWidth(widest + 4);
  chkDepTree = new QPushButton("Dependence Tree", this);
  chkDepTree->setObjectName("chkDepTree");
  chkDepVines = new QPushButton("The Vines", this);
  chkDepVines->setObjectName("chkDepVines");
  // A button group is exclusive by default, so exactly one of "Dependence Tree" and "The Vines" is
  // checked at a time.
  auto* modes = new QButtonGroup(this);
  for (QPushButton* b : {chkDepTree, chkDepVines}) {
    b->setCheckable(true);
    modes->addButton(b);
  }
  chkDepTree->setChecked(true);
  chkVinesType = new QComboBox(this);
  chkVinesType->setObjectName("chkVinesType");
  chkVinesType->addItems({"Correlation matrix", "Canonical", "D-vine"});
  // The change signal isn't connected yet, so the recorded shown and previous indices are set here
  // by hand to match.
  chkVinesType->setCurrentIndex(1);
  vinesTypeShown_ = vinesTypeBefore_ = 1;
  chkVinesType->hide();
  ShowMatrixCheckBox = new QCheckBox("Matrix view", this);
  ShowMatrixCheckBox->setObjectName("ShowMatrixCheckBox");
  ShowMatrixCheckBox->hide();
  butNext = new QPushButton("Next", this);
  butNext->setObjectName("butNext");
  // Two rows, so that a window of the default width holds every control
  // whole: the structure's name and type, then the mode buttons and their
  // companions.
  for (QWidget* w : std::initializer_list<QWidget*>{labVineName, chkVinesName, LabelVineType,
                                                    LabelCurrentDepType})
    header->addWidget(w);
  header->addStretch(1);
  root->addLayout(header);
  auto* modeRow = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{chkDepTree, chkDepVines, chkVinesType,
                                                    ShowMatrixCheckBox, butNext})
    modeRow->addWidget(w);
  modeRow->addStretch(1);
  root->addLayout(modeRow);
}

// The message line, the node list and the tree panel with the help box.
void TDependencePanel::BuildTreePanel(QBoxLayout* root) {
  labDepMessage = new QLabel(this);
  labDepMessage->setObjectName("labDepMessage");
  labDepMessage->hide();
  root->addWidget(labDepMessage);

  // The node list sits on the left of the splitter. The tree panel gets the stretch, so it takes
  // any extra width.
  auto* split = new QSplitter(this);
  listDepends = new TDepListWidget(split);
  panDepTree = new QWidget(split);
  panDepTree->setObjectName("panDepTree");
  split->addWidget(listDepends);
  split->addWidget(panDepTree);
  split->setStretchFactor(1, 1);
  root->addWidget(split, 1);

  auto* body = new QVBoxLayout(panDepTree);
  body->setContentsMargins(0, 0, 0, 0);
  treeDepends = new TDepTreeWidget(panDepTree);
  body->addWidget(treeDepends, 1);
  panDepHelp = new QWidget(panDepTree);
  panDepHelp->setObjectName("panDepHelp");
  auto* helpBox = new QVBoxLayout(panDepHelp);
  helpBox->setContentsMargins(0, 0, 0, 0);
  DepInitMemo = new QPlainTextEdit(panDepHelp);
  DepInitMemo->setObjectName("DepInitMemo");
  DepInitMemo->setReadOnly(true);
  DepInitMemo->setPlainText(
      "Double-click on a node on the left\nor drag-and-drop it to the area above, \nto create or "
      "modify a dependence structure.");
  DepInitMemo->setMaximumHeight(60);
  helpBox->addWidget(DepInitMemo);
  body->addWidget(panDepHelp);
  BuildMatrixPanel(body);
  BuildEditRows(body);
}

// The correlation matrix grid with its buttons.
void TDependencePanel::BuildMatrixPanel(QBoxLayout* body) {
  // The grid's panel stays hidden until FillDependenceView enters the matrix view.
  panDepMx = new QWidget(panDepTree);
  panDepMx->setObjectName("panDepMx");
  auto* mx = new QVBoxLayout(panDepMx);
  mx->setContentsMargins(0, 0, 0, 0);
  auto* mxBar = new QHBoxLayout;
  labDepMxAdress = new QLabel("(mis, dis)", panDepMx);
  labDepMxAdress->setObjectName("labDepMxAdress");
  butMxInit = new QPushButton("Initialize", panDepMx);
  butMxInit->setObjectName("butMxInit");
  butMxVerify = new QPushButton("Verify", panDepMx);
  butMxVerify->setObjectName("butMxVerify");
  butMxErase = new QPushButton("Erase", panDepMx);
  butMxErase->setObjectName("butMxErase");
  // Disabled until UpdateVineButtons finds a correlation matrix shown in the matrix view.
  butMxErase->setEnabled(false);
  mxBar->addWidget(labDepMxAdress, 1);
  for (QPushButton* b : {butMxInit, butMxVerify, butMxErase}) mxBar->addWidget(b);
  mx->addLayout(mxBar);
  gridDepends = new QTableView(panDepMx);
  gridDepends->setObjectName("gridDepends");
  gridModel = new TDepMatrixModel(wb_, gridDepends);
  gridDepends->setModel(gridModel);
  gridDepends->setSelectionMode(QAbstractItemView::SingleSelection);
  // Any key press starts editing a cell, so typing over a value works without a double-click.
  gridDepends->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  for (QHeaderView* h : {gridDepends->horizontalHeader(), gridDepends->verticalHeader()})
    h->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed 16-pixel height. Column widths and the row-header width are set from the
  // display precision and member count when the grid is filled.
  gridDepends->verticalHeader()->setDefaultSectionSize(16);
  mx->addWidget(gridDepends, 1);
  panDepMx->hide();
  body->addWidget(panDepMx, 1);
}

// The name and correlation edits, the copula box and the structure buttons.
void TDependencePanel::BuildEditRows(QBoxLayout* body) {
  auto* edits = new QHBoxLayout;
  edDepName = new QLineEdit(panDepTree);
  edDepName->setObjectName("edDepName");
  edDepName->setMaxLength(32);
  // The box only names the selection: a variable is renamed in its list,
  // and a node renamed here would lose its variable.
  edDepName->setReadOnly(true);
  labDepRCVP = new QLabel("Rank correlation with parent for node", panDepTree);
  labDepIs = new QLabel("is:", panDepTree);
  edtDepRank = new QLineEdit(panDepTree);
  edtDepRank->setObjectName("m_edtDepRank");
  edtDepRank->setMaximumWidth(90);
  edits->addWidget(labDepRCVP);
  edits->addWidget(edDepName, 1);
  edits->addWidget(labDepIs);
  edits->addWidget(edtDepRank);
  body->addLayout(edits);
  auto* bottom = new QHBoxLayout;
  labBivariateType = new QLabel("Copula:", panDepTree);
  cbxBivariateType = new QComboBox(panDepTree);
  cbxBivariateType->setObjectName("cbxBivariateType");
  butAddLatent = new QPushButton("Add latent variable", panDepTree);
  butAddLatent->setObjectName("butAddLatent");
  bottom->addWidget(labBivariateType);
  bottom->addWidget(cbxBivariateType, 1);
  bottom->addWidget(butAddLatent);
  butVineTranscend = new QPushButton("Transcend", panDepTree);
  butVineTranscend->setObjectName("butVineTranscend");
  butVineErase = new QPushButton("Erase", panDepTree);
  butVineErase->setObjectName("butVineErase");
  AddNewVineButton = new QPushButton("Add New", panDepTree);
  AddNewVineButton->setObjectName("AddNewVineButton");
  // The vine buttons stay hidden until UpdateVineButtons finds vine mode without the matrix view.
  for (QPushButton* b : {butVineTranscend, butVineErase, AddNewVineButton}) {
    b->hide();
    bottom->addWidget(b);
  }
  body->addLayout(bottom);
}

void TDependencePanel::BuildSlider() {
  slider = new TFrmDepSliderPopup(this);
  // The slider's value goes through the same path as a typed value. It is marked modified because
  // OnEdtDepRankExit only checks unmodified text and applies nothing.
  slider->Accept = [this](const QString& text) {
    edtDepRank->setText(text);
    // Marked as the user's change before it is applied.
    edtDepRank->setModified(true);
    OnEdtDepRankExit();
    // The track shows what the model kept: a value the structure refused
    // leaves the one before.
    if (QTreeWidgetItem* item = treeDepends->currentItem())
      slider->ShowValue(Get_node_correlation_with_parent(adapter_->ItemNode(item)));
  };
  // A refused slider value leaves the text unmodified, so leaving the field won't apply it.
  slider->Refused = [this] { edtDepRank->setModified(false); };
  slider->Closing = [this] { CheckDeprank(); };
}

void TDependencePanel::WireControls() {
  connect(chkDepTree, &QPushButton::clicked, this, &TDependencePanel::chkDepTreeClick);
  connect(chkDepVines, &QPushButton::clicked, this, &TDependencePanel::chkDepVinesClick);
  connect(butNext, &QPushButton::clicked, this, &TDependencePanel::NextVineClick);
  connect(ShowMatrixCheckBox, &QCheckBox::clicked, this,
          [this] { conversion_->ShowMatrixCheckBoxClick(); });
  // The item the combo showed before the user's choice: a choice emits
  // currentIndexChanged, then activated, in one event.
  connect(chkVinesType, &QComboBox::currentIndexChanged, this, [this](int i) {
    vinesTypeBefore_ = vinesTypeShown_;
    vinesTypeShown_ = i;
    vinesTypeJustChanged_ = true;
    QTimer::singleShot(0, this, [this] { vinesTypeJustChanged_ = false; });
  });
  connect(chkVinesType, &QComboBox::activated, this, [this](int i) {
    const int before = vinesTypeJustChanged_ ? vinesTypeBefore_ : i;
    vinesTypeJustChanged_ = false;
    conversion_->chkVinesTypeChange(before);
  });
  connect(butVineTranscend, &QPushButton::clicked, this,
          [this] { conversion_->butVineTranscendClick(); });
  // Both the vine's and the grid's Erase run the same conversion command.
  for (QPushButton* erase : {butVineErase, butMxErase})
    connect(erase, &QPushButton::clicked, this, [this] { conversion_->butVineEraseClick(); });
  connect(AddNewVineButton, &QPushButton::clicked, this,
          [this] { conversion_->AddNewVineButtonClick(); });
  connect(chkVinesName, &QComboBox::activated, this,
          [this](int i) { chkVinesNameChange(chkVinesName->itemText(i)); });
  // The edit mode is cleared before the box is refilled, because UpdateVinesNameBox does nothing
  // while a name is being edited.
  connect(chkVinesName->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    chkVinesNameChange(chkVinesName->currentText());
    DepEditMode = TDepEditMode::None;
    UpdateVinesNameBox();
  });
  connect(butMxVerify, &QPushButton::clicked, this, &TDependencePanel::butMxVerifyClick);
  connect(butMxInit, &QPushButton::clicked, this, &TDependencePanel::butMxInitClick);
  connect(butAddLatent, &QPushButton::clicked, this, &TDependencePanel::butAddLatentClick);
  connect(edtDepRank, &QLineEdit::editingFinished, this, &TDependencePanel::OnEdtDepRankExit);
  connect(cbxBivariateType, &QComboBox::activated, this, &TDependencePanel::StoreBivariateType);
  connect(listDepends, &QTreeWidget::itemDoubleClicked, this,
          &TDependencePanel::listDependsDblClick);
  // Shift sends -1 to ReturnToList; a plain drop sends 0.
  listDepends->DropFromTree = [this](bool shift) {
    if (PreparedEditor().ReturnToList(shift ? -1 : 0, false)) AfterTreeChange();
  };
  treeDepends->Drop = [this](const TDropRequest& r) { DoDrop(r); };
  treeDepends->MembersEditable = [this] { return MembersEditable(); };
  listDepends->MembersEditable = [this] { return MembersEditable(); };
  // Delete removes the subtree on the first item or with Ctrl, else the node.
  treeDepends->DeleteKey = [this](bool ctrl) {
    QTreeWidgetItem* item = treeDepends->currentItem();
    if (item == nullptr) return;
    mitDepRemoveItemClick(ctrl || item == treeDepends->topLevelItem(0) ? 1 : 0);
  };
  treeDepends->MiddleClick = [this](QTreeWidgetItem* item) { OpenSlider(item); };
  treeDepends->LabelEditKey = [this](TDepEditMode mode) { treeDependsEditKey(mode); };
  treeDepends->SelectSubtreeKey = [this] { mitSelSubtree->trigger(); };
  treeDepends->EditAttempt = [this] { treeDependsEditing(); };
  treeDepends->LabelEdited = [this](const QString* text) { treeDependsEdited(text); };
  treeDepends->SelectionChanged = [this] { treeDependsChange(); };
  // Any pending correlation text is applied and checked before the tree changes, so it is never
  // kept for another node.
  treeDepends->BeforeChange = [this] {
    OnEdtDepRankExit();
    CheckDeprank();
  };
  // The address label follows the current cell only when that cell is editable. Other cells leave
  // the last address shown.
  connect(gridDepends->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            const auto& m = gridModel->Members();
            if (!index.isValid() || !MatrixCellEditable(index.row() + 1, index.column() + 1,
                                                        static_cast<int>(m.size())))
              return;
            labDepMxAdress->setText(Q(MatrixAddressText(m[std::size_t(index.row())],
                                                        m[std::size_t(index.column())], "")));
          });
  // A refused value puts the edit's hint in the address label. A stored one refreshes the type
  // label.
  gridModel->Edited = [this] {
    if (gridModel->LastEdit.Refused)
      labDepMxAdress->setText(Q(gridModel->LastEdit.Hint));
    else
      RefreshTypeLabel();
  };
}

// ---- filling and describing ----------------------------------------------------------

void TDependencePanel::Refresh() {
  // With a view hook set, the refill goes through the hook with this view's id. Otherwise the
  // panel fills itself.
  if (UpdateViewHook)
    UpdateViewHook(ViewDependence);
  else
    FillDependenceView();
}

void TDependencePanel::UpdateLastTreeOrVine(void* node) {
  // A null root is ignored. A tree root and a vine, matrix or composite root are each kept with
  // their name, apart from each other.
  if (node == nullptr) return;
  if (GetDependenceType(node) == DepTree)
    lastTreeRoot_ = {node, NodeObjectName(node)};
  else if (IsVineOrMatrix(node) || IsCompositeNode(node))
    lastVineRoot_ = {node, NodeObjectName(node)};
}

void TDependencePanel::RefreshTypeLabel() {
  // With no root the buffer stays empty, so the label and its tool tip are cleared.
  char type[256] = {};
  // Before a structure exists the model has no type to show (the type a new
  // structure takes is the combo's).
  if (GetCurrentDependenceStructureRoot() != nullptr)
    GetDependenceTypeTitle(GetDependenceType(nullptr), type);
  const QString title = Q(Cp437ToUtf8(type));
  // The label's fixed width came from the widest title plus 4, so the text gets that width minus
  // 4.
  LabelCurrentDepType->setText(common::ElideText(LabelCurrentDepType->fontMetrics(), title,
                                                 LabelCurrentDepType->width() - 4));
  LabelCurrentDepType->setToolTip(title);
}

void TDependencePanel::FillDependenceView() {
  CheckDeprank();
  const bool vine = VineMode();
  // The nodes of deleted variables go before they are counted.
  Update_TSMObjects(ObjDependenceNode);
  const int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  const int inStructure = GetNumberOfNodesInStructure();
  // An existing vine view is dropped when its type no longer matches the model, when tree mode is
  // on, or when there are no nodes or none in the structure. It is then created again below if
  // still wanted.
  if (vineView && (vineView->VineType() != GetDependenceType(nullptr) || !vine || nodes == 0 ||
                   inStructure == 0))
    DestroyVineView();
  // A structure that already has nodes sets the view's type. An empty one takes the combo's
  // choice.
  if (nodes > 0 && vine && !ShowMatrixCheckBox->isChecked() && vineView == nullptr)
    CreateVineView(inStructure > 0 ? GetDependenceType(nullptr) : chkVinesType->currentIndex() + 1);
  editor_->VineMode = vine;
  editor_->VineType = WantedVineType(chkVinesType);
  chkVinesType->setVisible(vine);
  ShowMatrixCheckBox->setVisible(vine);
  const bool matrix = MatrixView();
  treeDepends->setVisible(!matrix);
  panDepMx->setVisible(matrix);
  // The vine view starts hidden. In the tree branch PlaceVineView decides whether it replaces the
  // tree.
  if (vineView) vineView->setVisible(false);
  if (matrix) {
    // In the matrix view the tree is emptied and the list is refilled with the matrix members,
    // numbered from 1 in member order.
    adapter_->SetCurrent(nullptr);
    while (TTreeItem root = adapter_->FirstItem()) adapter_->DeleteItem(root);
    listDepends->clear();
    std::vector<void*> members = MatrixMembers();
    for (std::size_t k = 0; k < members.size(); ++k)
      adapter_->AddAvailableNode(std::to_string(k + 1), Cp437ToUtf8(NodeObjectName(members[k])),
                                 members[k]);
    listDepends->headerItem()->setText(1, "Matrix nodes");
    panDepMx->setEnabled(!members.empty());
    gridModel->SetMembers(members);
    // Row headers are wide enough for the digits of members+1. Example: 9 members measure "10",
    // which is 2 digits.
    const int digits = static_cast<int>(std::to_string(members.size() + 1).size());
    const QFontMetrics fm = gridDepends->fontMetrics();
    const int precision = CurrentDisplaySettings().fpprecisionCMX;
    // A column fits "-0." followed by as many zeros as the display precision, plus 8 pixels.
    // Example: precision 3 measures "-0.000".
    gridDepends->horizontalHeader()->setDefaultSectionSize(
        fm.horizontalAdvance("-0." + QString(precision, '0')) + 8);
    gridDepends->verticalHeader()->setFixedWidth(fm.horizontalAdvance(QString(digits, '0')) + 10);
    panDepHelp->hide();
  } else {
    listDepends->headerItem()->setText(1, "Available nodes");
    TFillOptions o;
    o.VineMode = vine;
    o.ProgrammaticSelection = treeDepends->Programmatic;
    o.LastRoot = [this](void* node) { UpdateLastTreeOrVine(node); };
    // Selections made while filling are marked as programmatic. The previous flag is restored
    // afterwards rather than cleared, because a caller may already have set it.
    const bool programmatic = treeDepends->Programmatic;
    treeDepends->Programmatic = true;
    FillDependenceTree(*adapter_, o);
    adapter_->SortMode = TreeSortModeOfSetting(DepTreeSort);
    // The directory sort order keeps the order the fill produced. Any other sort order is applied
    // now.
    if (adapter_->SortMode != TreeSortDirectory) adapter_->SortTree();
    treeDepends->Programmatic = programmatic;
    panDepHelp->setVisible(treeDepends->topLevelItemCount() == 0);
    PlaceVineView(inStructure);
  }
  RefreshTypeLabel();
  treeDependsChange();
  // With the vine view shown, its current cell describes the selection in place of the tree's.
  if (VineViewVisible()) {
    treeDependsChange(vineView);
    vineView->viewport()->update();
  }
  UpdateVinesNameBox();
  ShowBivariateType();
  CheckNumberOfNodes();
  UpdateVineButtons();
  UpdateRenameItem();
}

bool TDependencePanel::VineViewVisible() const { return vineView && !vineView->isHidden(); }

// The canonical and user-defined types get their own views, and any other type gets the D-vine
// view. The view goes above the tree with the stretch, and stays hidden until PlaceVineView shows
// it.
void TDependencePanel::CreateVineView(int type) {
  // A new view starts the user-defined vine's pairings afresh.
  TruncatePairingChoices(wb_, -1);
  if (type == DepCanonicalVine)
    vineView = new TCanonicalVine(panDepTree);
  else if (type == DepUserVine)
    vineView = new TUDVine(wb_, panDepTree);
  else
    vineView = new TMorvikVine(panDepTree);
  static_cast<QVBoxLayout*>(panDepTree->layout())->insertWidget(0, vineView, 1);
  vineView->hide();
  vineView->SetTree(treeDepends);
  vineView->Slider = slider;
  vineView->CheckDeprank = [this] { CheckDeprank(); };
  // Before the view changes its selection, any pending correlation text is applied and checked as
  // a programmatic step. Selection is then always allowed.
  vineView->MaySelect = [this] {
    const bool programmatic = treeDepends->Programmatic;
    treeDepends->Programmatic = true;
    OnEdtDepRankExit();
    CheckDeprank();
    treeDepends->Programmatic = programmatic;
    return true;
  };
  vineView->OnSelection = [this](void*) { treeDependsChange(vineView); };
  // Returns false when the field can't take typing: the field is disabled, or it is the
  // correlation field and is read-only. The view then handles the key itself.
  vineView->RenameKey = [this](TDepEditMode mode) {
    QLineEdit* edit = mode == TDepEditMode::Name ? edDepName : edtDepRank;
    if (!edit->isEnabled() || (mode == TDepEditMode::Correlation && edit->isReadOnly()))
      return false;
    mitDepRenameClick(mode);
    return true;
  };
  // Only the D-vine view takes drops, and it asks the same editor whether a drop is allowed.
  if (auto* dvine = dynamic_cast<TMorvikVine*>(vineView)) {
    dvine->Drop = [this](const TDropRequest& r) { DoDrop(r); };
    dvine->DropAllowed = [this](const TDropRequest& r) { return PreparedEditor().DropAllowed(r); };
  }
  if (auto* udvine = dynamic_cast<TUDVine*>(vineView))
    udvine->UpdateVineButtons = [this] {
      UpdateVineButtons();
      if (VineViewVisible()) treeDependsChange(vineView);
    };
  vineView->addActions({mitSelectAll, mitInvert});
  // The tree's popup menu is reused, with its items brought up to date at the moment it opens.
  connect(vineView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateMenuItems();
    popDepTree->popup(vineView->viewport()->mapToGlobal(pos));
  });
}

void TDependencePanel::RebuildUserVine() {
  if (auto* udvine = dynamic_cast<TUDVine*>(vineView)) udvine->Rebuild();
}

void TDependencePanel::DestroyVineView() {
  // The view may be the sender of the command that refills the panel: it
  // goes once that command has returned.
  panDepTree->layout()->removeWidget(vineView);
  // Once detached, the view is deleted only after control returns to the event loop. The tree
  // takes its place unless the grid is showing.
  vineView->hide();
  vineView->deleteLater();
  vineView = nullptr;
  if (!MatrixView()) treeDepends->show();
}

void TDependencePanel::PlaceVineView(int structureNodes) {
  if (vineView == nullptr) return;
  // Vine_IsTranscended is only asked when the structure has nodes. The canonical and user views
  // replace the tree only when the result is above 1. The D-vine view always replaces it and is
  // told whether that level is reached.
  const int transcended = structureNodes > 0 ? Vine_IsTranscended() : 0;
  bool visible = transcended > 1;
  if (auto* dvine = dynamic_cast<TMorvikVine*>(vineView)) {
    dvine->SetTranscended(transcended > 1);
    visible = true;
  }
  vineView->setVisible(visible);
  treeDepends->setVisible(!visible);
  vineView->Reload();
}

void TDependencePanel::treeDependsChange(TVineView* sender) {
  // While the vine view is showing a non-empty structure, only the view's own notifications
  // describe the selection, so the tree's notifications can't overwrite them.
  if (VineViewVisible() && sender != vineView && treeDepends->topLevelItemCount() > 0) return;
  TSelectionDescription d;
  if (sender != nullptr && sender == vineView) {
    const bool cell = vineView->HasSelection();
    const bool name = cell && vineView->IsNameCell();
    // A name cell or an empty selection carries no correlation. Any other cell reads the value
    // from the node and level it stands for.
    d = DescribeVineCell(
        cell, vineView->CellLabel(vineView->CurrentCell()).toStdString(), name,
        cell && !name ? Vine_GetCorrValue(vineView->SelectedNodeData(), vineView->SelectedLevel())
                      : 0);
  } else {
    d = DescribeTreeSelection(*adapter_, VineMode());
  }
  edDepName->setText(Q(d.Name));
  // The same text is not written again: F3 selects the value before the
  // view describes its cell, and typing then replaces it.
  if (edtDepRank->text() != Q(d.Correlation)) edtDepRank->setText(Q(d.Correlation));
  edtDepRank->setReadOnly(d.CorrelationReadOnly);
  edtDepRank->setModified(false);
  labDepRCVP->setEnabled(d.LabelsEnabled);
  labDepIs->setEnabled(d.LabelsEnabled);
  SetRed(edDepName, false);
  SetRed(edtDepRank, false);
}

void TDependencePanel::ShowRankHint(const TRankCheck& check) {
  SetRed(edtDepRank, check.Invalid);
  edtDepRank->setToolTip(Q(check.Hint));
}

bool TDependencePanel::CheckDeprank() {
  // The strict check applies only while the field is visible and the tree has items. The result
  // returns whether the text is a number and shows its hint either way.
  TRankCheck c = wb::CheckDeprank(edtDepRank->text().toStdString(),
                                  edtDepRank->isVisible() && treeDepends->topLevelItemCount() > 0);
  ShowRankHint(c);
  return c.IsNumber;
}

// Applies the correlation text once, and only if the user changed it. In the vine view the value
// goes to the view's cells, otherwise to the tree's current node. Unmodified text is only checked,
// so its hint stays shown.
void TDependencePanel::OnEdtDepRankExit() {
  if (VineViewVisible()) {
    // A text no cell takes now is not kept for a cell chosen later (a
    // Save would store it there).
    if (!vineView->HasSelection() || edtDepRank->isReadOnly()) {
      edtDepRank->setModified(false);
      return;
    }
    if (!edtDepRank->isModified()) {
      CheckDeprank();
      return;
    }
    edtDepRank->setModified(false);
    // The current cell and every selected cell that holds a correlation.
    std::vector<TVineTarget> cells;
    // The current cell comes first, then every selected cell. Only cells that hold a correlation
    // receive the value.
    std::vector<TVineCell> selected = vineView->State().Selected();
    selected.insert(selected.begin(), vineView->CurrentCell());
    for (TVineCell c : selected)
      if (vineView->IsCorrelationCell(c))
        cells.push_back({vineView->CellNode(c), vineView->CellLevel(c)});
    ShowRankHint(ApplyVineCorrelation(wb_, cells, edtDepRank->text().toStdString()).Check);
    vineView->viewport()->update();
    return;
  }
  if (treeDepends->currentItem() == nullptr || edtDepRank->isReadOnly()) {
    edtDepRank->setModified(false);
    return;
  }
  if (!edtDepRank->isModified()) {
    CheckDeprank();
    return;
  }
  edtDepRank->setModified(false);
  TApplyOutcome o =
      ApplyTreeCorrelation(wb_, *adapter_, edtDepRank->text().toStdString(), VineMode());
  ShowRankHint(o.Check);
}

// Only a latent node is renamed here. Unchanged and Reread results need nothing more, and a
// refused name turns the name field red and gives the reason in its tool tip. A successful rename
// shows the node's new display name.
void TDependencePanel::RenameLatentNode(QTreeWidgetItem* item, const QString& text) {
  if (!LabelRenames(item)) return;
  editor_->VineMode = VineMode();
  std::string refused;
  switch (editor_->RenameLatent(item, text.toStdString(), refused)) {
    case TDepTreeEditor::TRename::Unchanged:
    case TDepTreeEditor::TRename::Reread: return;
    case TDepTreeEditor::TRename::Refused:
      SetRed(edDepName, true);
      if (!refused.empty()) edDepName->setToolTip(QString::fromStdString(refused));
      return;
    case TDepTreeEditor::TRename::Renamed: break;
  }
  void* node = adapter_->ItemNode(item);
  edDepName->setText(QString::fromStdString(Cp437ToUtf8(NodeDisplayName(node, VineMode()))));
  // A structure without a name of its own is named by its members.
  UpdateVinesNameBox();
}

void TDependencePanel::UpdateVinesNameBox() {
  // While the name is being edited the box isn't refilled, so the typed text isn't lost.
  // nameBoxFilling_ marks the refill for the time it runs.
  if (DepEditMode == TDepEditMode::Name) return;
  nameBoxFilling_ = true;
  chkVinesName->clear();
  for (const std::string& name : StructureNames()) chkVinesName->addItem(Q(name));
  int current = -1;
  if (void* root = GetCurrentDependenceStructureRoot()) {
    char name[256] = {};
    Get_TSMObjectName(ObjRootDependenceNode, root, name);
    // Qt::MatchFixedString ignores case, so the root's name finds its entry whatever case it was
    // stored in.
    current = chkVinesName->findText(Q(Cp437ToUtf8(name)), Qt::MatchFixedString);
  }
  chkVinesName->setEditable(true);
  chkVinesName->setCurrentIndex(current);
  // A current root that is no structure (its tree deleted) shows no name:
  // the edit line keeps its text through clear() otherwise.
  if (current < 0) chkVinesName->setEditText(QString());
  // The box shows a structure's own name again: a refused name's red goes
  // (in this model and the next).
  chkVinesName->lineEdit()->setPalette(chkVinesName->style()->standardPalette());
  nameBoxFilling_ = false;
}

void TDependencePanel::SyncDependenceButtons(bool keepMatrixCheck) {
  // A tree selects the tree button and hides "Matrix view". Types from DepCorrelationMatrix to
  // DepUserVine select the vines button, set the combo to type-1 (-1 for a user-defined vine) and
  // show the check box. Any other type changes nothing. Unless keepMatrixCheck is set, the check
  // box is ticked only for a correlation matrix.
  const int type = GetDependenceType(nullptr);
  if (type == DepTree) {
    ShowMatrixCheckBox->hide();
    chkDepTree->setChecked(true);
  } else if (type >= DepCorrelationMatrix && type <= DepUserVine) {
    chkDepVines->setChecked(true);
    // A matrix shown in "Matrix view" in place of a vine: the combo keeps
    // naming the vine that clearing the box brings back.
    const bool matrixOfVine = keepMatrixCheck && type == DepCorrelationMatrix &&
                              ShowMatrixCheckBox->isChecked() && KeepsVine(wb_.StructureSwapState);
    // The combo has no item for a user-defined vine: it shows none.
    if (!matrixOfVine) chkVinesType->setCurrentIndex(type == DepUserVine ? -1 : type - 1);
    ShowMatrixCheckBox->show();
    if (!keepMatrixCheck) ShowMatrixCheckBox->setChecked(type == DepCorrelationMatrix);
  }
}

bool TDependencePanel::CheckNumberOfNodes() {
  // With fewer than two nodes the list and the tree panel are hidden behind the message. A
  // samples-file model only hides the list. The result tells the caller whether structures can be
  // edited.
  if (Get_TSMObjectsNumber(ObjDependenceNode) <= 1) {
    labDepMessage->setText(
        "Before working with a dependence structure, you have to create at least two random "
        "variables.");
    labDepMessage->show();
    listDepends->hide();
    panDepTree->hide();
    return false;
  }
  if (IsSampleInputModel()) {
    labDepMessage->setText(
        "This model uses a samples file as the input distribution. Dependence structure can`t be "
        "specified by the user");
    labDepMessage->show();
    listDepends->hide();
    return false;
  }
  labDepMessage->clear();
  labDepMessage->hide();
  listDepends->show();
  panDepTree->show();
  return true;
}

void TDependencePanel::UpdateVineButtons() {
  const bool vine = VineMode();
  const bool matrix = MatrixView();
  for (QPushButton* b : {butVineTranscend, butVineErase, AddNewVineButton})
    b->setVisible(vine && !matrix);
  // "Add New" depends only on free nodes or structure roots existing, so it is set even outside
  // vine mode.
  AddNewVineButton->setEnabled(CountFreeNodesAndStructureRoots() > 0);
  if (!vine) return;
  const bool hasNodes = GetNumberOfNodesInStructure() >= 1;
  const int levels = Vine_IsTranscended();
  // Transcend needs a structure with nodes, a level of 0 or 1, and more than two items in the
  // tree. Erase needs nodes and a level of 0 or above.
  butVineTranscend->setEnabled(hasNodes && (levels == 0 || levels == 1) &&
                               adapter_->Items().size() > 2);
  butVineErase->setEnabled(hasNodes && levels >= 0);
  // The grid's buttons and its address label follow the grid panel, which is enabled only when the
  // matrix has members.
  for (QWidget* w : std::initializer_list<QWidget*>{butMxVerify, butMxInit, labDepMxAdress})
    w->setEnabled(panDepMx->isEnabled());
  butMxErase->setEnabled(matrix && GetDependenceType(nullptr) == DepCorrelationMatrix);
  // A matrix leaves the matrix view only back to the structure it was made from.
  ShowMatrixCheckBox->setEnabled(hasNodes && (!matrix || KeepsVine(wb_.StructureSwapState)));
}

// ---- commands ------------------------------------------------------------------------

void TDependencePanel::StoreBivariateType() {
  const QVariant code = cbxBivariateType->currentData();
  // Without item data the store receives -1. The box is then set again from the structure.
  wb::StoreBivariateType(wb_, code.isValid() ? code.toInt() : -1);
  ShowBivariateType();  // a copula refused goes back to the structure's
}

// The item list is rebuilt only when the number of copulas offered changes. The shown item is then
// taken from the structure. The box needs at least two nodes to be enabled.
void TDependencePanel::ShowBivariateType() {
  const bool tree = !VineMode();
  std::vector<int> codes = CopulaCodes(tree);
  if (cbxBivariateType->count() != static_cast<int>(codes.size())) {
    cbxBivariateType->clear();
    for (int c : codes) cbxBivariateType->addItem(Q(CopulaTitle(c)), c);
  }
  const int code = ShownBivariateType();
  const int i = cbxBivariateType->findData(code);
  if (i >= 0) cbxBivariateType->setCurrentIndex(i);
  cbxBivariateType->setEnabled(Get_TSMObjectsNumber(ObjDependenceNode) >= 2);
}

namespace {

// A refused edit's hint goes once the matrix is verified or initialised.
void ClearRefusedHint(QLabel* address) {
  if (address->text().startsWith("Invalid value!")) address->clear();
}

}  // namespace

void TDependencePanel::butMxVerifyClick() {
  ClearRefusedHint(labDepMxAdress);
  TGridRect cell;
  // When VerifyMatrix returns 0 it has set cell to a 1-based position, and that cell becomes the
  // grid's current cell. The whole grid is repainted in either case.
  if (VerifyMatrix(wb_, gridModel->Members(), &cell) == 0) {
    gridDepends->setCurrentIndex(gridModel->index(cell.Top - 1, cell.Left - 1));
    gridDepends->setFocus();
  }
  gridModel->Repaint();
}

void TDependencePanel::butMxInitClick() {
  ClearRefusedHint(labDepMxAdress);
  // The grid is only repainted when InitializeMatrix reports a change.
  if (InitializeMatrix(wb_, gridModel->Members())) gridModel->Repaint();
}

void TDependencePanel::mitDepRenameClick(TDepEditMode mode) {
  if (!isVisible()) return;  // a hidden field would take the typing
  // The mode is set first so that UpdateVinesNameBox leaves the name box alone while it is being
  // edited. A read-only correlation field isn't focused.
  DepEditMode = mode;
  if (mode == TDepEditMode::Name) {
    chkVinesName->setEditable(true);
    chkVinesName->setFocus();
    chkVinesName->lineEdit()->selectAll();
  } else if (!edtDepRank->isReadOnly()) {
    edtDepRank->setFocus();
    edtDepRank->selectAll();
  }
}

void TDependencePanel::mitDepRemoveItemClick(int tag) {
  // Nothing follows a refused removal. Tag 2 also forgets the last tree root and refills the name
  // box.
  if (!PreparedEditor().RemoveItemClick(tag)) return;
  if (tag == 2) lastTreeRoot_ = {};
  AfterTreeChange();
  // The removed structure's name leaves the name box.
  if (tag == 2) UpdateVinesNameBox();
}

void TDependencePanel::mitDepChildClick(int tag) {
  if (PreparedEditor().AddFromList(tag, 0)) AfterTreeChange();
}

void TDependencePanel::listDependsDblClick() {
  // The same rule as the popup's "Add As Child" and a drag from the list
  // (DropAllowed); the matrix view's list holds the matrix's members.
  if (MatrixView() || !PreparedEditor().AddFromListAllowed(1, 0)) return;
  // The current node is remembered before the add and found again through FindItem once the tree
  // has changed.
  QTreeWidgetItem* former = treeDepends->currentItem();
  void* formerNode = former ? adapter_->ItemNode(former) : nullptr;
  const std::vector<void*> picked = adapter_->ListSelection();
  editor_->AddFromList(1, 0);
  AfterTreeChange();
  // In the D-vine view the node just added stays selected, so that the next
  // double-click hangs its node below it: the chain follows the clicks.
  void* keep = formerNode;
  // The D-vine view keeps the single node just added selected.
  if (dynamic_cast<TMorvikVine*>(vineView) != nullptr && picked.size() == 1) keep = picked.front();
  if (TTreeItem item = adapter_->FindItem(keep)) adapter_->SetCurrent(item);
  treeDependsChange();
}

void TDependencePanel::butAddLatentClick() {
  // A latent node that was added refills the whole page, and focus goes back to the list.
  if (PreparedEditor().AddLatent() == nullptr) return;
  listDepends->setFocus();
  Refresh();
}

void TDependencePanel::OnDepSort(TDepTreeSort setting) {
  // The setting is stored and applied to the tree, the SortChanged hook gets its sort mode, and
  // the menu checks are updated.
  DepTreeSort = setting;
  editor_->ApplySortSetting(setting);
  if (SortChanged) SortChanged(TreeSortModeOfSetting(setting));
  UpdateMenuItems();
}

void TDependencePanel::OpenSlider(QTreeWidgetItem* item) {
  // A top-level item has no parent to correlate with.
  if (item == nullptr || treeDepends->indexOfTopLevelItem(item) >= 0) return;
  // The item is made current and described first, so the read-only state checked below is the
  // item's own. The slider opens at the bottom-left of the item's label, on its current
  // correlation.
  adapter_->SetCurrent(item);
  treeDependsChange();
  if (edtDepRank->isReadOnly()) return;
  const QRect label = treeDepends->LabelRect(item);
  slider->Open(treeDepends->viewport()->mapToGlobal(label.bottomLeft()),
               Get_node_correlation_with_parent(adapter_->ItemNode(item)));
}

namespace {

bool Usable(const QLineEdit* edit) { return edit->isEnabled() && !edit->isReadOnly(); }

}  // namespace

bool TDependencePanel::LabelRenames(QTreeWidgetItem* item) const {
  // Only a latent node has a name of its own: every other node is named
  // after its variable.
  return item != nullptr && edDepName->isEnabled() && IsLatent(adapter_->ItemNode(item));
}

bool TDependencePanel::LabelEditable(QTreeWidgetItem* item, TDepEditMode mode) const {
  // A name can be edited only on a latent node. A correlation needs an enabled, writable field.
  if (mode == TDepEditMode::Name) return LabelRenames(item);
  return mode == TDepEditMode::Correlation && Usable(edtDepRank);
}

void TDependencePanel::treeDependsEditKey(TDepEditMode mode) {
  QTreeWidgetItem* item = treeDepends->currentItem();
  // With several items selected, no label is edited.
  if (item == nullptr || editor_->HasMultipleSelection()) return;
  if (!LabelEditable(item, mode)) {
    // A variable's node keeps its variable's name: F2 names the structure,
    // as "Rename..." does.
    UpdateRenameItem();
    if (mode == TDepEditMode::Name && mitDepRename->isEnabled()) mitDepRenameClick(mode);
    return;
  }
  DepEditMode = mode;
  treeDependsEditing();
}

void TDependencePanel::treeDependsEditing() {
  QTreeWidgetItem* item = treeDepends->currentItem();
  if (item == nullptr) return;
  // An editable label opens on the field's current text. With several items selected, the first
  // attempt drops the extra selection. Otherwise the attempt opens the slider.
  if (LabelEditable(item, DepEditMode)) {
    treeDepends->EditLabel(
        item, DepEditMode == TDepEditMode::Name ? edDepName->text() : edtDepRank->text());
  } else if (editor_->HasMultipleSelection()) {
    editor_->ClearExtraSelection();
    treeDepends->viewport()->update();
    treeDependsChange();
  } else {
    OpenSlider(item);
  }
}

void TDependencePanel::treeDependsEdited(const QString* text) {
  // The mode is cleared before anything else, so a cancelled or refused edit doesn't leave the
  // name box locked. A null text applies nothing.
  const TDepEditMode mode = DepEditMode;
  DepEditMode = TDepEditMode::None;
  QTreeWidgetItem* item = treeDepends->currentItem();
  if (text == nullptr || !LabelEditable(item, mode)) return;
  if (mode == TDepEditMode::Name) {
    RenameLatentNode(item, *text);
    return;
  }
  // The text is marked modified so that OnEdtDepRankExit applies it instead of only checking it.
  edtDepRank->setText(*text);
  edtDepRank->setModified(true);
  OnEdtDepRankExit();
}

TDepTreeEditor& TDependencePanel::PreparedEditor() {
  // Each command gets the mode, vine type and structure name as they are at that moment, since the
  // user may have changed them since the last command.
  editor_->VineMode = VineMode();
  editor_->VineType = WantedVineType(chkVinesType);
  editor_->StructureName = chkVinesName->currentText().toStdString();
  return *editor_;
}

bool TDependencePanel::MembersEditable() const {
  return DependenceMembersEditable(VineMode(), MatrixView());
}

void TDependencePanel::DoDrop(const TDropRequest& request) {
  if (PreparedEditor().DropIntoTree(request)) AfterTreeChange();
}

void TDependencePanel::AfterTreeChange() {
  // The D-vine view reads its members from the tree.
  if (vineView) vineView->Reload();
  // A structure begun by this change has the type the drop gave it.
  RefreshTypeLabel();
  // The help box shows only while the tree is empty.
  panDepHelp->setVisible(treeDepends->topLevelItemCount() == 0);
  treeDepends->viewport()->update();
  treeDependsChange();
  // A change that ends the structure takes its name out of the box as well.
  UpdateVinesNameBox();
  UpdateMenuItems();
}

}  // namespace tesmira::wb
