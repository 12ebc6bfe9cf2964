// Model files (".tsm"), output files (".tso") and extract files: the
// container's header and directory records, the object directory of the open
// model, linked files, the sample-file and legacy-model loaders, and the
// hand-over to the belief-net program.
//
// Container layout: int32 header length (462), the header, the linked-file
// table (256 bytes per link), the directory (23 bytes per entry) and the data
// blocks, each at the offset its entry gives. Little-endian throughout.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "tesmira/api.h"
#include "tesmira/objects.h"
#include "tesmira/records.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  TsmHeaderLength = 462,
  TsmLinkRecordSize = 256,
  TsmEntrySize = 23,
  TsmMaxEntries = 5000,
  TsmMaxLinks = 31,
  TsmMaxDeclaredLinks = 320,
  TsmMaxFileEntries = 50000,
  TsmDisplayNotSet = -777,
  // The longest link name (in bytes) the link table keeps.
  TsmLinkNameBytes = 255
};

// Results of the readers.
enum {
  TsmReadCannotOpen = -1,
  TsmReadShort = -2,
  TsmReadImplausible = -3,
  TsmReadNewerVersion = -4,
  TsmReadNoMemory = -5
};

// Result of WriteTSMFile when nothing was written (a failed or refused write);
// a model without objects is written with the result 0.
enum { TsmWriteFailed = -1 };

// File kinds reported by GetFileHeader.
enum {
  TsmKindUnknown = 0,
  TsmKindLegacyUnreadable = 1,
  TsmKindModel = 2,
  TsmKindOutput = 3,
  TsmKindSampleFile = 4,
  TsmKindLegacyModel = 5
};

// Entry states.
enum { TsmRegistered = 1, TsmInMemory = 2, TsmDeleted = 3 };

// States of a linked file (GetLinkedFileState): no file found for its name;
// found and readable; found but not readable (damaged, not a model file, or
// held by another window).
enum { TsmLinkMissing = 0, TsmLinkPresent = 1, TsmLinkUnreadable = 2 };

// Loader modes of LoadTSMFile.
enum { TsmOpen = 0, TsmOpenListed = 1, TsmMerge = 2, TsmLink = 3, TsmConvert = 4 };

// The legacy import's count-only code (ImportADOSFile, DOStoTSMObjects).
enum { LegacyCountOnly = 17 };

#pragma pack(push, 1)

typedef struct TTsmFileHeader {
  double designVersion;          // 0
  int32_t modelType;             // 8
  TShortString32 modelTypeName;  // 12
  TShortString100 description;   // 45
  int32_t linkCount;             // 146
  int32_t linkTableOffset;       // 150: absolute
  int32_t linkRecordSize;        // 154
  int32_t entryCount;            // 158
  int32_t entrySize;             // 162
  int32_t directoryOffset;       // 166: absolute
  int16_t kindCounts[16];        // 170: element k-1 counts kind k
  int16_t display[16];      // 202: quantperdistrib, fpformat, fpwidth, fpprecision, fpprecisionCMX
  uint8_t reserved1[96];    // 234
  int32_t firstDataOffset;  // 330: absolute
  uint8_t reserved2[128];   // 334
} TTsmFileHeader;

typedef struct TTsmObjectEntry {
  uint8_t kind;       // 0: object kind 1..16, 0 for an empty slot
  uint8_t state;      // 1: TsmRegistered, TsmInMemory or TsmDeleted
  int32_t link;       // 2: 0 the model's own object, n linked file n
  int32_t size;       // 6: bytes of the data block
  int32_t offset;     // 10: offset of the block in the file it came from
  int32_t memoryRef;  // 14: always 0 (the object's address is kept beside the directory)
  uint8_t selected;   // 18
  int32_t duplicate;  // 19: index of the same-named object a loaded one duplicates
} TTsmObjectEntry;

// The header block of a text sample file.
typedef struct TSampleFileHeader {
  int32_t version;
  TSampleList inputs;
  TSampleList outputs;
  int32_t count;
  TShortString255 sampleFile;
  TShortString255 probabilityFile;
} TSampleFileHeader;

