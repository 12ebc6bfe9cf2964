// The dependence values as the windows show and keep them: a matrix that
// loses a member on the Variables panel keeps each pair's value (and undo
// gives the member back), a D-vine built in the panel samples the values its
// view shows, and the panel shows the model's own state after File > New.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

#include "dependence_panel.h"
#include "morvik_vine.h"
#include "tesmira/files.h"
#include "tesmira/simulation.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

// Spearman's rho of two sample columns (continuous: no ties).
double Spearman(const std::vector<float>& a, const std::vector<float>& b) {
  auto ranks = [](const std::vector<float>& x) {
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t i, std::size_t j) { return x[i] < x[j]; });
    std::vector<double> r(x.size());
    for (std::size_t k = 0; k < order.size(); ++k) r[order[k]] = static_cast<double>(k);
    return r;
  };
  const std::vector<double> ra = ranks(a), rb = ranks(b);
  const double mean = (static_cast<double>(a.size()) - 1) / 2;
  double sab = 0, saa = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (ra[i] - mean) * (rb[i] - mean);
    saa += (ra[i] - mean) * (ra[i] - mean);
  }
  return sab / saa;
}

class DependenceValuesWindow : public test::WindowTest {
 protected:
  TDependencePanel* Panel() { return win->DependencePanel(); }
  // Deletes the variable on the Variables panel, as a user does, and comes
  // back to the dependence panel.
  void DeleteVariable(const QString& name) {
    win->TestWidgets().mitViewVar->trigger();
    ClickRow(win->TestWidgets().listVar, name);
    win->TestWidgets().listVar->setFocus();
    f.prompt.answers = {TAnswer::Yes};
    QTest::keyClick(win->TestWidgets().listVar, Qt::Key_Delete);
    win->TestWidgets().mitViewDep->trigger();
  }
  // The text the matrix grid shows for the cell of two members.
  QString Cell(const char* a, const char* b) {
    const std::vector<void*> members = Panel()->TestWidgets().gridModel->Members();
    int row = -1, column = -1;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (NodeObjectName(members[k]) == a) row = static_cast<int>(k);
      if (NodeObjectName(members[k]) == b) column = static_cast<int>(k);
    }
    if (row < 0 || column < 0) return "(no cell)";
    if (row > column) std::swap(row, column);
    QAbstractItemModel* m = Panel()->TestWidgets().gridDepends->model();
    return m->data(m->index(row, column)).toString().trimmed();
  }
  // Spearman's rank correlations of the last run's sample store, by name.
  std::vector<std::vector<float>> Run(int runs, int seed) {
    EXPECT_TRUE(SetModelFileName(Path("model.tsm").c_str()));
    TRunRequest r = DefaultRunRequest;
    r.runs = runs;
    r.seed = seed;
    r.options = RunWriteBinary;
    r.resolution = 10000;
    EXPECT_EQ(Run_simul(&r), RunCompleted)
        << std::string(reinterpret_cast<const char*>(r.message + 1), r.message[0]);
    char ext[256];
    FileKindExtension(FileKindSampleStore, ext);
    std::ifstream in(Path(std::string("model") + ext), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int n = Get_TSMObjectsNumber(ObjDependenceNode);
    const std::size_t count = raw.size() / (4 * static_cast<std::size_t>(n));
    std::vector<std::vector<float>> c(static_cast<std::size_t>(n), std::vector<float>(count));
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
        std::memcpy(&c[k][i], raw.data() + (i * static_cast<std::size_t>(n) + k) * 4, 4);
    return c;
  }
  static double Rank(const std::vector<std::vector<float>>& c, const char* a, const char* b) {
    return Spearman(c[std::size_t(Node_exists(a) - 1)], c[std::size_t(Node_exists(b) - 1)]);
  }
  // A model of the variables (file order) opened in the window, whose
  // members become a D-vine in the panel by double-clicks on the list, in
  // the order of chain.
  void BuildDVine(const std::string& file, const std::vector<std::string>& variables,
                  const std::vector<const char*>& chain) {
    const std::string path = WriteModel(file, variables);
    ASSERT_TRUE(OpenActive());
    win->OpenGivenFile(path);
    win->TestWidgets().mitViewDep->trigger();
    TDependencePanel* panel = Panel();
    QTest::mouseClick(panel->TestWidgets().chkDepVines, Qt::LeftButton);
    QComboBox* type = panel->TestWidgets().chkVinesType;
    type->setFocus();
    while (type->currentIndex() != 2) QTest::keyClick(type, Qt::Key_Down);
    for (const char* n : chain) {
      QTreeWidget* list = panel->TestWidgets().listDepends;
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(1) == n);
      panel->listDependsDblClick();
    }
    auto* view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->N(), static_cast<int>(chain.size()));
    for (std::size_t k = 0; k < chain.size(); ++k)
      ASSERT_EQ(view->Name(static_cast<int>(k)).toStdString(), chain[k]);
  }
  // A click on the vine cell, then text and Enter in the correlation edit.
  void TypeIn(TMorvikVine* view, TVineCell cell, const char* text) {
    const TVineRect r = view->Geometry().CellRect(cell, view->ScrollX(), view->ScrollY());
    const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* edit = Panel()->TestWidgets().edtDepRank;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // The copula box moved by its keys to the copula whose title begins so:
  // Home to the first, then down (each a choice the panel stores, or
  // refuses and shows the structure's own again).
  void ChooseCopula(const QString& title) {
    QComboBox* copula = Panel()->TestWidgets().cbxBivariateType;
    copula->setFocus();
    QTest::keyClick(copula, Qt::Key_Home);
    for (int k = 0; k < copula->count() && !copula->currentText().startsWith(title); ++k)
      QTest::keyClick(copula, Qt::Key_Down);
  }
};

