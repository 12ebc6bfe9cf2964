// The model record's life cycle and the model store interface.
//
// Conventions of the whole interface: names are NUL-terminated code page 437
// texts of which at most the first 32 characters count (a null name is an
// empty one); out texts are caller buffers of at least 256 bytes that receive
// a NUL-terminated text; records are pointers to the packed structs of
// records.h; fetch operations return pointers to the engine's own records,
// which stay the engine's (the caller never frees them, and they live until
// the object is deleted or the model released); create and update operations
// copy the caller's record in, so the caller keeps its own. Nothing throws
// across the interface: a call that cannot be carried out (no model, memory
// exhausted) ends with the neutral result its comment gives (0, false, none).
// The model is one global state: calls come from one thread at a time.
//
// Results of the store operations: a positive 1-based index on success, 0 when
// nothing was found or nothing could be done, minus the index of the object
// that already holds a requested name.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "tesmira/api.h"
#include "tesmira/records.h"

// ---- the model record and its records ---------------------------------------

// Allocates and clears the global model record (and resets the engine state
// that belongs to a model); returns it. An existing model is released first.
TESMIRA_API TModelRecord* Init_Model_data(void);
// Frees every record of the model and the model record itself.
TESMIRA_API void End_model_data(void);

// Sets the design flag to (version >= 2.0) and returns it.
TESMIRA_API bool Set_model_dep_type(double version);
// The design flag: true for TDepNodeV2 nodes, false for TDepNodeV1.
TESMIRA_API bool IsNodeDesign2(void);

// The design version this engine writes into model files (2.0).
TESMIRA_API double GetDataDesignVersion(void);
// The engine's own version (2.2), shown by the workbench and its reports.
TESMIRA_API double GetVelnarVersion(void);

// Clears name, type, offset 290 and description of a variable record; returns it.
TESMIRA_API TExtendedRandomVariable* Ran_var_init(TExtendedRandomVariable* rv);
// A new variable record; the store copies records in, so the caller frees
// it with Free_record.
TESMIRA_API TExtendedRandomVariable* Init_extended_random_variable(void);
// Design flag false only: clears a TDepNodeV1.
TESMIRA_API void Dep_node_init(TDepNodeV1* node);
// A new TDepNodeV1, cleared (design flag false; with the flag set it is all
// zeros); none when memory is exhausted. The caller frees it with Free_record.
TESMIRA_API TDepNodeV1* Init_dep_node(void);
// A new TDepNodeV2 with its size and child capacity set and every
// correlation value CorrNotSet; none when memory is exhausted. The caller
// frees it with Free_record.
TESMIRA_API TDepNodeV2* NewDepNodeV2(void);
// Frees a record returned by Init_extended_random_variable, Init_dep_node or
// NewDepNodeV2 that was not handed to the store (the store copies records in).
TESMIRA_API void Free_record(void* record);
// 6720 or 1108 by the design flag.
TESMIRA_API int32_t DepNodeSize(void);

// The model's type (ModelType*); ModelTypeFormula when there is no model.
TESMIRA_API int32_t GetModelType(void);
// Whether the model's type is ModelTypeZoziVor (false without a model).
TESMIRA_API bool IsZoziVorModel(void);
// Sets the model's type: ModelTypeFaultTree..ModelTypeZoziVor are kept, any
// other code becomes ModelTypeFormula. Without a model nothing happens.
TESMIRA_API void SetModelType(int32_t type);

// Whether value is the MissingValue marker (within 1e-9).
TESMIRA_API bool IsMissingValue(double value);

// ---- the model store ---------------------------------------------------------

// The 1-based index of the variable of that name (without regard to the case
// of A-Z), 0 when there is none or no model.
TESMIRA_API int32_t Variable_exists(const char* name);
// The 1-based index of the formula of that name, 0 when there is none; a
// formula without a name of its own answers to its default name ("formula"
// for the first, "udf<k-1>" for formula k).
TESMIRA_API int32_t UDF_exists(const char* name);
// The 1-based index of the dependence node whose variable (or, design 2,
// whose structure) has that name, 0 when there is none.
TESMIRA_API int32_t Node_exists(const char* name);
// kind in/out: 1, 6, 7 or 16 restrict the search; any other kind searches
// variables, formulas, then nodes and reports 1, 6 or 7 for the hit.
TESMIRA_API int32_t Object_exists(const char* name, int32_t* kind);

