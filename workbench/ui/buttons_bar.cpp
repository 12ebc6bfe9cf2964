/*
 * Builds the main window's button bar under a sunken line: four navigation buttons, then Back,
 * Edit, Merge, Reset, Add and Delete. None of them takes keyboard focus. Each click goes to the
 * host's Lists, Commands, Files or Editor parts through w_. ShowButtons turns a TBarButtons into
 * visibility and Delete's enabled state. Refresh applies the editor's current set only while the
 * formulas or variables panel is visible, so other panels keep the last state.
 */
#include "buttons_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "host_commands.h"
#include "host_files.h"
#include "host_lists.h"
#include "services.h"

namespace tesmira::wb {

TButtonsBar::TButtonsBar(const TButtonsBarHost& window, QWidget* parent)
    : QWidget(parent), w_(window) {
  setObjectName("m_formButtonsBar");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 0, 4, 2);
  column->setSpacing(2);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  column->addWidget(bevel);
  auto* bar = new QHBoxLayout;
  column->addLayout(bar);
  auto button = [this, bar](const char* text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
  };
  const char* const captions[] = {"|<", "<", ">", ">|"};
  const char* const names[] = {"butToBegin", "butToPrev", "butToNext", "butToEnd"};
  const TNavigate steps[] = {TNavigate::First, TNavigate::Previous, TNavigate::Next,
                             TNavigate::Last};
  // tag indexes captions, names and steps together, so Nav[0] to Nav[3] are first, previous, next
  // and last.
  for (int tag = 0; tag < 4; ++tag) {
    Nav[tag] = button(captions[tag], names[tag]);
    const TNavigate step = steps[tag];
    connect(Nav[tag], &QPushButton::clicked, this, [this, step] { w_.Lists.Navigate(step); });
  }
  butBack = button("&Back", "butBack");
  butEdit = button("&Edit", "butEdit");
  butMerge = button("&Merge", "butMerge");
  butDefault = button("&Reset", "butDefault");
  butAdd = button("&Add", "butAdd");
  butDel = button("&Delete", "butDel");
  bar->addStretch(1);
  // The default set hides Back, Edit, Merge and Reset and leaves Delete enabled, because Delete
  // defaults to true.
  ShowButtons({});

  connect(butBack, &QPushButton::clicked, this, [this] { w_.Commands.JumpBack(); });
  connect(butDel, &QPushButton::clicked, this, [this] { w_.Commands.DeleteFromList(); });
  connect(butAdd, &QPushButton::clicked, this, &TButtonsBar::AddClick);
  connect(butEdit, &QPushButton::clicked, this, &TButtonsBar::EditClick);
  connect(butMerge, &QPushButton::clicked, this, [this] { w_.Files.MergeSelectedClick(); });
  connect(butDefault, &QPushButton::clicked, this, &TButtonsBar::ResetClick);
}

void TButtonsBar::Refresh() {
  if (FormulaList() || w_.Views.VisiblePanel() == TPanel::Variables)
    ShowButtons(w_.Editor.EditorBarButtons());
}

void TButtonsBar::ShowButtons(const TBarButtons& b) {
  butBack->setVisible(b.Back);
  // Back outranks Edit, and Merge outranks Reset. For example, {Edit, Merge, Reset} shows Edit and
  // Merge only.
  butEdit->setVisible(b.Edit && !b.Back);
  butMerge->setVisible(b.Merge);
  butDefault->setVisible(b.Reset && !b.Merge);
  butDel->setEnabled(b.Delete);
}

bool TButtonsBar::IsDeleteButton(const QWidget* widget) const {
  return widget != nullptr && widget == butDel;
}

bool TButtonsBar::FormulaList() const { return w_.Views.VisiblePanel() == TPanel::Formulas; }

void TButtonsBar::AddClick() {
  w_.Commands.AddToList();
  w_.Editor.FocusEditor();
}

// Opens the linked file that holds the object the editor shows.
void TButtonsBar::EditClick() {
  // Uses the current row unless there is a selection that leaves it out; then the first selected
  // row is used. For example, current 5 with selection {2, 7} gives 2. With no current row (-1)
  // and nothing selected, nothing happens.
  const TObjectList list = FormulaList() ? TObjectList::Formulas : TObjectList::Variables;
  int row = w_.Lists.CurrentRow(list);
  const std::vector<int> selected = w_.Lists.SelectedRows(list);
  if (!selected.empty() && std::find(selected.begin(), selected.end(), row) == selected.end())
    row = selected.front();
  if (row < 0) return;
  w_.Commands.JumpToDefinition(list, row);
}

void TButtonsBar::ResetClick() {
  // Reset does nothing while the formulas panel is shown.
  if (FormulaList()) return;
  w_.Editor.ResetEditor();
}

}  // namespace tesmira::wb
