/*
 * Places a struct's entries in bytes and bits, and turns an entry's written form into a type and
 * shape and back. parseEntry cuts the name off first, then tries the forms with a colon and a
 * width, then a bare type name, and last a type name with a byte order suffix. entryText writes
 * the same forms, so its result can be parsed again as long as the shape keeps to the ranges and
 * name rules parseEntry checks.
 */
#include "interp/struct_entry.h"

#include <algorithm>
#include <charconv>

#include "interp/type_names.h"

namespace tessary {

namespace {

bool isBits(const TEntryShape& shape) { return shape.kind == TEntryKind::Bits || shape.kind == TEntryKind::SignedBits; }

bool equalsUpper(std::string_view text, std::string_view upper) { return asciiUpper(text) == upper; }

}  // namespace

TStructLayout structLayout(std::span<const TTypeIndex> types, std::span<const TEntryShape> shapes)
{
    TStructLayout layout;
    layout.places.reserve(types.size());
    std::uint64_t byte = 0;
    std::uint64_t bits = 0;  // of the bit fields since the last whole byte
    // Closes a run of bit fields by rounding it up to whole bytes: 11 bits take 2. With no bits
    // pending it adds nothing, so it may be called before any entry.
    const auto endBits = [&] {
        byte += (bits + 7) / 8;
        bits = 0;
    };
    for (std::size_t i = 0; i < types.size(); ++i) {
        const TEntryShape* shape = i < shapes.size() ? &shapes[i] : nullptr;
        if (shape && isBits(*shape)) {
            // After a bits:3 at the start, an sbits:7 lies at byte 0, bit 3, and covers (3 + 7 +
            // 7) / 8 = 2 bytes. `byte` itself stays at the start of the run until endBits.
            const std::uint64_t first = byte + bits / 8;
            const auto bit = static_cast<std::uint32_t>(bits % 8);
            layout.places.push_back({first, bit, (bit + shape->width + 7) / 8});
            bits += shape->width;
            continue;
        }
        // Must come before `byte` is used, or this entry would overlap the bit fields before it.
        endBits();
        const std::uint64_t size = shape && shape->kind == TEntryKind::Text ? shape->width : typeSizes.at(types[i]);
        layout.places.push_back({byte, 0, size});
        byte += size;
    }
    endBits();
    layout.size = std::max<std::uint64_t>(byte, 1);
    layout.allBits =
        !types.empty() && shapes.size() == types.size() && std::all_of(shapes.begin(), shapes.end(), isBits);
    return layout;
}

bool isEntryName(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::optional<TParsedEntry> parseEntry(std::string_view text)
{
    TParsedEntry entry;
    // Splits at the first space. A second space ends up in the name, which isEntryName then
    // refuses, as it does the empty name after a trailing space.
    const std::size_t space = text.find(' ');
    if (space != std::string_view::npos) {
        const std::string_view name = text.substr(space + 1);
        if (!isEntryName(name)) return std::nullopt;
        entry.shape.name = std::string(name);
        text = text.substr(0, space);
    }
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view kind = text.substr(0, colon);
        const std::string_view digits = text.substr(colon + 1);
        std::uint32_t width = 0;
        // from_chars stops at the first character that is not a digit, so the end is checked too:
        // "bits:3x" is refused, and so is a width that does not fit 32 bits.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits[0] == '+')
            return std::nullopt;
        if (equalsUpper(kind, "TEXT") && width >= 1) {
            entry.shape.kind = TEntryKind::Text;
            entry.type = tiUInt8;
        } else if ((equalsUpper(kind, "BITS") || equalsUpper(kind, "SBITS")) && width >= 1 && width <= 64) {
            entry.shape.kind = equalsUpper(kind, "BITS") ? TEntryKind::Bits : TEntryKind::SignedBits;
            entry.type = equalsUpper(kind, "BITS") ? tiUInt64 : tiInt64;
        } else {
            return std::nullopt;
        }
        entry.shape.width = width;
        return entry;
    }
    // Tried before the suffixes because "Single" and "Double" themselves end in "le"; as whole
    // names they are settled here.
    if (const auto type = primitiveTypeIndex(text)) {
        entry.type = *type;
        return entry;
    }
    // More than two characters, so that something is left to be the type name: "uInt32be" splits
    // into "uInt32" and "BE".
    if (text.size() > 2) {
        const std::string upper = asciiUpper(text.substr(text.size() - 2));
        if (upper == "BE" || upper == "LE")
            if (const auto type = primitiveTypeIndex(text.substr(0, text.size() - 2))) {
                entry.type = *type;
                entry.shape.byteOrder = upper == "BE" ? TByteOrder::Big : TByteOrder::Little;
                return entry;
            }
    }
    return std::nullopt;
}

std::string entryText(TTypeIndex type, const TEntryShape& shape)
{
    std::string text;
    switch (shape.kind) {
    case TEntryKind::Text: text = "Text:" + std::to_string(shape.width); break;
    case TEntryKind::Bits: text = "bits:" + std::to_string(shape.width); break;
    case TEntryKind::SignedBits: text = "sbits:" + std::to_string(shape.width); break;
    case TEntryKind::Number:
        text = kTypeTable.at(type).name;
        if (shape.byteOrder) text += *shape.byteOrder == TByteOrder::Big ? "be" : "le";
        break;
    }
    if (!shape.name.empty()) text += " " + shape.name;
    return text;
}

}  // namespace tessary
