// Hand-over to the belief-net program: the ".RVINFO" description of the
// random variables beside the run's binary sample file ".TPS", and the start
// of the program, which the workbench waits for with its windows hidden.
#include "files/belief_net.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cp437_text.h"
#include "files/buffered_file.h"
#include "files/run_files.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/short_string.h"
#include "model/store.h"
#include "tesmira/files.h"
#include "tesmira/model_files.h"

// The process environment, handed to posix_spawn so that the program starts with the workbench's
// environment.
extern char** environ;

namespace tesmira {
namespace {

// Window callbacks set through SetPellianWindowHooks. Each member may be null, and the launcher
// then skips that step; a null programWindow makes the window count as shown at once.
TPellianWindowHooks g_hooks{};
// Milliseconds: how long LaunchPellian waits for the program's window, its poll step while
// waiting, and its step while watching. SetPellianTimes changes all three.
int32_t g_appearMs = 20000;
int32_t g_pollMs = 250;
int32_t g_watchMs = 100;

// A description as one INI value: every line break (CR LF, lone CR or lone
// LF) becomes "<#BR#>".
std::string OneLine(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "<#BR#>";
      // A CR directly followed by LF counts as one break: "a\r\nb" gives "a<#BR#>b", while
      // "a\n\rb" gives two markers.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void Wait(int32_t ms) {
  // With a wait hook the pause goes through it; otherwise the calling thread sleeps.
  if (g_hooks.wait)
    g_hooks.wait(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Alive(pid_t pid) {
  int status = 0;
  // WNOHANG returns 0 while the child still runs. Once it has ended, the call reaps it and returns
  // its pid; later calls fail with -1. Both count as not alive.
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  return r == 0;
}

}  // namespace

std::string ChangeFileExtensionText(std::string_view name, std::string_view ext, bool& ok) {
  // Only the part after the last '/' or '\' is the file name, so a dot in a folder name is never
  // taken for the extension: "runs/a.b/model.TPS" with "RVINFO" gives "runs/a.b/model.RVINFO".
  std::size_t slash = name.find_last_of("/\\");
  std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  // "dir/" (empty file part) and "dir/.x" (dot first) fail with an empty result; "dir/name"
  // without a dot gains the extension: "dir/name.RVINFO".
  ok = !file.empty() && dot != 0;
  if (!ok) return {};
  std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
  return std::string(folder) + std::string(base) + "." + std::string(ext);
}

std::string HandOverSampleFile() {
  TModelRecord* m = Model();
  // Without a model there is no sample name, and RvInfoFileName then fails too.
  if (!m) return {};
  std::string name;
  DerivedFileNameText(BaseNameOf(ShortStringView(m->fileName)), FileKindSampleStore, name);
  return name;
}

std::string RvInfoFileName() {
  bool ok = false;
  std::string name = ChangeFileExtensionText(HandOverSampleFile(), "RVINFO", ok);
  // Empty when the sample name has no proper base name, so WriteRvInfo refuses with EINVAL.
  return ok ? name : std::string();
}

int WriteRvInfo() {
  std::string name = RvInfoFileName();
  if (name.empty()) return EINVAL;
  const std::string text = RvInfoText();
  // In a run, put in place with the ".TPS" it describes.
  return WriteRunFile(name, text.data(), text.size());
}

std::string RvInfoText() {
  TModelRecord* m = Model();
  if (!m) return {};
  // At most MaxVariables variables are described. A null slot below that bound is skipped but
  // still counted, so section numbers follow the slots and can have gaps.
  const int count = std::min<int>(m->varCount, MaxVariables);
  std::string out = "[General]\r\nNumberOfRandomVariables=" + std::to_string(count) + "\r\n";
  // Slots start at 1, and each section is named after its slot: slot 3 is "[RandomVariable3]".
  // Lines end in CR LF.
  for (int i = 1; i <= count; ++i) {
    const TExtendedRandomVariable* rv = m->vars[i];
    if (!rv) continue;
    out += "\r\n[RandomVariable" + std::to_string(i) + "]\r\n";
    // Held in code page 437, written in UTF-8 as every text file of the suite.
    out += "Name=" + common::Cp437ToUtf8(ShortStringView(rv->distribution.name)) + "\r\n";
    // A description with line breaks must stay one INI value, or its later lines would be read as
    // keys.
    out += "Description=" + OneLine(common::Cp437ToUtf8(ShortStringView(rv->description))) + "\r\n";
    // Only discrete distributions are written as type 1; every other kind is 0.
    out += std::string("Type=") + (rv->distribution.distType == DistDiscrete ? "1" : "0") + "\r\n";
  }
  return out;
}

std::vector<std::string> PellianArguments(const std::string& program,
                                          const std::string& existingFile, bool useExisting,
                                          int32_t left, int32_t top, int32_t right,
                                          int32_t bottom) {
  // Position, then size: left 100, right 900, top 50, bottom 650 give "100" "50" "800" "600".
  std::vector<std::string> args = {program,
                                   RvInfoFileName(),
                                   HandOverSampleFile(),
                                   std::to_string(left),
                                   std::to_string(top),
                                   std::to_string(right - left),
                                   std::to_string(bottom - top)};
  // The flag and the file go in as a pair, even when existingFile is empty.
  if (useExisting) {
    args.push_back("-existingbbn");
    args.push_back(existingFile);
  }
  return args;
}

void SetPellianTimes(int32_t appearMs, int32_t pollMs, int32_t watchMs) {
  g_appearMs = appearMs;
  g_pollMs = pollMs;
  g_watchMs = watchMs;
}

}  // namespace tesmira

using namespace tesmira;

extern "C" {

// A null name or extension is taken as empty. On failure out receives an empty text.
TESMIRA_API bool ChangeFileExtension(const char* fileName, const char* extension, char* out) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    bool ok = false;
    std::string name =
        ChangeFileExtensionText(fileName ? fileName : "", extension ? extension : "", ok);
    if (out) CopyOut(out, name);
    return ok;
  });
}

