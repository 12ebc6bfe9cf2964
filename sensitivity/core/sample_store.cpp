/*
 * Implements the variable record, lookups in a variable list, closing of the sample store, the
 * left-out-rows message and the job matrix view. A TJobMatrix reads each cell through its position
 * map into a shared base matrix, so several jobs can view one matrix. ToMatrix turns such a view
 * into an ordinary square matrix.
 */
#include "sample_store.h"

#include "ascii_text.h"

namespace tesvane {

TRandomVariable::TRandomVariable(int32_t id, std::string name, std::string description,
                                 int32_t isFunctional, int32_t varType, std::string binaryFileName)
    : Id(id),
      Name(std::move(name)),
      Description(std::move(description)),
      VarType(varType),
      IsFunctional(isFunctional),
      BinaryFileName(std::move(binaryFileName)) {}

std::string TRandomVariable::TypeText() const {
  switch (VarType) {
    case 0: return "continunous";
    case 1: return "discrete";
    default: return "n/a";
  }
}

std::string TRandomVariable::FunctionalText() const {
  switch (IsFunctional) {
    case 0: return "probabilistic / input";
    case 1: return "functional / output";
    default: return "n/a";
  }
}

TRandomVariableRef TRandVarList::FindByName(const std::string& text) const {
  for (const auto& v : Items)
    if (common::SameNameAscii(v->Name, text)) return v;
  return nullptr;
}

TRandomVariableRef TRandVarList::FindById(int32_t id) const {
  for (const auto& v : Items)
    if (v->Id == id) return v;
  return nullptr;
}

void TFileData::Close() {
  FileName.clear();
  Names.clear();
  VarCount = 0;
  SampleCount = 0;
  Samples.clear();
  // shrink_to_fit releases the sample memory. DistinctCounts, MinValues, MaxValues and Variables
  // are left untouched.
  Samples.shrink_to_fit();
  LeftOut = {};
}

std::string LeftOutText(const TLeftOutRows& left) {
  if (left.Rows <= 0) return {};
  // The reason depends on how many of the left-out rows had a missing value: all of them, none, or
  // some. Example, Rows 1 with MissingRows 1 reads "1 row left out: a value is missing (the first
  // in line ...".
  const char* why = left.MissingRows == left.Rows ? "a value is missing"
                    : left.MissingRows == 0       ? "a value is not a number"
                                                  : "a value is missing or not a number";
  return std::to_string(left.Rows) + (left.Rows == 1 ? " row" : " rows") + " left out: " + why +
         " (the first in line " + std::to_string(left.FirstLine) + ", where \"" + left.FirstName +
         "\" " + left.FirstCause + ")";
}

TJobMatrix::TJobMatrix(TSquareMatrix own)
    : base_(std::make_shared<const TSquareMatrix>(std::move(own))) {
  map_.resize(static_cast<size_t>(base_->Size()));
  // An owned matrix uses the identity map, so its cell (i, j) is the base's cell (i, j).
  for (size_t i = 0; i < map_.size(); ++i) map_[i] = static_cast<int32_t>(i);
}

TJobMatrix::TJobMatrix(std::shared_ptr<const TSquareMatrix> base, std::vector<int32_t> map)
    : base_(std::move(base)), map_(std::move(map)) {}

TSquareMatrix TJobMatrix::ToMatrix() const {
  TSquareMatrix m(Size());
  for (int32_t i = 0; i < Size(); ++i)
    for (int32_t j = 0; j < Size(); ++j) m(i, j) = (*this)(i, j);
  return m;
}

}  // namespace tesvane
