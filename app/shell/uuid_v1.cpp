/*
 * Builds version 1 UUIDs from the scheduler's millisecond clock, with a random clock sequence and
 * node that are fixed for the life of the process.
 */
#include "shell/uuid_v1.h"

#include "core/base/scheduler.h"

#include <QRandomGenerator>

QUuid makeTimeBasedUuid()
{
    // 100-ns intervals since 1582-10-15, the start of the Gregorian calendar.
    constexpr quint64 gregorianOffset = 0x01B21DD213814000ULL;
    static quint64 lastTimestamp = 0;
    static quint16 clockSequence = quint16(QRandomGenerator::system()->generate() & 0x3FFF);
    static const quint64 node = (QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;

    // Converts milliseconds to 100-ns intervals, so 1 ms adds 10000, and then shifts the count to
    // the Gregorian origin.
    quint64 timestamp = quint64(zelvo::nowMsSinceEpoch()) * 10000ULL + gregorianOffset;
    if (timestamp <= lastTimestamp)
        timestamp = lastTimestamp + 1;
    lastTimestamp = timestamp;

    const uint timeLow = uint(timestamp & 0xFFFFFFFFULL);
    const ushort timeMid = ushort((timestamp >> 32) & 0xFFFF);
    // The top 12 timestamp bits are kept, and 0x1000 puts version 1 in the high nibble.
    const ushort timeHiAndVersion = ushort(((timestamp >> 48) & 0x0FFF) | 0x1000);
    // The 14 random bits go in the low part, and 0x8000 sets the standard variant bits 10.
    const quint16 sequence = quint16((clockSequence & 0x3FFF) | 0x8000);
    return QUuid(timeLow, timeMid, timeHiAndVersion, uchar(sequence >> 8), uchar(sequence & 0xFF),
                 uchar(node >> 40), uchar(node >> 32), uchar(node >> 24), uchar(node >> 16), uchar(node >> 8),
                 uchar(node));
}