TESMIRA_API bool WriteRvInfoFile(void) {
  // True only when the file was written, that is when WriteRvInfo returned 0.
  return tesmira::Guarded<bool>(false, [&]() -> bool { return tesmira::WriteRvInfo() == 0; });
}

TESMIRA_API void SetPellianWindowHooks(const TPellianWindowHooks* hooks) {
  // A null pointer clears every hook, which brings back the plain sleep and the default window
  // handling.
  tesmira::GuardedVoid([&] { g_hooks = hooks ? *hooks : TPellianWindowHooks{}; });
}

// Starts folder/Pellian/Pellian with the hand-over files and the main window's rectangle. It polls
// until the program's window appears, the program ends, or g_appearMs passes; if that fails, the
// windows are shown again and the result is false. Otherwise the workbench hides its windows,
// polls until the program ends, moves its main window to the program window's last rectangle, and
// shows its windows again.
TESMIRA_API bool LaunchPellian(const char* programFolder, const char* existingFile,
                               bool useExisting) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    std::string folder = programFolder ? programFolder : "";
    // An empty folder gives the relative path "Pellian/Pellian".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string program = folder + "Pellian/Pellian";
    if (::access(program.c_str(), X_OK) != 0) return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (g_hooks.getMainRect) g_hooks.getMainRect(&left, &top, &right, &bottom);
    std::vector<std::string> args = PellianArguments(program, existingFile ? existingFile : "",
                                                     useExisting, left, top, right, bottom);
    std::vector<char*> argv;
    // argv points into the strings of args, which therefore live until posix_spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn reports failure as a nonzero error number, not through errno.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      return false;

    // Wait for the program's window.
    int32_t rect[4] = {0, 0, 0, 0};
    bool rectKnown = false;
    auto shown = [&] {
      if (!g_hooks.programWindow) return true;
      // Each call that finds the window overwrites rect, so rect keeps the last position seen.
      if (!g_hooks.programWindow(static_cast<int32_t>(pid), &rect[0], &rect[1], &rect[2], &rect[3]))
        return false;
      rectKnown = true;
      return true;
    };
    const auto start = std::chrono::steady_clock::now();
    bool running = Alive(pid);
    // The first check comes before any pause, so a window that is already up costs no poll step.
    bool up = running && shown();
    while (!up && running) {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      // Time is checked before each pause, so the wait can exceed g_appearMs by up to one poll
      // step: with 20000 and 250, a check at 19900 ms still waits until 20150.
      if (elapsed.count() >= g_appearMs) break;
      Wait(g_pollMs);
      running = Alive(pid);
      up = running && shown();
    }
    // Reached when the program ended early or its window never came in time.
    if (!up) {
      if (g_hooks.showWindows) g_hooks.showWindows(true);
      return false;
    }
    // Watch it until it ends.
    if (g_hooks.showWindows) g_hooks.showWindows(false);
    while (Alive(pid)) {
      // While the program runs, its window position is sampled at each step so the main window can
      // take its place afterwards.
      shown();
      Wait(g_watchMs);
    }
    if (rectKnown && g_hooks.moveMainWindow)
      g_hooks.moveMainWindow(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    if (g_hooks.showWindows) g_hooks.showWindows(true);
    return true;
  });
}

}  // extern "C"
