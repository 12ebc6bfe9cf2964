/*
 * Test fixture for simulation runs: each test gets a model file in its own folder, builds run
 * requests from the defaults, and reads a comma-separated sample file into column names and
 * numeric rows for lookup by name.
 */
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model_builder.h"
#include "model_fixture.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/objects.h"
#include "tesmira/simulation.h"

// A fresh model whose file lives in a folder of its own.
class SimulationTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    SetModelFileName((dir_ / "model.tsm").string().c_str());
  }

  TRunRequest Request(int runs, int seed, int options = 0) const {
    TRunRequest r = DefaultRunRequest;
    r.runs = runs;
    r.seed = seed;
    r.options = options;
    return r;
  }

  static std::string Message(const TRunRequest& r) {
    // The message is length-prefixed: byte 0 holds the count and the text follows, so
    // {3,'a','b','c'} yields "abc".
    return std::string(reinterpret_cast<const char*>(r.message + 1), r.message[0]);
  }

  // The comma-separated sample file: names and rows.
  std::vector<std::string> names_;
  std::vector<std::vector<double>> rows_;
  void ReadSae(const std::string& path) {
    names_.clear();
    rows_.clear();
    std::istringstream text(ReadAll(path));
    std::string line;
    bool first = true;
    while (std::getline(text, line)) {
      // Strips a trailing carriage return so files with CRLF line endings parse the same way.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::istringstream fields(line);
      std::string field;
      std::vector<double> row;
      while (std::getline(fields, field, ',')) {
        while (!field.empty() && field.front() == ' ') field.erase(0, 1);
        // The first non-blank line supplies the names; later fields go through stod, which throws
        // on non-numeric text.
        if (first)
          names_.push_back(field);
        else
          row.push_back(std::stod(field));
      }
      if (!first) rows_.push_back(row);
      first = false;
    }
  }
  double Value(const std::vector<double>& row, const std::string& name) const {
    for (std::size_t k = 0; k < names_.size(); ++k)
      if (names_[k] == name) return row[k];
    // A missing column records a non-fatal failure and returns NaN, so the test keeps running.
    ADD_FAILURE() << "no column " << name;
    return NAN;
  }
};
