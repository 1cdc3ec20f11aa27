#pragma once
// The compact encoding in which stored zones are kept: a run of 32-bit words that either holds
// the matrix without its diagonal, or only the constraints of the zone's minimal constraint
// graph, with 16-bit bounds whenever every bound fits. The encoder's choice depends only on the
// zone and the requested form, so equal zones always encode to equal words (storages compare
// and intern encodings word by word).
//
// Header word: bits 0-15 dim; 16 16-bit bounds; 17 couple index (else bit matrix); 18 minimal
// graph (else matrix without diagonal); 19-20 couple index width code w (indices of 4 << w
// bits); 21 constraint count in the next word; 22-31 the constraint count when below 1024.
// Bits 16-18 together are the format number; 2 and 3 are invalid, and meeting them means the
// store is corrupted: the reading operation writes a fatal message and exits with status 2.

#include <cstdint>

#include "dbm/dbm.h"
#include "dbm/minimal_graph.h"

// Obtains a block of the given number of words for an encoding; the state storages pass
// base::allocateWords with their DataAllocator as context.
using WordAllocator = uint32_t* (*)(uint32_t words, void* context);

// Encodes the canonical non-empty matrix d into a block obtained from allocate(reserved + size,
// context); the encoding starts reserved words into the block, and the block is returned.
// minimalGraph asks for the minimal-graph form, in which the smallest of the three layouts is
// written; sixteenBit allows 16-bit bounds when every bound fits. Matrices of dim <= 2 and the
// unconstrained zone use fixed short forms whatever was asked.
uint32_t* encodeZone(const int32_t* d, uint32_t dim, bool minimalGraph, bool sixteenBit,
                     WordAllocator allocate, void* context, uint32_t reserved);

// encodeZone in minimal-graph form with the graph already computed by minimalStoredConstraints.
uint32_t* encodeZoneWithGraph(const int32_t* d, uint32_t dim, const uint32_t* bitMatrix,
                              uint32_t count, bool sixteenBit, WordAllocator allocate,
                              void* context, uint32_t reserved);

// The number of words of an encoding, header included.
uint32_t encodedSize(const uint32_t* encoding);

// The dimension of the encoded zone.
inline uint32_t encodedDim(const uint32_t* encoding) { return encoding[0] & 0xffff; }

// Writes the canonical matrix of the encoded zone to d (encodedDim^2 words) and returns its dim.
uint32_t decodeZone(int32_t* d, const uint32_t* encoding);

// True when the encoding describes exactly the canonical matrix d.
bool encodedEquals(const int32_t* d, uint32_t dim, const uint32_t* encoding);

// encodedEquals with d's graph already computed by minimalStoredConstraints.
bool encodedEqualsWithGraph(const int32_t* d, uint32_t dim, const uint32_t* bitMatrix,
                            uint32_t count, const uint32_t* encoding);

// The relation of the canonical matrix d to the encoded zone, as dbmCompare would give it on
// the decoded zone. Decodes into scratch (dim^2 words) only when the stored constraints leave
// EQUAL or SUPERSET possible. A caller that treats EQUAL like SUBSET passes tellEqual = false:
// a d inside the zone is then RELATION_SUBSET, equal or not, and only a possible SUPERSET needs
// the decoding. When `decoded` is given, it tells whether scratch now holds the decoded zone.
Relation encodedRelation(const int32_t* d, uint32_t dim, const uint32_t* encoding, int32_t* scratch,
                         bool tellEqual = true, bool* decoded = nullptr);

// d := convex hull of d and the encoded zone (of the same dim); scratch holds dim^2 words.
void encodedHull(int32_t* d, uint32_t dim, const uint32_t* encoding, int32_t* scratch);
