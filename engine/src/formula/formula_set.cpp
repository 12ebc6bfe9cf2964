/*
 * Wraps a formula::SetProgram behind a fixed interface: Prepare compiles the formulas and checks
 * them in a first pass, and every later call forwards to the program. The sample-list functions
 * adapt that interface to TSampleList blocks by copying names and values in and out. inputCount_
 * ties the two together: it holds how many inputs the last Prepare accepted.
 */
#include "formula/formula_set.h"

#include <algorithm>

#include "formula/model_environment.h"
#include "formula/set_program.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"

namespace tesmira {

FormulaSet::FormulaSet() : program_(std::make_unique<formula::SetProgram>()) {}
FormulaSet::~FormulaSet() = default;

bool FormulaSet::Prepare(const std::vector<std::string>& inputNames, std::string& message) {
  formula::ModelEnvironment env;
  double value = 0;
  bool ok =
      program_->Evaluate(env, formula::SetMode::RunFirstPass, 0, false, {}, &inputNames, value);
  message = ok ? std::string() : program_->Message();
  // Zero after a failure, so EvaluateSampleLists copies no input into a program that was not
  // prepared.
  inputCount_ = ok ? inputNames.size() : 0;
  return ok;
}

double* FormulaSet::Inputs() { return program_->Inputs(); }
bool FormulaSet::Evaluate(bool& failed) { return program_->Sample(failed); }
int FormulaSet::OutputCount() const { return program_->OutputCount(); }
const double* FormulaSet::Outputs() const { return program_->Outputs(); }
const std::string& FormulaSet::OutputName(int k) const { return program_->OutputName(k); }
int FormulaSet::OutputFormula(int k) const { return program_->OutputFormula(k); }
std::string FormulaSet::OutputLabel(int k) const { return program_->OutputLabel(k); }
const std::string& FormulaSet::Message() const { return program_->Message(); }

static int ListCount(const TSampleList& list) {
  // count is a stored int16_t; clamping keeps a negative or oversized count from indexing past the
  // entries array.
  return std::clamp(static_cast<int>(list.count), 0, static_cast<int>(MaxSampleListEntries));
}

bool FormulaSet::PrepareSampleLists(const TSampleList& inputs, TSampleList& outputs,
                                    std::string& message) {
  std::vector<std::string> names;
  int count = ListCount(inputs);
  for (int i = 0; i < count; ++i) names.emplace_back(ShortStringView(inputs.entries[i].name));
  if (!Prepare(names, message)) return false;
  // Outputs past MaxSampleListEntries get no list entry, and entries after the last output are
  // left as they were.
  int n = std::min(OutputCount(), static_cast<int>(MaxSampleListEntries));
  for (int k = 0; k < n; ++k) {
    TSampleListEntry& e = outputs.entries[k];
    SetShortString(e.name, OutputName(k));
    SetEntryValue(e, 1.0);
    e.objectIndex = static_cast<int16_t>(OutputFormula(k));
  }
  outputs.count = static_cast<int16_t>(n);
  return true;
}

bool FormulaSet::EvaluateSampleLists(const TSampleList& inputs, TSampleList& outputs,
                                     bool& failed) {
  double* in = Inputs();
  int count = ListCount(inputs);
  int prepared = static_cast<int>(inputCount_);
  // Copies only the inputs present both in the list and in the prepared program.
  for (int i = 0; i < count && i < prepared; ++i) in[i] = EntryValue(inputs.entries[i]);
  bool accepted = Evaluate(failed);
  // On failure the output list keeps the values it held before.
  if (!failed) {
    int n = std::min(OutputCount(), static_cast<int>(MaxSampleListEntries));
    const double* out = Outputs();
    for (int k = 0; k < n; ++k) SetEntryValue(outputs.entries[k], out[k]);
  }
  return accepted;
}

}  // namespace tesmira
