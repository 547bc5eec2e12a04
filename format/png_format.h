// The PNG format's constants, as far as the writer needs them: an image is a
// signature, then chunks (a 4-byte big-endian length, a 4-letter type, the
// data, a CRC-32 of the type and data): IHDR (the size and kind of pixels),
// IDAT (one zlib stream of every row, each after a filter byte, split
// across as many chunks as wanted) and IEND.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// IHDR's data: width, height, bit depth, colour type, compression, filter,
// interlace.
constexpr std::size_t PNG_HEADER_SIZE = 13;
constexpr std::uint8_t PNG_GREY_COLOUR_TYPE = 0;  // colour type: one grey sample a pixel
constexpr std::uint8_t PNG_NO_FILTER = 0;

// The whole IHDR chunk with its length, type and CRC.
constexpr std::size_t PNG_HEADER_CHUNK_SIZE = 4 + 4 + PNG_HEADER_SIZE + 4;

// A PNG's width and height are each 1 to 2^31 - 1.
constexpr std::uint32_t PNG_MOST_PIXELS_A_SIDE = 0x7FFFFFFF;