// The engine's record of variable index (1-based); index 0 with a name looks
// the name up; a negative index counts from the end. None when there is no
// such variable (or no model).
TESMIRA_API TExtendedRandomVariable* Fetch_extended_random_variable(int32_t index,
                                                                    const char* name);
// As Fetch_extended_random_variable for formulas (indexes up to FormulaSlots).
TESMIRA_API TUdf* Fetch_UDF(int32_t index, const char* name);

// The number of variables of the model (0 without a model).
TESMIRA_API int32_t GetNumberOfRandomVariables(void);
// The number of formulas of the model (0 without a model).
TESMIRA_API int32_t GetNumberOfFormulas(void);
// all false and design 2: composite nodes are not counted.
TESMIRA_API int32_t GetNumberOfDepNodes(bool all);
// 1-based; none outside 1..count.
TESMIRA_API TExtendedRandomVariable* GetRanVar(int32_t k);
// 1-based; a TDepNodeV2* or TDepNodeV1* by the design flag; none outside 1..count.
TESMIRA_API void* GetNode(int32_t k);
// 0-based (formula k+1); none outside 0..count-1.
TESMIRA_API TUdf* GetUDF(int32_t k);

// Adds a copy of the caller's record (its name cut to 32 characters) as the
// last variable: its 1-based index, with *out (may be none) the engine's
// record. A name that is taken gives minus that variable's index, with *out
// the existing record; no model, no record, a full table (MaxVariables) or
// exhausted memory give 0 with *out none. *size (may be none) always
// receives the record's size.
TESMIRA_API int32_t Create_extended_random_variable(const TExtendedRandomVariable* record,
                                                    TExtendedRandomVariable** out, int32_t* size);
// Copies the caller's record over the variable of the record's name (the
// record may be the engine's own), then renames it to newName when that is
// given and not empty. With propagate, the dependence nodes that refer to
// the old name follow the rename. The variable's index with *out its record;
// 0 when no variable has the record's name; minus the index of the object
// (variable, formula or node) that already holds newName, nothing changed.
TESMIRA_API int32_t Update_extended_random_variable(const TExtendedRandomVariable* record,
                                                    TExtendedRandomVariable** out,
                                                    const char* newName, bool propagate);
// Deletes the engine's variable record (a pointer from a fetch), frees it and
// its quantile table and closes the gap in the table; with deleteNode also
// the dependence node of the variable. The index it had; 0 when the record
// is not one of the model's variables. The pointer is invalid afterwards.
TESMIRA_API int32_t Delete_extended_random_variable(TExtendedRandomVariable* record,
                                                    bool deleteNode);

// As Create_extended_random_variable for formulas (MaxFormulas); a record
// without a name is never refused as taken.
TESMIRA_API int32_t Create_UDF(const TUdf* record, TUdf** out, int32_t* size);
// As Update_extended_random_variable for formulas; a record without a name
// designates the formula by its address. As with Create_UDF, the name a
// nameless formula is shown by does not count as taken.
TESMIRA_API int32_t Update_UDF(const TUdf* record, TUdf** out, const char* newName);
// Deletes and frees the engine's formula record; the index it had, 0 when
// the record is not one of the model's formulas.
TESMIRA_API int32_t Delete_UDF(TUdf* record);

// Copies text with every blank removed into out (>= 256 bytes).
TESMIRA_API void RemoveSpacesFS(const char* text, char* out);

// The first node's variable is of type 12 (Sample File).
TESMIRA_API bool IsModelWithInputSamples(void);

// ---- work counter ------------------------------------------------------------

// Entries visited so far by the store's table look-ups (by address, by name, a
// node's parent): the work the model operations do, counted so that tests and
// benchmarks check how it grows without timing it.
TESMIRA_API uint64_t GetTableScanSteps(void);