TEST_F(DependenceValuesWindow, AMatrixKeepsItsCellsWhenAMemberIsDeleted) {
  // The saved six-member matrix of the report.
  Init_data();
  const char* names[] = {"V1", "V2", "V3", "V4", "V5", "V6"};
  for (const char* n : names) AddVariable(n);
  SyncNodes();
  for (int k = 1; k < 6; ++k) ASSERT_TRUE(Attach(names[k], names[k - 1]));
  SetCurrentDependenceStructureRoot(Node("V1"), "matrix");
  ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
  ASSERT_TRUE(CMatrix_Initialize());
  const struct {
    const char *a, *b;
    double r;
  } cells[] = {{"V1", "V2", 0.6},  {"V1", "V3", 0.4},  {"V1", "V5", -0.3},
               {"V1", "V6", -0.1}, {"V2", "V5", -0.2}, {"V5", "V6", 0.5}};
  for (const auto& c : cells) ASSERT_TRUE(CMatrix_SetCell(Node(c.a), Node(c.b), c.r));
  SetCurrentDependenceStructureRoot(nullptr, "");
  Mark_AllTSMObjectsSelected(true);
  ASSERT_GT(WriteTSMFile(Path("matrix.tsm").c_str()), 0);
  Init_data();

  ASSERT_TRUE(OpenActive());
  win->OpenGivenFile(Path("matrix.tsm"));
  win->TestWidgets().mitViewDep->trigger();
  QTest::mouseClick(Panel()->TestWidgets().chkDepVines, Qt::LeftButton);
  ASSERT_TRUE(Panel()->TestWidgets().gridDepends->isVisible());
  EXPECT_EQ(Cell("V1", "V2").toStdString(), "0.60");
  EXPECT_EQ(Cell("V1", "V3").toStdString(), "0.40");
  Panel()->grab().save(QString::fromStdString(Path("matrix_before.png")));

  // V3 goes on the Variables panel, as a user deletes it.
  DeleteVariable("V3");
  for (const auto& c : cells) {
    if (std::strcmp(c.b, "V3") != 0) {
      EXPECT_EQ(Cell(c.a, c.b).toStdString(), QString::number(c.r, 'f', 2).toStdString())
          << c.a << "," << c.b;
    }
  }
  EXPECT_EQ(Cell("V1", "V4").toStdString(), "");
  EXPECT_EQ(Cell("V4", "V6").toStdString(), "");
  Panel()->grab().save(QString::fromStdString(Path("matrix_after.png")));
  {
    // Filled, the matrix samples what it shows.
    SetCurrentDependenceStructureRoot(Node("V1"), nullptr);
    for (const char* a : {"V1", "V2", "V4", "V5", "V6"}) {
      for (const char* b : {"V1", "V2", "V4", "V5", "V6"}) {
        if (std::strcmp(a, b) < 0 &&
            std::fabs(CMatrix_GetCell(Node(a), Node(b)) - CorrNotSet) < 1e-9) {
          ASSERT_TRUE(CMatrix_SetCell(Node(a), Node(b), 0.0));
        }
      }
    }
    ASSERT_TRUE(CMatrix_Verify(false));
    const auto c = Run(100, 3);  // 10 000 samples: 5 standard errors below 0.05
    EXPECT_NEAR(Rank(c, "V1", "V2"), 0.6, 0.04);
    EXPECT_NEAR(Rank(c, "V1", "V6"), -0.1, 0.05);
    EXPECT_NEAR(Rank(c, "V5", "V6"), 0.5, 0.04);
    for (const char* a : {"V1", "V2", "V4", "V5", "V6"}) {
      for (const char* b : {"V1", "V2", "V4", "V5", "V6"}) {
        if (std::strcmp(a, b) < 0 && CMatrix_GetCell(Node(a), Node(b)) == 0.0) {
          ASSERT_TRUE(CMatrix_SetCell(Node(a), Node(b), CorrNotSet));
        }
      }
    }
  }

  // Ctrl+Z gives V3 and its cells back.
  win->TestWidgets().listVar->setFocus();
  QTest::keyClick(win->TestWidgets().listVar, Qt::Key_Z, Qt::ControlModifier);
  win->TestWidgets().mitViewDep->trigger();
  for (const auto& c : cells)
    EXPECT_EQ(Cell(c.a, c.b).toStdString(), QString::number(c.r, 'f', 2).toStdString()) << c.a;

  // The head V1 deleted, then Ctrl+Z: the matrix is current again as a whole,
  // not from the member that headed it meanwhile.
  DeleteVariable("V1");
  EXPECT_EQ(Cell("V2", "V5").toStdString(), "-0.20");
  win->TestWidgets().mitViewVar->trigger();
  win->TestWidgets().listVar->setFocus();
  QTest::keyClick(win->TestWidgets().listVar, Qt::Key_Z, Qt::ControlModifier);
  win->TestWidgets().mitViewDep->trigger();
  EXPECT_EQ(Panel()->TestWidgets().gridModel->rowCount(), 6);
  for (const auto& c : cells)
    EXPECT_EQ(Cell(c.a, c.b).toStdString(), QString::number(c.r, 'f', 2).toStdString()) << c.a;

  // File > New: the address label does not keep the old model's names.
  Panel()->TestWidgets().gridDepends->setCurrentIndex(
      Panel()->TestWidgets().gridDepends->model()->index(0, 2));
  ASSERT_TRUE(Panel()->TestWidgets().labDepMxAdress->text().contains("V1"));
  f.prompt.answers = {TAnswer::No};
  win->TestWidgets().mitNew->trigger();
  EXPECT_FALSE(Panel()->TestWidgets().labDepMxAdress->text().contains("V1"))
      << Panel()->TestWidgets().labDepMxAdress->text().toStdString();
}

