/*
 * Builds navigation-stack entries for jumps between model objects, and finds objects by name or by
 * the linked file they come from. Names cross between the engine's code page 437 form and UTF-8 at
 * each of these boundaries.
 */
#include "navigation.h"

#include "cp437.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/records.h"
#include "tesmira/short_string.h"

namespace tesmira::wb {

namespace {

std::string NameOf(int kind, int number) {
  // An object the engine does not return yields an empty name.
  const void* object = Get_TSMObject(number, kind);
  if (object == nullptr) return "";
  char name[256] = {};
  Get_TSMObjectName(kind, object, name);
  return name;
}

}  // namespace

TNavEntry MakeNavEntry(const std::string& currentFile, int originKind, int originNumber,
                       int targetKind, int targetNumber) {
  // A target kind of 0 makes the jump land on the origin itself.
  if (targetKind == 0) {
    targetKind = originKind;
    targetNumber = originNumber;
  }
  TNavEntry entry;
  entry.TargetKind = targetKind;
  entry.OriginKind = originKind;
  entry.OriginName = Cp437ToUtf8(NameOf(originKind, originNumber));
  std::string target = NameOf(targetKind, targetNumber);
  const bool linked = IsLinkedTSMObject(targetNumber, targetKind) > 0;
  // Only a linked formula with an empty name gets the fallback: a blank, then its text, then its
  // description.
  if (linked && targetKind == ObjFormula && target.empty()) {
    if (const auto* udf = static_cast<const TUdf*>(Get_TSMObject(targetNumber, ObjFormula)))
      target = std::string(" ").append(std::string(ShortStringView(udf->text))) +
               std::string(ShortStringView(udf->description));
  }
  entry.TargetName = Cp437ToUtf8(target);
  // Only a linked target records the current file, so that Back can reopen it.
  if (linked) entry.ReturnFile = currentFile;
  return entry;
}

int ObjectNumberByName(int kind, const std::string& name) {
  const std::string cp = Utf8ToCp437(name);
  // The random-variable kind searches the variables; any other kind searches the formulas.
  return kind == ObjRandomVariable ? Variable_exists(cp.c_str()) : UDF_exists(cp.c_str());
}

std::string LinkedFileOf(int kind, int number) {
  // An object that is not linked, that is one of the model's own, yields an empty path.
  if (IsLinkedTSMObject(number, kind) <= 0) return "";
  // The file Open read for the object, wherever the model's folder went.
  return LinkFile(number, kind).Shown();
}

}  // namespace tesmira::wb
