#pragma once
// The entry layout of the state sets that keep a state as handles to separately stored parts
// (the storage set and the shared set). After the key table's header every entry has the
// location, integer and zone handles and a word with the search mark. A state with meta
// variables, a trace id, a cost or a negative mark, which most searches never have, keeps them
// and its whole mark in four words more: the long form, flagged in the mark word.

#include <cstdint>

#include "storage/abstract_state_set.h"

namespace storage::part_entry {

constexpr uint32_t LOCATION_WORD = AbstractStateSet::HEADER_WORDS;
constexpr uint32_t INTEGER_WORD = LOCATION_WORD + 1;
constexpr uint32_t ZONE_WORD = INTEGER_WORD + 1;
constexpr uint32_t MARK_WORD = ZONE_WORD + 1;  // bit 31: long form; else the search mark
constexpr uint32_t SHORT_WORDS = MARK_WORD + 1;
constexpr uint32_t META_WORD = SHORT_WORDS;
constexpr uint32_t TRACE_WORD = META_WORD + 1;
constexpr uint32_t COST_WORD = TRACE_WORD + 1;
constexpr uint32_t FULL_MARK_WORD = COST_WORD + 1;
constexpr uint32_t LONG_WORDS = FULL_MARK_WORD + 1;
constexpr uint32_t LONG_FORM = 0x80000000u;

// Whether a state with these extras needs the long form.
inline bool needsLongForm(bool hasMetas, int32_t traceId, int32_t cost, int32_t searchMark) {
  return hasMetas || traceId != -1 || cost != 0 || searchMark < 0;
}

inline bool isLong(const uint32_t* entry) { return (entry[MARK_WORD] & LONG_FORM) != 0; }

inline uint32_t wordsOf(const uint32_t* entry) { return isLong(entry) ? LONG_WORDS : SHORT_WORDS; }

inline int32_t costOf(const uint32_t* entry) {
  return isLong(entry) ? static_cast<int32_t>(entry[COST_WORD]) : 0;
}

// Writes the mark word, and in the long form the extras after it; the meta handle is the
// caller's.
inline void writeExtras(uint32_t* entry, bool longForm, int32_t traceId, int32_t cost,
                        int32_t searchMark) {
  if (!longForm) {
    entry[MARK_WORD] = static_cast<uint32_t>(searchMark);
    return;
  }
  entry[MARK_WORD] = LONG_FORM;
  entry[TRACE_WORD] = static_cast<uint32_t>(traceId);
  entry[COST_WORD] = static_cast<uint32_t>(cost);
  entry[FULL_MARK_WORD] = static_cast<uint32_t>(searchMark);
}

inline int32_t searchMarkOf(const uint32_t* entry) {
  return static_cast<int32_t>(entry[isLong(entry) ? FULL_MARK_WORD : MARK_WORD]);
}

inline int32_t traceIdOf(const uint32_t* entry) {
  return isLong(entry) ? static_cast<int32_t>(entry[TRACE_WORD]) : -1;
}

}  // namespace storage::part_entry
