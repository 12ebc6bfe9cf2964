// The records of the public C headers whose layout a C caller and the
// engine must agree on: every record's size, and the offsets of the fields
// of the records that live in memory only (natural alignment). Included by
// a C and a C++ file, each of which expands it with its own sizeof and
// offsetof.
#define TESMIRA_C_LAYOUTS(SIZE, OFFSET)      \
  SIZE(TDistributionSlot)                    \
  SIZE(TTsmFileHeader)                       \
  SIZE(TTsmObjectEntry)                      \
  SIZE(TSampleFileHeader)                    \
  SIZE(TPellianWindowHooks)                  \
  SIZE(TExtended80)                          \
  SIZE(TSampleListEntry)                     \
  SIZE(TSampleList)                          \
  SIZE(TSampleData)                          \
  SIZE(TUserQuantilePair)                    \
  SIZE(TUserQuantileEntry)                   \
  SIZE(TUserQuantiles)                       \
  SIZE(TSampleResults)                       \
  SIZE(TDiscretePair)                        \
  SIZE(TDistribution)                        \
  SIZE(TExtendedRandomVariable)              \
  SIZE(TUdf)                                 \
  SIZE(TDepNodeV1)                           \
  SIZE(TDepNodeV2)                           \
  SIZE(TModelRecord)                         \
  SIZE(TRepSectionInfo)                      \
  SIZE(TRepTableInfo)                        \
  SIZE(TRepObjectData)                       \
  SIZE(TRunRequest)                          \
  SIZE(TDependenceTypeSet)                   \
  OFFSET(TRunRequest, seed)                  \
  OFFSET(TRunRequest, correlationKind)       \
  OFFSET(TRunRequest, options)               \
  OFFSET(TRunRequest, userQuantiles)         \
  OFFSET(TRunRequest, distributionFileExt)   \
  OFFSET(TRunRequest, inputSampleMode)       \
  OFFSET(TRunRequest, sourceSampleFile)      \
  OFFSET(TRunRequest, progress)              \
  OFFSET(TRunRequest, message)               \
  OFFSET(TRunRequest, outputName)            \
  OFFSET(TRunRequest, sampleFile)            \
  OFFSET(TRunRequest, sampledObjects)        \
  OFFSET(TRunRequest, selectedDistributions) \
  OFFSET(TRunRequest, numberOfSimulations)   \
  OFFSET(TRunRequest, simulationIndex)       \
  OFFSET(TRunRequest, separateSampleFiles)   \
  OFFSET(TPellianWindowHooks, showWindows)   \
  OFFSET(TPellianWindowHooks, wait)          \
  OFFSET(TRepObjectData, text)               \
  OFFSET(TRepObjectData, number)             \
  OFFSET(TRepObjectData, character)

typedef struct TCLayout {
  const char* what;
  unsigned long value;
} TCLayout;
