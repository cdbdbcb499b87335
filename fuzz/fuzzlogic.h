#pragma once

// The per-input work of the fuzz targets, shared with the replay test so that a saved input is
// checked by the normal test suite exactly as the fuzzer checked it.

#include <QByteArray>
#include <QString>

namespace zemexp::fuzz {

/// Imports `bytes` as a module table and, when that succeeds, builds a tree from it. Returns an
/// empty text when every invariant held, else which one broke and how.
QString checkimportjson(const QByteArray& bytes);

/// Imports `bytes` as fuzz_importjson does, then builds the tree with the node ids as item data
/// (a host's choice; the controller uses row ids) and checks each item's data. Empty when it held.
QString checktreedata(const QByteArray& bytes);

/// Takes the first line of `bytes` as a search expression and runs it against a small fixed table,
/// through `find` and through the parser directly. Empty when every invariant held.
QString checkfind(const QByteArray& bytes);

/// Decodes `bytes` as a saved explorer state; what is accepted must read back the same once
/// written, and restore onto a small explorer (and reopen its closed modules) leaving a consistent
/// window. Empty when every invariant held (fuzzstate.cpp).
QString checkstate(const QByteArray& bytes);

} // namespace zemexp::fuzz

namespace zemexp::fuzz {

/// Reads `bytes` as UTF-16 (so any unit, lone surrogates too): the first line a quick-open query,
/// each further line a tree item (its first unit sets the depth). Searches the tree through the
/// quick-open index, after typing the query key by key and at once, and checks every result
/// against a plain subsequence test of path and label. Empty when every invariant held.
QString checkquickopen(const QByteArray& bytes);

} // namespace zemexp::fuzz
