// The sample writer when no thread can be started: the caller formats and
// writes each block itself, and the files are the same as with the threads.
// A program of its own: it replaces pthread_create to make it fail.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/sample_files.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model_fixture.h"

namespace {

std::atomic<bool> g_refuseThreads{false};
std::atomic<int> g_refused{0};

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  if (g_refuseThreads.load()) {
    ++g_refused;
    return EAGAIN;
  }
  static const auto next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attr, start, arg);
}

namespace tesmira {
namespace {

namespace fs = std::filesystem;

class SampleWriterThreads : public ModelFolderTest {
 protected:
  // Writes 300 samples of the widest input list and one output to name.sam
  // and name.sae; returns both files' texts.
  std::pair<std::string, std::string> WriteWideFiles(const std::string& name);
};

std::pair<std::string, std::string> SampleWriterThreads::WriteWideFiles(const std::string& name) {
  const fs::path dir = dir_;
  TSampleList in, out;
  ClearSampleList(in);
  ClearSampleList(out);
  constexpr int kInputs = MaxSampleListEntries, kSamples = 300;
  for (int k = 1; k <= kInputs; ++k) {
    SetShortString(in.entries[k - 1].name, std::string("v").append(std::to_string(k)));
    in.count = static_cast<int16_t>(k);
  }
  SetShortString(out.entries[0].name, "y");
  out.count = 1;
  SampleFileSetup s;
  s.fileName = (dir / (name + ".sam")).string();
  s.inputs = &in;
  s.outputs = &out;
  s.options = 3;
  s.announcedSamples = kSamples;
  EXPECT_TRUE(SampleOutput().Open(s));
  std::vector<double> x(kInputs), y(1);
  for (int i = 0; i < kSamples; ++i) {
    for (int k = 0; k < kInputs; ++k) x[static_cast<std::size_t>(k)] = i * 1000.0 + k + 0.25;
    y[0] = -i - 0.5;
    SampleOutput().WriteSample(x.data(), y.data());
  }
  SampleOutput().Close(true);
  EXPECT_EQ(SampleOutput().SamplesWritten(0), kSamples);
  EXPECT_EQ(SampleOutput().SamplesWritten(1), kSamples);
  EXPECT_TRUE(SampleOutput().TakeMessages().empty());
  return {ReadAll((dir / (name + ".sam")).string()), ReadAll((dir / (name + ".sae")).string())};
}

TEST_F(SampleWriterThreads, WithoutThreadsTheCallerFormatsEveryBlock) {
  const auto threaded = WriteWideFiles("threaded");
  g_refuseThreads = true;
  const auto alone = WriteWideFiles("alone");
  g_refuseThreads = false;
  EXPECT_GT(g_refused.load(), 0) << "the writer never asked for a thread";
  // The names of the files differ only in the header's remarks, if at all:
  // compare from the samples on.
  auto body = [](const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.substr(at);
  };
  const std::string count = "300    ;* Number of samples per variable\r\n";
  ASSERT_FALSE(body(threaded.first, count).empty());
  EXPECT_TRUE(body(alone.first, count) == body(threaded.first, count)) << "the .sam files differ";
  EXPECT_EQ(alone.second, threaded.second);
  EXPECT_GT(alone.second.size(), 300u * 1000u);
}

}  // namespace
}  // namespace tesmira
