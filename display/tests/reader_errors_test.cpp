/*
 * Checks the exact message and reporting function of each ut::Exception that SampleData::SetFile
 * throws for broken SAM, SAE and XML sample-header files. It also covers the header files' binary
 * sample files. Each case is written to a temporary file and loaded with the type its extension
 * selects. Line numbers in the messages count the file's lines as written, remarks and blank lines
 * included. For header files, the tests also pin down which binary file names are read and which
 * are refused before reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fn/sample_data.h"
#include "sample_files.h"
#include "ut/exception.h"

namespace {

using testfiles::TempDir;

// One broken file: a label for the trace, the file text, the expected message, and the name of the
// function expected to report it.
struct ErrorCase {
  const char* what;
  std::string text;
  std::string message;
  std::string function;
};

// Loads text as a file of that extension and expects the error.
void ExpectErrors(const char* extension, const std::vector<ErrorCase>& cases) {
  TempDir dir;
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.Write(std::string("bad.") + extension, c.text);
    // Each case gets a new SampleData, so nothing from a previous load carries over.
    fn::SampleData set(testfiles::Cancelling());
    try {
      set.SetFile(path, fn::SampleFileTypeOf(path));
      // This is reached only if SetFile returns without throwing.
      ADD_FAILURE() << "loaded without an error";
    } catch (const ut::Exception& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.function_name(), c.function);
    }
  }
}

const std::string kSamHeader = "SamSampleFileReader::ReadHeader";
const std::string kSamLoad = "SamSampleFileReader::LoadSortSamples";

TEST(ReaderErrors, Sam) {
  const std::string head = "2\na\nb\n0\n";
  ExpectErrors(
      "sam",
      {
          {"empty file", "", "Number of input variables expected in line 1.", kSamHeader},
          {"no count", "; remark\nabc\n", "Number of input variables expected in line 2.",
           kSamHeader},
          {"negative count", "-1\na\n", "Number of input variables expected in line 1.",
           kSamHeader},
          {"names end early", "2\na\n", "Name of input variable expected in line 3.", kSamHeader},
          {"names end in remarks", "2\na\n; only a remark\n\n",
           "Name of input variable expected in line 5.", kSamHeader},
          {"no output count", "1\na\nb\n", "Number of output variables expected in line 3.",
           kSamHeader},
          {"output names end", "1\na\n2\nb\n", "Name of output variable expected in line 5.",
           kSamHeader},
          {"sample count 0", head + "0    ;* Number of samples per variable\n1\n",
           "Number of samples in line 5.", kSamHeader},
          {"negative sample count", head + "-3\n1\n", "Number of samples in line 5.", kSamHeader},
          {"no sample count", head + "; remark\n\n", "Number of samples in line 7.", kSamHeader},
          {"nothing after the header", head + "5    ;* Number of samples per variable\n",
           "Can't read past header (line 6).", kSamHeader},
          {"blank data line", head + "2\n1\n\n3\n4\n",
           "Can't read sample 1 of variable \"b\" defined in line 7.", kSamLoad},
          {"data end early", head + "2\n1\n2\n3\n",
           "Can't read sample 2 of variable \"b\" defined in line 9.", kSamLoad},
          {"text in the data", head + "2\n1\n2\nx3\n4\n",
           "Can't read sample 2 of variable \"a\" defined in line 8.", kSamLoad},
          {"not a number", head + "2\n1\n2\nnan\n4\n",
           "Sample 2 of variable \"a\" is not a finite number.", kSamLoad},
          {"beyond the float range", head + "1\n1e39\n2\n",
           "Sample 1 of variable \"a\" is not a finite number.", kSamLoad},
          {"hexadecimal beyond the float range", head + "1\n-0x1p200\n2\n",
           "Sample 1 of variable \"a\" is not a finite number.", kSamLoad},
          {"no variables", "0\n0\n1\n1\n", "There are no random variables in the SAM file",
           kSamLoad},
      });
}

TEST(ReaderErrors, SamFileNotOpened) {
  TempDir dir;
  // A missing file and a folder give the same error from ReadHeader, and here the message quotes
  // the whole path.
  for (const std::string& path : {dir.File("missing.sam"), dir.path().string()}) {
    fn::SampleData set(testfiles::Cancelling());
    try {
      set.SetFile(path, fn::SampleFileSam);
      ADD_FAILURE() << path;
    } catch (const ut::Exception& e) {
      EXPECT_EQ(e.message(), "Can't open sample file \"" + path + "\"");
      EXPECT_EQ(e.function_name(), kSamHeader);
    }
  }
}

TEST(ReaderErrors, Sae) {
  const std::string k = "SaeSampleFileReader::ReadHeader";
  const std::string l = "SaeSampleFileReader::LoadSortSamples";
  ExpectErrors("sae",
               {
                   {"empty file", "", "Invalid SAE file format", k},
                   {"white space only", " \r\n\t\r\n", "Invalid SAE file format", k},
                   {"only commas", ",,,\n1\n", "Invalid SAE file format", k},
                   {"names but no samples", "a, b\r\n\r\n", "Invalid SAE file format", k},
                   {"one comma too many", "a,b\n1,2\n3,4,\n",
                    "Error reading sample line 2 in the SAE file.", l},
                   {"one value too few", "a,b\n1,2\n3,4\n5\n",
                    "Error reading sample line 3 in the SAE file.", l},
                   {"decimal comma", "a\n1,5\n", "Error reading sample line 1 in the SAE file.", l},
                   {"infinite value", "a,b\n1,2\n3,4\n5,inf\n",
                    "Sample 3 of variable \"b\" is not a finite number (line 4 of the file).", l},
                   {"beyond the float range", "a,b\n1,-1e300\n",
                    "Sample 1 of variable \"b\" is not a finite number (line 2 of the file).", l},
                   // A field without a number is refused, never read as 0; the
                   // line counts the blank lines and CR LF as the file holds them.
                   {"empty field", "a,b\r\n1,2\r\n\r\n3,\r\n",
                    "Sample 2 of variable \"b\" is missing (line 4 of the file).", l},
                   {"NA", "\n\na,b\n1,2\nNA,4\n",
                    "Sample 2 of variable \"a\" is missing (line 5 of the file).", l},
                   {"quoted empty", "a,b\n\"1\",\"\"\n",
                    "Sample 1 of variable \"b\" is missing (line 2 of the file).", l},
                   {"letters", "a,b\r1,2\r3, xyz\r",
                    "Sample 2 of variable \"b\" is not a number (line 3 of the file).", l},
                   {"text after the number", "a\n12 kg\n",
                    "Sample 1 of variable \"a\" is not a number (line 2 of the file).", l},
               });
  TempDir dir;
  fn::SampleData set(testfiles::Cancelling());
  try {
    set.SetFile(dir.File("missing.sae"), fn::SampleFileSae);
    ADD_FAILURE();
  } catch (const ut::Exception& e) {
    // A missing SAE file is reported by File::File, which quotes only the name and adds the
    // system's reason.
    EXPECT_EQ(e.message(), "Could not open file \"missing.sae\" - No such file or directory");
    EXPECT_EQ(e.function_name(), "File::File");
  }
}

std::string Header(const std::string& inner,
                   const std::string& root_attributes = " version=\"1\"") {
  // The XML declaration comes first, then the root element with the given attributes; by default
  // that is version 1.
  return "<?xml version=\"1.0\"?>\n<pellian_modular_sample_header" + root_attributes + ">" + inner +
         "</pellian_modular_sample_header>\n";
}

std::string Variable(const std::string& name, const std::string& type = "0",
                     const std::string& functional = "0", bool description = true,
                     const std::string& file = "v.bin") {
  // An empty name or file leaves that element out, and description can be left out, so each case
  // can drop exactly one element.
  std::string v = "<random_variable>";
  if (!name.empty()) v += "<name>" + name + "</name>";
  if (!file.empty()) v += "<binary_sample_filename>" + file + "</binary_sample_filename>";
  if (description) v += "<description>d</description>";
  return v + "<type>" + type + "</type><is_functional>" + functional +
         "</is_functional></random_variable>";
}

TEST(ReaderErrors, Samhdr) {
  const std::string o = "ModularSampleHeaderFileReader::OpenExistingXmlDoc";
  const std::string r = "ModularSampleHeaderFileReader::ReadHeader";
  const std::string n10 = "<number_of_samples>10</number_of_samples>";
  // ok_root has no declaration, so cases can put other content before or after it.
  const std::string ok_root = "<pellian_modular_sample_header version=\"1\">" + n10 +
                              Variable("x") + "</pellian_modular_sample_header>";
  // Comments around the root, another root name, a prefixed root and a missing version are refused
  // by OpenExistingXmlDoc. A version of 2 gets its own message there. Content errors come from
  // ReadHeader, where numbers beyond the integer range give the same message as other bad numbers.
  // A missing description gives only the general parse error.
  ExpectErrors(
      "samhdr",
      {
          {"declaration, comment, root", "<?xml version=\"1.0\"?><!-- c -->" + ok_root,
           "Invalid SAMHDR file format.", o},
          {"root, then a comment", ok_root + "<!-- c -->", "Invalid SAMHDR file format.", o},
          {"other root", "<sample_header version=\"1\"/>", "Invalid SAMHDR file format.", o},
          {"root name with a prefix",
           "<p:pellian_modular_sample_header xmlns:p=\"u\" version=\"1\">" + n10 + Variable("x") +
               "</p:pellian_modular_sample_header>",
           "Invalid SAMHDR file format.", o},
          {"no version", Header(n10 + Variable("x"), ""), "Invalid SAMHDR file format.", o},
          {"version 2", Header(n10 + Variable("x"), " version=\"2\""),
           "SAMHDR file format is the wrong version", o},
          {"no sample count", Header(Variable("x")), "File does not specify the number of samples.",
           r},
          {"sample count 0", Header("<number_of_samples>0</number_of_samples>" + Variable("x")),
           "Invalid number of samples.", r},
          {"sample count abc", Header("<number_of_samples>abc</number_of_samples>" + Variable("x")),
           "Invalid number of samples.", r},
          {"negative sample count",
           Header("<number_of_samples>-5</number_of_samples>" + Variable("x")),
           "Invalid number of samples.", r},
          {"no name", Header(n10 + Variable("")),
           "Random variable XML node contains no variable name.", r},
          {"no binary file", Header(n10 + Variable("x", "0", "0", true, "")),
           "Random variable XML node contains no binary sample filename.", r},
          {"type 2", Header(n10 + Variable("x", "2")),
           "Invalid random variable distribution type (continuous or discrete) for \"x\"", r},
          {"type beyond the integer range", Header(n10 + Variable("x", "99999999999999999999")),
           "Invalid random variable distribution type (continuous or discrete) for \"x\"", r},
          {"sample count beyond the integer range",
           Header("<number_of_samples>123456789012345678901</number_of_samples>" + Variable("x")),
           "Invalid number of samples.", r},
          {"functional 3", Header(n10 + Variable("x", "0", "3")),
           "Invalid random variable type (probabilistic or functional) for \"x\"", r},
          {"no description", Header(n10 + Variable("x", "0", "0", false)),
           "An unknown error has occurred while parsing the file.", r},
          {"no variables", Header(n10), "File contains no random variables.", r},
      });
}

TEST(ReaderErrors, SamhdrXmlAndBinaryFiles) {
  TempDir dir;
  const std::string l = "ModularSampleHeaderFileReader::LoadSortSamples";
  // Returns the exception SetFile throws, or one with the message "no error" when loading
  // succeeds, so both outcomes can be checked by message.
  auto load_error = [&](const std::string& header) -> ut::Exception {
    std::string path = dir.Write("e.samhdr", header);
    fn::SampleData set(testfiles::Cancelling());
    try {
      set.SetFile(path, fn::SampleFileSamhdr);
    } catch (const ut::Exception& e) {
      return e;
    }
    return ut::Exception("no error", "");
  };
  ut::Exception bad_xml = load_error("<pellian_modular_sample_header version=\"1\"><a></b>");
  EXPECT_EQ(bad_xml.function_name(), "ModularSampleHeaderFileReader::OpenExistingXmlDoc");
  EXPECT_EQ(bad_xml.message().rfind("XML error in file \"e.samhdr\" at line 1, column ", 0), 0u)
      << bad_xml.message();

  // Shorter than the header says: an error naming the file, never zeros.
  dir.Write("short.bin", testfiles::FloatBytes(std::vector<float>(10, 1.0f)));
  // The binary file holds 10 floats while the header announces 100.
  ut::Exception shorter = load_error(testfiles::SamhdrText(100, {{"s", "short.bin", ""}}));
  EXPECT_EQ(shorter.message(),
            "Binary sample file \"short.bin\" of variable \"s\" holds 10 samples, the header "
            "announces 100.");
  EXPECT_EQ(shorter.function_name(), l);

  std::vector<float> with_nan(5, 2.0f);
  // The NaN sits at index 3 and is reported as sample 4, counting from 1.
  with_nan[3] = std::nanf("");
  dir.Write("nan.bin", testfiles::FloatBytes(with_nan));
  ut::Exception nan = load_error(testfiles::SamhdrText(5, {{"n", "nan.bin", ""}}));
  EXPECT_EQ(nan.message(), "Sample 4 of variable \"n\" is not a finite number.");
  EXPECT_EQ(nan.function_name(), l);

  ut::Exception missing = load_error(testfiles::SamhdrText(5, {{"m", "none.bin", ""}}));
  EXPECT_EQ(missing.message(), "Could not open file \"none.bin\" - No such file or directory");
  EXPECT_EQ(missing.function_name(), "File::File");

  // A header names files in its folder or below it, in any case; a name that
  // leads elsewhere is refused before anything is read, and the current
  // folder is not searched.
  std::filesystem::create_directories(dir.File("sub"));
  dir.Write("sub/in.bin", testfiles::FloatBytes(std::vector<float>(5, 1.0f)));
  // The name uses a backslash and different letter case, yet it finds sub/in.bin.
  ut::Exception in_sub = load_error(testfiles::SamhdrText(5, {{"i", "sub\\IN.BIN", ""}}));
  EXPECT_EQ(in_sub.message(), "no error");
  // Names in the user's letters are the files of those names.
  dir.Write("sub/donn\u00e9es \u03a9.bin", testfiles::FloatBytes(std::vector<float>(5, 1.0f)));
  EXPECT_EQ(
      load_error(testfiles::SamhdrText(5, {{"i", "sub\\donn\u00e9es \u03a9.bin", ""}})).message(),
      "no error");
  // Another tool names them by absolute path: one in the folder is read, one
  // elsewhere is refused with the reason.
  EXPECT_EQ(load_error(testfiles::SamhdrText(5, {{"i", dir.File("sub/in.bin"), ""}})).message(),
            "no error");
  // This file lies one folder above the header's folder; it is removed once the refusal cases are
  // done.
  dir.Write("../tesplore_outside.bin", testfiles::FloatBytes(std::vector<float>(5, 1.0f)));
  const std::string elsewhere = dir.File("../tesplore_outside.bin");
  const struct {
    std::string name, why;
  } outside[] = {{"../none.bin", "climbs above the folder of the header"},
                 {"sub\\..\\..\\none.bin", "climbs above the folder of the header"},
                 {elsewhere, "is an absolute path outside the folder of the header"},
                 {"C:\\data\\in.bin", "names a drive, not a file in the folder of the header"}};
  for (const auto& o : outside) {
    ut::Exception refused = load_error(testfiles::SamhdrText(5, {{"o", o.name, ""}}));
    // Each refused name is reported by ReadHeader, quoted as the header gives it, with its reason.
    EXPECT_EQ(refused.message(), "Binary sample file \"" + o.name + "\" " + o.why + ".");
    EXPECT_EQ(refused.function_name(), "ModularSampleHeaderFileReader::ReadHeader");
  }
  std::filesystem::remove(elsewhere);
  const std::filesystem::path cwd = std::filesystem::current_path();
  // From inside sub, a bare "in.bin" would open there, but names are looked up beside the header,
  // so it is not found. The old folder is restored right after the load, before the check.
  std::filesystem::current_path(dir.File("sub"));
  ut::Exception not_here = load_error(testfiles::SamhdrText(5, {{"i", "in.bin", ""}}));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(not_here.message(), "Could not open file \"in.bin\" - No such file or directory");

  // An empty header file fails when the XML document is opened.
  ut::Exception no_header = load_error("");
  EXPECT_EQ(no_header.function_name(), "ModularSampleHeaderFileReader::OpenExistingXmlDoc");
}

}  // namespace
