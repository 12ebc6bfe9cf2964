// Helpers of the sensitivity tests: a temporary folder, a reader host that
// records what the readers show and answers the picker, file writing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "file_commands.h"
#include "reader_host.h"
#include "sample_store.h"
#include "text_samples.h"

namespace tesvane::test {

class TTempDir {
 public:
  TTempDir() {
    static int counter = 0;
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("tesvane_test_" + std::to_string(rd()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TTestHost : public TReaderHost {
 public:
  std::vector<std::string> Messages, Errors, Statuses;
  std::vector<int32_t> Progress;
  int PickerShown = 0;
  int32_t PickerMaximum = -1;
  int32_t PickerCount = -1;
  bool ConfirmPicker = false;
  std::vector<int32_t> PickedIds;
  int Processed = 0;            // ProcessMessages calls
  size_t ProgressAtPicker = 0;  // progress steps before the picker showed

  void ShowProgress(bool) override {}
  void SetProgress(int32_t percent) override { Progress.push_back(percent); }
  void SetBusyCursor(bool) override {}
  void ProcessMessages() override { ++Processed; }
  // Asked to stop the load from the given call of LoadCancelled on (-1: never).
  int CancelAtAsk = -1;
  int Asked = 0;  // LoadCancelled calls
  bool LoadCancelled() override { return CancelAtAsk >= 0 && Asked++ >= CancelAtAsk; }
  void SetStatus(const std::string& text) override { Statuses.push_back(text); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  bool PickVariables(const TRandVarList& variables, int32_t maximum, TIntList& checked) {
    ++PickerShown;
    ProgressAtPicker = Progress.size();
    PickerMaximum = maximum;
    PickerCount = variables.Count();
    if (!ConfirmPicker) return false;
    checked.Items = PickedIds;
    return true;
  }
  // The Open command's choice with this host as the picker.
  TVariableChoice Choice(bool importSelected) {
    TVariableChoice choice;
    choice.ImportSelected = importSelected;
    choice.Pick = [this](const TRandVarList& variables, int32_t maximum, TIntList& checked) {
      return PickVariables(variables, maximum, checked);
    };
    return choice;
  }
};

#ifdef TESVANE_TEST_DATA
// The six variables of data/fixture.sae.
inline TFileData LoadFixture() {
  TTestHost host;
  TFileData store;
  store.FileName = std::string(TESVANE_TEST_DATA) + "/fixture.sae";
  TIntList all;
  for (int i = 0; i < 6; ++i) all.Add(i);
  EXPECT_TRUE(ReadTextSamples(store, VariableSelector(&all, {}), host));
  return store;
}
#endif

}  // namespace tesvane::test