#pragma pack(pop)

// ---- the container ---------------------------------------------------------

// Sets a header to its defaults (reserved bytes and first data offset kept).
TESMIRA_API void InitFileHeader(TTsmFileHeader* header);
// Writes the model (or in extract mode its selected part); the number of
// directory entries written (0 for a model that holds only links, or
// nothing), TsmWriteFailed on failure or refusal.
TESMIRA_API int32_t WriteTSMFile(const char* fileName);
// Writes the output file of the last run; 0 when there are no run results,
// and 0 with the file left alone when the last run did not finish (a failure,
// RunFileFailure): its results are not those of the files on disk, and
// GetRunMessage then tells so.
TESMIRA_API int32_t WriteTSOFile(const char* fileName);
// out: >= 256 bytes, why the last WriteTSMFile or WriteTSOFile failed, for
// the message that tells the user (the system's reason, such as "No space
// left on device" or "File too large"); empty after a write that succeeded
// or an output file that GetRunMessage explains. A NUL-terminated
// text of the interface (model.h): code page 437, with the system's reason
// in the system's own bytes (UTF-8), cut at whole letters.
TESMIRA_API void RetrieveWriteErrorMessage(char* out);
// Appends the objects of a file to the directory; the file's entry count (0
// for a file without objects of its own, or an empty name) or a TsmRead* code.
TESMIRA_API int32_t ReadTSMFile(const char* fileName, int32_t level, int32_t linkIndex);
// Probes a file: a TsmKind* value; *header designates a TTsmFileHeader
// (kinds 2, 3, 5), a TSampleFileHeader (kind 4) or nothing.
TESMIRA_API int32_t GetFileHeader(const char* fileName, void** header);
// Replaces the current model's header (none: nothing happens).
TESMIRA_API void SetFileHeader(const TTsmFileHeader* header);
// Extract mode on (1) or off (0); returns the flag.
TESMIRA_API int32_t SetExtractState(int32_t flag);
// The current model's header (never none).
TESMIRA_API TTsmFileHeader* CurrentFileHeader(void);
// The display settings (quantperdistrib, fpformat, fpwidth, fpprecision,
// fpprecisionCMX) that files apply and store, copied into settings.
TESMIRA_API void GetDisplaySettings(int16_t settings[5]);
// Replaces the five display settings with the caller's (none: nothing happens).
TESMIRA_API void SetDisplaySettings(const int16_t settings[5]);

// ---- the object directory ------------------------------------------------------
// The directory lists the open model's objects in slots 1..length; deleted
// entries keep their slot. "Object n of a kind" counts the live entries of
// that kind (kind 0: of every kind; ObjDependenceNode also counts design-2
// nodes) in slot order, from 1. The objects stay the engine's.

