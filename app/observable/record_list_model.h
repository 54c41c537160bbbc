#pragma once
// Base of the list models that views bind to: rows with a text key, brought to a new list in
// place. Rows that left are removed, rows that came are inserted and rows whose values differ
// get dataChanged, each in runs of neighbouring rows; a refresh that changed nothing emits
// nothing, and the model is never reset. The diff is one pass over each list with a hash of the
// keys (none when the keys come in the same order), so a refresh of thousands of rows costs no
// more than reading them.

#include "core/base/scheduler.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// A model's next rows with what comparing them to its rows found ahead of the update: when
// every key stands where it stood, `changed` holds the places whose values differ, and the
// update then moves only those.
template <typename Row>
struct ComparedRows {
    std::vector<Row> rows;
    bool sameKeys = false;
    std::vector<std::size_t> changed;
};

// Rows of thousands of devices are worked out and compared with the model's a slice at a time,
// the event loop free between slices (a zero-delay wait through the scheduler), and the model
// brought to them at the end in one go: a refresh then never holds the event loop for more than
// a frame. A newer update supersedes one still under way, which stops at its next slice. Fewer
// rows go at once.
class SlicedRows {
public:
    static constexpr std::size_t kSlicedFrom = 200;
    static constexpr std::size_t kSlice = 250;

    static bool sliced(std::size_t rows) { return rows >= kSlicedFrom; }
    // Starts an update; its number is current until the next one starts.
    quint64 begin() { return ++m_latest; }
    bool current(quint64 update) const { return update == m_latest; }
    // Runs `rows.next()` until it says the rows are made, a slice at a time: false when `owner`
    // went or a newer update began meanwhile (then the rows are not to be used).
    template <typename Builder>
    QCoro::Task<bool> make(Builder &rows, quint64 update, QObject *owner)
    {
        const QPointer<QObject> alive(owner);
        for (std::size_t done = 1; rows.next(); ++done) {
            if (done % kSlice != 0)
                continue;
            co_await zelvo::sleep(0);
            if (!alive || !current(update))
                co_return false;
        }
        co_return true;
    }
    // Compares `next.rows` with `rows` (the model's, which only a current update changes), a
    // slice at a time; false as make(). The rows' strings were just made and the model's are
    // anywhere in memory, so the comparing, not the moving, is what costs.
    template <typename Row>
    QCoro::Task<bool> compare(const std::vector<Row> &rows, ComparedRows<Row> &next, quint64 update, QObject *owner)
    {
        const QPointer<QObject> alive(owner);
        next.sameKeys = rows.size() == next.rows.size();
        next.changed.clear();
        for (std::size_t i = 0; next.sameKeys && i < next.rows.size(); ++i) {
            // Counted across the calls of one update: many short lists make a slice too.
            if (++m_compared % kSlice == 0) {
                co_await zelvo::sleep(0);
                if (!alive || !current(update))
                    co_return false;
            }
            if (rows[i].key != next.rows[i].key)
                next.sameKeys = false;
            else if (!(rows[i] == next.rows[i]))
                next.changed.push_back(i);
        }
        co_return true;
    }

private:
    quint64 m_latest = 0;
    std::size_t m_compared = 0;
};

class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const final { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const final
    {
        return index.isValid() && index.row() < count() ? valueAt(std::size_t(index.row()), role) : QVariant();
    }
    virtual int count() const = 0;

signals:
    void countChanged();
    // The rows were brought to a new list (whether or not any changed).
    void rowsUpdated();

protected:
    // The role's value of a row that exists.
    virtual QVariant valueAt(std::size_t row, int role) const = 0;
    // Brings `rows` to `next`. A row type has a QString `key` and operator==; of rows with the
    // same key in `next` the first is kept. A row that moved is removed and inserted again.
    template <typename Row>
    void updateRows(std::vector<Row> &rows, std::vector<Row> next);
    // The same with rows compared ahead (SlicedRows::compare, against these `rows` as they are
    // still); what is left of `next.rows` is for the caller to free.
    template <typename Row>
    void updateRows(std::vector<Row> &rows, ComparedRows<Row> &next);

private:
    template <typename Row>
    static void dropRepeatedKeys(std::vector<Row> &rows);
};

