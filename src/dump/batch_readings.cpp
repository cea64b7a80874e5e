/*
 * Packs readings into a batch and makes them whole again. Adding splits them two ways: one that
 * matches its panel's shape leaves only its numbers, any other is copied whole and found by index.
 * Expanding walks the batch in the order of adding, so both kinds come out in their old sequence.
 * It needs the same shapes that adding compared against, and a room filled from those shapes only.
 */
#include "dump/batch_readings.h"

namespace tessary {

namespace {

// A field added to readings must be carried by batches too, or be part of
// the shape that is compared below.
static_assert(sizeof(TPanelPlan) == 224, "a reading's fields changed: see carriesAsShaped and TCarriedReading");

// Whether reading is its panel's shape but for the numbers a carried
// reading holds.
bool carriesAsShaped(const TPanelPlan& reading, const TPanelPlan& shape)
{
    return !reading.path && !reading.leftover && !reading.overran() && reading.interpreter == shape.interpreter &&
           reading.structEntries == shape.structEntries && reading.entryShapes == shape.entryShapes &&
           reading.structLayout == shape.structLayout && reading.displayFormat == shape.displayFormat &&
           reading.bitsFromLeast == shape.bitsFromLeast && reading.skip == shape.skip && reading.at == shape.at &&
           reading.setsOrder == shape.setsOrder && reading.textZ == shape.textZ && reading.panel == shape.panel &&
           reading.decimalSeparator == shape.decimalSeparator;
}

}  // namespace

void TReadingBatch::add(const TPanelPlan& reading, std::span<const TPanelPlan> shapes)
{
    TCarriedReading& carried = fCarried.emplace_back();
    carried.panel = static_cast<std::uint32_t>(reading.panel);
    // The bounds test must come first: a panel number past the shapes has nothing to compare with,
    // so its reading is kept whole.
    if (reading.panel >= shapes.size() || !carriesAsShaped(reading, shapes[reading.panel])) {
        carried.whole = static_cast<std::uint32_t>(fWhole.size());
        fWhole.push_back(reading);
        return;
    }
    carried.start = reading.start;
    carried.elementSize = reading.elementSize;
    carried.count = reading.count;
    carried.skipBytes = reading.skipBytes;
    carried.atFrom = reading.atFrom;
    carried.record = reading.record;
    carried.byteOrder = reading.byteOrder;
    carried.terminated = reading.terminated;
}

std::span<const TPanelPlan> TReadingBatch::expand(std::span<const TPanelPlan> shapes, TExpandedReadings& room) const
{
    // The room only grows. New places are marked as holding no shape, so their first shaped
    // reading copies one in.
    if (room.readings.size() < fCarried.size()) {
        room.readings.resize(fCarried.size());
        room.holds.resize(fCarried.size(), TCarriedReading::kShaped);
    }
    for (std::size_t k = 0; k < fCarried.size(); ++k) {
        const TCarriedReading& carried = fCarried[k];
        TPanelPlan& reading = room.readings[k];
        if (carried.whole != TCarriedReading::kShaped) {
            reading = fWhole[carried.whole];
            // The whole reading has overwritten the shape here; without this mark, a later shaped
            // reading of the panel held before would keep its path or leftover.
            room.holds[k] = TCarriedReading::kShaped;
            continue;
        }
        if (room.holds[k] != carried.panel) {
            reading = shapes[carried.panel];
            room.holds[k] = carried.panel;
        }
        // Each number the shape test leaves uncompared is set here, or the place would keep an
        // earlier batch's value.
        reading.start = carried.start;
        reading.elementSize = carried.elementSize;
        reading.count = carried.count;
        reading.skipBytes = carried.skipBytes;
        reading.atFrom = carried.atFrom;
        reading.record = carried.record;
        reading.byteOrder = carried.byteOrder;
        reading.terminated = carried.terminated;
    }
    // After a batch of five, one of three returns the first three places.
    return {room.readings.data(), fCarried.size()};
}

}  // namespace tessary