// Creates an object of a kind from data through Create_object and lists it,
// selected: the new slot. A name that is taken lists the existing object
// again (its slot); 0 when the object cannot be created or the directory is
// full.
TESMIRA_API int32_t Create_TSMObject(int32_t kind, const void* data);
// Deletes the object (through Delete_object, which frees it) and marks its
// entry deleted; false when it is not listed.
TESMIRA_API bool Delete_TSMObject(void* object);
// The slot of a listed object; 0 when it is not listed (or none).
TESMIRA_API int32_t Fetch_TSMObject(const void* object);
// Object n of a kind (with kind 0, the object of slot n); none when there is
// no such entry or its object is not in memory.
TESMIRA_API void* Get_TSMObject(int32_t n, int32_t kind);
// The object's name as Get_object_name gives it, cut to 32 characters, into
// out (>= 256 bytes).
TESMIRA_API void Get_TSMObjectName(int32_t kind, const void* object, char* out);
// The number of live entries of a kind (0: of every kind).
TESMIRA_API int32_t Get_TSMObjectsNumber(int32_t kind);
// The rank of the object among the live entries of its kind (from 1); minus
// the number of those entries when it is not among them, 0 for none.
TESMIRA_API int32_t Get_TSMObjectIndex(const void* object, int32_t kind);
// Exchanges the entries of objects i and j of a kind (their order in files
// written later): 1, or -1 when either does not exist.
TESMIRA_API int32_t Swap_TSMObjects(int32_t i, int32_t j, int32_t kind);
// Sets the selection flag of object n of a kind (what an extract writes): n,
// or -1 when there is no such object.
TESMIRA_API int32_t Mark_TSMObjectSelected(int32_t n, int32_t kind, bool flag);
// Sets the selection flag of every live entry; the number of entries set.
TESMIRA_API int32_t Mark_AllTSMObjectsSelected(bool flag);
// 1 when object n of a kind is selected, 0 when not or when there is none.
TESMIRA_API int32_t IsSelectedTSMObject(int32_t n, int32_t kind);
// The link of object n of a kind: 0 the model's own, k from linked file k;
// -1 when there is no such object.
TESMIRA_API int32_t IsLinkedTSMObject(int32_t n, int32_t kind);
// The number of entries that duplicate the name of another object (loaded
// by a merge or a link and not taken into the model).
TESMIRA_API int32_t ScanDuplicateNames(void);
// For a node kind (ObjDependenceNode, ObjDependenceNode2): updates the
// dependence structures (Update_dep_structure), drops the entries of nodes
// the store freed and lists the nodes not yet listed. The number of changes
// Update_dep_structure made; 0 for any other kind.
TESMIRA_API int32_t Update_TSMObjects(int32_t kind);
// Entry n (1-based slot) of the directory, none outside its length.
TESMIRA_API const TTsmObjectEntry* Get_TSMObjectEntry(int32_t slot);

// ---- files and links -------------------------------------------------------------

// Loads a file in a mode (TsmOpen, TsmMerge, TsmLink...): what ReadTSMFile
// gave for it, so an opened model that holds only links (or nothing) gives 0.
// A link reads the file its name means (GetLinkedFileState) and keeps the
// name as given; a name longer than TsmLinkNameBytes is refused
// (TsmReadCannotOpen): the link table could not keep it. A merge of a file
// a link reads takes the link out first.
TESMIRA_API int32_t LoadTSMFile(const char* fileName, int32_t mode);
// The objects that the last load (LoadTSMFile, or ReadTSMFile at level 0)
// could not read, its linked files' included, in directory order: a load
// that returns success may still have left some out. GetUnreadObject gives
// the kind of object n (1-based; 0 outside the count) and copies into name
// (>= 256 bytes, may be none) the name its block still shows, code page 437,
// empty when it shows none.
TESMIRA_API int32_t GetUnreadObjectsNumber(void);
// See GetUnreadObjectsNumber.
TESMIRA_API int32_t GetUnreadObject(int32_t n, char* name);
// Removes linked file linkIndex (1-based) and deletes the objects that came
// from it; the later links move up by one. linkIndex, or -1 when there is no
// such link.
TESMIRA_API int32_t UnlinkTSMFile(int32_t linkIndex);
// Unlinks linkIndex and links fileName in its place (at the end of the
// table): what LoadTSMFile gives for it, or -1 when there is no such link.
TESMIRA_API int32_t ChangeLinkFile(int32_t linkIndex, const char* fileName);
// Removes the linked files from which no entry comes any more; the number
// removed.
TESMIRA_API int32_t ScanDeadLinks(void);
// Moves link `from` (1-based) to place `to`, the links between moving up or
// down by one; the entries keep their files. `to`, or -1 when either is not
// a link.
TESMIRA_API int32_t MoveLinkedFile(int32_t from, int32_t to);
// The number of linked files of the model.
TESMIRA_API int32_t GetLinkedFilesNumber(void);
// The name of a linked file into out (>= 256 bytes): with kind 0, of link n;
// otherwise of the link object n of that kind comes from. Empty when there
// is none (or the object is the model's own).
TESMIRA_API void GetLinkedFile(int32_t n, int32_t kind, char* out);
// Which file a link means and in what state it is: the one answer every
// reader of a link takes (Open, the re-read of the links, the link manager,
// Edit, Merge, Save). With kind 0 of link n, otherwise of the link object n
// of that kind comes from. The file is found as Open finds it: a relative
// name in the model's folder first, then the name as it stands (with "/"
// for "\"), then the file of that name in the model's folder, without
// regard to case. Copies the file's path into path (size bytes with the
// final zero, cut at a whole letter; may be none), empty when it is missing.
// A TsmLink* state, or -1 when there is no such link.
TESMIRA_API int32_t GetLinkedFileState(int32_t n, int32_t kind, char* path, int32_t size);
// 1 when the named file exists and another window or program holds it (the
// lock a model's window keeps on its file): a second window does not open
// it. 0 otherwise.
TESMIRA_API int32_t ModelFileInUse(const char* fileName);
// Makes object n of a kind the model's own (no longer linked): n, or -1 when
// there is no such object or it is not linked. n = 0 does so for every live
// object of the kind (0: of every kind) and gives the number changed.
TESMIRA_API int32_t Merge_LinkedObjects(int32_t n, int32_t kind);
// Takes a text sample file (".sam") as the model's input samples: the header
// a GetFileHeader probe read, else the file's own header; the run's input
// and output sample lists receive its variables, and the model's file name
// becomes the sample file's. The number of samples; 0 when the file cannot
// be opened, minus the first bad line's number when its header is damaged.
TESMIRA_API int32_t LoadSampleFile(const char* fileName);
// Imports a legacy file as ImportADOSFile does and lists the objects it
// created in the directory (with *kind LegacyCountOnly, counts only and
// lists nothing); the number of objects, *kind the kind read.
TESMIRA_API int32_t DOStoTSMObjects(const char* fileName, uint8_t* kind);
// Reads correlation row `row` of the output file into buffer (8000 bytes);
// true when the whole row was read.
TESMIRA_API bool GetCorrData(void* buffer, int32_t row);