template <typename Row>
void RecordListModel::dropRepeatedKeys(std::vector<Row> &rows)
{
    QSet<QString> seen;
    seen.reserve(qsizetype(rows.size()));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (seen.contains(rows[i].key))
            continue;
        seen.insert(rows[i].key);
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
}

template <typename Row>
void RecordListModel::updateRows(std::vector<Row> &rows, std::vector<Row> next)
{
    // Most refreshes list the same rows in the same order: then only values can differ, and no
    // key needs hashing (the rows' keys are unique, so the same keys are too).
    if (rows.size() == next.size()
        && std::equal(rows.cbegin(), rows.cend(), next.cbegin(),
                      [](const Row &a, const Row &b) { return a.key == b.key; })) {
        qsizetype changedFrom = -1;
        for (std::size_t i = 0; i <= rows.size(); ++i) {
            if (i < rows.size() && !(rows[i] == next[i])) {
                rows[i] = std::move(next[i]);
                if (changedFrom < 0)
                    changedFrom = qsizetype(i);
            } else if (changedFrom >= 0) {
                emit dataChanged(index(int(changedFrom)), index(int(i) - 1));
                changedFrom = -1;
            }
        }
        emit rowsUpdated();
        return;
    }

    dropRepeatedKeys(next);
    const int before = int(rows.size());

    QHash<QString, qsizetype> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (qsizetype i = 0; i < qsizetype(next.size()); ++i)
        wanted.insert(next[i].key, i);

    // Keep the rows that stay and are still in order; the rest goes, from the end backwards.
    std::vector<bool> keep(rows.size(), false);
    qsizetype lastKept = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto found = wanted.constFind(rows[i].key);
        if (found != wanted.cend() && *found > lastKept) {
            keep[i] = true;
            lastKept = *found;
        }
    }
    for (qsizetype i = qsizetype(rows.size()) - 1; i >= 0;) {
        if (keep[i]) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !keep[i])
            --i;
        beginRemoveRows({}, int(i + 1), int(last));
        rows.erase(rows.begin() + (i + 1), rows.begin() + (last + 1));
        endRemoveRows();
    }

    // The kept rows are now a subsequence of `next`: walk both, inserting what is missing.
    std::size_t row = 0;
    qsizetype changedFrom = -1;
    const auto flushChanged = [&](std::size_t end) {
        if (changedFrom >= 0)
            emit dataChanged(index(int(changedFrom)), index(int(end) - 1));
        changedFrom = -1;
    };
    for (std::size_t i = 0; i < next.size();) {
        if (row < rows.size() && rows[row].key == next[i].key) {
            if (!(rows[row] == next[i])) {
                rows[row] = std::move(next[i]);
                if (changedFrom < 0)
                    changedFrom = qsizetype(row);
            } else {
                flushChanged(row);
            }
            ++row;
            ++i;
            continue;
        }
        flushChanged(row);
        std::size_t end = i;
        while (end < next.size() && !(row < rows.size() && rows[row].key == next[end].key))
            ++end;
        beginInsertRows({}, int(row), int(row + (end - i) - 1));
        rows.insert(rows.begin() + row, std::make_move_iterator(next.begin() + i),
                    std::make_move_iterator(next.begin() + end));
        endInsertRows();
        row += end - i;
        i = end;
    }
    flushChanged(row);

    if (int(rows.size()) != before)
        emit countChanged();
    emit rowsUpdated();
}

template <typename Row>
void RecordListModel::updateRows(std::vector<Row> &rows, ComparedRows<Row> &next)
{
    if (!next.sameKeys || rows.size() != next.rows.size()) {
        updateRows(rows, std::exchange(next.rows, {}));
        return;
    }
    for (std::size_t i = 0; i < next.changed.size();) {
        const std::size_t first = next.changed[i];
        std::size_t last = first;
        rows[first] = std::move(next.rows[first]);
        for (++i; i < next.changed.size() && next.changed[i] == last + 1; ++i) {
            ++last;
            rows[last] = std::move(next.rows[last]);
        }
        emit dataChanged(index(int(first)), index(int(last)));
    }
    emit rowsUpdated();
}
