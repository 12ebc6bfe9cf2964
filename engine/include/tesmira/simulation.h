// Simulation: the run request and the run entry.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "tesmira/api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Progress of a run: current and total sample iterations of the whole series.
// Before the first sample, while the run solves the canonical vines of its
// correlation matrices of another copula than the normal one, current is
// the percent of that solve done and total 100. Returning false stops the
// run (during the solve: nothing is drawn, and the message says so).
typedef bool (*TSimProgressCallback)(int32_t current, int32_t total);

// Called between blocks of samples so that the caller can process pending window events.
typedef void (*TMessagePumpHook)(void);

// Option bits of a run request.
enum {
  RunWriteInputs = 1,
  RunWriteOutputs = 2,
  RunWriteSelected = 4,
  RunWriteBinary = 8,
  RunCommaSeparated = 16
};

// Result codes of Run_simul. A run puts its files (sample files, result
// files, distribution files, the kept ".TPS" and its ".RVINFO") in place
// together, replacing the previous ones, when it completes (RunCompleted) and
// when it is stopped, by the callback or with a message: a stopped run's
// files hold the samples accepted before the stop. A run that fails keeps
// none of its files: every previous file stays as it was, and WriteTSOFile
// writes no output file of its results.
enum {
  RunCompleted = 1,
  RunNoRuns = 0,
  RunInitFailure = -1,
  RunDistributionFileFailure = -2,
  RunModelIntegrityFailure = -3,
  RunEmptyDependenceStructure = -4,
  RunNoOutputSamples = -5,
  RunZoziVorFailure = -6,
  RunStoppedWithMessage = -7,
  // A file of the run could not be written: the message names each file not
  // written, with the reason; none replaced the previous one.
  RunFileFailure = -8
};

// One simulation request (memory only; natural alignment). Short strings hold
// their length in byte 0.
typedef struct TRunRequest {
  int32_t runs;                          // runs of 100 samples; 0 is refused
  int32_t seed;                          // > 0 seed, 0 clock, < 0 continue the stream
  int32_t resolution;                    // 100, 1000 or 10000; 0 means 100
  uint8_t correlationKind;               // 0 none, 1 product moment, 2 rank
  int32_t options;                       // Run* option bits
  uint8_t userQuantiles;                 // 1: compute the outputs' user quantiles
  uint8_t distributionFile;              // 1: write distribution files of the selected objects
  unsigned char distributionFileExt[5];  // short string of up to 4 characters
  uint8_t inputSampleMode;               // 1: take the input samples from a sample file
  unsigned char sourceSampleFile[256];   // in input sample mode, the base name for the results
  TSimProgressCallback progress;         // none: always continue
  unsigned char message[256];            // out: the run's message
  unsigned char outputName[256];         // base name of the result files
  unsigned char sampleFile[256];         // full name of the text sample file; empty: default
  void** sampledObjects;                 // with RunWriteSelected: object pointers, ended by none
  void** selectedDistributions;          // with distributionFile: object pointers, ended by none
  int16_t numberOfSimulations;           // simulations in the series
  int16_t simulationIndex;               // 1-based index of this simulation in the series
  uint8_t separateSampleFiles;           // 1: every simulation writes its own sample file
} TRunRequest;

// The engine's default request; callers copy it and set their fields.
__attribute__((visibility("default"))) extern const TRunRequest DefaultRunRequest;
// A progress callback that never stops the run (true).
TESMIRA_API bool AlwaysContinue(int32_t current, int32_t total);

// Allocates the simulation blocks of the model (sample lists, results) when
// they are missing; false when memory is exhausted.
TESMIRA_API bool Init_simul(void);
// Runs one simulation of the request on the caller's thread: checks the
// model, samples, writes the files the request asks for beside the model and
// keeps the results for the report and the output file. A Run* code:
// RunCompleted, or a failure with request->message (a short string)
// receiving its text. The request stays the caller's; none gives RunInitFailure.
TESMIRA_API int32_t Run_simul(TRunRequest* request);
// The whole message of the last run (the request's message field keeps its
// first 255 bytes): copied NUL-terminated into text, at most size - 1 bytes,
// never ending inside a letter of a file name; returns the whole length.
// text may be none (size 0) to ask for the length.
TESMIRA_API int32_t GetRunMessage(char* text, int32_t size);

// Installs the hook called between blocks of samples (none to remove it).
TESMIRA_API void SetMessagePumpHook(TMessagePumpHook hook);

#ifdef __cplusplus
}  // extern "C"
#endif
