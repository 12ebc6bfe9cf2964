// The formula set: the empty unused formulas and the whole set's check.
#pragma once

namespace tesmira::wb {

class TWorkbench;

// A formula (1-based) whose text is empty (or one NUL character) and whose
// name no formula uses as an identifier.
bool IsEmptyUnusedFormula(int number);
// Deletes every empty unused formula, last first; the number deleted.
int RemoveEmptyFormulas();

// Checks the whole formula set. On failure the failing formula (when the
// engine names one) is selected in a rebuilt formula list; interactive asks
// "A diagnostic error:..." (No goes on, Yes shows the formulas panel), the
// plain check reports the failure (and offers the formulas panel when it is
// not visible). True when the caller may go on.
bool CheckFormulaSet(TWorkbench& wb, bool interactive, bool formulasPanelVisible);
}  // namespace tesmira::wb