// The overflow warning: the workbench installs the handler that shows the
// text (a warning box with OK); without one nothing is shown.
typedef void (*TRanvarOverflowHandler)(const char* text);
// Installs the overflow handler (none removes it).
TESMIRA_API void SetRanvarOverflowHandler(TRanvarOverflowHandler handler);
// When the model holds MaxVariables variables: shows the overflow warning
// (the loading text when loading, else the one of a new variable) through
// the handler and returns 1; otherwise 0 and nothing is shown.
TESMIRA_API int32_t RanvarOverflowMessage(bool loading);

// Releases the model and its files (End_data), then starts a new empty
// model; false when it cannot be allocated.
TESMIRA_API bool Init_data(void);
// Releases the model (End_model_data), its directory, links and the state
// of its files.
TESMIRA_API void End_data(void);

// ---- legacy (DOS) models -----------------------------------------------------------

// Reads the variables of the legacy file "<baseName>.RAN" (in the model's
// folder, found without regard to case) into the model: the number created,
// 0 when the file is missing or unreadable.
TESMIRA_API int32_t Read_randomvariables_file(const char* baseName);
// Reads the formulas of "<baseName>.FML": the number created, 0 when there
// is no such file, -1 when it cannot be read.
TESMIRA_API int32_t Read_formula_file(const char* baseName);
// Reads the tree nodes of the legacy dependence file (the model's dependence
// extension, else ".DEP"), switching an empty model to TDepNodeV1 nodes: the
// number created, 0 when there is none or the model already has design-2 nodes.
TESMIRA_API int32_t Read_dependence_file(const char* baseName);
// kind in/out: LegacyCountOnly on entry counts only; the kind read on exit.
TESMIRA_API int32_t ImportADOSFile(const char* fileName, uint8_t* kind);