TEST_F(DependenceValuesWindow, ANewModelShowsNoStructureType) {
  // A D-vine model first, then File > New: "Dep. type" names no type until
  // a structure exists.
  Init_data();
  for (const char* n : {"a", "b", "c"}) AddVariable(n);
  SyncNodes();
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "b"));
  SetCurrentDependenceStructureRoot(Node("a"), "chain");
  ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
  SetCurrentDependenceStructureRoot(nullptr, "");
  Mark_AllTSMObjectsSelected(true);
  ASSERT_GT(WriteTSMFile(Path("dvine.tsm").c_str()), 0);
  Init_data();
  ASSERT_TRUE(OpenActive());
  win->OpenGivenFile(Path("dvine.tsm"));
  win->TestWidgets().mitViewDep->trigger();
  QTest::mouseClick(Panel()->TestWidgets().chkDepVines, Qt::LeftButton);
  EXPECT_EQ(Panel()->TestWidgets().LabelCurrentDepType->text().toStdString(), "D-Vine");
  f.prompt.answers = {TAnswer::No};
  win->TestWidgets().mitNew->trigger();
  win->TestWidgets().mitViewDep->trigger();
  EXPECT_EQ(Panel()->TestWidgets().LabelCurrentDepType->text().toStdString(), "");
  QTest::mouseClick(Panel()->TestWidgets().chkDepVines, Qt::LeftButton);
  EXPECT_EQ(Panel()->TestWidgets().LabelCurrentDepType->text().toStdString(), "");
}

