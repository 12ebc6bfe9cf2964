#include "main_view.h"

#include <cstdio>

#include "ascii_text.h"
#include "cp437.h"
#include "model_helpers.h"
#include "simulate_command.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"

namespace tesmira::wb {

std::string VersionCaption() {
  char text[32];
  std::snprintf(text, sizeof text, "%3.1f", GetVelnarVersion());
  return std::string("Tesmira v") + text;
}

TWindowTitles BuildWindowTitles(bool fileOpen, const std::string& fileName, int fileKind,
                                int modelType) {
  if (!fileOpen) return {VersionCaption() + " - no file", "Tesmira"};
  const char* kind = "?";
  if (fileKind == 2 || fileKind == 5)
    kind = "Input";
  else if (fileKind == 3)
    kind = "Output";
  else if (fileKind == 4)
    kind = "Sample";
  // A new model has no name yet: no blank where it would stand.
  const std::string name = fileName.empty() ? std::string() : fileName + " ";
  std::string caption = VersionCaption() + " - " + name + "[" + kind + "]" +
                        (modelType == 2 ? " Formula Model" : " Zozivor Model");
  return {caption,
          fileName.empty() ? std::string("Tesmira") : ExtractFileName(fileName) + " - Tesmira"};
}

std::vector<TViewStep> DecodeViewMask(unsigned mask) {
  // clang-format off
  static const std::pair<unsigned, TViewStep> kOrder[] = {
      {ViewCaption, TViewStep::Caption},         {ViewVariables, TViewStep::VariableList},
      {ViewFormulas, TViewStep::FormulaList},     {ViewDependence, TViewStep::Dependence},
      {ViewLinks, TViewStep::LinkManager},     {ViewEnsureSelection, TViewStep::EnsureSelection},
      {ViewChoosePanel, TViewStep::ChoosePanel},     {ViewGraphRebuild, TViewStep::GraphRebuild},
      {ViewGraph, TViewStep::GraphState}};
  // clang-format on
  std::vector<TViewStep> steps;
  for (const auto& [bit, step] : kOrder)
    if (mask & bit) steps.push_back(step);
  return steps;
}

bool ViewSelectsFirstItem(unsigned mask) {
  return (mask & ViewCaption) && !(mask & ViewKeepSelection);
}

bool AddToRecentFiles(std::array<std::string, 4>& entries, const std::string& name) {
  if (name.empty()) return false;
  std::size_t at = entries.size() - 1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (common::SameNameAscii(entries[i], name)) {
      at = i;
      break;
    }
  for (std::size_t i = at; i > 0; --i) entries[i] = entries[i - 1];
  entries[0] = name;
  return true;
}

bool SaveButtonEnabled(bool fileOpen, int fileKind, bool modified, bool hasFileName,
                       TReportTag reportTag) {
  if (fileOpen && (((fileKind == 2 || fileKind == 5) && modified && hasFileName) || !hasFileName))
    return true;
  return fileKind == 3 && reportTag != TReportTag::Empty;
}

TSaveAsTarget SaveAsTarget(bool reportPanel, TReportTag reportTag, bool hasReportDocument,
                           int fileKind) {
  // The panel's placeholder is no report: it is never written over a file.
  if (reportPanel && reportTag == TReportTag::OfficeDocument && hasReportDocument)
    return TSaveAsTarget::ReportDocument;
  if (reportPanel && reportTag != TReportTag::Empty) return TSaveAsTarget::Report;
  if (fileKind == 2 || fileKind == 5) return TSaveAsTarget::Model;
  return TSaveAsTarget::Nothing;
}

std::string FormatIndexCaption(int kind, int number) {
  int count = Get_TSMObjectsNumber(kind);
  std::size_t digits = count <= 9 ? 1 : count <= 99 ? 2 : count <= 999 ? 3 : 4;
  std::string text = std::to_string(number);
  if (text.size() < digits) text.insert(0, digits - text.size(), ' ');
  return text;
}

namespace {

std::string LinkFileOf(int kind, int number) {
  if (!IsLinkedTSMObject(number, kind)) return {};
  char name[1024] = {};
  GetLinkedFile(number, kind, name);
  return ExtractFileName(MixedTextToUtf8(name));
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::string ObjectListCell(int kind, int row, int column, const TSavedDescriptions* shown) {
  const int number = row + 1;
  void* object = Get_TSMObject(number, kind);
  if (object == nullptr) return column == 0 ? "idx " + std::to_string(number) + " is nil" : "";
  switch (column) {
    case 0: return FormatIndexCaption(kind, number);
    case 1: {
      char name[256] = {};
      Get_TSMObjectName(kind, object, name);
      return Cp437ToUtf8(name);
    }
    case 4: return LinkFileOf(kind, number);
    default: break;
  }
  if (kind == ObjFormula) {
    auto* udf = static_cast<TUdf*>(object);
    return Cp437ToUtf8(column == 2 ? ShortStringView(udf->text)
                                   : ShortStringView(udf->description));
  }
  auto* rv = static_cast<TExtendedRandomVariable*>(object);
  if (column == 3 && shown) return shown->Description(rv);
  if (column == 3) return Cp437ToUtf8(ShortStringView(rv->description));
  TExtendedRandomVariable copy = *rv;
  if (Process_extended_random_variable(&copy, DistributionTitleOp) <= 0) return {};
  std::string text = Trimmed(Cp437ToUtf8(ShortStringView(copy.text[0])));
  const int type = rv->distribution.distType;
  if (type == 11 || type == 12 || type == 14 || type == 15)
    text += ": " + ExtractFileName(MixedTextToUtf8(GetDistributionFileName(*rv)));
  return text;
}

}  // namespace tesmira::wb
