#pragma once

// The byte layout of the standard method codec, fixed here once for both ends of a channel.
//
// A message is a sequence of values. Each value starts with a one-byte type tag; integers and
// doubles are little endian. A double is preceded by zero bytes so that its eight bytes start at a
// multiple of 8 counted from the first byte of the whole message (an envelope or a method call is
// one message). Sizes (of strings, byte lists, lists and maps) are compact:
//   below 254           one byte holding the size
//   254                 followed by a uint16 size
//   255                 followed by a uint32 size
//
// Method call:          string (the method name), then one value (the arguments; absent = null)
// Success envelope:     byte 0, then the value
// Error envelope:       byte 1, then code (string), message (string or null), details (value)
// Not implemented:      the empty message (zero bytes)

#include <cstddef>
#include <cstdint>

namespace engine::wire {

enum class Tag : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    ByteList = 8,
    List = 12,
    Map = 13,
};

// Size markers of the compact size encoding.
inline constexpr std::uint8_t kSizeUint16Marker = 254;
inline constexpr std::uint8_t kSizeUint32Marker = 255;

// Alignment of a double's payload, counted from the start of the message.
inline constexpr std::size_t kFloat64Alignment = 8;

// First byte of a reply envelope.
inline constexpr std::uint8_t kEnvelopeSuccess = 0;
inline constexpr std::uint8_t kEnvelopeError = 1;

// Deepest nesting of lists and maps a decoder accepts: a list inside 63 lists is still fine, one
// inside 64 is malformed. Bounds the decoder's stack on hostile input.
inline constexpr int kMaxNestingDepth = 64;

} // namespace engine::wire