// What the import of a legacy model could not take as it stood. A reader
// ends at the first damaged record, keeping what it read; a variable whose
// distribution no type can be (a code above the known ones, bounds that
// cross) is kept as the file has it and noted as damaged; a name holding
// letters no name may hold is given the name with them made "_", counted up
// until no object of the model or of the file has it. The notes cover the
// imports since the last one given a file name (the others read that
// model's companion files); counting notes nothing.
enum {
  LegacyNoteDamaged = 1,  // first: the file's name; second: what was lost or is amiss
  LegacyNoteRenamed = 2,  // first: the name in the file; second: the name given
  LegacyNoteRefused = 3,  // first: the name; second: why it was not taken
  LegacyNoteMissing = 4   // first: the file's name; second: what the model lacks for it
};
// The number of notes.
TESMIRA_API int32_t GetLegacyImportNotesNumber(void);
// The kind of note n (1-based; 0 outside the count), its two texts copied
// into first and second (>= 256 bytes each, may be none), code page 437.
TESMIRA_API int32_t GetLegacyImportNote(int32_t n, char* first, char* second);

// ---- hand-over to the belief-net program -------------------------------------------

// Writes the ".RVINFO" file of the current model; false when it can not be written.
TESMIRA_API bool WriteRvInfoFile(void);
// Folder + base name + "." + extension into out; false (out empty) for a
// name without a proper base name ("Invalid filename  [ChangeFileExtension]").
TESMIRA_API bool ChangeFileExtension(const char* fileName, const char* extension, char* out);

// What the launcher needs of the workbench's windows. Every member may be none.
typedef struct TPellianWindowHooks {
  // The main window's screen rectangle.
  void (*getMainRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
  // Hides (false) or shows (true) the workbench's two windows.
  void (*showWindows)(bool show);
  // Moves the main window to a rectangle (position and size).
  void (*moveMainWindow)(int32_t left, int32_t top, int32_t width, int32_t height);
  // True once the program (process id) shows its window; fills its rectangle
  // when known. None: a running program counts as shown.
  bool (*programWindow)(int32_t pid, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
  // Waits about ms milliseconds while the caller keeps its windows alive
  // (a timer of the caller's event loop). None: the engine sleeps.
  void (*wait)(int32_t ms);
} TPellianWindowHooks;

// Installs the hooks (copied; none removes them all).
TESMIRA_API void SetPellianWindowHooks(const TPellianWindowHooks* hooks);
// Starts "<folder>/Pellian/Pellian" with the ".RVINFO" and ".TPS" names, the
// main window's rectangle and, with useExisting, -existingbbn <file>; waits
// until the program ends. True when it was started and showed its window.
TESMIRA_API bool LaunchPellian(const char* programFolder, const char* existingFile,
                               bool useExisting);

#ifdef __cplusplus
}  // extern "C"

TESMIRA_RAW_RECORD(TTsmFileHeader);
static_assert(sizeof(TTsmFileHeader) == 462);
static_assert(offsetof(TTsmFileHeader, modelTypeName) == 12);
static_assert(offsetof(TTsmFileHeader, description) == 45);
static_assert(offsetof(TTsmFileHeader, linkCount) == 146);
static_assert(offsetof(TTsmFileHeader, entryCount) == 158);
static_assert(offsetof(TTsmFileHeader, directoryOffset) == 166);
static_assert(offsetof(TTsmFileHeader, kindCounts) == 170);
static_assert(offsetof(TTsmFileHeader, display) == 202);
static_assert(offsetof(TTsmFileHeader, reserved1) == 234);
static_assert(offsetof(TTsmFileHeader, firstDataOffset) == 330);
static_assert(offsetof(TTsmFileHeader, reserved2) == 334);
TESMIRA_RAW_RECORD(TTsmObjectEntry);
static_assert(sizeof(TTsmObjectEntry) == 23);
static_assert(offsetof(TTsmObjectEntry, size) == 6);
static_assert(offsetof(TTsmObjectEntry, offset) == 10);
static_assert(offsetof(TTsmObjectEntry, memoryRef) == 14);
static_assert(offsetof(TTsmObjectEntry, selected) == 18);
static_assert(offsetof(TTsmObjectEntry, duplicate) == 19);
#endif