TEST_F(DependenceValuesWindow, ADVineBuiltInThePanelSamplesWhatItsViewShows) {
  // V1..V6 chained by double-clicks on the list, the first tree typed into
  // the cells, Transcend, V2,V4|V3 = -0.6, V2,V5|V3,V4 = 0.5 and the
  // Clayton copula: every first-tree pair reaches its value (V4-V5 once
  // drifted, the turned copula of V2,V4|V3 read the wrong way round).
  const char* names[] = {"V1", "V2", "V3", "V4", "V5", "V6"};
  const double first[] = {0.60, 0.46, 0.63, 0.40, 0.50};
  ASSERT_NO_FATAL_FAILURE(BuildDVine("dvine.tsm", {"V4", "V1", "V6", "V2", "V5", "V3"},
                                     {std::begin(names), std::end(names)}));
  TDependencePanel* panel = Panel();
  auto* view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
  ASSERT_NE(view, nullptr);
  auto type_in = [&](TVineCell cell, const char* text) { TypeIn(view, cell, text); };
  for (int k = 0; k < 5; ++k) type_in({k, 1}, QByteArray::number(first[k], 'f', 2).constData());
  QTest::mouseClick(panel->TestWidgets().butVineTranscend, Qt::LeftButton);
  view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Transcended());
  type_in({1, 2}, "-0.6");
  type_in({1, 3}, "0.5");
  EXPECT_EQ(view->CellText({1, 2}).toStdString(), "-0.60");
  EXPECT_EQ(view->CellText({1, 3}).toStdString(), "0.50");
  // A cell never set says so by showing nothing (it read "-0.00").
  EXPECT_NEAR(Vine_GetCorrValue(Node("V1"), 2), CorrNotSet, 1e-9);
  EXPECT_EQ(view->CellText({0, 2}).toStdString(), "");
  QComboBox* copula = panel->TestWidgets().cbxBivariateType;
  ChooseCopula("Clayton - Lower");
  ASSERT_TRUE(copula->currentText().startsWith("Clayton - Lower"));
  panel->grab().save(QString::fromStdString(Path("dvine.png")));
  ASSERT_EQ(GetBivariateType(Node("V1")), CopulaClayton);
  for (int k = 0; k < 5; ++k)
    ASSERT_NEAR(Vine_GetCorrValue(Node(names[k]), 1), first[k], 1e-6) << names[k];

  // 20 000 samples: 5 standard errors of a rank correlation near 0.6 are 0.023.
  const auto c = Run(200, 9);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(Rank(c, names[k], names[k + 1]), first[k], 0.025) << names[k];
}

// The entry and the copula box keep a Frank vine's values within the
// copula's reach: 0.99 typed into a Frank D-vine's cell is refused (marked,
// not stored), 0.98 taken; with the normal copula 0.99 is taken, and Frank
// chosen then is refused naming the pair, the box going back to normal.
// A value the node would keep as 1 (0.99999999) is refused whatever the copula.
TEST_F(DependenceValuesWindow, AFrankVineTakesNoValuePastItsReach) {
  ASSERT_NO_FATAL_FAILURE(BuildDVine("reach.tsm", {"A", "B", "C"}, {"A", "B", "C"}));
  TDependencePanel* panel = Panel();
  auto* view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
  ASSERT_NE(view, nullptr);
  ChooseCopula("Frank");
  ASSERT_EQ(GetBivariateType(Node("A")), CopulaFrank);
  QLineEdit* edit = panel->TestWidgets().edtDepRank;
  TypeIn(view, {0, 1}, "0.99");
  EXPECT_NE(edit->toolTip().toStdString().find("Frank copula"), std::string::npos)
      << edit->toolTip().toStdString();
  EXPECT_LT(std::fabs(Vine_GetCorrValue(Node("A"), 1)), 0.9);  // not set
  TypeIn(view, {0, 1}, "0.98");
  EXPECT_NEAR(Vine_GetCorrValue(Node("A"), 1), 0.98, 1e-6);
  TypeIn(view, {1, 1}, "0.99999999");
  EXPECT_NE(edit->toolTip().toStdString().find("is kept as 1.0"), std::string::npos)
      << edit->toolTip().toStdString();
  ChooseCopula("Normal");
  ASSERT_EQ(GetBivariateType(Node("A")), CopulaNormal);
  TypeIn(view, {1, 1}, "0.99");
  EXPECT_NEAR(Vine_GetCorrValue(Node("B"), 1), 0.99, 1e-6);
  f.prompt.shown.clear();
  QComboBox* box = panel->TestWidgets().cbxBivariateType;
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);  // Frank, the first

  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_NE(f.prompt.shown.back().text.find("B–C"), std::string::npos)
      << f.prompt.shown.back().text;
  EXPECT_EQ(GetBivariateType(Node("A")), CopulaNormal);
  EXPECT_TRUE(box->currentText().startsWith("Normal")) << box->currentText().toStdString();
}

}  // namespace
}  // namespace tesmira::wb
