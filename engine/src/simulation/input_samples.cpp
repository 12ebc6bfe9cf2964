#include "simulation/input_samples.h"

#include <string_view>

#include "ascii_text.h"
#include "dependence/generator.h"
#include "files/input_table.h"
#include "model/file_names.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "simulation/run_state.h"
#include "tesmira/files.h"
#include "text/value_text.h"

namespace tesmira {
namespace {

std::string InsertPost(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\");
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return name + "_post";
  return name.substr(0, dot) + "_post" + name.substr(dot);
}

}  // namespace

bool InputSampleSource::Prepare(bool modelTakesInput, std::string& writeName) {
  modelTakesInput_ = modelTakesInput;
  RunSettings& s = Settings();
  TSampleList* inputs = InputSampleList();
  TSampleList* outputs = OutputSampleList();
  if (inputs == nullptr || outputs == nullptr) return false;
  TSampleList savedInputs = *inputs;
  TSampleList savedOutputs = *outputs;

  std::string requested = s.sampleFile;
  std::string source = requested;
  TExtendedRandomVariable* rv = modelTakesInput ? VariableOfNode(NodeAt(1)) : nullptr;
  if (rv) source = std::string(ShortStringView(rv->distribution.u.sample.sampleFile));
  writeName.clear();
  if (source.empty()) return false;
  source = WithFolderAndExtension(source, FileKindSampleText);
  if (!requested.empty() && !modelTakesInput) requested.clear();  // the request names the source
  // Whole paths are compared: a name's compare keeps 32 letters, and two
  // files of a folder whose path is longer were taken for one (the run then
  // wrote "<source>_post" instead of the file the user named).
  const std::string sourcePath =
      source.empty() || source[0] == '/' ? source : ModelFolderText() + source;
  if (!requested.empty() && !common::SameNameAscii(requested, source) &&
      !common::SameNameAscii(requested, sourcePath))
    writeName = requested;
  else if (s.options & 3)
    writeName = InsertPost(source);

  sourceName_ = sourcePath;
  int32_t c = ReadSampleFileHeader(source, inputs, outputs, reader_);
  fileInputs_ = *inputs;
  fileOutputs_ = *outputs;
  inputCount_ = inputs->count;
  outputCount_ = outputs->count;
  columnMap_.assign(static_cast<std::size_t>(inputCount_ + outputCount_) + 1, 0);
  if (modelTakesInput) {
    *inputs = savedInputs;
    *outputs = savedOutputs;
    // Each Sample File variable names its column of the file.
    const int shift = PositionShift(inputs->count);
    for (int d = 1; d <= inputs->count; ++d) {
      TExtendedRandomVariable* rv = VariableOfNode(NodeAt(d));
      if (rv == nullptr) continue;
      int column = rv->samplePosition + shift;
      if (column >= 1 && column <= inputCount_ + outputCount_)
        columnMap_[static_cast<std::size_t>(column)] = d;  // positions outside the file are ignored
    }
  } else {
    for (int k = 1; k <= inputCount_; ++k) columnMap_[static_cast<std::size_t>(k)] = k;
  }
  if (c < 1) {
    reader_.Close();
    return false;
  }
  samples_ = c;
  if (modelTakesInput) {
    // With a probability file the samples are drawn from the binary table;
    // the file entries name the run's input each column feeds.
    for (int k = 0; k < fileInputs_.count; ++k)
      fileInputs_.entries[k].objectIndex =
          static_cast<int16_t>(columnMap_[static_cast<std::size_t>(k + 1)]);
    for (int k = 0; k < fileOutputs_.count; ++k) fileOutputs_.entries[k].objectIndex = 0;
    InputSampleTable& table = RunInputTable();
    const std::string probability = rv ? ProbabilityFileOf(*rv) : std::string();
    if (table.Convert(probability, fileInputs_, fileOutputs_, reader_, c, damage_, sourceName_)) {
      binary_ = true;
    } else if (!damage_.empty()) {
      // A probability file that is there but damaged draws no sample.
      table.Delete();
      reader_.Close();
      return false;
    } else {
      // The text reader may have been consumed by the attempt: read again from the start.
      table.Delete();
      reader_.Close();
      TSampleList in{}, out{};
      if (ReadSampleFileHeader(source, &in, &out, reader_) < 1) return false;
    }
  }
  return true;
}

std::string_view InputSampleSource::ColumnName(int column) const {
  if (column >= 1 && column <= inputCount_)
    return ShortStringView(fileInputs_.entries[column - 1].name);
  if (column > inputCount_ && column <= inputCount_ + outputCount_)
    return ShortStringView(fileOutputs_.entries[column - inputCount_ - 1].name);
  return {};
}

int InputSampleSource::PositionShift(int inputs) const {
  // Positions are 1-based columns. Models saved by earlier workbenches hold
  // 0-based ones: such a model names its variables after their columns, so
  // its names fit the next column better than their own, or, with no name
  // fitting either way, a position is 0, which names no column.
  int fitOwn = 0, fitNext = 0;
  bool zero = false;
  for (int d = 1; d <= inputs; ++d) {
    const TExtendedRandomVariable* rv = VariableOfNode(NodeAt(d));
    if (rv == nullptr || rv->distribution.distType != DistSampleFile) continue;
    const std::string name = common::LowerCaseAscii(ShortStringView(rv->distribution.name));
    const int position = rv->samplePosition;
    zero = zero || position == 0;
    if (!name.empty() && common::LowerCaseAscii(ColumnName(position)) == name) ++fitOwn;
    if (!name.empty() && common::LowerCaseAscii(ColumnName(position + 1)) == name) ++fitNext;
  }
  return fitNext > fitOwn || (fitNext == fitOwn && zero) ? 1 : 0;
}

void InputSampleSource::Close() {
  reader_.Close();
  if (binary_) RunInputTable().Delete();
  binary_ = false;
}

void InputSampleSource::SayDamage(int column, std::string_view line, bool ended,
                                  std::string_view what) {
  const std::string sample = std::to_string(samplesRead_ + 1) + " of " + std::to_string(samples_);
  std::string value =
      "value " + std::to_string(column) + " of " + std::to_string(inputCount_ + outputCount_);
  if (std::string_view name = ColumnName(column); !name.empty()) value += ", " + std::string(name);
  if (reader_.Failed()) {
    damage_ = "The sample file " + sourceName_ + " could not be read at sample " + sample + " (" +
              value + ")";
  } else if (ended) {
    damage_ = "The sample file " + sourceName_ + " is damaged: it ends " +
              (column == 1 ? "before sample " + sample
                           : "inside sample " + sample + ", before its " + value);
  } else {
    damage_ = "The sample file " + sourceName_ + " is damaged: sample " + sample + ", line " +
              std::to_string(reader_.LineNumber()) + ": \"" + std::string(line.substr(0, 40)) +
              "\" is " + std::string(what) + " (" + value + ")";
  }
}

bool InputSampleSource::Read(TSampleList& inputs, TSampleList& outputs, int32_t& idum) {
  if (binary_) {
    double u = NextUniform(idum);
    if (RunInputTable().Draw(u, fileInputs_, fileOutputs_, inputs, outputs, !modelTakesInput_) > 0)
      return true;
    damage_ = "The input sample table made of " + sourceName_ + " could not be read";
    return false;
  }
  std::string_view line;
  int columns = inputCount_ + outputCount_;
  for (int k = 1; k <= columns; ++k) {
    double x = 0;
    if (!reader_.ReadLine(line)) {
      SayDamage(k, {}, true, {});
      return false;
    }
    if (const TNumberField read = ReadNumberField(line, x); read != TNumberField::Finite) {
      SayDamage(k, line, false,
                read == TNumberField::NotFinite ? "not a finite number" : "not a number");
      return false;
    }
    // The sample store keeps singles: a value past their range would be an
    // infinity there, as it would in the input table (SingleHolds).
    if (!SingleHolds(x)) {
      SayDamage(k, line, false, kPastSingle);
      return false;
    }
    int d = columnMap_[static_cast<std::size_t>(k)];
    if (d >= 1 && d <= inputs.count) {
      SetEntryValue(inputs.entries[d - 1], x);
    } else if (!modelTakesInput_ && k > inputCount_) {
      int o = k - inputCount_;
      if (o <= outputs.count) SetEntryValue(outputs.entries[o - 1], x);
    }
  }
  ++samplesRead_;
  return true;
}

}  // namespace tesmira
