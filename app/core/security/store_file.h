#pragma once
// File work shared by the three stores: whole-file reads that tell "absent" from "unreadable",
// and atomic replacement (temporary file, flush to disk, rename), so a crash mid-write never
// leaves a half-written store.

#include "models/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvo::storefile {

enum class ReadStatus { ok, absent, failed };

struct ReadResult {
    ReadStatus status = ReadStatus::absent;
    QByteArray bytes;
};

ReadResult read(const QString &path);

// A store file holding one JSON object: an empty object when the file is absent, nothing when it
// cannot be read or holds anything else.
std::optional<Json> readJsonObject(const QString &path);

// Writes `bytes` to `path` atomically, owner-only from the start in an owner-only folder. A link
// planted at the path is replaced by the file, never written through.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// Removes what a write killed half-way left beside the path (its temporary files).
void removeLeftoverTemporaries(const QString &path);

// Deletes the file; true also when there was none.
bool remove(const QString &path);

} // namespace zelvo::storefile
