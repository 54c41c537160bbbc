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

// Writes `bytes` to `path` atomically. With `ownerOnly` the file is readable and writable by
// its owner alone and its folder is made owner-only too (0600 in 0700 where modes exist).
bool writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly);

// Deletes the file; true also when there was none.
bool remove(const QString &path);

} // namespace zelvo::storefile
