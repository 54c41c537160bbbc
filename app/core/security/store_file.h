#pragma once
// File work shared by the three stores: whole-file reads that tell "absent" from "unreadable"
// (the system refused to read) from "not a store" (a link, a folder, bytes of something else),
// atomic replacement (temporary file, flush to disk, rename), so a crash mid-write never leaves
// a half-written store, and the process-wide note of a store that could not be read or written.

#include "models/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvo::storefile {

enum class ReadStatus {
    ok,
    absent,
    // The system refused to read the file (its mode, a read error): its bytes may be intact.
    unreadable,
    // Something other than a file is at the path (a link, a folder).
    notAFile,
};

struct ReadResult {
    ReadStatus status = ReadStatus::absent;
    QByteArray bytes;
};

// Never reads through a link at the path.
ReadResult read(const QString &path);

// A store file holding one JSON object: an empty object when the file is absent, nothing when it
// cannot be read or holds anything else.
std::optional<Json> readJsonObject(const QString &path);

// Writes `bytes` to `path` atomically, owner-only from the start in an owner-only folder. A link
// planted at the path is replaced by the file, never written through.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// Moves what is at the path (a damaged file, a folder, a link) aside, beside it under
// "<path>.damaged-<ms since 1970>", so that nothing of it is destroyed; true when the path is
// free afterwards.
bool moveAside(const QString &path);

// Removes what a write killed half-way left beside the path (its temporary files).
void removeLeftoverTemporaries(const QString &path);

// Deletes the file; true also when there was none.
bool remove(const QString &path);

// What went wrong with a store in this process, for the user to be told once.
enum class Problem { none, unwritable, unreadable };
void noteProblem(Problem problem);
// The worst problem noted since the last call, then none until another is noted.
Problem takeProblem();
// The translation key that tells the user of the problem; empty for none.
QString problemTextKey(Problem problem);

} // namespace zelvo::storefile
