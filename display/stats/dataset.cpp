/*
 * Holds a matrix of doubles with one row per variable and one column per point, generated names
 * "var000", "var001" and so on, and for each variable a lazily built sorted copy. SetValue marks
 * that copy stale, and SortedColumn rebuilds it on the next request.
 */
#include "stats/dataset.h"

#include <cstdio>

namespace stats {

Dataset::Dataset(std::int32_t points, std::int32_t variables) : Values(variables, points) {
  std::int32_t rows = Values.Rows();
  VariableNames.resize(static_cast<std::size_t>(rows));
  for (std::int32_t i = 0; i < rows; ++i) {
    char name[32];
    // Variable 7 gets "var007"; from 1000 on, the name has four digits.
    std::snprintf(name, sizeof name, "var%03d", i);
    VariableNames[static_cast<std::size_t>(i)] = name;
  }
  // One flag per variable, 0 meaning the sorted copy must be rebuilt.
  SortedValid.assign(static_cast<std::size_t>(rows), 0);
  SortedColumns.resize(static_cast<std::size_t>(rows));
}

bool Dataset::ValidVariable(std::int32_t variable) const {
  return variable >= 0 && variable < Values.Rows();
}

std::string Dataset::GetVariableName(std::int32_t variable) const {
  return ValidVariable(variable) ? VariableNames[static_cast<std::size_t>(variable)]
                                 : std::string();
}

// Points are counted from row 0's length, or 0 when there are no variables.
std::int32_t Dataset::NumPoints() const { return Values.Rows() > 0 ? Values.Row(0).Size() : 0; }

double Dataset::GetValue(std::int32_t point, std::int32_t variable) const {
  return Values.Row(variable)[point];
}

void Dataset::SetValue(std::int32_t point, std::int32_t variable, double value) {
  Values.Row(variable)[point] = value;
  if (ValidVariable(variable)) SortedValid[static_cast<std::size_t>(variable)] = 0;
}

double Dataset::ColumnMin(std::int32_t variable) const { return Values.Row(variable).Min(); }

double Dataset::ColumnMax(std::int32_t variable) const { return Values.Row(variable).Max(); }

const Vector& Dataset::SortedColumn(std::int32_t variable) {
  if (!ValidVariable(variable)) return Values.Row(variable);  // reports, gives row 0
  std::size_t v = static_cast<std::size_t>(variable);
  // A variable that was never sorted has no copy yet, so it is built here as well.
  if (!SortedValid[v] || !SortedColumns[v]) {
    SortedColumns[v] = std::make_unique<Vector>(Values.Row(variable));
    SortedColumns[v]->Sort();
    SortedValid[v] = 1;
  }
  return *SortedColumns[v];
}

double Dataset::GetSorted(std::int32_t k, std::int32_t variable) {
  return SortedColumn(variable)[k];
}

}  // namespace stats
