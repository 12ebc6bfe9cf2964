// The variables, formulas and dependence lists at the sizes where telling names apart
// changes its way (all pairs up to 400 names, near ones beyond) and at the
// most a model holds: names
// alike but for two letters in their middle, in a column too narrow for
// them, keep the letters that tell them apart, no two rows alike, and show
// the whole name on hover.
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtWidgets/QHeaderView>
#include <algorithm>
#include <random>

#include "cp437.h"
#include "dependence_panel.h"
#include "elided_name_rows.h"
#include "name_rows.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

// `count` names "Kosten_Werk_Abt_" + two letters + "_Nord_Summe" in an
// order drawn from the seed, in code page 437's letters.
std::vector<std::string> AlikeNames(int count, uint32_t seed) {
  static const char* const kLetters[] = {
      "a", "ä", "b", "é", "ö", "ü", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
      "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "A", "Ä", "B", "É", "Ö", "Ü",
      "C", "D", "E", "F", "G", "H", "ß", "ç", "ñ", "à", "è", "ì", "ò", "ù", "â", "ê", "î", "ô",
      "û", "ë", "ï", "å", "æ", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::vector<std::string> all;
  for (const char* x : kLetters)
    for (const char* y : kLetters)
      all.push_back(std::string("Kosten_Werk_Abt_") + x + y + "_Nord_Summe");
  std::shuffle(all.begin(), all.end(), std::mt19937(seed));
  // Names alike but for ASCII case are one name to the engine.
  std::vector<std::string> names;
  QSet<QString> seen;
  for (const std::string& n : all) {
    if (static_cast<int>(names.size()) == count) break;
    if (seen.contains(QString::fromStdString(n).toLower())) continue;
    seen.insert(QString::fromStdString(n).toLower());
    names.push_back(n);
  }
  return names;
}

TEST_F(WindowTest, ListsOfEverySizeKeepNamesApart) {
  // A model holds at most 1000 variables and 1000 formulas.
  for (int rows : {10, 400, 401, 1000}) {
    SCOPED_TRACE(rows);
    const std::vector<std::string> names = AlikeNames(rows, static_cast<uint32_t>(rows));
    ASSERT_EQ(static_cast<int>(names.size()), rows);
    std::vector<std::string> stored;
    std::vector<std::pair<std::string, std::string>> formulas;
    for (const std::string& n : names) stored.push_back(Utf8ToCp437(n));
    // As many formulas, named alike, each of one variable.
    for (size_t k = 0; k < stored.size(); ++k)
      formulas.push_back({Utf8ToCp437("F_" + names[k]).substr(0, MaxNameLength), stored[k]});
    const std::string model = WriteModel("alike.tsm", stored, formulas);
    auto& w = Open();
    w.resize(800, 650);
    w.show();
    w.OpenGivenFile(model);
    QApplication::processEvents();
    TDependencePanel* dependence = w.DependencePanel();
    const std::pair<QAbstractItemView*, TPanel> lists[] = {
        {w.TestWidgets().listVar, TPanel::Variables},
        {w.TestWidgets().listFor, TPanel::Formulas},
        {dependence->TestWidgets().listDepends, TPanel::Dependence}};
    for (const auto& [list, panel] : lists) {
      SCOPED_TRACE(list->objectName().toStdString());
      w.ChangePanel(panel);
      QApplication::processEvents();
      if (auto* table = qobject_cast<QTableView*>(list)) table->setColumnWidth(1, 110);
      // The name column is the last there: narrowed as a narrow panel has it.
      if (auto* tree = qobject_cast<QTreeView*>(list)) {
        tree->header()->setStretchLastSection(false);
        tree->setColumnWidth(1, 110);
      }
      auto* delegate = dynamic_cast<common::TElidedNameRows*>(list->itemDelegateForColumn(1));
      ASSERT_NE(delegate, nullptr);
      QAbstractItemModel& m = *list->model();
      ASSERT_EQ(m.rowCount(), rows);
      QSet<QString> shown;
      for (int r = 0; r < rows; ++r) {
        const QModelIndex index = m.index(r, 1);
        const QString name = index.data().toString();
        const QString text = delegate->ShownText(*list, index);
        ASSERT_TRUE(common::test::IsCutOf(text, name)) << text.toStdString();
        EXPECT_LT(text.size(), name.size()) << text.toStdString();  // cut, not whole
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), name);
        shown.insert(text);
      }
      EXPECT_EQ(shown.size(), rows);
    }
    win.reset();
  }
}

}  // namespace
}  // namespace tesmira::wb::test
