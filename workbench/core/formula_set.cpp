/*
 * Finds and deletes formulas whose text is empty and whose name no formula text uses, and runs the
 * engine's check over the whole formula set. When the check fails, CheckFormulaSet selects the
 * failing formula in the formulas list. Then, depending on its flags, it asks whether to edit the
 * formula or to switch to the formulas view.
 */
#include "formula_set.h"

#include <string>

#include "ascii_text.h"
#include "cp437.h"
#include "model_helpers.h"
#include "tesmira/formula.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tokenizer.h"
#include "workbench.h"

namespace tesmira::wb {

bool IsEmptyUnusedFormula(int number) {
  auto* udf = static_cast<TUdf*>(Get_TSMObject(number, ObjFormula));
  if (udf == nullptr) return false;
  std::string_view text = ShortStringView(udf->text);
  // Empty means no text at all or a single NUL character.
  if (!(text.empty() || (text.size() == 1 && text[0] == '\0'))) return false;
  // Used means the lowercased name occurs as an identifier token in some formula's text. A missing
  // formula returns false.
  TTok pattern{TokId, common::LowerCaseAscii(ShortStringView(udf->name))};
  const int count = Get_TSMObjectsNumber(ObjFormula);
  for (int i = 1; i <= count; ++i) {
    auto* other = static_cast<TUdf*>(Get_TSMObject(i, ObjFormula));
    if (other && FindToken(pattern, ShortStringView(other->text)) > 0) return false;
  }
  return true;
}

int RemoveEmptyFormulas() {
  int removed = 0;
  // Runs from the last index down, so a deletion never shifts an index that is still to be
  // visited.
  for (int i = Get_TSMObjectsNumber(ObjFormula); i >= 1; --i)
    if (IsEmptyUnusedFormula(i)) {
      Delete_TSMObject(Get_TSMObject(i, ObjFormula));
      ++removed;
    }
  return removed;
}

bool CheckFormulaSet(TWorkbench& wb, bool interactive, bool formulasPanelVisible) {
  if (Get_TSMObjectsNumber(ObjFormula) == 0) return true;
  TUdf* failing = nullptr;
  char text[512] = {};
  double value = 0;
  // A result of 1 means the set passed. Otherwise text holds the engine's message and failing may
  // point at the formula concerned.
  if (Process_UDF(&failing, text, &value) == 1) return true;
  std::string message = Cp437ToUtf8(text).substr(0, 255);
  if (failing != nullptr) {
    message = (Cp437ToUtf8(ShortStringView(failing->name)) + ": " + message).substr(0, 255);
    const int index = Get_TSMObjectIndex(failing, ObjFormula);
    wb.Ui().UpdateView(ViewFormulas);
    // The engine index is 1-based and the list row 0-based.
    if (index > 0) {
      wb.Ui().SelectListItem(TObjectList::Formulas, index - 1);
      wb.Ui().ListClick(TObjectList::Formulas);
    }
  }
  if (interactive) {
    TAnswer a = wb.Prompt().Ask(
        TMessageKind::Error,
        "A diagnostic error:\n\r" + message + "\n\r" + "Would you like to edit this udf?.",
        BtnYesNoCancel);
    // No goes on as if the check had passed. Yes opens the formulas panel, and both Yes and Cancel
    // return false.
    if (a == TAnswer::No) return true;
    if (a == TAnswer::Yes) wb.Ui().ChangePanel(TPanel::Formulas);
    return false;
  }
  message = "Formula/UDF check failed with message:\n\r" + message;
  // Without interaction the check only reports, offering to switch views when the formulas panel
  // is hidden, and the result is false either way.
  if (formulasPanelVisible) {
    wb.Prompt().Ask(TMessageKind::Error, message, BtnOk);
  } else if (wb.Prompt().Ask(TMessageKind::Error,
                             message + "\n\r\n\r" + "Switch to Formula/UDF view?",
                             BtnYesNo) == TAnswer::Yes) {
    wb.Ui().ChangePanel(TPanel::Formulas);
  }
  return false;
}

}  // namespace tesmira::wb
