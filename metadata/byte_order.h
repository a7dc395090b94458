#pragma once
// An entry's value turned from one byte order to the other, for entries that
// join data held in the other order: a backup entry or a photo may hold the
// blocks of two cameras, one writing Intel order and one Motorola.
#include "metadata/exif_data.h"

namespace metadata {

// Reverses the bytes of each number of the value: each SHORT, SSHORT, LONG,
// SLONG, FLOAT and IFD (type 13), each half of a RATIONAL and SRATIONAL, each
// DOUBLE. Values read byte by byte (BYTE, ASCII, SBYTE, UNDEFINED) stay as
// they are, and so do a value of a type this reader does not know (what its
// 4-byte field holds is unknown) and the maker note (its bytes are the
// maker's own, whatever its declared type). One UNDEFINED value is read in
// the block's order: a UserComment in the UNICODE form without a byte-order
// mark, whose UTF-16 units are turned.
void SwapByteOrder(ExifEntry& entry);

}  // namespace metadata
